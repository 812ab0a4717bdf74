// The reader of hex-float literals, infinities and NaNs: its syntax and its
// specials by table, the rounding edges of each format by exact patterns, and
// binary32 and binary64 against std::from_chars over fixed-seed random texts.
// (mpfr_hex_float_test.cpp holds it against MPFR in all three formats.)
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "duvrel/errors.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "hex_float_texts.h"
#include "hex_text.h"
#include "stored_patterns.h"

namespace duvrel {
namespace {

constexpr FloatFormat k32 = FloatFormat::kBinary32;
constexpr FloatFormat k64 = FloatFormat::kBinary64;
constexpr FloatFormat k80 = FloatFormat::kExtended;

// What the reader makes of a text: the pattern in hex, "nullopt" or "EOverflow".
std::string Outcome(std::string_view text, FloatFormat format) {
  try {
    const std::optional<StoredValue> v = ReadHexFloatOrSpecial(text, format);
    return v ? HexView(*v) : "nullopt";
  } catch (const EOverflow&) {
    return "EOverflow";
  }
}

struct Case {
  const char* text;
  FloatFormat format;
  const char* expected;
};

void ExpectOutcomes(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome(c.text, c.format), c.expected)
        << "\"" << Escaped(c.text) << "\" as " << Info(c.format).name;
  }
}

TEST(ReadHexFloatOrSpecial, Syntax) {
  ExpectOutcomes({
      {"0x1.999999999999ap-4", k64, "3FB999999999999A"},
      {"-0X1P-1074", k64, "8000000000000001"},
      {"0x1p0", k64, "3FF0000000000000"},
      {"0x1", k64, "3FF0000000000000"},
      {"0x1.", k64, "3FF0000000000000"},
      {"0x.8p1", k64, "3FF0000000000000"},
      {"0x0000000000000000000000000000000001p0000", k64, "3FF0000000000000"},
      {"0xAbCdEf", k64, "416579BDE0000000"},
      {"0x1e", k64, "403E000000000000"},  // "e" is a digit, not an exponent
      {"0x1.8e3P+1", k64, "4008E30000000000"},
      {"  +0x1p1  ", k64, "4000000000000000"},
      {"-0x0", k64, "8000000000000000"},
      {"0x0.000p-5", k64, "0000000000000000"},
      {"0x", k64, "nullopt"},
      {"0x.", k64, "nullopt"},
      {"0x.p1", k64, "nullopt"},
      {"0x1p", k64, "nullopt"},
      {"0x1p+", k64, "nullopt"},
      {"0x1p-+1", k64, "nullopt"},
      {"0x1p1.5", k64, "nullopt"},
      {"0x1pa", k64, "nullopt"},
      {"0x1.2.3", k64, "nullopt"},
      {"0x1 p3", k64, "nullopt"},
      {"0x 1", k64, "nullopt"},
      {"1p3", k64, "nullopt"},
      {"x1p3", k64, "nullopt"},
      {"00x1", k64, "nullopt"},
      {"0b1", k64, "nullopt"},
      {"1.5", k64, "nullopt"},
      {"0x1g", k64, "nullopt"},
      {"--0x1", k64, "nullopt"},
      {"+-0x1", k64, "nullopt"},
      {"- 0x1", k64, "nullopt"},
      {"\t0x1", k64, "nullopt"},  // the blank is 0x20 alone
      {"0x1\n", k64, "nullopt"},
      {"", k64, "nullopt"},
      {"   ", k64, "nullopt"},
      {"-", k64, "nullopt"},
  });
  // A NUL inside the view is a byte like any other, not the end of the text.
  EXPECT_EQ(Outcome(std::string_view("0x1\0", 4), k64), "nullopt");
}

TEST(ReadHexFloatOrSpecial, SpecialsInEachFormat) {
  ExpectOutcomes({
      {"inf", k32, "7F800000"},
      {"-inf", k32, "FF800000"},
      {"nan", k32, "7FC00000"},
      {"-nan", k32, "FFC00000"},
      {"INF", k64, "7FF0000000000000"},
      {"+Infinity", k64, "7FF0000000000000"},
      {" -iNfInItY ", k64, "FFF0000000000000"},
      {"NaN", k64, "7FF8000000000000"},
      {"  -NAN", k64, "FFF8000000000000"},
      {"+nan", k64, "7FF8000000000000"},
      {"inf", k80, "7FFF8000000000000000"},
      {"-infinity", k80, "FFFF8000000000000000"},
      {"nan", k80, "7FFFC000000000000000"},
      {"-nan", k80, "FFFFC000000000000000"},
      {"in", k64, "nullopt"},
      {"infinit", k64, "nullopt"},
      {"infx", k64, "nullopt"},
      {"infinityy", k64, "nullopt"},
      {"inf inity", k64, "nullopt"},
      {"nanq", k64, "nullopt"},
      {"nan(1)", k64, "nullopt"},
      {"na", k64, "nullopt"},
      {"- inf", k64, "nullopt"},
      {"0xinf", k64, "nullopt"},
  });
}

