// IEEE arithmetic in any format, held to the processor's own float and double
// arithmetic (one rounding, to nearest, on every CPU this builds for) through
// e8m23 and e11m52, which have their layouts, and to tables of the default
// results.
#include "duvrel/ieee_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"

namespace duvrel {
namespace {

constexpr IeeeOp kOps[] = {IeeeOp::kAdd, IeeeOp::kSubtract, IeeeOp::kMultiply, IeeeOp::kDivide};

template <typename F>
F Hardware(IeeeOp op, F a, F b) {
  // volatile: computed at run time, by the unit, not folded by the compiler.
  volatile F x = a, y = b;
  switch (op) {
    case IeeeOp::kAdd:
      return x + y;
    case IeeeOp::kSubtract:
      return x - y;
    case IeeeOp::kMultiply:
      return x * y;
    case IeeeOp::kDivide:
      break;
  }
  return x / y;
}

// Random patterns with exponents near the edges and near each other, so that
// subnormal results, overflow, cancellation and ties all come up.
template <typename Bits>
Bits RandomPattern(std::mt19937_64& random, int exponent_bits, int fraction_bits) {
  Bits bits = static_cast<Bits>(random());
  const Bits max_exponent = (Bits{1} << exponent_bits) - 1;
  Bits exponent = (bits >> fraction_bits) & max_exponent;
  switch (random() % 6) {
    case 0:
      exponent = static_cast<Bits>(random() % 3);  // zero, subnormal, first binade
      break;
    case 1:
      exponent = max_exponent - 1 - static_cast<Bits>(random() % 2);  // the top binades
      break;
    case 2:
      exponent = (max_exponent >> 1) + static_cast<Bits>(random() % 8);  // near 1
      break;
    case 3:
      bits &= ~((Bits{1} << (fraction_bits / 2)) - 1);  // few significant bits
      break;
    default:
      break;
  }
  if (random() % 64 == 0) exponent = max_exponent;  // infinities and NaNs
  bits &= ~(max_exponent << fraction_bits);
  return bits | exponent << fraction_bits;
}

template <typename F, typename Bits>
void CompareWithHardware(FloatFormat format, uint64_t seed) {
  std::mt19937_64 random(seed);
  const FormatInfo info = Info(format);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const Bits a = RandomPattern<Bits>(random, info.exponent_bits, info.fraction_bits);
    const Bits b = RandomPattern<Bits>(random, info.exponent_bits, info.fraction_bits);
    for (const IeeeOp op : kOps) {
      const F want = Hardware(op, std::bit_cast<F>(a), std::bit_cast<F>(b));
      const StoredValue got =
          IeeeArithmetic(op, StoredValue::FromBits(format, a), StoredValue::FromBits(format, b))
              .value;
      const bool same = std::isnan(want) ? Classify(got) == ValueClass::kQuietNaN
                                         : got.Bits() == Uint128{std::bit_cast<Bits>(want)};
      if (!same && ++mismatches <= 5) {
        ADD_FAILURE() << info.name << " op " << static_cast<int>(op) << " " << std::hex << a << ", "
                      << b << ": got " << HexView(got) << ", the unit "
                      << std::bit_cast<Bits>(want);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(IeeeArithmetic, E11M52AgreesWithTheUnitsDouble) {
  CompareWithHardware<double, uint64_t>(*FloatFormat::Custom(11, 52), 0xD0B1E);
}

TEST(IeeeArithmetic, E8M23AgreesWithTheUnitsFloat) {
  CompareWithHardware<float, uint32_t>(*FloatFormat::Custom(8, 23), 0xF10A7);
}

// A double converted to e8m23 as the processor converts it to float (one
// rounding), over random double patterns, edges included, and as many scaled
// into float's range and its subnormals.
TEST(IeeeConvert, DoubleToE8M23AgreesWithTheUnit) {
  std::mt19937_64 random(0xC0417);
  const FloatFormat e8m23 = *FloatFormat::Custom(8, 23);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = RandomPattern<uint64_t>(random, 11, 52);
    const double x = std::bit_cast<double>(bits);
    // Doubles near float's range: scaled into it half of the time.
    int unused = 0;
    const double y =
        i % 2 == 0 ? x : std::ldexp(std::frexp(x, &unused), static_cast<int>(random() % 300) - 160);
    volatile double in = y;
    const float want = static_cast<float>(in);
    const StoredValue got =
        IeeeConvert(StoredValue::Binary64(std::bit_cast<uint64_t>(y)), e8m23).value;
    const bool same = std::isnan(want) ? Classify(got) == ValueClass::kQuietNaN
                                       : got.Bits() == Uint128{std::bit_cast<uint32_t>(want)};
    if (!same && ++mismatches <= 5) {
      ADD_FAILURE() << std::hex << std::bit_cast<uint64_t>(y) << ": got " << HexView(got)
                    << ", the unit " << std::bit_cast<uint32_t>(want);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct DefaultCase {
  FloatFormat format;
  IeeeOp op;
  uint64_t a, b;
  uint64_t result;
  FpConditions conditions;
};

TEST(IeeeArithmetic, DefaultResults) {
  const FloatFormat half = FloatFormat::kBinary16;
  const FloatFormat e4m3 = FloatFormat::kE4M3;
  const DefaultCase cases[] = {
      // inf - inf, 0 x inf, 0 / 0: the default NaN.
      {half, IeeeOp::kSubtract, 0x7C00, 0x7C00, 0x7E00, FpCondition::kInvalid},
      {half, IeeeOp::kMultiply, 0x0000, 0xFC00, 0x7E00, FpCondition::kInvalid},
      {half, IeeeOp::kDivide, 0x8000, 0x0000, 0x7E00, FpCondition::kInvalid},
      // A signalling NaN is quieted, with invalid; a quiet one passes.
      {half, IeeeOp::kAdd, 0x3C00, 0x7D01, 0x7F01, FpCondition::kInvalid},
      {half, IeeeOp::kAdd, 0xFE05, 0x3C00, 0xFE05, {}},
      // 1 / -0, the largest finite x 2, 1 + 2^-11 (a tie, to even).
      {half, IeeeOp::kDivide, 0x3C00, 0x8000, 0xFC00, FpCondition::kZeroDivide},
      {half, IeeeOp::kMultiply, 0x7BFF, 0x4000, 0x7C00,
       FpCondition::kOverflow | FpCondition::kInexact},
      {half, IeeeOp::kAdd, 0x3C00, 0x1000, 0x3C00, FpCondition::kInexact},
      // The smallest subnormal / 2: a tie to 0, tiny and inexact.
      {half, IeeeOp::kDivide, 0x0001, 0x4000, 0x0000,
       FpCondition::kUnderflow | FpCondition::kInexact},
      // x - x is +0; -0 + -0 is -0.
      {half, IeeeOp::kSubtract, 0x3C00, 0x3C00, 0x0000, {}},
      {half, IeeeOp::kAdd, 0x8000, 0x8000, 0x8000, {}},
      // E4M3: 448 is the largest finite; 448 + 32 rounds up past it to NaN,
      // 1 / 0 gives the NaN of the sign; 256 + 16 = 272 is no value (tie to 256).
      {e4m3, IeeeOp::kAdd, 0x7E, 0x5C, 0x7F, FpCondition::kOverflow | FpCondition::kInexact},
      {e4m3, IeeeOp::kDivide, 0xB8, 0x00, 0xFF, FpCondition::kZeroDivide},
      {e4m3, IeeeOp::kAdd, 0x78, 0x58, 0x78, FpCondition::kInexact},
      {e4m3, IeeeOp::kMultiply, 0x7F, 0x38, 0x7F, {}},
  };
  for (const DefaultCase& c : cases) {
    const FpResult<StoredValue> r = IeeeArithmetic(c.op, StoredValue::FromBits(c.format, c.a),
                                                   StoredValue::FromBits(c.format, c.b));
    EXPECT_EQ(HexView(r.value), HexView(StoredValue::FromBits(c.format, c.result)))
        << std::hex << c.a << " op " << static_cast<int>(c.op) << " " << c.b;
    EXPECT_EQ(r.conditions.Bits(), c.conditions.Bits())
        << std::hex << c.a << " op " << static_cast<int>(c.op) << " " << c.b;
  }
}

}  // namespace
}  // namespace duvrel
