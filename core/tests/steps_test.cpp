// The step operations on exact patterns: results, the double rounding of +1
// and -1, the faults and what the register holds after them.
#include "duvrel/steps.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/value_register.h"
#include "hex_text.h"

namespace duvrel {
namespace {

struct StepCase {
  int32_t code;
  uint64_t before;
  uint64_t after;
};

void CheckSteps(const StepCase* begin, const StepCase* end) {
  for (const StepCase* c = begin; c != end; ++c) {
    ValueRegister reg(c->before);
    EXPECT_NO_THROW(StepValue(c->code, reg)) << "step " << c->code << " on " << Hex(c->before);
    EXPECT_EQ(Hex(reg.Bits()), Hex(c->after)) << "step " << c->code << " on " << Hex(c->before);
  }
}

TEST(StepValue, PlusAndMinusOneRoundTwice) {
  const StepCase cases[] = {
      // First to 64 bits (a tie, to even), then to 53 (a tie again): a
      // correctly rounded sum would be 3FF0000000000001 and 3FF0010000000001.
      {kStepIncrement, 0x3CA0000000000001, 0x3FF0000000000000},
      {kStepIncrement, 0x3F30000000000801, 0x3FF0010000000000},
      {kStepDecrement, 0x3C90000000000001, 0xBFF0000000000000},
      // Where both roundings agree with the single one: an exact tie at 53
      // bits, and an exact sum.
      {kStepIncrement, 0x3CA0000000000000, 0x3FF0000000000000},
      {kStepIncrement, 0x3CB0000000000000, 0x3FF0000000000001},
      {kStepDecrement, 0x3CA0000000000000, 0xBFEFFFFFFFFFFFFF},
      {kStepIncrement, 0x3FF0000000000000, 0x4000000000000000},
      {kStepDecrement, 0x4000000000000000, 0x3FF0000000000000},
      {kStepIncrement, 0xC000000000000000, 0xBFF0000000000000},
      // From 2^53 on the sum is a tie or less than half an ulp away.
      {kStepIncrement, 0x4340000000000000, 0x4340000000000000},
      {kStepIncrement, 0x4340000000000001, 0x4340000000000002},
      {kStepDecrement, 0x4340000000000001, 0x4340000000000000},
      {kStepDecrement, 0xC340000000000001, 0xC340000000000002},
      {kStepIncrement, 0x4350000000000000, 0x4350000000000000},
      // An exact cancellation is +0, never -0.
      {kStepIncrement, 0xBFF0000000000000, 0x0000000000000000},
      {kStepDecrement, 0x3FF0000000000000, 0x0000000000000000},
      // No overflow at the top of the range.
      {kStepIncrement, 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF},
      {kStepDecrement, 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF},
      {kStepDecrement, 0xFFEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF},
      // Zeros and denormals disappear next to 1.
      {kStepIncrement, 0x8000000000000000, 0x3FF0000000000000},
      {kStepDecrement, 0x0000000000000000, 0xBFF0000000000000},
      {kStepIncrement, 0x800FFFFFFFFFFFFF, 0x3FF0000000000000},
      {kStepDecrement, 0x0000000000000001, 0xBFF0000000000000},
      {kStepIncrement, 0x0010000000000000, 0x3FF0000000000000},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

TEST(StepValue, DoubleAndHalveAreExactInsideTheRange) {
  const StepCase cases[] = {
      {kStepDouble, 0x7FDFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF},
      {kStepDouble, 0x000FFFFFFFFFFFFF, 0x001FFFFFFFFFFFFE},
      {kStepDouble, 0x8000000000000001, 0x8000000000000002},
      {kStepDouble, 0x8000000000000000, 0x8000000000000000},
      {kStepDouble, 0x3FF0000000000000, 0x4000000000000000},
      {kStepHalve, 0x7FEFFFFFFFFFFFFF, 0x7FDFFFFFFFFFFFFF},
      {kStepHalve, 0xFFE0000000000000, 0xFFD0000000000000},
      {kStepHalve, 0x0020000000000000, 0x0010000000000000},
      {kStepHalve, 0x0000000000000000, 0x0000000000000000},
      // In the smallest normal binade and below, the half is rounded on the
      // denormal grid, ties to even.
      {kStepHalve, 0x0000000000000001, 0x0000000000000000},
      {kStepHalve, 0x8000000000000001, 0x8000000000000000},
      {kStepHalve, 0x0000000000000003, 0x0000000000000002},
      {kStepHalve, 0x0000000000000005, 0x0000000000000002},
      {kStepHalve, 0x8000000000000007, 0x8000000000000004},
      {kStepHalve, 0x0010000000000001, 0x0008000000000000},
      {kStepHalve, 0x0010000000000003, 0x0008000000000002},
      {kStepHalve, 0x001FFFFFFFFFFFFF, 0x0010000000000000},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

TEST(StepValue, InfinitiesAndQuietNaNsComeThrough) {
  const StepCase cases[] = {
      {kStepIncrement, 0x7FF0000000000000, 0x7FF0000000000000},
      {kStepDecrement, 0xFFF0000000000000, 0xFFF0000000000000},
      {kStepDouble, 0xFFF0000000000000, 0xFFF0000000000000},
      {kStepHalve, 0x7FF0000000000000, 0x7FF0000000000000},
      {kStepIncrement, 0x7FF8000000000000, 0x7FF8000000000000},
      {kStepDecrement, 0xFFF8000000000001, 0xFFF8000000000001},
      {kStepDouble, 0x7FFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF},
      {kStepHalve, 0xFFFC000000000123, 0xFFFC000000000123},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

TEST(StepValue, NegateInvertsTheSignBitOfEveryNonSignallingPattern) {
  const StepCase cases[] = {
      {kStepNegate, 0x7FF8000000000000, 0xFFF8000000000000},
      {kStepNegate, 0xFFFC000000000123, 0x7FFC000000000123},
      {kStepNegate, 0x0000000000000000, 0x8000000000000000},
      {kStepNegate, 0x8000000000000000, 0x0000000000000000},
      {kStepNegate, 0x7FF0000000000000, 0xFFF0000000000000},
      {kStepNegate, 0x0000000000000001, 0x8000000000000001},
      {kStepNegate, 0x800FFFFFFFFFFFFF, 0x000FFFFFFFFFFFFF},
      {kStepNegate, 0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF},
      {kStepNegate, 0x401C000000000000, 0xC01C000000000000},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

TEST(StepValue, OtherCodesDoNothing) {
  const int32_t codes[] = {0, -1, 6, INT32_MIN, INT32_MAX};
  // A signalling NaN and the top of the range would fault under a real step.
  const uint64_t patterns[] = {0x401C000000000000, 0x7FF0000000000001, 0xFFEFFFFFFFFFFFFF};
  for (const int32_t code : codes) {
    for (const uint64_t bits : patterns) {
      ValueRegister reg(bits);
      EXPECT_NO_THROW(StepValue(code, reg)) << "code " << code << " on " << Hex(bits);
      EXPECT_EQ(Hex(reg.Bits()), Hex(bits)) << "code " << code;
    }
  }
}

// Runs the step and returns the message of the error it raised, or "" when
// it raised none; the register must then hold its old pattern.
template <typename Error>
std::string FaultMessage(int32_t code, uint64_t bits) {
  ValueRegister reg(bits);
  try {
    StepValue(code, reg);
  } catch (const Error& e) {
    EXPECT_EQ(Hex(reg.Bits()), Hex(bits)) << "register written before the fault";
    return e.Message();
  }
  return "";
}

TEST(StepValue, EverySignallingNaNFaultsWithInvalidOperation) {
  const int32_t codes[] = {kStepIncrement, kStepDecrement, kStepDouble, kStepHalve, kStepNegate};
  const uint64_t patterns[] = {0x7FF0000000000001, 0x7FF4000000000000, 0xFFF7FFFFFFFFFFFF};
  for (const int32_t code : codes) {
    for (const uint64_t bits : patterns) {
      EXPECT_EQ(FaultMessage<EInvalidOp>(code, bits), "不正な浮動小数点数演算命令")
          << "step " << code << " on " << Hex(bits);
    }
  }
}

TEST(StepValue, DoublingBeyondTheRangeFaultsWithOverflow) {
  const uint64_t patterns[] = {0x7FE0000000000000, 0xFFE0000000000000, 0x7FEFFFFFFFFFFFFF};
  for (const uint64_t bits : patterns) {
    EXPECT_EQ(FaultMessage<EOverflow>(kStepDouble, bits), "浮動小数点数のオーバーフロー")
        << "x2 on " << Hex(bits);
  }
}

TEST(StepValue, NextStepAfterAFaultIsUnaffected) {
  ValueRegister reg(0x7FE0000000000000);
  EXPECT_THROW(StepValue(kStepDouble, reg), EOverflow);
  StepValue(kStepHalve, reg);
  EXPECT_EQ(Hex(reg.Bits()), Hex(0x7FD0000000000000));

  reg.SetBits(0x7FF0000000000001);
  EXPECT_THROW(StepValue(kStepIncrement, reg), EInvalidOp);
  reg.SetBits(0x3CA0000000000001);
  StepValue(kStepIncrement, reg);
  EXPECT_EQ(Hex(reg.Bits()), Hex(0x3FF0000000000000));
}

TEST(StepValue, FollowsTheEnvironmentItIsGiven) {
  // With every condition silent the masked responses are stored instead.
  const struct {
    int32_t code;
    uint64_t before, after;
  } cases[] = {
      {kStepDouble, 0x7FE0000000000000, 0x7FF0000000000000},
      {kStepDouble, 0xFFE0000000000000, 0xFFF0000000000000},
      {kStepIncrement, 0x7FF0000000000001, 0x7FF8000000000001},
      {kStepNegate, 0x7FF4000000000000, 0xFFFC000000000000},
  };
  for (const auto& c : cases) {
    ValueRegister reg(c.before);
    EXPECT_NO_THROW(StepValue(c.code, reg, kAllMaskedEnvironment));
    EXPECT_EQ(Hex(reg.Bits()), Hex(c.after)) << "step " << c.code << " on " << Hex(c.before);
  }
}

}  // namespace
}  // namespace duvrel
