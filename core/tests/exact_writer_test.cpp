// Every digit of a value (ExactDecimal, by exact_writer.cpp) against
// references written elsewhere: std::to_chars with as many digits as the
// value has for float and double, libquadmath's quadmath_snprintf for every
// format where it is linked (x86-64), and the schoolbook multiplication of
// exact_digits.h. Failures name the pattern in hex.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#if defined(DUVREL_HAVE_QUADMATH) && defined(__x86_64__)
extern "C" {
#include <quadmath.h>
}
#define DUVREL_TEST_QUADMATH 1
#endif

#include "compare_cases.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "exact_digits.h"
#include "exact_writer.h"

namespace duvrel {
namespace {

// A finite value as m x 2^e, read from its fields.
struct Parts {
  bool negative;
  Uint128 m;
  int e;
};

Parts PartsOf(StoredValue v) {
  const FormatInfo info = Info(v.Format());
  const StoredFields f = Fields(v);
  const Uint128 integer_bit = f.integer_bit ? info.integer_bit : 0;
  return {f.sign, f.fraction | integer_bit,
          static_cast<int>(std::max<uint32_t>(f.exponent, 1)) - info.bias - info.fraction_bits};
}

// A printf-style "d.ddde[+-]x" text, zeros at the end included, as digits
// x 10^exponent.
ExactDigits FromScientific(std::string_view text) {
  const std::size_t e = text.find('e');
  ExactDigits d;
  for (const char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') d.digits += c;
  }
  d.exponent =
      std::stoll(std::string(text.substr(e + 1))) - static_cast<int64_t>(d.digits.size()) + 1;
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// More digits after the first than m x 2^e has: m (below 2^128, at most 39
// digits) x 5^-e for e < 0 (0.7 digits a power), the integer m x 2^e
// otherwise (0.31 a power).
int PrecisionFor(const Parts& p) { return 39 + (p.e < 0 ? -p.e * 7 / 10 : p.e * 31 / 100) + 2; }

// The layout of ExactDecimal for the digits the standard library prints
// (float and double).
template <typename T>
std::string ByToChars(StoredValue v) {
  T x;
  const auto bits = static_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(v.Low());
  std::memcpy(&x, &bits, sizeof x);
  const Parts p = PartsOf(v);
  std::vector<char> text(static_cast<std::size_t>(PrecisionFor(p)) + 32);
  const std::to_chars_result r = std::to_chars(text.data(), text.data() + text.size(), x,
                                               std::chars_format::scientific, PrecisionFor(p));
  EXPECT_EQ(r.ec, std::errc()) << HexView(v);
  const std::string_view s(text.data(), static_cast<std::size_t>(r.ptr - text.data()));
  return ExactText(p.negative, FromScientific(s.substr(p.negative ? 1 : 0)));
}

std::string BySchoolbook(StoredValue v) {
  const Parts p = PartsOf(v);
  return ExactText(p.negative, DigitsOf(p.m, p.e));
}

#ifdef DUVREL_TEST_QUADMATH
__extension__ typedef __float128 Quad;

// Every format's value is a __float128 exactly: m has at most 113 bits and
// e stays within binary128's range.
std::string ByQuadmath(StoredValue v) {
  const Parts p = PartsOf(v);
  const Quad q = scalbnq(static_cast<Quad>(p.m), p.e);
  const int precision = PrecisionFor(p);
  std::vector<char> text(static_cast<std::size_t>(precision) + 32);
  quadmath_snprintf(text.data(), text.size(), "%.*Qe", precision, q);
  return ExactText(p.negative, FromScientific(text.data()));
}
#endif

constexpr FloatFormat kFloat = FloatFormat::kBinary32;
constexpr FloatFormat kDouble = FloatFormat::kBinary64;
constexpr FloatFormat kQuad = FloatFormat::kBinary128;
constexpr FloatFormat kExtended = FloatFormat::kExtended;

StoredValue Pattern(FloatFormat format, Uint128 bits) {
  return StoredValue::FromBits(format, bits);
}
StoredValue Extended80(uint16_t sign_exponent, uint64_t significand) {
  return StoredValue::Extended80({significand, sign_exponent});
}
constexpr Uint128 QuadBits(uint64_t high, uint64_t low) { return Uint128{high} << 64 | low; }

// Each format's ends: the smallest denormal, the largest denormal, the
// smallest normal (the lowest power of two), the highest power of two, the
// largest value; and values whose digits end in a 5 after a long fraction,
// or in zeros of a long integer.
struct Edge {
  const char* name;
  StoredValue v;
};
const Edge kEdges[] = {
    {"float smallest denormal", Pattern(kFloat, 0x00000001)},
    {"float largest denormal", Pattern(kFloat, 0x007FFFFF)},
    {"float smallest normal", Pattern(kFloat, 0x00800000)},
    {"float 2^127", Pattern(kFloat, 0x7F000000)},
    {"float largest", Pattern(kFloat, 0x7F7FFFFF)},
    {"float -(1 + 2^-23)", Pattern(kFloat, 0xBF800001)},
    {"double smallest denormal", Pattern(kDouble, 0x0000000000000001)},
    {"double largest denormal", Pattern(kDouble, 0x000FFFFFFFFFFFFF)},
    {"double smallest normal", Pattern(kDouble, 0x0010000000000000)},
    {"double 2^1023", Pattern(kDouble, 0x7FE0000000000000)},
    {"double largest", Pattern(kDouble, 0x7FEFFFFFFFFFFFFF)},
    {"double -largest", Pattern(kDouble, 0xFFEFFFFFFFFFFFFF)},
    {"double 0.1", Pattern(kDouble, 0x3FB999999999999A)},
    {"double 1 + 2^-52", Pattern(kDouble, 0x3FF0000000000001)},
    {"double 2^-1022 + 2^-1074", Pattern(kDouble, 0x0010000000000001)},
    {"extended smallest denormal", Extended80(0x0000, 0x0000000000000001)},
    {"extended largest denormal", Extended80(0x0000, 0x7FFFFFFFFFFFFFFF)},
    {"extended pseudo-denormal", Extended80(0x0000, 0x8000000000000001)},
    {"extended smallest normal", Extended80(0x0001, 0x8000000000000000)},
    {"extended 2^16383", Extended80(0x7FFE, 0x8000000000000000)},
    {"extended largest", Extended80(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
    {"extended -(1 + 2^-63)", Extended80(0xBFFF, 0x8000000000000001)},
    {"binary128 smallest denormal", Pattern(kQuad, 1)},
    {"binary128 largest denormal", Pattern(kQuad, QuadBits(0x0000FFFFFFFFFFFF, ~uint64_t{0}))},
    {"binary128 smallest normal", Pattern(kQuad, QuadBits(0x0001000000000000, 0))},
    {"binary128 2^16383", Pattern(kQuad, QuadBits(0x7FFE000000000000, 0))},
    {"binary128 largest", Pattern(kQuad, QuadBits(0x7FFEFFFFFFFFFFFF, ~uint64_t{0}))},
    {"binary128 -(1 + 2^-112)", Pattern(kQuad, QuadBits(0xBFFF000000000000, 1))},
};

TEST(ExactWriter, EdgeValuesAgreeWithEveryReference) {
  for (const Edge& edge : kEdges) {
    SCOPED_TRACE(std::string(edge.name) + " " + HexView(edge.v));
    const std::optional<std::string> got = ExactDecimal(edge.v);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, BySchoolbook(edge.v));
    if (edge.v.Format() == kFloat) {
      EXPECT_EQ(*got, ByToChars<float>(edge.v));
    } else if (edge.v.Format() == kDouble) {
      EXPECT_EQ(*got, ByToChars<double>(edge.v));
    }
#ifdef DUVREL_TEST_QUADMATH
    EXPECT_EQ(*got, ByQuadmath(edge.v));
#endif
  }
}

// Uniformly random finite patterns, each printed by the standard library
// with every digit.
template <typename T>
void CompareRandomPatterns(FloatFormat format, uint64_t seed, int cases) {
  std::mt19937_64 random(seed);
  int mismatches = 0;
  for (int i = 0; i < cases; ++i) {
    const StoredValue v = StoredValue::FromBits(format, random());
    const ValueClass c = Classify(v);
    if (c != ValueClass::kNormal && c != ValueClass::kSubnormal) continue;
    const std::string expected = ByToChars<T>(v);
    const std::optional<std::string> got = ExactDecimal(v);
    if (got != expected && ++mismatches <= 5) {
      ADD_FAILURE() << HexView(v) << ": got " << got.value_or("nullopt").substr(0, 80)
                    << " expected " << expected.substr(0, 80);
    }
  }
}

TEST(ExactWriter, RandomDoublesAgreeWithToChars) {
  CompareRandomPatterns<double>(kDouble, 0xE8AC7, CompareCases() / 5);
}

TEST(ExactWriter, RandomFloatsAgreeWithToChars) {
  CompareRandomPatterns<float>(kFloat, 0xF1047, CompareCases() / 5);
}

#ifdef DUVREL_TEST_QUADMATH
// Uniformly random finite 80-bit values, the integer bit as the exponent
// has it.
TEST(ExactWriter, RandomExtendedValuesAgreeWithQuadmath) {
  std::mt19937_64 random(0x80);
  int mismatches = 0;
  for (int i = 0; i < CompareCases() / 50; ++i) {
    const auto exponent = static_cast<uint16_t>(random() % 0x7FFF);
    const uint64_t integer_bit = exponent != 0 ? uint64_t{1} << 63 : 0;
    const uint64_t significand = (random() & ~(uint64_t{1} << 63)) | integer_bit;
    const StoredValue v =
        Extended80(static_cast<uint16_t>(exponent | (random() & 0x8000)), significand);
    if (significand == 0) continue;
    const std::string expected = ByQuadmath(v);
    const std::optional<std::string> got = ExactDecimal(v);
    if (got != expected && ++mismatches <= 5) {
      ADD_FAILURE() << HexView(v) << ": got " << got.value_or("nullopt").substr(0, 80)
                    << " expected " << expected.substr(0, 80);
    }
  }
}
#endif

// The writer's digit steps, which work in lanes of one word or one vector
// register, for every group of eight digits: x alone, and x as the high
// half of sixteen digits, the low half 7654321 x + 12345 mod 10^8, which
// runs through every group too (7654321 is prime to 10^8).
TEST(ExactWriter, EveryGroupOfEightDigitsIsWritten) {
  const auto check = [](uint64_t x, std::string_view text) {
    for (std::size_t i = text.size(); i-- > 0; x /= 10) {
      if (text[i] != static_cast<char>('0' + x % 10)) return false;
    }
    return true;
  };
  char text[16];
  for (uint32_t x = 0; x < 100'000'000; ++x) {
    exact::WriteEightDigits(x, text);
    if (!check(x, std::string_view(text, 8))) FAIL() << x << ": got " << std::string_view(text, 8);
    const uint64_t other = (uint64_t{x} * 7654321 + 12345) % 100'000'000;
    const uint64_t sixteen = uint64_t{x} * 100'000'000 + other;
    exact::WriteSixteenDigits(sixteen, text);
    if (!check(sixteen, std::string_view(text, 16))) {
      FAIL() << sixteen << ": got " << std::string_view(text, 16);
    }
  }
}

// Each entry of the writer's tables alone, called directly (ExactDecimal
// takes the small powers by its quick path): 2^n for n a multiple of a fine
// step below the coarse step, or of the coarse step, and 2^-n (5^n x 10^-n)
// likewise.
TEST(ExactWriter, EveryTablePowerAgreesWithSchoolbook) {
  std::vector<int> exponents;
  for (int n = 0; n < exact::kTwoCoarseStep; n += exact::kTwoFineStep) exponents.push_back(n);
  for (int n = exact::kTwoCoarseStep; n <= exact::kMaxExponent; n += exact::kTwoCoarseStep) {
    exponents.push_back(n);
  }
  for (int n = exact::kFiveFineStep; n < exact::kFiveCoarseStep; n += exact::kFiveFineStep) {
    exponents.push_back(-n);
  }
  for (int n = exact::kFiveCoarseStep; n <= -exact::kMinExponent; n += exact::kFiveCoarseStep) {
    exponents.push_back(-n);
  }
  exact::DigitsBuffer buffer;
  for (const int e : exponents) {
    const exact::Digits got = exact::ExactDigits(1, e, buffer);
    const ExactDigits expected = DigitsOf(1, e);
    EXPECT_EQ(got.digits, expected.digits) << "2^" << e;
    EXPECT_EQ(got.exponent, expected.exponent) << "2^" << e;
  }
}

}  // namespace
}  // namespace duvrel
