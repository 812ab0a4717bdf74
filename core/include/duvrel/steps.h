// The five step operations of the step buttons.
#pragma once

#include <cstdint>

#include "duvrel/environment.h"
#include "duvrel/value_register.h"

namespace duvrel {

enum StepCode : int32_t {
  kStepIncrement = 1,  // x + 1
  kStepDecrement = 2,  // x - 1
  kStepDouble = 3,     // x * 2
  kStepHalve = 4,      // x / 2
  kStepNegate = 5,     // -x
};

// Applies the step with the given code to the register: load into the wide
// format, combine with the constant 1 or 2 (or change the sign), store back.
// Any other code does nothing. Throws EInvalidOp for a signalling NaN and
// EOverflow for x * 2 beyond the binary64 range; the register then keeps its
// old value. +1 and -1 round twice (to 64 bits, then to 53), as the x87 does:
//   3CA0000000000001 + 1 -> 3FF0000000000000, not 3FF0000000000001.
void StepValue(int32_t code, ValueRegister& reg, FpEnvironment env = kProgramEnvironment);

}  // namespace duvrel