// Each format's edges: the largest finite value and the midpoint above it
// (overflow, ties going up since the largest significand is odd), the
// smallest denormal and the midpoints below it, the midpoint between the
// largest denormal and the smallest normal, and ties at 1 decided by a digit
// far down.
TEST(ReadHexFloatOrSpecial, RoundingEdgesOfEachFormat) {
  ExpectOutcomes({
      {"0x1.fffffep127", k32, "7F7FFFFF"},
      {"0x1.fffffefffffffffffffffffp127", k32, "7F7FFFFF"},
      {"0x1.ffffffp127", k32, "EOverflow"},
      {"-0x1.ffffffp127", k32, "EOverflow"},
      {"0x1p128", k32, "EOverflow"},
      {"0x1p-149", k32, "00000001"},
      {"0x1p-150", k32, "00000000"},
      {"0x1.000000000000000000000000001p-150", k32, "00000001"},
      {"-0x1p-151", k32, "80000000"},
      {"0x1.fffffcp-127", k32, "007FFFFF"},
      {"0x1.fffffep-127", k32, "00800000"},
      {"0x1.000001p0", k32, "3F800000"},
      {"0x1.000003p0", k32, "3F800002"},
      {"0x1.00000100000000000000000000000000000001p0", k32, "3F800001"},
      {"0x.000001p+24", k32, "3F800000"},

      {"0x1.fffffffffffffp1023", k64, "7FEFFFFFFFFFFFFF"},
      {"0x1.fffffffffffff7ffffffffffffffffffffffffp1023", k64, "7FEFFFFFFFFFFFFF"},
      {"0x1.fffffffffffff8p1023", k64, "EOverflow"},
      {"0x1p-1075", k64, "0000000000000000"},
      {"0x1.8p-1075", k64, "0000000000000001"},
      {"0x0.fffffffffffff8p-1022", k64, "0010000000000000"},
      {"0x0.fffffffffffff7fp-1022", k64, "000FFFFFFFFFFFFF"},
      {"0x1.00000000000008p0", k64, "3FF0000000000000"},
      {"0x1.000000000000080000000000000000000001p0", k64, "3FF0000000000001"},
      {"0x1.00000000000018p0", k64, "3FF0000000000002"},

      {"0x1.fffffffffffffffep16383", k80, "7FFEFFFFFFFFFFFFFFFF"},
      {"0x1.fffffffffffffffefffffffffffffffffp16383", k80, "7FFEFFFFFFFFFFFFFFFF"},
      {"0x1.ffffffffffffffffp16383", k80, "EOverflow"},
      {"-0x1p16384", k80, "EOverflow"},
      {"0x1p-16445", k80, "00000000000000000001"},
      {"0x1p-16446", k80, "00000000000000000000"},
      {"0x1.0000000000000000000000000001p-16446", k80, "00000000000000000001"},
      {"-0x1.8p-16446", k80, "80000000000000000001"},
      {"0x1.fffffffffffffffcp-16383", k80, "00007FFFFFFFFFFFFFFF"},
      {"0x1.fffffffffffffffep-16383", k80, "00018000000000000000"},
      {"0x1p-16382", k80, "00018000000000000000"},
      {"0x1.0000000000000001p0", k80, "3FFF8000000000000000"},
      {"0x1.0000000000000003p0", k80, "3FFF8000000000000002"},
      {"0x1.00000000000000010000000000000000000001p0", k80, "3FFF8000000000000001"},
      {"0xffffffffffffffff", k80, "403EFFFFFFFFFFFFFFFF"},
      {"0x1ffffffffffffffff", k80, "40408000000000000000"},
  });
}

// Exponents far beyond any format saturate instead of wrapping; a zero
// significand stays zero whatever its exponent.
TEST(ReadHexFloatOrSpecial, HugeExponents) {
  ExpectOutcomes({
      {"0x1p+99999999999999999999999999999999", k64, "EOverflow"},
      {"0x1p9223372036854775807", k32, "EOverflow"},
      {"0x1p-99999999999999999999999999999999", k64, "0000000000000000"},
      {"-0x1p-9223372036854775808", k80, "80000000000000000000"},
      {"0x0p+99999999999999999999999999999999", k64, "0000000000000000"},
      {"-0x0.0p99999999999999999999", k32, "80000000"},
      {"0x1p4294967296", k32, "EOverflow"},            // 2^32: wraps to 0 in 32 bits
      {"0x1p-4294967295", k32, "00000000"},            // wraps to 1 in 32 bits
      {"0x1p18446744073709551616", k80, "EOverflow"},  // 2^64
  });
}

