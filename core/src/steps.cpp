#include "duvrel/steps.h"

#include "duvrel/operand_steps.h"
#include "duvrel/stored_value.h"

namespace duvrel {

namespace {

// The window's step codes as steps with an operand: x + 1, x - 1, x * 2,
// x / 2 and -x, the operand in the value's own format. 1 and 2 are exact in
// every format, so loading them gives the constants of faddl 1.0 and the like
// unchanged and raises nothing. False for a code that is no step.
bool StepOfCode(int32_t code, FloatFormat format, OperandStep& step) {
  StepOp op;
  int exponent = 0;  // the operand is 2^exponent: 1 or 2
  switch (code) {
    case kStepIncrement:
      op = StepOp::kAdd;
      break;
    case kStepDecrement:
      op = StepOp::kSubtract;
      break;
    case kStepDouble:
      op = StepOp::kMultiply;
      exponent = 1;
      break;
    case kStepHalve:
      op = StepOp::kDivide;
      exponent = 1;
      break;
    case kStepNegate:
      op = StepOp::kNegate;
      break;
    default:
      return false;
  }
  const auto field = static_cast<uint32_t>(format.Bias() + exponent);
  step = {op, FromFields(format, false, field, 0, true)};
  return true;
}

}  // namespace

void StepValue(int32_t code, StoredValue& v, FpEnvironment env) {
  OperandStep step;
  if (StepOfCode(code, v.Format(), step)) ApplyStep(step, v, env);
}

void StepValueRoundedOnce(int32_t code, StoredValue& v, FpEnvironment env) {
  OperandStep step;
  if (StepOfCode(code, v.Format(), step)) ApplyStepRoundedOnce(step, v, env);
}

void StepValue(int32_t code, ValueRegister& reg, FpEnvironment env) {
  StoredValue v = StoredValue::Binary64(reg.Bits());
  StepValue(code, v, env);
  reg.SetBits(v.Low());
}

}  // namespace duvrel
