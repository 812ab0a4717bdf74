#include "duvrel/operand_steps.h"

#include "duvrel/ieee_arithmetic.h"

namespace duvrel {

namespace {

// How the loaded value and operand are combined: rounded to the unit's 64-bit
// significand (the x87), or once, straight to the value's own format.
using WideOperation = FpResult<Extended> (*)(Extended, Extended);
using OnceOperation = FpResult<Extended> (*)(Extended, Extended, FloatFormat);

struct Operation {
  WideOperation wide;
  OnceOperation once;
};

Operation OperationOf(StepOp op) {
  switch (op) {
    case StepOp::kAdd:
      return {Add, Add};
    case StepOp::kSubtract:
      return {Subtract, Subtract};
    case StepOp::kMultiply:
      return {Multiply, Multiply};
    case StepOp::kDivide:
    case StepOp::kNegate:  // no operation of two operands: X87Step handles it first
      break;
  }
  return {Divide, Divide};
}

enum class Rounding { kWide, kOnce };

// Adds c to the caller's collection, then throws for a condition that env
// traps. Collecting first lets the caller see the silent conditions (inexact,
// underflow, denormal) beside a fault, as the status word would show them.
void Raise(FpConditions c, FpEnvironment env, FpConditions* raised) {
  if (raised != nullptr) *raised |= c;
  CheckFaults(c, env);
}

// The x87 program for a value in one of the unit's three storage formats.
// Every fault is raised before v is written, so a throw leaves it as it was.
void X87Step(const OperandStep& step, StoredValue& v, FpEnvironment env, FpConditions* raised,
             Rounding rounding) {
  const FloatFormat format = v.Format();
  if (step.op == StepOp::kNegate) {
    // fchs changes the sign of whatever the register holds and raises
    // nothing: an 80-bit value, which no load checks, just gets the other
    // sign, a signalling NaN or a non-canonical encoding included. A
    // narrower value faults only where its load does (a signalling NaN);
    // the store of the loaded value back into its own format is exact.
    if (format == FloatFormat::kExtended) {
      v = StoredValue::Extended80(v.AsExtended().Negated());
      return;
    }
    const FpResult<Extended> x = Load(v);
    Raise(x.conditions, env, raised);
    const FpResult<StoredValue> stored = Store(x.value.Negated(), format);
    Raise(stored.conditions, env, raised);
    v = stored.value;
    return;
  }
  // Both loads come before the first check: the operand's load belongs to
  // the same program, and a fault of either is the same EInvalidOp.
  const FpResult<Extended> x = Load(v);
  const FpResult<Extended> y = Load(step.operand);
  Raise(x.conditions | y.conditions, env, raised);
  const Operation operation = OperationOf(step.op);
  const FpResult<Extended> r = rounding == Rounding::kWide
                                   ? operation.wide(x.value, y.value)
                                   : operation.once(x.value, y.value, format);
  Raise(r.conditions, env, raised);
  const FpResult<StoredValue> stored = Store(r.value, format);
  Raise(stored.conditions, env, raised);
  v = stored.value;
}

// A format the x87 unit cannot store is computed in itself, as IEEE 754 has
// it: one rounding, the default results, and the conditions only reported,
// whatever env traps. Negation only changes the sign, as IEEE's negate does.
void IeeeStep(const OperandStep& step, StoredValue& v, FpConditions* raised) {
  if (step.op == StepOp::kNegate) {
    v = StoredValue::FromBits(v.Format(), v.Bits() ^ Info(v.Format()).sign_mask);
    return;
  }
  IeeeOp op = IeeeOp::kDivide;
  switch (step.op) {
    case StepOp::kAdd:
      op = IeeeOp::kAdd;
      break;
    case StepOp::kSubtract:
      op = IeeeOp::kSubtract;
      break;
    case StepOp::kMultiply:
      op = IeeeOp::kMultiply;
      break;
    case StepOp::kDivide:
    case StepOp::kNegate:
      break;
  }
  const FpResult<StoredValue> r = IeeeArithmetic(op, v, step.operand);
  if (raised != nullptr) *raised |= r.conditions;
  v = r.value;
}

void Apply(const OperandStep& step, StoredValue& v, FpEnvironment env, FpConditions* raised,
           Rounding rounding) {
  // Negation has no operand, so whatever format the caller left in it must
  // not decide whether the step runs.
  const bool operand_fits = step.op == StepOp::kNegate || step.operand.Format() == v.Format() ||
                            (v.Format().IsX87() && step.operand.Format().IsX87());
  if (!operand_fits) return;
  if (!v.Format().IsX87()) {
    // Rounded once either way: there is no wider unit in between.
    IeeeStep(step, v, raised);
    return;
  }
  X87Step(step, v, env, raised, rounding);
}

}  // namespace

void ApplyStep(const OperandStep& step, StoredValue& v, FpEnvironment env, FpConditions* raised) {
  Apply(step, v, env, raised, Rounding::kWide);
}

void ApplyStepRoundedOnce(const OperandStep& step, StoredValue& v, FpEnvironment env,
                          FpConditions* raised) {
  Apply(step, v, env, raised, Rounding::kOnce);
}

}  // namespace duvrel