// Ten million digits: the leading zeros move the point, the digits past the
// kept ones are only scanned, and one non-zero digit at the very end still
// breaks a tie.
TEST(ReadHexFloatOrSpecial, TenMegabytesOfDigits) {
  const std::string zeros(10'000'000, '0');
  const std::string n = std::to_string(4 * zeros.size());
  const std::string n1 = std::to_string(4 * (zeros.size() + 1));
  ExpectOutcomes({
      {("0x" + zeros + "1p0").c_str(), k64, "3FF0000000000000"},
      {("0x." + zeros + "1p+" + n1).c_str(), k64, "3FF0000000000000"},
      {("0x1" + zeros + "p-" + n).c_str(), k64, "3FF0000000000000"},
      {("0x1.00000000000008" + zeros + "p0").c_str(), k64, "3FF0000000000000"},
      {("0x1.00000000000008" + zeros + "1p0").c_str(), k64, "3FF0000000000001"},
      {("0x1.0000000000000001" + zeros + "1").c_str(), k80, "3FFF8000000000000001"},
      {("-0x1ffffff" + zeros + "p-" + n).c_str(), k32, "CC000000"},  // 2^25 - 1 rounds up
      {("0x." + zeros + "1p+99999999999999999999").c_str(), k80, "EOverflow"},
      {("0x1" + zeros + "p-99999999999999999999").c_str(), k80, "00000000000000000000"},
  });
}

// --- Against std::from_chars -------------------------------------------------

template <typename T>
StoredValue Stored(T x) {
  if constexpr (std::is_same_v<T, float>) {
    return StoredValue::Binary32(std::bit_cast<uint32_t>(x));
  } else {
    return StoredValue::Binary64(std::bit_cast<uint64_t>(x));
  }
}

// from_chars in its hex form reads the text without "0x" (and a "-" but no
// "+" in front). Beyond the range it reports result_out_of_range and leaves
// the number alone, for overflow and for a result rounded to zero alike;
// strtod, which reads the "0x" form, then tells the two apart.
template <typename T>
std::string OutcomeByFromChars(const std::string& text) {
  std::string bare = text;
  bare.erase(text[0] == '-' ? 1 : 0, 2);
  T x{};
  const std::from_chars_result r =
      std::from_chars(bare.data(), bare.data() + bare.size(), x, std::chars_format::hex);
  EXPECT_EQ(r.ptr, bare.data() + bare.size()) << text;
  if (r.ec == std::errc::result_out_of_range) {
    if constexpr (std::is_same_v<T, float>) {
      x = std::strtof(text.c_str(), nullptr);
    } else {
      x = std::strtod(text.c_str(), nullptr);
    }
    if (std::isinf(x)) return "EOverflow";
  }
  return HexView(Stored(x));
}

// "0x1.8p+1" for 3, as to_chars writes the hex form with "0x" in front.
template <typename T>
std::string HexByToChars(T x) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::hex);
  std::string s(buf, r.ptr);
  s.insert(s[0] == '-' ? 1 : 0, "0x");
  return s;
}

template <typename T>
void CompareWithFromChars(FloatFormat format, uint64_t seed) {
  using Bits = std::conditional_t<std::is_same_v<T, float>, uint32_t, uint64_t>;
  int mismatches = 0;
  const auto check = [&](const std::string& text, const std::string& expected) {
    const std::string got = Outcome(text, format);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << Escaped(text) << "\n got " << got << " expected " << expected;
    }
  };
  // Every finite value reads back from the text to_chars writes for it.
  Patterns patterns(format, seed);
  for (int i = 0; i < 5000; ++i) {
    const StoredValue v = patterns.Finite();
    check(HexByToChars(std::bit_cast<T>(static_cast<Bits>(v.Low()))), HexView(v));
  }
  // Midpoints, texts near them and random long texts, in every shape.
  HexFloatTexts texts(format, seed);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = texts.Next();
    check(text, OutcomeByFromChars<T>(text));
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ReadHexFloatOrSpecial, Binary64AgreesWithFromChars) {
  CompareWithFromChars<double>(k64, 6464);
}

TEST(ReadHexFloatOrSpecial, Binary32AgreesWithFromChars) { CompareWithFromChars<float>(k32, 3232); }

}  // namespace
}  // namespace duvrel
