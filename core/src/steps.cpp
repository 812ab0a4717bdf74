#include "duvrel/steps.h"

namespace duvrel {

namespace {

// The constants 1 and 2 of the steps, exact in the wide format.
constexpr Extended kOne{Extended::kIntegerBit, Extended::kBias};
constexpr Extended kTwo{Extended::kIntegerBit, Extended::kBias + 1};

}  // namespace

void StepValue(int32_t code, ValueRegister& reg, FpEnvironment env) {
  FpResult<Extended> (*combine)(Extended, Extended) = nullptr;
  Extended constant;
  switch (code) {
    case kStepIncrement:
      combine = Add, constant = kOne;
      break;
    case kStepDecrement:
      combine = Subtract, constant = kOne;
      break;
    case kStepDouble:
      combine = Multiply, constant = kTwo;
      break;
    case kStepHalve:
      combine = Divide, constant = kTwo;
      break;
    case kStepNegate:
      // Changing the sign raises nothing, whatever the operand; only the load
      // of a signalling NaN can fault.
      StoreRegister(LoadRegister(reg, env).Negated(), reg, env);
      return;
    default:
      return;
  }
  const FpResult<Extended> r = combine(LoadRegister(reg, env), constant);
  CheckFaults(r.conditions, env);
  StoreRegister(r.value, reg, env);
}

}  // namespace duvrel
