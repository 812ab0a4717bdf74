// The software model against the hardware x87 unit, on fixed-seed random
// operands drawn class by class: every value and every one of the six flags
// must agree.
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "duvrel/binary_bits.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/steps.h"
#include "duvrel/value_register.h"
#include "hex_text.h"
#include "x87_reference.h"

namespace duvrel {
namespace {

// DUVREL_COMPARE_CASES lowers the count where every case is slow (sanitizer
// builds).
int CasesPerOperation() {
  constexpr int kFull = 1'000'000;
  const char* env = std::getenv("DUVREL_COMPARE_CASES");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 && n < kFull ? n : kFull;
}

constexpr int kReportedMismatches = 5;

#define SKIP_WITHOUT_X87() \
  if (!x87::X87Available()) GTEST_SKIP() << "no x87 unit on this processor to compare with"

std::string Flags(FpConditions c) {
  static constexpr std::array<const char*, 6> kNames = {"I", "D", "Z", "O", "U", "P"};
  std::string s = "{";
  for (int i = 0; i < 6; ++i) {
    if ((c.Bits() >> i) & 1) s += kNames[i];
  }
  return s + "}";
}

// Counts mismatches and reports the first few in full.
class MismatchLog {
 public:
  void Add(const std::string& what) {
    if (++count_ <= kReportedMismatches) ADD_FAILURE() << what;
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

// Operands class by class, so that the rare classes (NaNs, denormals, values
// at the edges of both exponent ranges) are drawn as often as the common ones.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : rng_(seed) {}

  uint64_t Bits() { return rng_(); }
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool Coin() { return (rng_() & 1) != 0; }

  // A significand shape: random, sparse (a few set bits, so sums land on
  // ties), or a run of ones or zeros at either end (TestFloat's boundary
  // shapes).
  uint64_t Significand() {
    switch (Below(5)) {
      case 0: {
        uint64_t s = 0;
        for (int i = Below(4); i >= 0; --i) s |= uint64_t{1} << Below(64);
        return s;
      }
      case 1:
        return ~uint64_t{0} << Below(64);
      case 2:
        return ~uint64_t{0} >> Below(64);
      case 3:
        return (uint64_t{1} << Below(64)) ^ (Coin() ? 0 : ~uint64_t{0});
      default:
        return Bits();
    }
  }

  uint64_t Binary64() {
    using B = Binary64Bits;
    const bool sign = Coin();
    const uint64_t fraction = Significand() >> (64 - B::kFractionBits);
    auto with_exp = [&](int exp) { return B::FromFields(sign, exp, fraction).AsBits(); };
    switch (Below(11)) {
      case 0:
        return B::FromFields(sign, 0, 0).AsBits();  // zero
      case 1:
        return B::FromFields(sign, 0, fraction != 0 ? fraction : 1).AsBits();  // denormal
      case 2:
        return with_exp(1);
      case 3:
        return with_exp(B::kMaxBiasedExponent - 1);
      case 4:
        return B::FromFields(sign, B::kMaxBiasedExponent, 0).AsBits();  // infinity
      case 5:
        return with_exp(B::kMaxBiasedExponent) | B::kQuietBit;  // quiet NaN
      case 6: {                                                 // signalling NaN
        const uint64_t payload = fraction & ~B::kQuietBit;
        return B::FromFields(sign, B::kMaxBiasedExponent, payload != 0 ? payload : 1).AsBits();
      }
      case 7:  // next to 1: where +1 and -1 round twice
        return with_exp(B::kBias - 80 + Below(90));
      case 8:  // from 2^52 to 2^55: where +1 and -1 are ties or vanish
        return with_exp(B::kBias + B::kFractionBits + Below(4) - 1);
      case 9:
        return with_exp(1 + Below(B::kMaxBiasedExponent - 1));
      default:
        return Bits();
    }
  }

  Extended Wide() {
    const uint16_t sign = Coin() ? Extended::kSignBit : 0;
    auto make = [&](int exp, uint64_t sig) {
      if (exp == 0) sig &= ~Extended::kIntegerBit;
      if (exp != 0) sig |= Extended::kIntegerBit;
      return Extended{sig, static_cast<uint16_t>(sign | exp)};
    };
    switch (Below(12)) {
      case 0:
        return make(0, 0);
      case 1: {  // denormal
        const uint64_t sig = Significand() & ~Extended::kIntegerBit;
        return make(0, sig != 0 ? sig : 1);
      }
      case 2:  // just above the underflow threshold
        return make(1 + Below(3), Significand());
      case 3:  // just below the overflow threshold
        return make(0x7FFE - Below(3), Significand());
      case 4:
        return make(0x7FFF, 0);  // infinity
      case 5:
        return make(0x7FFF, Significand() | Extended::kQuietBit);
      case 6: {  // signalling NaN
        const uint64_t payload = Significand() & ~Extended::kQuietBit & ~Extended::kIntegerBit;
        return make(0x7FFF, payload != 0 ? payload : 1);
      }
      case 7:
        return LoadBinary64(Binary64()).value;
      case 8:  // near 1, so products and quotients land near their operands
        return make(Extended::kBias - 2 + Below(4), Significand());
      case 9:  // around the binary64 limits, for the store
        return make(Coin() ? 0x3C00 - 66 + Below(70) : 0x43FE - 1 + Below(3), Significand());
      case 10:  // the binary64 grid with the dropped 11 bits at or next to a half
        return make(0x3C01 + Below(0x7FE),
                    (Significand() & ~uint64_t{0x7FF}) | (0x400 + Below(3) - 1));
      default:
        return make(1 + Below(0x7FFE), Bits());
    }
  }

  // A pair for a binary operation. Mostly two independent operands; the rest
  // are made to interact: exponents close together (alignment shifts around
  // 64 bits, carries, sticky bits) or nearly equal values (cancellation).
  std::pair<Extended, Extended> WidePair() {
    Extended a = Wide(), b = Wide();
    const bool finite = a.BiasedExponent() != 0x7FFF && b.BiasedExponent() != 0x7FFF &&
                        a.BiasedExponent() > 0 && b.BiasedExponent() > 0;
    if (!finite) return {a, b};
    switch (Below(4)) {
      case 0: {
        const int exp = a.BiasedExponent() + Below(141) - 70;
        if (exp >= 1 && exp <= 0x7FFE) b.signExp = (b.signExp & Extended::kSignBit) | exp;
        break;
      }
      case 1:
        b.signExp = (b.signExp & Extended::kSignBit) | a.BiasedExponent();
        b.signif = a.signif ^ (Bits() >> Below(64) >> 1);
        break;
      default:
        break;
    }
    return {a, b};
  }

 private:
  std::mt19937_64 rng_;
};

TEST(X87Compare, LoadMatchesFld) {
  SKIP_WITHOUT_X87();
  OperandSource source(0x10AD);
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const uint64_t bits = source.Binary64();
    const FpResult<Extended> got = LoadBinary64(bits);
    const FpResult<Extended> want = x87::Load(bits);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("load " + Hex(bits) + ": got " + Hex(got.value) + Flags(got.conditions) +
              " expected " + Hex(want.value) + Flags(want.conditions));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

TEST(X87Compare, StoreMatchesFstp) {
  SKIP_WITHOUT_X87();
  OperandSource source(0x5708E);
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const Extended x = source.Wide();
    const FpResult<uint64_t> got = StoreBinary64(x);
    const FpResult<uint64_t> want = x87::Store(x);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("store " + Hex(x) + ": got " + Hex(got.value) + Flags(got.conditions) + " expected " +
              Hex(want.value) + Flags(want.conditions));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

struct ArithOp {
  const char* name;
  x87::Op op;
  FpResult<Extended> (*model)(Extended, Extended);
};

class X87CompareArith : public testing::TestWithParam<ArithOp> {};

TEST_P(X87CompareArith, MatchesTheUnit) {
  SKIP_WITHOUT_X87();
  const ArithOp& op = GetParam();
  OperandSource source(0xA817 + static_cast<uint64_t>(op.op));
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const auto [a, b] = source.WidePair();
    const FpResult<Extended> got = op.model(a, b);
    const FpResult<Extended> want = x87::Arith(op.op, a, b);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add(std::string(op.name) + " " + Hex(a) + ", " + Hex(b) + ": got " + Hex(got.value) +
              Flags(got.conditions) + " expected " + Hex(want.value) + Flags(want.conditions));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, X87CompareArith,
                         testing::Values(ArithOp{"add", x87::Op::kAdd, Add},
                                         ArithOp{"subtract", x87::Op::kSubtract, Subtract},
                                         ArithOp{"multiply", x87::Op::kMultiply, Multiply},
                                         ArithOp{"divide", x87::Op::kDivide, Divide}),
                         [](const testing::TestParamInfo<ArithOp>& info) {
                           return std::string(info.param.name);
                         });

// A step's outcome: the stored bits, or the name of the error it raised.
std::string StepOutcome(int32_t code, uint64_t bits) {
  ValueRegister reg(bits);
  try {
    StepValue(code, reg);
  } catch (const EInvalidOp&) {
    return reg.Bits() == bits ? "EInvalidOp" : "EInvalidOp after writing " + Hex(reg.Bits());
  } catch (const EOverflow&) {
    return reg.Bits() == bits ? "EOverflow" : "EOverflow after writing " + Hex(reg.Bits());
  }
  return Hex(reg.Bits());
}

// The same outcome from the unit's masked run: a flag that the program's
// environment traps is that error, reported in the unit's order.
std::string ExpectedStepOutcome(int32_t code, uint64_t bits) {
  const FpResult<uint64_t> r = x87::Step(code, bits);
  if (r.conditions.Has(FpCondition::kInvalid)) return "EInvalidOp";
  if (r.conditions.Has(FpCondition::kZeroDivide)) return "EZeroDivide";
  if (r.conditions.Has(FpCondition::kOverflow)) return "EOverflow";
  return Hex(r.value);
}

class X87CompareStep : public testing::TestWithParam<int32_t> {};

TEST_P(X87CompareStep, MatchesTheUnitEndToEnd) {
  SKIP_WITHOUT_X87();
  const int32_t code = GetParam();
  OperandSource source(0x57E9 + static_cast<uint64_t>(code));
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const uint64_t bits = source.Binary64();
    const std::string got = StepOutcome(code, bits);
    const std::string want = ExpectedStepOutcome(code, bits);
    if (got != want) {
      log.Add("step " + std::to_string(code) + " on " + Hex(bits) + ": got " + got + " expected " +
              want);
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

std::string StepName(const testing::TestParamInfo<int32_t>& info) {
  static constexpr std::array<const char*, 5> kNames = {"Increment", "Decrement", "Double", "Halve",
                                                        "Negate"};
  return kNames[info.param - 1];
}

INSTANTIATE_TEST_SUITE_P(Codes, X87CompareStep,
                         testing::Values(kStepIncrement, kStepDecrement, kStepDouble, kStepHalve,
                                         kStepNegate),
                         StepName);

}  // namespace
}  // namespace duvrel
