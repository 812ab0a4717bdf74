// Exact cases of the wide-format arithmetic, load and store. Every expected
// value is a bit pattern: the wide format as signExp:signif, binary64 as its
// 16 hexadecimal digits, and the conditions as the x87 flag letters.
#include "duvrel/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hex_text.h"

namespace duvrel {
namespace {

constexpr FpConditions kNone{};
constexpr FpCondition I = FpCondition::kInvalid;
constexpr FpCondition D = FpCondition::kDenormal;
constexpr FpCondition Z = FpCondition::kZeroDivide;
constexpr FpCondition O = FpCondition::kOverflow;
constexpr FpCondition U = FpCondition::kUnderflow;
constexpr FpCondition P = FpCondition::kInexact;

// Written in the order the pattern is read: sign and exponent, significand.
constexpr Extended W(uint16_t sign_exp, uint64_t signif) { return {signif, sign_exp}; }

constexpr Extended kOne = W(0x3FFF, 0x8000000000000000);
constexpr Extended kTwo = W(0x4000, 0x8000000000000000);
constexpr Extended kHalf = W(0x3FFE, 0x8000000000000000);
constexpr Extended kPlusZero = W(0x0000, 0);
constexpr Extended kMinusZero = W(0x8000, 0);
constexpr Extended kPlusInf = W(0x7FFF, 0x8000000000000000);
constexpr Extended kMinusInf = W(0xFFFF, 0x8000000000000000);
constexpr Extended kIndefinite = W(0xFFFF, 0xC000000000000000);

struct LoadCase {
  uint64_t bits;
  Extended value;
  FpConditions conditions;
};

TEST(LoadBinary64, IsExactAndQuietsSignallingNaNs) {
  const LoadCase cases[] = {
      {0x0000000000000000, kPlusZero, kNone},
      {0x8000000000000000, kMinusZero, kNone},
      {0x3FF0000000000000, kOne, kNone},
      {0xBFF8000000000000, W(0xBFFF, 0xC000000000000000), kNone},
      {0x0010000000000000, W(0x3C01, 0x8000000000000000), kNone},
      {0x7FEFFFFFFFFFFFFF, W(0x43FE, 0xFFFFFFFFFFFFF800), kNone},
      // Denormals become normal wide numbers.
      {0x0000000000000001, W(0x3BCD, 0x8000000000000000), D},
      {0x800FFFFFFFFFFFFF, W(0xBC00, 0xFFFFFFFFFFFFF000), D},
      {0x0000000000000003, W(0x3BCE, 0xC000000000000000), D},
      {0x7FF0000000000000, kPlusInf, kNone},
      {0xFFF0000000000000, kMinusInf, kNone},
      {0xFFF8000000000000, kIndefinite, kNone},
      {0x7FF8000000000001, W(0x7FFF, 0xC000000000000800), kNone},
      {0x7FF0000000000001, W(0x7FFF, 0xC000000000000800), I},
      {0x7FF4000000000000, W(0x7FFF, 0xE000000000000000), I},
      {0xFFF7FFFFFFFFFFFF, W(0xFFFF, 0xFFFFFFFFFFFFF800), I},
  };
  for (const LoadCase& c : cases) {
    const FpResult<Extended> r = LoadBinary64(c.bits);
    EXPECT_EQ(Describe(r), Describe(c.value, c.conditions)) << "load " << Hex(c.bits);
  }
}

struct StoreCase {
  Extended x;
  uint64_t bits;
  FpConditions conditions;
};

TEST(StoreBinary64, RoundsToNearestEvenOnTheBinary64Grid) {
  const StoreCase cases[] = {
      {kOne, 0x3FF0000000000000, kNone},
      // The 11 dropped bits against a half: below, tie to even (down and up),
      // above.
      {W(0x3FFF, 0x80000000000003FF), 0x3FF0000000000000, P},
      {W(0x3FFF, 0x8000000000000400), 0x3FF0000000000000, P},
      {W(0x3FFF, 0x8000000000000C00), 0x3FF0000000000002, P},
      {W(0xBFFF, 0x8000000000000401), 0xBFF0000000000001, P},
      {W(0x3FFF, 0xFFFFFFFFFFFFFC00), 0x4000000000000000, P},
  };
  for (const StoreCase& c : cases) {
    const FpResult<uint64_t> r = StoreBinary64(c.x);
    EXPECT_EQ(Describe(r), Describe(c.bits, c.conditions)) << "store " << Hex(c.x);
  }
}

TEST(StoreBinary64, OverflowGivesInfinityWithOverflowAndInexact) {
  const StoreCase cases[] = {
      {W(0x43FE, 0xFFFFFFFFFFFFF800), 0x7FEFFFFFFFFFFFFF, kNone},
      {W(0x43FE, 0xFFFFFFFFFFFFFBFF), 0x7FEFFFFFFFFFFFFF, P},
      // A tie above the largest finite value rounds to the even neighbour,
      // 2^1024, which is beyond the range.
      {W(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000, O | P},
      {W(0xC3FF, 0x8000000000000000), 0xFFF0000000000000, O | P},
      {W(0x7FFE, 0xFFFFFFFFFFFFFFFF), 0x7FF0000000000000, O | P},
      {kPlusInf, 0x7FF0000000000000, kNone},
      {kMinusInf, 0xFFF0000000000000, kNone},
  };
  for (const StoreCase& c : cases) {
    const FpResult<uint64_t> r = StoreBinary64(c.x);
    EXPECT_EQ(Describe(r), Describe(c.bits, c.conditions)) << "store " << Hex(c.x);
  }
}

TEST(StoreBinary64, SwitchesToDenormalsAndFlagsTinyInexactResults) {
  const StoreCase cases[] = {
      {W(0x3C01, 0x8000000000000000), 0x0010000000000000, kNone},
      // Exact denormals raise nothing.
      {W(0x3C00, 0x8000000000000000), 0x0008000000000000, kNone},
      {W(0x3BCD, 0x8000000000000000), 0x0000000000000001, kNone},
      {W(0x8000, 0), 0x8000000000000000, kNone},
      // Rounded on the grid of 2^-1074, ties to even.
      {W(0x3BCC, 0x8000000000000000), 0x0000000000000000, U | P},
      {W(0x3BCC, 0x8000000000000001), 0x0000000000000001, U | P},
      {W(0xBBCD, 0xC000000000000000), 0x8000000000000002, U | P},
      {W(0x3BCE, 0xA000000000000000), 0x0000000000000002, U | P},
      // Tininess is judged after rounding: this one would round to 2^-1022
      // even with an unbounded exponent, so it is not tiny...
      {W(0x3C00, 0xFFFFFFFFFFFFFC00), 0x0010000000000000, P},
      // ...while this one is exact with 53 bits below 2^-1022, so it is tiny
      // and only the denormal rounding carries it up.
      {W(0x3C00, 0xFFFFFFFFFFFFF800), 0x0010000000000000, U | P},
      // Far below the range, wide denormals included: a zero of the sign.
      {W(0x8001, 0x8000000000000000), 0x8000000000000000, U | P},
      {W(0x0000, 0x7FFFFFFFFFFFFFFF), 0x0000000000000000, U | P},
  };
  for (const StoreCase& c : cases) {
    const FpResult<uint64_t> r = StoreBinary64(c.x);
    EXPECT_EQ(Describe(r), Describe(c.bits, c.conditions)) << "store " << Hex(c.x);
  }
}

TEST(StoreBinary64, KeepsTheSignAndUpperFractionOfNaNs) {
  const StoreCase cases[] = {
      {kIndefinite, 0xFFF8000000000000, kNone},
      {W(0x7FFF, 0xC0000000000007FF), 0x7FF8000000000000, kNone},
      {W(0xFFFF, 0xC000000000000800), 0xFFF8000000000001, kNone},
      {W(0x7FFF, 0xFFFFFFFFFFFFFFFF), 0x7FFFFFFFFFFFFFFF, kNone},
      // A signalling wide NaN is quieted and raises invalid.
      {W(0x7FFF, 0x8000000000000800), 0x7FF8000000000001, I},
      {W(0xFFFF, 0x8000000000000001), 0xFFF8000000000000, I},
  };
  for (const StoreCase& c : cases) {
    const FpResult<uint64_t> r = StoreBinary64(c.x);
    EXPECT_EQ(Describe(r), Describe(c.bits, c.conditions)) << "store " << Hex(c.x);
  }
}

TEST(StoreBinary64, RoundTripsEveryLoadedClass) {
  const uint64_t patterns[] = {
      0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
      0x0010000000000000, 0x3FF0000000000001, 0x7FEFFFFFFFFFFFFF, 0xFFF0000000000000,
      0x7FF8000000000000, 0xFFFFFFFFFFFFFFFF,
  };
  for (const uint64_t bits : patterns) {
    const FpResult<uint64_t> r = StoreBinary64(LoadBinary64(bits).value);
    EXPECT_EQ(Describe(r), Describe(bits, kNone));
  }
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

struct ArithCase {
  Op op;
  Extended a, b;
  Extended value;
  FpConditions conditions;
};

FpResult<Extended> Apply(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::kAdd:
      return Add(a, b);
    case Op::kSubtract:
      return Subtract(a, b);
    case Op::kMultiply:
      return Multiply(a, b);
    case Op::kDivide:
      return Divide(a, b);
  }
  return {};
}

void CheckArith(const ArithCase& c) {
  static constexpr const char* kNames[] = {"+", "-", "*", "/"};
  const FpResult<Extended> r = Apply(c.op, c.a, c.b);
  EXPECT_EQ(Describe(r), Describe(c.value, c.conditions))
      << Hex(c.a) << " " << kNames[static_cast<int>(c.op)] << " " << Hex(c.b);
}

TEST(WideArithmetic, RoundsToSixtyFourBitsTiesToEven) {
  const ArithCase cases[] = {
      // 1 + 2^-64 is a tie: down to the even 1; a little more goes up.
      {Op::kAdd, kOne, W(0x3FBF, 0x8000000000000000), kOne, P},
      {Op::kAdd, kOne, W(0x3FBF, 0xC000000000000000), W(0x3FFF, 0x8000000000000001), P},
      {Op::kAdd, W(0x3FFF, 0x8000000000000001), W(0x3FBF, 0x8000000000000000),
       W(0x3FFF, 0x8000000000000002), P},
      // The carry into the next binade.
      {Op::kAdd, W(0x3FFF, 0xFFFFFFFFFFFFFFFF), W(0x3FBF, 0x8000000000000000), kTwo, P},
      // Just below 1 the grid is twice as fine: the bits shifted out of the
      // subtrahend decide.
      {Op::kSubtract, kOne, W(0x3FBE, 0x8000000000000000), kOne, P},
      {Op::kSubtract, kOne, W(0x3FBE, 0xC000000000000000), W(0x3FFE, 0xFFFFFFFFFFFFFFFF), P},
      {Op::kSubtract, kOne, W(0x3FBE, 0x8000000000000001), W(0x3FFE, 0xFFFFFFFFFFFFFFFF), P},
      {Op::kAdd, kOne, W(0x0001, 0x8000000000000000), kOne, P},
      {Op::kMultiply, W(0x3FFF, 0xC000000000000000), W(0x3FFF, 0xC000000000000000),
       W(0x4000, 0x9000000000000000), kNone},
      {Op::kMultiply, W(0x3FFF, 0xFFFFFFFFFFFFFFFF), W(0x3FFF, 0xFFFFFFFFFFFFFFFF),
       W(0x4000, 0xFFFFFFFFFFFFFFFE), P},
      {Op::kDivide, kOne, W(0x4000, 0xC000000000000000), W(0x3FFD, 0xAAAAAAAAAAAAAAAB), P},
      {Op::kDivide, kTwo, W(0xC000, 0xC000000000000000), W(0xBFFE, 0xAAAAAAAAAAAAAAAB), P},
      // 1 / (1 - 2^-64) = 1 + 2^-64 + 2^-128 + ...: just above a tie, so only
      // the remainder of the division sends it up.
      {Op::kDivide, kOne, W(0x3FFE, 0xFFFFFFFFFFFFFFFF), W(0x3FFF, 0x8000000000000001), P},
      {Op::kDivide, W(0x4005, 0xA000000000000000), W(0x4002, 0xA000000000000000),
       W(0x4002, 0x8000000000000000), kNone},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(WideArithmetic, SignsOfZeroResults) {
  const Extended x = W(0x4000, 0xC000000000000000);
  const ArithCase cases[] = {
      {Op::kSubtract, x, x, kPlusZero, kNone},
      {Op::kAdd, x.Negated(), x, kPlusZero, kNone},
      {Op::kAdd, kMinusZero, kMinusZero, kMinusZero, kNone},
      {Op::kAdd, kPlusZero, kMinusZero, kPlusZero, kNone},
      {Op::kSubtract, kMinusZero, kPlusZero, kMinusZero, kNone},
      {Op::kSubtract, kMinusZero, kMinusZero, kPlusZero, kNone},
      {Op::kMultiply, kMinusZero, x, kMinusZero, kNone},
      {Op::kMultiply, kMinusZero, x.Negated(), kPlusZero, kNone},
      {Op::kDivide, kPlusZero, x.Negated(), kMinusZero, kNone},
      {Op::kDivide, x, kMinusInf, kMinusZero, kNone},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(WideArithmetic, InvalidOperationsAndDivisionByZero) {
  const Extended denormal = W(0x0000, 0x0000000000000001);
  const ArithCase cases[] = {
      {Op::kSubtract, kPlusInf, kPlusInf, kIndefinite, I},
      {Op::kAdd, kMinusInf, kPlusInf, kIndefinite, I},
      {Op::kAdd, kPlusInf, kPlusInf, kPlusInf, kNone},
      {Op::kSubtract, kMinusInf, kPlusInf, kMinusInf, kNone},
      {Op::kMultiply, kPlusZero, kMinusInf, kIndefinite, I},
      {Op::kDivide, kMinusZero, kPlusZero, kIndefinite, I},
      {Op::kDivide, kPlusInf, kMinusInf, kIndefinite, I},
      {Op::kDivide, kOne, kPlusZero, kPlusInf, Z},
      {Op::kDivide, kOne, kMinusZero, kMinusInf, Z},
      {Op::kDivide, kOne.Negated(), kPlusZero, kMinusInf, Z},
      // Division by zero outranks the denormal operand.
      {Op::kDivide, denormal, kPlusZero, kPlusInf, Z},
      // An infinite dividend is exact: no division by zero.
      {Op::kDivide, kPlusInf, kMinusZero, kMinusInf, kNone},
      {Op::kAdd, kPlusInf, kOne, kPlusInf, kNone},
      {Op::kMultiply, kMinusInf, kTwo, kMinusInf, kNone},
      {Op::kDivide, kPlusInf, kTwo, kPlusInf, kNone},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(WideArithmetic, NaNOperandsPropagateByLargerSignificand) {
  const Extended qnan1 = W(0x7FFF, 0xC000000000000001);
  const ArithCase cases[] = {
      {Op::kAdd, qnan1, kOne, qnan1, kNone},
      {Op::kMultiply, kPlusZero, qnan1, qnan1, kNone},
      {Op::kDivide, qnan1, kPlusZero, qnan1, kNone},
      {Op::kSubtract, kPlusInf, qnan1, qnan1, kNone},
      // The NaN keeps its own sign in a subtraction.
      {Op::kSubtract, kOne, qnan1.Negated(), qnan1.Negated(), kNone},
      {Op::kSubtract, kOne, qnan1, qnan1, kNone},
      // A signalling NaN raises invalid and comes out quieted.
      {Op::kMultiply, W(0x7FFF, 0x8000000000000001), kTwo, qnan1, I},
      {Op::kAdd, kOne, W(0xFFFF, 0xA000000000000000), W(0xFFFF, 0xE000000000000000), I},
      // Two NaNs: the larger significand, whichever side and sign.
      {Op::kAdd, qnan1, W(0xFFFF, 0xC000000000000002), W(0xFFFF, 0xC000000000000002), kNone},
      {Op::kDivide, W(0xFFFF, 0xC000000000000002), qnan1, W(0xFFFF, 0xC000000000000002), kNone},
      {Op::kSubtract, W(0x7FFF, 0x8000000000000001), W(0xFFFF, 0x8000000000000002),
       W(0xFFFF, 0xC000000000000002), I},
      // The comparison is made before quieting, so a quiet NaN beats a
      // signalling one whose quieted significand would be larger.
      {Op::kDivide, kIndefinite, W(0x7FFF, 0xBFFFFFFFFFFFFFFF), kIndefinite, I},
      {Op::kAdd, W(0x7FFF, 0xBFFFFFFFFFFFFFFF), kIndefinite, kIndefinite, I},
      // Equal significands: the positive one.
      {Op::kAdd, W(0xFFFF, 0xC000000000000005), W(0x7FFF, 0xC000000000000005),
       W(0x7FFF, 0xC000000000000005), kNone},
      {Op::kMultiply, W(0x7FFF, 0xC000000000000005), W(0xFFFF, 0xC000000000000005),
       W(0x7FFF, 0xC000000000000005), kNone},
      {Op::kAdd, W(0xFFFF, 0x8000000000000005), W(0x7FFF, 0x8000000000000005),
       W(0x7FFF, 0xC000000000000005), I},
      // A NaN hides a denormal operand.
      {Op::kAdd, W(0x0000, 0x0000000000000001), qnan1, qnan1, kNone},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(WideArithmetic, DenormalOperandsAndResults) {
  const ArithCase cases[] = {
      {Op::kAdd, W(0x0000, 0x4000000000000000), W(0x0000, 0x4000000000000000),
       W(0x0001, 0x8000000000000000), D},
      {Op::kSubtract, W(0x0001, 0x8000000000000000), W(0x0000, 0x0000000000000001),
       W(0x0000, 0x7FFFFFFFFFFFFFFF), D},
      {Op::kAdd, kOne, W(0x8000, 0x0000000000000001), kOne, D | P},
      {Op::kMultiply, kPlusZero, W(0x0000, 0x0000000000000001), kPlusZero, D},
      {Op::kMultiply, kMinusInf, W(0x0000, 0x0000000000000001), kMinusInf, D},
      {Op::kDivide, kPlusZero, W(0x0000, 0x0000000000000001), kPlusZero, D},
      // A denormal dividend or multiplicand is normalized first.
      {Op::kMultiply, W(0x0000, 0x0000000000000001), W(0x403E, 0x8000000000000000),
       W(0x0001, 0x8000000000000000), D},
      {Op::kDivide, W(0x0000, 0x0000000000000003), W(0x0000, 0x0000000000000001),
       W(0x4000, 0xC000000000000000), D},
      // An exact tiny result raises no underflow.
      {Op::kMultiply, W(0x0001, 0x8000000000000000), kHalf, W(0x0000, 0x4000000000000000), kNone},
      {Op::kDivide, W(0x0001, 0x8000000000000000), W(0x4001, 0x8000000000000000),
       W(0x0000, 0x2000000000000000), kNone},
      // Rounded on the grid of 2^-16445, ties to even.
      {Op::kMultiply, W(0x0001, 0x8000000000000001), kHalf, W(0x0000, 0x4000000000000000), U | P},
      {Op::kMultiply, W(0x0001, 0x8000000000000003), kHalf, W(0x0000, 0x4000000000000002), U | P},
      {Op::kMultiply, W(0x0000, 0x0000000000000001), kHalf, kPlusZero, D | U | P},
      // Tininess after rounding: with an unbounded exponent 1 - 2^-126 would
      // round to 1, so this product is not tiny...
      {Op::kMultiply, W(0x0001, 0x8000000000000001), W(0x3FFE, 0xFFFFFFFFFFFFFFFE),
       W(0x0001, 0x8000000000000000), P},
      // ...but 1 - 2^-64 has 64 bits and stays below the smallest normal.
      {Op::kMultiply, W(0x0001, 0xFFFFFFFFFFFFFFFF), kHalf, W(0x0001, 0x8000000000000000), U | P},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(WideArithmetic, OverflowGivesInfinity) {
  const Extended max = W(0x7FFE, 0xFFFFFFFFFFFFFFFF);
  const ArithCase cases[] = {
      {Op::kMultiply, W(0x7FFE, 0x8000000000000000), kTwo, kPlusInf, O | P},
      {Op::kMultiply, W(0x7FFE, 0x8000000000000000), W(0xC000, 0x8000000000000000), kMinusInf,
       O | P},
      {Op::kAdd, max, max, kPlusInf, O | P},
      {Op::kDivide, max.Negated(), kHalf, kMinusInf, O | P},
      // Half an ulp above the largest value is a tie, and its even neighbour
      // is 2^16384: overflow. Below the largest value the same tie stays.
      {Op::kAdd, max, W(0x7FBD, 0xFFFFFFFFFFFFFFFF), max, P},
      {Op::kAdd, max, W(0x7FBE, 0x8000000000000000), kPlusInf, O | P},
      {Op::kAdd, W(0x7FFE, 0xFFFFFFFFFFFFFFFE), W(0x7FBE, 0x8000000000000000),
       W(0x7FFE, 0xFFFFFFFFFFFFFFFE), P},
      {Op::kMultiply, W(0x7FFE, 0x8000000000000000), W(0x3FFF, 0xFFFFFFFFFFFFFFFF),
       W(0x7FFE, 0xFFFFFFFFFFFFFFFF), kNone},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

// The encodings whose integer bit disagrees with the exponent, as the unit
// treats them (see extended.cpp).
constexpr Extended kUnnormal = W(0x3FFF, 0x4000000000000000);
constexpr Extended kPseudoZero = W(0xC001, 0);
constexpr Extended kPseudoInf = W(0x7FFF, 0);
constexpr Extended kPseudoNaN = W(0xFFFF, 0x4000000000000001);
constexpr Extended kPseudoDenormal = W(0x0000, 0x8000000000000001);

TEST(WideArithmetic, UnsupportedEncodingsAreInvalidBeforeAnythingElse) {
  const Extended snan = W(0x7FFF, 0x8000000000000001);
  const Extended qnan = W(0x7FFF, 0xC000000000000001);
  const ArithCase cases[] = {
      {Op::kAdd, kUnnormal, kOne, kIndefinite, I},
      {Op::kMultiply, kTwo, kPseudoZero, kIndefinite, I},
      {Op::kSubtract, kPseudoInf, kPlusInf, kIndefinite, I},
      {Op::kDivide, kPlusZero, kPseudoNaN, kIndefinite, I},
      // Not the NaN, not the denormal operand, not the division by zero.
      {Op::kAdd, qnan, kUnnormal, kIndefinite, I},
      {Op::kMultiply, kPseudoNaN, snan, kIndefinite, I},
      {Op::kSubtract, W(0x0000, 1), kPseudoInf, kIndefinite, I},
      {Op::kDivide, kPseudoZero, kPlusZero, kIndefinite, I},
      {Op::kDivide, kPseudoDenormal, kUnnormal, kIndefinite, I},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(WideArithmetic, PseudoDenormalsAreDenormalsWithExponentOne) {
  const ArithCase cases[] = {
      // The result is canonical, even where it is the operand's value.
      {Op::kAdd, kPlusZero, kPseudoDenormal, W(0x0001, 0x8000000000000001), D},
      {Op::kSubtract, kMinusZero, kPseudoDenormal, W(0x8001, 0x8000000000000001), D},
      {Op::kMultiply, kPseudoDenormal.Negated(), kOne, W(0x8001, 0x8000000000000001), D},
      {Op::kSubtract, kPseudoDenormal, kPseudoDenormal, kPlusZero, D},
      {Op::kAdd, kPseudoDenormal, W(0x8000, 0xC000000000000000), W(0x8000, 0x3FFFFFFFFFFFFFFF), D},
      {Op::kAdd, kPseudoDenormal, W(0x0000, 3), W(0x0001, 0x8000000000000004), D},
      // Halved, it is a denormal, rounded: the tie goes to the even 0x4...0.
      {Op::kDivide, kPseudoDenormal, kTwo, W(0x0000, 0x4000000000000000), D | U | P},
      {Op::kDivide, kOne, kPseudoDenormal, W(0x7FFC, 0xFFFFFFFFFFFFFFFE), D | P},
      {Op::kDivide, kPseudoDenormal, kPlusZero, kPlusInf, Z},
      {Op::kAdd, kPseudoDenormal, W(0x7FFF, 0xC000000000000001), W(0x7FFF, 0xC000000000000001),
       kNone},
  };
  for (const ArithCase& c : cases) CheckArith(c);
}

TEST(StoreBinary64, UnsupportedEncodingsStoreTheIndefinite) {
  const StoreCase cases[] = {
      {kUnnormal, 0xFFF8000000000000, I},
      {kPseudoZero, 0xFFF8000000000000, I},
      {kPseudoInf, 0xFFF8000000000000, I},
      {kPseudoNaN.Negated(), 0xFFF8000000000000, I},
      // A pseudo-denormal is a tiny value like any wide denormal.
      {kPseudoDenormal.Negated(), 0x8000000000000000, U | P},
  };
  for (const StoreCase& c : cases) {
    const FpResult<uint64_t> r = StoreBinary64(c.x);
    EXPECT_EQ(Describe(r), Describe(c.bits, c.conditions)) << "store " << Hex(c.x);
  }
}

TEST(LoadBinary32, IsExactAndQuietsSignallingNaNs) {
  const struct {
    uint32_t bits;
    Extended value;
    FpConditions conditions;
  } cases[] = {
      {0x80000000, kMinusZero, kNone},
      {0x3F800000, kOne, kNone},
      {0x00800000, W(0x3F81, 0x8000000000000000), kNone},
      {0x7F7FFFFF, W(0x407E, 0xFFFFFF0000000000), kNone},
      {0x00000001, W(0x3F6A, 0x8000000000000000), D},
      {0x807FFFFF, W(0xBF80, 0xFFFFFE0000000000), D},
      {0xFF800000, kMinusInf, kNone},
      {0x7FC00001, W(0x7FFF, 0xC000010000000000), kNone},
      {0xFF800001, W(0xFFFF, 0xC000010000000000), I},
  };
  for (const auto& c : cases) {
    const FpResult<Extended> r = LoadBinary32(c.bits);
    EXPECT_EQ(Describe(r), Describe(c.value, c.conditions)) << "load " << Hex(c.bits);
  }
}

TEST(StoreBinary32, RoundsOnTheBinary32GridAndRange) {
  const struct {
    Extended x;
    uint32_t bits;
    FpConditions conditions;
  } cases[] = {
      // 1 + 2^-24 is a tie: to the even 1; 1 + 3 x 2^-24 up to the even 1 + 2^-22.
      {W(0x3FFF, 0x8000008000000000), 0x3F800000, P},
      {W(0x3FFF, 0x8000018000000000), 0x3F800002, P},
      {W(0x3FFF, 0x8000008000000001), 0x3F800001, P},
      // The largest float, and the tie above it that overflows.
      {W(0x407E, 0xFFFFFF7FFFFFFFFF), 0x7F7FFFFF, P},
      {W(0x407E, 0xFFFFFF8000000000), 0x7F800000, O | P},
      {W(0xC3FE, 0x8000000000000000), 0xFF800000, O | P},
      // Denormals: exact, a tie to even, tiny only after rounding.
      {W(0x3F6B, 0xC000000000000000), 0x00000003, kNone},
      {W(0x3F6A, 0xC000000000000000), 0x00000002, U | P},
      {W(0x3F69, 0x8000000000000000), 0x00000000, U | P},
      {W(0x3F80, 0xFFFFFF8000000000), 0x00800000, P},
      {W(0x3F80, 0xFFFFFF0000000000), 0x00800000, U | P},
      // NaNs keep their sign and the upper 23 bits of the fraction.
      {W(0xFFFF, 0xC0000000000007FF), 0xFFC00000, kNone},
      {W(0x7FFF, 0x8000010000000000), 0x7FC00001, I},
      {kPseudoNaN, 0xFFC00000, I},
      {kUnnormal, 0xFFC00000, I},
  };
  for (const auto& c : cases) {
    const FpResult<uint32_t> r = StoreBinary32(c.x);
    EXPECT_EQ(Describe(r), Describe(c.bits, c.conditions)) << "store " << Hex(c.x);
  }
}

TEST(RoundedOnce, RoundsTheExactResultToTheFormatsPrecisionAndRange) {
  const Extended float_max = W(0x407E, 0xFFFFFF0000000000);
  const struct {
    Op op;
    FloatFormat format;
    Extended a, b;
    Extended value;
    FpConditions conditions;
  } cases[] = {
      // 1 + (2^-53 + 2^-105): once, above the half; to 64 bits it is the tie
      // 1 + 2^-53, which the store into binary64 then takes down to 1.
      {Op::kAdd, FloatFormat::kBinary64, kOne, W(0x3FCA, 0x8000000000000800),
       W(0x3FFF, 0x8000000000000800), P},
      {Op::kAdd, FloatFormat::kExtended, kOne, W(0x3FCA, 0x8000000000000800),
       W(0x3FFF, 0x8000000000000400), P},
      // 1 - 2^-25 is a tie on the binary32 grid: to the even 1.
      {Op::kSubtract, FloatFormat::kBinary32, kOne, W(0x3FE6, 0x8000000000000000), kOne, P},
      {Op::kSubtract, FloatFormat::kBinary32, kOne, W(0x3FE6, 0x8000000000000001),
       W(0x3FFE, 0xFFFFFF0000000000), P},
      {Op::kMultiply, FloatFormat::kBinary32, float_max, kTwo, kPlusInf, O | P},
      {Op::kMultiply, FloatFormat::kBinary64, float_max, kTwo, W(0x407F, 0xFFFFFF0000000000),
       kNone},
      // Halving binary32 denormals: on the 2^-149 grid, ties to even.
      {Op::kDivide, FloatFormat::kBinary32, W(0x3F6A, 0x8000000000000000), kTwo, kPlusZero, U | P},
      {Op::kDivide, FloatFormat::kBinary32, W(0x3F6B, 0xC000000000000000), kTwo,
       W(0x3F6B, 0x8000000000000000), U | P},
      // x + 0 is x rounded to the format.
      {Op::kAdd, FloatFormat::kBinary32, W(0x3FFF, 0x8000008000000001), kMinusZero,
       W(0x3FFF, 0x8000010000000000), P},
      {Op::kAdd, FloatFormat::kBinary64, kPseudoDenormal, kPlusZero, kPlusZero, D | U | P},
      // Specials are the same in every format.
      {Op::kDivide, FloatFormat::kBinary32, kOne, kMinusZero, kMinusInf, Z},
      {Op::kAdd, FloatFormat::kBinary64, kUnnormal, kOne, kIndefinite, I},
      {Op::kMultiply, FloatFormat::kBinary32, W(0x7FFF, 0x8000000000000001), kTwo,
       W(0x7FFF, 0xC000000000000001), I},
  };
  static constexpr const char* kNames[] = {"+", "-", "*", "/"};
  for (const auto& c : cases) {
    FpResult<Extended> r;
    switch (c.op) {
      case Op::kAdd:
        r = Add(c.a, c.b, c.format);
        break;
      case Op::kSubtract:
        r = Subtract(c.a, c.b, c.format);
        break;
      case Op::kMultiply:
        r = Multiply(c.a, c.b, c.format);
        break;
      case Op::kDivide:
        r = Divide(c.a, c.b, c.format);
        break;
    }
    EXPECT_EQ(Describe(r), Describe(c.value, c.conditions))
        << Hex(c.a) << " " << kNames[static_cast<int>(c.op)] << " " << Hex(c.b) << " in "
        << Info(c.format).name;
  }
}

TEST(ExtendedFromUint64, IsExact) {
  const struct {
    uint64_t n;
    Extended x;
  } cases[] = {
      {0, kPlusZero},
      {1, kOne},
      {10, W(0x4002, 0xA000000000000000)},
      {uint64_t{1} << 63, W(0x403E, 0x8000000000000000)},
      {0xFFFFFFFFFFFFFFFF, W(0x403E, 0xFFFFFFFFFFFFFFFF)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ExtendedFromUint64(c.n)), Hex(c.x)) << c.n;
  }
}

}  // namespace
}  // namespace duvrel
