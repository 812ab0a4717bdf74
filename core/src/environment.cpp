/*
 * Reduces the conditions an operation raised to at most one fault: TrappedFault selects it under
 * the environment's trap mask, and CheckFaults throws the exception that matches. The two lookups
 * map a fault kind to its exception name and message id.
 */
#include "duvrel/environment.h"

#include "duvrel/errors.h"

namespace duvrel {

FaultKind TrappedFault(FpConditions raised, FpEnvironment env) {
  const FpConditions faults = raised & env.trapped;
  if (faults.Empty()) return FaultKind::kNone;
  // The order of these tests is the precedence: kOverflow and kInexact raised together, both
  // trapped, give kOverflow.
  if (faults.Has(FpCondition::kInvalid)) return FaultKind::kInvalidOp;
  if (faults.Has(FpCondition::kZeroDivide)) return FaultKind::kZeroDivide;
  if (faults.Has(FpCondition::kOverflow)) return FaultKind::kOverflow;
  if (faults.Has(FpCondition::kUnderflow)) return FaultKind::kUnderflow;
  // Reached when the trapped conditions include none of the four above, as with kInexact alone.
  return FaultKind::kInvalidOp;
}

const char* FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kZeroDivide:
      return "EZeroDivide";
    case FaultKind::kOverflow:
      return "EOverflow";
    case FaultKind::kUnderflow:
      return "EUnderflow";
    // kNone shares the invalid-operation name, so the result alone cannot tell the two apart.
    case FaultKind::kNone:
    case FaultKind::kInvalidOp:
      break;
  }
  return "EInvalidOp";
}

int FaultMessageId(FaultKind kind) {
  switch (kind) {
    case FaultKind::kZeroDivide:
      return string_id::kZeroDivide;
    case FaultKind::kOverflow:
      return string_id::kOverflow;
    case FaultKind::kUnderflow:
      return string_id::kUnderflow;
    case FaultKind::kNone:
    case FaultKind::kInvalidOp:
      break;
  }
  return string_id::kInvalidOp;
}

void CheckFaults(FpConditions raised, FpEnvironment env) {
  switch (TrappedFault(raised, env)) {
    // Conditions raised but not trapped end here too, without a throw.
    case FaultKind::kNone:
      return;
    case FaultKind::kZeroDivide:
      throw EZeroDivide();
    case FaultKind::kOverflow:
      throw EOverflow();
    case FaultKind::kUnderflow:
      throw EUnderflow();
    case FaultKind::kInvalidOp:
      break;
  }
  throw EInvalidOp();
}

}  // namespace duvrel
