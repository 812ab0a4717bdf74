#include "duvrel/environment.h"

#include "duvrel/errors.h"

namespace duvrel {

void CheckFaults(FpConditions raised, FpEnvironment env) {
  const FpConditions faults = raised & env.trapped;
  if (faults.Empty()) return;
  if (faults.Has(FpCondition::kInvalid)) throw EInvalidOp();
  if (faults.Has(FpCondition::kZeroDivide)) throw EZeroDivide();
  if (faults.Has(FpCondition::kOverflow)) throw EOverflow();
  if (faults.Has(FpCondition::kUnderflow)) throw EUnderflow();
  // A trapped denormal operand or inexact result has no error kind of its
  // own; it is reported as an invalid operation.
  throw EInvalidOp();
}

Extended LoadRegister(ValueRegister reg, FpEnvironment env) {
  const FpResult<Extended> r = LoadBinary64(reg.Bits());
  CheckFaults(r.conditions, env);
  return r.value;
}

void StoreRegister(Extended x, ValueRegister& reg, FpEnvironment env) {
  const FpResult<uint64_t> r = StoreBinary64(x);
  CheckFaults(r.conditions, env);  // throws before the register is touched
  reg.SetBits(r.value);
}

}  // namespace duvrel
