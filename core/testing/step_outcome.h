// A step's outcome as the tests and fuzz targets compare it: the value's
// pattern after the step, or the name of the error it threw (with the pattern
// it left behind, should a faulting step have written it).
#pragma once

#include <cstdint>
#include <string>

#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_register.h"
#include "hex_text.h"

namespace duvrel {

// The outcome of step(code, v, env), for either StepValue: the window's on a
// ValueRegister (steps.h) or the one on a StoredValue of any format.
//   (StepValue, kStepDouble, ValueRegister(0x4000000000000000)) -> "4010000000000000"
//   (StepValue, kStepDouble, ValueRegister(0x7FEFFFFFFFFFFFFF)) -> "EOverflow"
template <typename Value>
std::string StepOutcome(void (*step)(int32_t, Value&, FpEnvironment), int32_t code, Value v,
                        FpEnvironment env = kProgramEnvironment) {
  const Value before = v;
  try {
    step(code, v, env);
  } catch (const Exception& e) {
    return v == before ? e.ClassName()
                       : std::string(e.ClassName()) + " after writing " + HexView(v);
  }
  return HexView(v);
}

// The outcome that the program's environment makes of the unit's masked run:
// a condition it traps is that error, in the order the unit reports them;
// else the stored result.
template <typename T>
std::string TrappedOutcome(const FpResult<T>& masked) {
  if (masked.conditions.Has(FpCondition::kInvalid)) return "EInvalidOp";
  if (masked.conditions.Has(FpCondition::kZeroDivide)) return "EZeroDivide";
  if (masked.conditions.Has(FpCondition::kOverflow)) return "EOverflow";
  return Hex(masked.value);
}

}  // namespace duvrel
