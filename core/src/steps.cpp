#include "duvrel/steps.h"

#include "duvrel/stored_value.h"

namespace duvrel {

namespace {

// The constants 1 and 2 of the steps, exact in the wide format.
constexpr Extended kOne{Extended::kIntegerBit, Extended::kBias};
constexpr Extended kTwo{Extended::kIntegerBit, Extended::kBias + 1};

// How a step combines the loaded value with its constant, rounding the
// exact result either to the wide format (as the unit does) or straight to
// the value's own format.
enum class Rounding { kWide, kOnce };

// The step's operation and constant; false for a code that is no arithmetic
// step.
struct Combination {
  FpResult<Extended> (*wide)(Extended, Extended);
  FpResult<Extended> (*once)(Extended, Extended, FloatFormat);
  Extended constant;
};

bool CombinationOf(int32_t code, Combination& c) {
  switch (code) {
    case kStepIncrement:
      c = {Add, Add, kOne};
      return true;
    case kStepDecrement:
      c = {Subtract, Subtract, kOne};
      return true;
    case kStepDouble:
      c = {Multiply, Multiply, kTwo};
      return true;
    case kStepHalve:
      c = {Divide, Divide, kTwo};
      return true;
    default:
      return false;
  }
}

void Step(int32_t code, StoredValue& v, FpEnvironment env, Rounding rounding) {
  const FloatFormat format = v.Format();
  if (code == kStepNegate) {
    // fchs changes the sign of whatever the register holds and raises
    // nothing: the 80-bit value, which no load checks, just gets the other
    // sign, a signalling NaN included; a narrower one faults only where its
    // load does.
    if (format == FloatFormat::kExtended) {
      v = StoredValue::Extended80(v.AsExtended().Negated());
      return;
    }
    v = StoreValue(LoadValue(v, env).Negated(), format, env);
    return;
  }
  Combination c;
  if (!CombinationOf(code, c)) return;
  const Extended x = LoadValue(v, env);
  const FpResult<Extended> r =
      rounding == Rounding::kWide ? c.wide(x, c.constant) : c.once(x, c.constant, format);
  CheckFaults(r.conditions, env);
  v = StoreValue(r.value, format, env);  // throws before v is written
}

}  // namespace

void StepValue(int32_t code, StoredValue& v, FpEnvironment env) {
  Step(code, v, env, Rounding::kWide);
}

void StepValueRoundedOnce(int32_t code, StoredValue& v, FpEnvironment env) {
  Step(code, v, env, Rounding::kOnce);
}

void StepValue(int32_t code, ValueRegister& reg, FpEnvironment env) {
  StoredValue v = StoredValue::Binary64(reg.Bits());
  StepValue(code, v, env);
  reg.SetBits(v.Low());
}

}  // namespace duvrel
