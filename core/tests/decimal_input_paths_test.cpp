// The decimal reader's quick path against its step-by-step path, which is
// the reference: wherever the quick one gives a value, it must be the
// reference's value, bit for bit. The inputs are those where the two could
// part: roundings that are ties or carry into the next binade, the edges of
// the quick path's reach (19 significant digits, the scale limit), the
// syntax, and texts whose value lies at the edges of binary64.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "decimal_input_paths.h"
#include "duvrel/decimal_input.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/uint128.h"
#include "fast_reading.h"
#include "hex_text.h"
#include "normal_wide_arithmetic.h"
#include "powers_of_ten.h"

namespace duvrel {
namespace {

using decimal_input::ReadShortDecimal;
using decimal_input::ReadStepByStep;

// A ShortDecimal as sign, digits and exponent, trailing zeros moved to the
// exponent (zero as "0" or "-0"), so that equal numbers compare equal.
std::string Spelled(ShortDecimal d) {
  if (d.digits == 0) return d.negative ? "-0" : "0";
  while (d.digits % 10 == 0) {
    d.digits /= 10;
    ++d.exponent;
  }
  return (d.negative ? "-" : "") + std::to_string(d.digits) + "e" + std::to_string(d.exponent);
}

// Whether the quick path must take the text on, may do either, or must leave
// it (a rejected text above all: the quick path never accepts one).
enum class Quick { kTakes, kEither, kLeaves };

// The quick reading, checked against the reference; nullopt where the quick
// path left the text.
std::optional<Extended> CheckQuickReading(const std::string& text, char mark = '.',
                                          Quick quick = Quick::kEither) {
  const std::optional<Extended> got = ReadShortDecimal(text, mark);
  if (quick == Quick::kTakes) {
    EXPECT_TRUE(got.has_value()) << "\"" << Escaped(text) << "\" left to the step-by-step reader";
  }
  if (quick == Quick::kLeaves) {
    EXPECT_FALSE(got.has_value()) << "\"" << Escaped(text) << "\" taken: " << Hex(*got);
  }
  if (got) {
    try {
      EXPECT_EQ(Hex(*got), Hex(ReadStepByStep(text, mark))) << "\"" << Escaped(text) << "\"";
    } catch (const EConvertError&) {
      ADD_FAILURE() << "\"" << Escaped(text) << "\" taken as " << Hex(*got) << " but rejected";
    }
    // ReadExtended hands over the number the quick path took in, which is
    // the text's own.
    const ExtendedReading r = ReadExtended(text, mark);
    EXPECT_EQ(Hex(r.value), Hex(*got)) << "\"" << Escaped(text) << "\"";
    const std::optional<DecimalNumber> parsed = ParseDecimalText(text, mark);
    const std::optional<ShortDecimal> expected =
        parsed ? fast_reading::ShortDecimalOf(*parsed) : std::nullopt;
    if (!r.number || !expected) {
      ADD_FAILURE() << "\"" << Escaped(text) << "\": no number handed over";
    } else {
      EXPECT_EQ(Spelled(*r.number), Spelled(*expected)) << "\"" << Escaped(text) << "\"";
    }
  } else {
    try {
      EXPECT_FALSE(ReadExtended(text, mark).number) << "\"" << Escaped(text) << "\"";
    } catch (const EConvertError&) {  // a text no reader takes
    }
  }
  return got;
}

struct PathCase {
  const char* text;
  Quick quick;
  char mark = '.';
};

TEST(DecimalQuickPath, AgreesOnTheSyntaxAndTheEdgesOfItsReach) {
  const PathCase cases[] = {
      // The syntax, blanks, signs and marks.
      {" -12.50e+3 ", Quick::kTakes},
      {"+.5", Quick::kTakes},
      {"1.", Quick::kTakes},
      {"1e", Quick::kTakes},
      {"1E-", Quick::kTakes},
      {"0001e-0005", Quick::kTakes},
      {"1,5", Quick::kTakes, ','},
      {"1 5", Quick::kTakes, ' '},    // a blank as the mark
      {"1e5", Quick::kTakes, 'e'},    // the mark comes before the exponent
      {"1e5e2", Quick::kTakes, 'e'},  // ...and a second "e" starts the exponent
      {"15", Quick::kTakes, '5'},     // a digit as the mark is read as a digit
      {"-1-5", Quick::kTakes, '-'},
      // Zeros of both signs, whatever the scale.
      {"-0", Quick::kTakes},
      {"-.", Quick::kTakes},
      {".e5", Quick::kTakes},
      {"-0.000e-4999", Quick::kTakes},
      {"0e4999", Quick::kTakes},
      // The accumulator's reach: 19 significant digits are below 2^64, the
      // 20th may not be; leading zeros, before and after the mark, are not
      // significant.
      {"9999999999999999999", Quick::kTakes},
      {"9.999999999999999999e-300", Quick::kTakes},
      {"18446744073709551615", Quick::kLeaves},  // 2^64 - 1, 20 digits
      {"18446744073709551616", Quick::kLeaves},
      {"10000000000000000000", Quick::kLeaves},
      {"1000000000000000000.0", Quick::kLeaves},
      {"000000000001234567890123456789", Quick::kTakes},
      {"0.0000000001234567890123456789", Quick::kTakes},
      {"000.0000000001234567890123456789", Quick::kTakes},
      {"0.00000000012345678901234567891", Quick::kLeaves},
      // The scale's reach, and the largest and smallest values in it.
      {"1e4900", Quick::kTakes},
      {"9999999999999999999e4900", Quick::kTakes},
      {"1e4901", Quick::kLeaves},
      {"1e-4900", Quick::kTakes},
      {"0.1e-4899", Quick::kTakes},
      {"0.1e-4900", Quick::kLeaves},
      {"1e0500", Quick::kTakes},  // the exponent's leading zero lets it reach 500
      // Values at the edges of binary64, where the store decides.
      {"1.7976931348623157E308", Quick::kTakes},
      {"1.7976931348623158E308", Quick::kTakes},
      {"1.7976931348623159E308", Quick::kTakes},
      {"2.2250738585072014e-308", Quick::kTakes},
      {"2.2250738585072011e-308", Quick::kTakes},
      {"4.9406564584124654e-324", Quick::kTakes},
      {"2.4703282292062327e-324", Quick::kTakes},
      {"6.4E127", Quick::kTakes},
      // Rejected texts are left to the step-by-step reader, which rejects them.
      {"", Quick::kLeaves},
      {" ", Quick::kLeaves},
      {"-", Quick::kLeaves},
      {"e5", Quick::kLeaves},
      {"1.5", Quick::kLeaves, ','},
      {"1e5000", Quick::kLeaves},
      {"1e-5000", Quick::kLeaves},
      {"1.2.3", Quick::kLeaves},
      {"1 e5", Quick::kLeaves},
      {"12345678x", Quick::kLeaves},
      {"1\t", Quick::kLeaves},
  };
  for (const PathCase& c : cases) CheckQuickReading(c.text, c.mark, c.quick);
}

uint64_t PowerOfFive(int i) {
  uint64_t p = 1;
  for (int k = 0; k < i; ++k) p *= 5;
  return p;
}

std::string Text(uint64_t m, int exponent) {
  return std::to_string(m) + "e" + std::to_string(exponent);
}

// m * 10^i with i <= 27 is m * 5^i * 2^i, and 5^i is exact: the product
// rounds at a tie when the bits of m * 5^i beyond the top 64 are 10...0.
// With m = 2^(d-1) t, t odd and m * 5^i just above 2^(63+d), the d dropped
// bits are exactly that; successive t give both an even and an odd last kept
// bit.
TEST(DecimalQuickPath, AgreesOnProductsThatAreTies) {
  int ties = 0;
  for (int i = 2; i <= 27; ++i) {
    const uint64_t p = PowerOfFive(i);
    for (int d = 1; d <= 4; ++d) {
      uint64_t t = static_cast<uint64_t>((Uint128{1} << 64) / p) | 1;
      for (int k = 0; k < 4; ++k, t += 2) {
        const uint64_t m = t << (d - 1);
        const Uint128 product = Uint128{m} * p;
        if (m >= 10'000'000'000'000'000'000u || (product >> (63 + d)) != 1) continue;
        CheckQuickReading(Text(m, i), '.', Quick::kTakes);
        CheckQuickReading(Text(m, i + 32), '.', Quick::kTakes);  // then times 10^32
        ++ties;
      }
    }
  }
  EXPECT_GT(ties, 200);
}

// A product m * P of k bits in [2^k - 2^(k-65), 2^k) has 64 leading ones
// and at least a half below them: it rounds up to 2^k, carrying out of the
// significand. Every power that one rounding step applies (10^e for e < 32,
// 10^(32 j), 10^(512 k)) is tried with the m that lands there, where one
// below 10^19 exists. (A first quotient cannot carry: m < 2^64 comes too
// close to no power of two times a 64-bit divisor.)
TEST(DecimalQuickPath, AgreesOnProductsThatCarryIntoTheNextBinade) {
  struct Power {
    int exponent;
    uint64_t significand;
  };
  std::vector<Power> powers;
  for (int i = 1; i < 32; ++i) powers.push_back({i, powers_of_ten::kSmall[i].signif});
  for (int j = 1; j < 16; ++j) powers.push_back({32 * j, powers_of_ten::kMiddle[j].signif});
  for (int k = 1; k < 10; ++k) powers.push_back({512 * k, powers_of_ten::kLarge[k].signif});
  int carries = 0;
  for (const Power& power : powers) {
    for (int k = 65; k < 128; ++k) {
      const Uint128 top = Uint128{1} << k;
      const Uint128 least = top - (Uint128{1} << (k - 65));
      const Uint128 m = (least + power.significand - 1) / power.significand;
      if (m >= 10'000'000'000'000'000'000u || m * power.significand >= top) continue;
      const std::string text = Text(static_cast<uint64_t>(m), power.exponent);
      const std::optional<Extended> x = CheckQuickReading(text, '.', Quick::kTakes);
      if (x) {
        EXPECT_EQ(x->signif, Extended::kIntegerBit) << text;
      }
      ++carries;
    }
  }
  EXPECT_GT(carries, 10);
}

// Products and quotients of shaped significands (sparse, so that results land
// on ties; runs of ones, so that roundings carry), against the general
// operations.
TEST(DecimalQuickPath, NormalProductsAndQuotientsMatchTheGeneralOperations) {
  std::mt19937_64 rng(0x0A7E5);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  const auto significand = [&]() -> uint64_t {
    switch (below(4)) {
      case 0: {
        uint64_t s = 0;
        for (int i = below(4); i >= 0; --i) s |= uint64_t{1} << below(64);
        return s | Extended::kIntegerBit;
      }
      case 1:
        return ~uint64_t{0} << below(64);
      case 2:
        return ~uint64_t{0} ^ (uint64_t{1} << below(63));
      default:
        return rng() | Extended::kIntegerBit;
    }
  };
  for (int i = 0; i < 200'000; ++i) {
    const Extended a{significand(), static_cast<uint16_t>(Extended::kBias - 100 + below(200))};
    const Extended b{significand(), static_cast<uint16_t>(Extended::kBias - 100 + below(200))};
    const normal_wide::Normal na = normal_wide::FromExtended(a);
    const normal_wide::Normal nb = normal_wide::FromExtended(b);
    const Extended product = normal_wide::ToExtended(normal_wide::Multiply(na, nb), false);
    ASSERT_EQ(Hex(product), Hex(Multiply(a, b).value)) << Hex(a) << " * " << Hex(b);
    const Extended quotient = normal_wide::ToExtended(
        normal_wide::Divide(na, nb, normal_wide::Reciprocal(b.signif)), false);
    ASSERT_EQ(Hex(quotient), Hex(Divide(a, b).value)) << Hex(a) << " / " << Hex(b);
  }
}

// The division by a reciprocal on its own, against the compiler's 128-bit
// division, over any dividend: a low word near all ones is where the
// estimate falls short by two and the rare second correction is needed.
TEST(DecimalQuickPath, DivisionByAReciprocalIsExact) {
  std::mt19937_64 rng(0x2B71);
  const auto sparse = [&rng] { return rng() >> (rng() % 64); };
  for (int i = 0; i < 1'000'000; ++i) {
    const uint64_t d = (i % 2 == 0 ? rng() : sparse()) | Extended::kIntegerBit;
    const uint64_t high = i % 4 < 2 ? rng() % d : d - 1 - sparse() % d;
    const uint64_t low = i % 8 < 4 ? rng() : ~sparse();
    uint64_t r;
    const uint64_t q = normal_wide::DivideWord(high, low, d, normal_wide::Reciprocal(d), &r);
    const Uint128 dividend = (Uint128{high} << 64) | low;
    ASSERT_EQ(q, static_cast<uint64_t>(dividend / d)) << high << ":" << low << " / " << d;
    ASSERT_EQ(r, static_cast<uint64_t>(dividend % d)) << high << ":" << low << " / " << d;
  }
}

// Random texts within the quick path's reach (which it must take) and just
// beyond it: digits in runs and sparse, the mark anywhere, scales from small
// to the limit.
TEST(DecimalQuickPath, AgreesOnRandomTexts) {
  std::mt19937_64 rng(0xD1617);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  for (int i = 0; i < 300'000; ++i) {
    const int count = below(20) + 1;
    std::string digits;
    const int shape = below(3);
    for (int k = 0; k < count; ++k) {
      char digit = static_cast<char>('0' + below(10));
      if (shape == 1 && below(4) != 0) digit = '0';
      if (shape == 2 && k > 0 && below(4) != 0) digit = '9';
      digits += digit;
    }
    const int mark_at = below(count + 2) - 1;  // -1: no mark
    std::string text = below(2) != 0 ? "-" : "";
    text += mark_at < 0 ? digits : digits.substr(0, mark_at) + "." + digits.substr(mark_at);
    int exponent;
    switch (below(3)) {
      case 0:
        exponent = below(81) - 40;
        break;
      case 1:
        exponent = below(801) - 400;
        break;
      default:
        exponent = below(9801) - 4900;
    }
    text += "e" + std::to_string(exponent);
    const int fraction_digits = mark_at < 0 ? 0 : count - mark_at;
    const int scale = exponent - fraction_digits;
    const bool reachable = count <= 19 && scale >= -4900 && scale <= 4900;
    CheckQuickReading(text, '.', reachable ? Quick::kTakes : Quick::kEither);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace duvrel
