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

}  // namespace duvrel
