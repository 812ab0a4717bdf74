// The exact facts about a stored value, against independent references:
// std::to_chars, std::from_chars and std::nextafter for binary64 and
// binary32, and for the 80-bit format a slow decimal model and the exact
// properties that tie the facts together (the shortest text reads back and
// nothing shorter does; a midpoint reads to the even neighbour).
#include "duvrel/value_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "duvrel/decimal_input.h"
#include "duvrel/extended.h"
#include "hex_text.h"
#include "stored_patterns.h"

namespace duvrel {
namespace {

constexpr StoredValue F32(uint32_t bits) { return StoredValue::Binary32(bits); }
constexpr StoredValue F64(uint64_t bits) { return StoredValue::Binary64(bits); }
std::string Show(const std::optional<std::string>& s) { return s ? *s : "nullopt"; }
std::string Show(const std::optional<StoredValue>& v) { return v ? HexView(*v) : "nullopt"; }

// --- The references ----------------------------------------------------------

// The float or double a binary32 or binary64 pattern holds.
template <typename T>
T NumberOf(StoredValue v) {
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  return std::bit_cast<T>(static_cast<Bits>(v.Low()));
}
StoredValue Stored(double x) { return F64(std::bit_cast<uint64_t>(x)); }
StoredValue Stored(float x) { return F32(std::bit_cast<uint32_t>(x)); }

template <typename T>
std::string ToChars(T x) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

template <typename T>
std::string ToChars(T x, std::chars_format format, int precision) {
  std::string buf(1200, '\0');
  const std::to_chars_result r =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, format, precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

void TrimFraction(std::string& s) {
  if (s.find('.') == std::string::npos) return;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
}

// Every digit, by to_chars with more digits than any double has: positional
// from 1e-7 to below 1e21, scientific outside.
template <typename T>
std::string ExactByToChars(T x) {
  if (!std::isfinite(x) || x == 0) return ToChars(x);
  const std::string scientific = ToChars(x, std::chars_format::scientific, 800);
  const std::size_t e = scientific.find('e');
  const int k = std::atoi(scientific.c_str() + e + 1);
  if (k >= -7 && k <= 20) {
    std::string fixed = ToChars(x, std::chars_format::fixed, 1100);
    TrimFraction(fixed);
    return fixed;
  }
  std::string mantissa = scientific.substr(0, e);
  TrimFraction(mantissa);
  return mantissa + scientific.substr(e);
}

// The hex-float literal: to_chars's hex format with "0x" in front.
template <typename T>
std::string HexByToChars(T x) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::hex);
  std::string s(buf, r.ptr);
  if (std::isfinite(x)) s.insert(s[0] == '-' ? 1 : 0, "0x");
  return s;
}

// The correctly rounded reading by from_chars; where it reports the range
// exceeded (and leaves its result alone), strtod's infinity or zero.
template <typename T>
StoredValue FromChars(const std::string& text) {
  T x{};
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), x);
  EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
  if (r.ec == std::errc::result_out_of_range) {
    if constexpr (std::is_same_v<T, float>) {
      x = std::strtof(text.c_str(), nullptr);
    } else {
      x = std::strtod(text.c_str(), nullptr);
    }
  }
  return Stored(x);
}

StoredValue Read(const std::string& text, FloatFormat format) {
  const std::optional<DecimalNumber> number = ParseDecimalText(text);
  if (!number) {
    ADD_FAILURE() << "not a decimal text: " << text.substr(0, 100);
    return {};
  }
  return ReadCorrectlyRounded(*number, format);
}

// --- Exact decimal arithmetic for building texts -----------------------------

// digits x 10^exponent, digits without leading zeros (and "0" for zero).
struct Decimal {
  std::string digits;
  int64_t exponent;
};

// The magnitude of a text such as "-12.5", "1.25e-7" or "125".
Decimal DecimalOf(std::string_view text) {
  if (text[0] == '-') text.remove_prefix(1);
  int64_t exponent = 0;
  if (const std::size_t e = text.find('e'); e != std::string_view::npos) {
    exponent = std::atoll(std::string(text.substr(e + 1)).c_str());
    text = text.substr(0, e);
  }
  std::string digits;
  for (const char c : text) {
    if (c == '.') {
      exponent -= static_cast<int64_t>(text.size() - text.find('.') - 1);
    } else {
      digits += c;
    }
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits != "0") {
    const std::size_t last = digits.find_last_not_of('0');
    exponent += static_cast<int64_t>(digits.size() - 1 - last);
    digits.resize(last + 1);
  }
  return {digits, exponent};
}

Decimal Sum(Decimal a, Decimal b) {
  const int64_t exponent = std::min(a.exponent, b.exponent);
  a.digits.append(static_cast<std::size_t>(a.exponent - exponent), '0');
  b.digits.append(static_cast<std::size_t>(b.exponent - exponent), '0');
  if (a.digits.size() < b.digits.size()) std::swap(a, b);
  b.digits.insert(0, a.digits.size() - b.digits.size(), '0');
  std::string sum(a.digits.size(), '0');
  int carry = 0;
  for (std::size_t i = a.digits.size(); i-- > 0;) {
    const int d = (a.digits[i] - '0') + (b.digits[i] - '0') + carry;
    sum[i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  if (carry != 0) sum.insert(0, "1");
  return {sum, exponent};
}

Decimal Half(const Decimal& a) {  // a x 5 / 10
  std::string product(a.digits.size() + 1, '0');
  int carry = 0;
  for (std::size_t i = a.digits.size(); i-- > 0;) {
    const int d = (a.digits[i] - '0') * 5 + carry;
    product[i + 1] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  product[0] = static_cast<char>('0' + carry);
  product.erase(0, std::min(product.find_first_not_of('0'), product.size() - 1));
  return {product, a.exponent - 1};
}

// A little more and a little less, one digit further down.
Decimal JustAbove(Decimal a) {
  a.digits += '1';
  --a.exponent;
  return a;
}
Decimal JustBelow(Decimal a) {  // the last digit is not 0
  const std::size_t last = a.digits.find_last_not_of('0');
  a.exponent += static_cast<int64_t>(a.digits.size() - 1 - last);
  a.digits.resize(last + 1);
  --a.digits.back();
  a.digits += '9';
  --a.exponent;
  return a;
}

// "0.ddde<point>": the exponent stays small even for 11,000 digits.
std::string TextOf(bool negative, const Decimal& d) {
  return (negative ? "-0." : "0.") + d.digits + "e" +
         std::to_string(static_cast<int64_t>(d.digits.size()) + d.exponent);
}

// --- Named values ------------------------------------------------------------

struct TextsCase {
  StoredValue value;
  const char* exact;
  const char* shortest;
  const char* hexfloat;
};

TEST(ValueFacts, NamedValuesAreWrittenExactly) {
  const TextsCase cases[] = {
      {F64(0x3FB999999999999A), "0.1000000000000000055511151231257827021181583404541015625", "0.1",
       "0x1.999999999999ap-4"},
      {F64(0x44B52D02C7E14AF6), "9.9999999999999991611392e+22", "1e+23", "0x1.52d02c7e14af6p+76"},
      {F64(0x0000000000000001),
       "4.94065645841246544176568792868221372365059802614324764425585682500675507270208751865299"
       "8363616359923797965646954457177309266567103559397963987747960107818781263007131903114045"
       "2784581716784898210368871863605699873072305000638740915356498438731247339727316961514003"
       "1715385398074126238565591171026658556686768187039560310624931945271591492455329305456544"
       "4011274801297099995419319894090804165633245247571478690147267801593552386115501348035264"
       "9347201937902681071074917033322268447533357208324319360923828934583680601060115061698097"
       "5307834227731832924790498252473077637592724787465608477820373446969953364701797267771758"
       "5125660551199131504891101451037862738167250955837389733598993664809941164205702637090279"
       "242767544565229087538682506419718265533447265625e-324",
       "5e-324", "0x0.0000000000001p-1022"},
      {F64(0xC000000000000000), "-2", "-2", "-0x1p+1"},
      {F64(0x8000000000000000), "-0", "-0", "-0x0p+0"},
      {F64(0x4415AF1D78B58C40), "100000000000000000000", "1e+20", "0x1.5af1d78b58c4p+66"},
      // Positional from 1e-7 to below 1e21, by the exact value.
      {F64(0x3E7AD7F29ABCAF48),
       "9.99999999999999954748111825886258685613938723690807819366455078125e-08", "1e-07",
       "0x1.ad7f29abcaf48p-24"},
      {F64(0x3E7AD7F29ABCAF49),
       "0.0000001000000000000000087097009834370686665039329454884864389896392822265625",
       "1.0000000000000001e-07", "0x1.ad7f29abcaf49p-24"},
      // A positional integer keeps every digit, as to_chars writes it.
      {F64(0x4450000000000000), "1.180591620717411303424e+21", "1180591620717411303424", "0x1p+70"},
      {F64(0x7FF0000000000000), "inf", "inf", "inf"},
      {F64(0xFFF8000000000000), "-nan", "-nan", "-nan"},
      {F64(0x7FF0000000000001), "nan", "nan", "nan"},
      {F32(0x3DCCCCCD), "0.100000001490116119384765625", "0.1", "0x1.99999ap-4"},
      {F32(0x00000001),
       "1.40129846432481707092372958328991613128026194187651577175706828388979108268586060148663818"
       "836212158203125e-45",
       "1e-45", "0x0.000002p-126"},
      {F32(0x7F7FFFFF), "3.4028234663852885981170418348451692544e+38", "3.4028235e+38",
       "0x1.fffffep+127"},
      {X80(0x3FFD, 0xAAAAAAAAAAAAAAAB),
       "0.33333333333333333334236835143737920361672877334058284759521484375",
       "0.33333333333333333334", "0x1.5555555555555556p-2"},
      {X80(0x3FFF, 0x8000000000000000), "1", "1", "0x1p+0"},
      {X80(0xBFFF, 0xC000000000000000), "-1.5", "-1.5", "-0x1.8p+0"},
      {X80(0x403E, 0xFFFFFFFFFFFFFFFF), "18446744073709551615", "18446744073709551615",
       "0x1.fffffffffffffffep+63"},
      // An unnormal and a pseudo-zero have the value of their stored bits.
      {X80(0x3FFF, 0x4000000000000000), "0.5", "0.5", "0x0.8p+0"},
      {X80(0xC000, 0x0000000000000000), "-0", "-0", "-0x0p+1"},
      {X80(0xFFFF, 0x8000000000000000), "-inf", "-inf", "-inf"},
      {X80(0x7FFF, 0x8000000000000001), "nan", "nan", "nan"},
  };
  for (const TextsCase& c : cases) {
    EXPECT_EQ(Show(ExactDecimal(c.value)), c.exact) << HexView(c.value);
    EXPECT_EQ(Show(ShortestDecimal(c.value)), c.shortest) << HexView(c.value);
    EXPECT_EQ(Show(HexFloat(c.value)), c.hexfloat) << HexView(c.value);
  }
}

TEST(ValueFacts, ExtendedLimitsAndSpecialEncodings) {
  // The largest finite value, (2^64 - 1) 2^16320: 4,933 digits, the last a
  // 0 (2^64 - 1 is a multiple of 5).
  const StoredValue largest = X80(0x7FFE, 0xFFFFFFFFFFFFFFFF);
  const std::string exact = Show(ExactDecimal(largest));
  EXPECT_EQ(exact.substr(0, 22), "1.18973149535723176502");
  EXPECT_EQ(exact.size(), 4932u + 1 + 6);  // the digits, "." and "e+4932"
  EXPECT_EQ(exact.substr(exact.size() - 12), "977024e+4932");
  EXPECT_EQ(Show(ShortestDecimal(largest)), "1.189731495357231765e+4932");
  EXPECT_EQ(Show(HexFloat(largest)), "0x1.fffffffffffffffep+16383");

  // The smallest denormal: 2^-16445 = 5^16445 x 10^-16445, 11,495 digits.
  const StoredValue smallest = X80(0x0000, 1);
  const std::string tiny = Show(ExactDecimal(smallest));
  EXPECT_EQ(tiny.substr(0, 22), "3.64519953188247460252");
  EXPECT_EQ(tiny.size(), 11495u + 1 + 6);
  EXPECT_EQ(tiny.substr(tiny.size() - 10), "3125e-4951");
  EXPECT_EQ(Show(ShortestDecimal(smallest)), "4e-4951");
  EXPECT_EQ(Show(HexFloat(smallest)), "0x0.0000000000000002p-16382");

  // A pseudo-denormal is the smallest normal's value with exponent 0 stored.
  const StoredValue pseudo_denormal = X80(0x0000, 0x8000000000000000);
  const StoredValue smallest_normal = X80(0x0001, 0x8000000000000000);
  EXPECT_EQ(ExactDecimal(pseudo_denormal), ExactDecimal(smallest_normal));
  EXPECT_EQ(ShortestDecimal(pseudo_denormal), ShortestDecimal(smallest_normal));
  EXPECT_EQ(Show(HexFloat(pseudo_denormal)), "0x1p-16382");
  EXPECT_EQ(Show(HexFloat(X80(0x8000, 0x8000000000000001))), "-0x1.0000000000000002p-16382");
  EXPECT_EQ(Show(HexFloat(X80(0x0000, 0x4000000000000000))), "0x0.8p-16382");

  // A pseudo-infinity or pseudo-NaN has no value at all.
  for (const StoredValue v : {X80(0x7FFF, 0), X80(0xFFFF, 0x4000000000000000), X80(0x7FFF, 1)}) {
    EXPECT_EQ(ExactDecimal(v), std::nullopt) << HexView(v);
    EXPECT_EQ(ShortestDecimal(v), std::nullopt) << HexView(v);
    EXPECT_EQ(HexFloat(v), std::nullopt) << HexView(v);
    EXPECT_EQ(NextUp(v), std::nullopt) << HexView(v);
    EXPECT_EQ(NextDown(v), std::nullopt) << HexView(v);
    EXPECT_EQ(Ulp(v), std::nullopt) << HexView(v);
    EXPECT_EQ(UlpDistance(v, v), std::nullopt) << HexView(v);
  }
}

// --- binary64 and binary32 against the standard library ----------------------

template <typename T>
void CompareTextsWithToChars(FloatFormat format, uint64_t seed, int count) {
  Patterns patterns(format, seed);
  int mismatches = 0;
  for (int i = 0; i < count; ++i) {
    const StoredValue v = i % 2 == 0 ? patterns.Any() : patterns.NearOne();
    const T x = NumberOf<T>(v);
    const std::string exact = Show(ExactDecimal(v));
    const std::string shortest = Show(ShortestDecimal(v));
    const std::string hexfloat = Show(HexFloat(v));
    if ((exact != ExactByToChars(x) || shortest != ToChars(x) || hexfloat != HexByToChars(x)) &&
        ++mismatches <= 10) {
      ADD_FAILURE() << HexView(v) << "\n exact    " << exact << "\n expected " << ExactByToChars(x)
                    << "\n shortest " << shortest << " expected " << ToChars(x) << "\n hexfloat "
                    << hexfloat << " expected " << HexByToChars(x);
    }
  }
  EXPECT_EQ(mismatches, 0);
  std::printf("checked %d %s patterns against to_chars, %d mismatches\n", count,
              std::string(Info(format).name).c_str(), mismatches);
}

TEST(ValueFacts, Binary64TextsAgreeWithToChars) {
  CompareTextsWithToChars<double>(FloatFormat::kBinary64, 64, 40000);
}

TEST(ValueFacts, Binary32TextsAgreeWithToChars) {
  CompareTextsWithToChars<float>(FloatFormat::kBinary32, 32, 40000);
}

// Texts of every kind for the reader: random digits of any length at any
// scale, texts just around the values and exactly on the midpoints between
// neighbours (built from to_chars's exact digits), near the limits too.
template <typename T>
std::vector<std::string> ReaderTexts(FloatFormat format, uint64_t seed, int count) {
  Patterns patterns(format, seed);
  const int max_point = std::numeric_limits<T>::max_exponent10 + 2;
  const int min_point =
      std::numeric_limits<T>::min_exponent10 - std::numeric_limits<T>::max_digits10 - 3;
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const bool negative = (patterns.Random() & 1) != 0;
    switch (patterns.Random() % 4) {
      case 0: {  // random digits, 1 to 30 of them or sometimes 800
        const int n =
            patterns.Random() % 8 == 0 ? 800 : 1 + static_cast<int>(patterns.Random() % 30);
        Decimal d{"", 0};
        for (int j = 0; j < n; ++j) d.digits += static_cast<char>('0' + patterns.Random() % 10);
        if (d.digits[0] == '0') d.digits[0] = '1';
        const int point = min_point + static_cast<int>(patterns.Random() % (max_point - min_point));
        d.exponent = point - n;
        texts.push_back(TextOf(negative, d));
        break;
      }
      case 1: {  // a value's 17 or 9 digits, and its shortest text
        const StoredValue v = patterns.Finite();
        const T x = NumberOf<T>(v);
        texts.push_back(
            ToChars(x, std::chars_format::scientific, std::numeric_limits<T>::max_digits10 - 1));
        texts.push_back(ToChars(x));
        break;
      }
      default: {  // on, above and below the midpoint between x and its successor
        const StoredValue v = patterns.Finite();
        const T x = std::abs(NumberOf<T>(v));
        const T next = std::nextafter(x, std::numeric_limits<T>::infinity());
        // Past the largest finite value the successor is 2^(emax + 1).
        const Decimal step =
            DecimalOf(ExactByToChars(std::isinf(next) ? x - std::nextafter(x, T{0}) : next - x));
        const Decimal mid = Sum(DecimalOf(ExactByToChars(x)), Half(step));
        texts.push_back(TextOf(negative, mid));
        texts.push_back(TextOf(negative, JustAbove(mid)));
        texts.push_back(TextOf(negative, JustBelow(mid)));
        break;
      }
    }
  }
  return texts;
}

template <typename T>
void CompareReadingWithFromChars(FloatFormat format, uint64_t seed, int count) {
  int mismatches = 0;
  const std::vector<std::string> texts = ReaderTexts<T>(format, seed, count);
  for (const std::string& text : texts) {
    const StoredValue got = Read(text, format);
    const StoredValue expected = FromChars<T>(text);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << text.substr(0, 200) << "\n got " << HexView(got) << " expected "
                    << HexView(expected);
    }
  }
  EXPECT_EQ(mismatches, 0);
  std::printf("read %zu %s texts against from_chars, %d mismatches\n", texts.size(),
              std::string(Info(format).name).c_str(), mismatches);
}

TEST(ReadCorrectlyRounded, Binary64AgreesWithFromChars) {
  CompareReadingWithFromChars<double>(FloatFormat::kBinary64, 6464, 20000);
}

TEST(ReadCorrectlyRounded, Binary32AgreesWithFromChars) {
  CompareReadingWithFromChars<float>(FloatFormat::kBinary32, 3232, 20000);
}

TEST(ReadCorrectlyRounded, NamedTexts) {
  struct ReadCase {
    const char* text;
    FloatFormat format;
    StoredValue expected;
  };
  const ReadCase cases[] = {
      {"0.1", FloatFormat::kBinary64, F64(0x3FB999999999999A)},
      {"1e23", FloatFormat::kBinary64, F64(0x44B52D02C7E14AF6)},
      {"6.4E127", FloatFormat::kBinary64, F64(0x5A77A2ECC414A03F)},
      {"-0", FloatFormat::kBinary64, F64(0x8000000000000000)},
      {"-.000", FloatFormat::kExtended, X80(0x8000, 0)},
      {"4.9406564584124654e-324", FloatFormat::kBinary64, F64(1)},
      {"2.4703282292062327e-324", FloatFormat::kBinary64, F64(0)},  // below the half
      {"2.4703282292062328e-324", FloatFormat::kBinary64, F64(1)},
      {"1.7976931348623158e308", FloatFormat::kBinary64, F64(0x7FEFFFFFFFFFFFFF)},
      {"1.7976931348623159e308", FloatFormat::kBinary64, F64(0x7FF0000000000000)},
      {"-1e4999", FloatFormat::kBinary32, F32(0xFF800000)},
      {"1e-4999", FloatFormat::kExtended, X80(0, 0)},
      {"0.1", FloatFormat::kBinary32, F32(0x3DCCCCCD)},
      {"0.1", FloatFormat::kExtended, X80(0x3FFB, 0xCCCCCCCCCCCCCCCD)},
      {"1.189731495357231765e+4932", FloatFormat::kExtended, X80(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
      {"1.18973149535723176508e4932", FloatFormat::kExtended, X80(0x7FFF, 0x8000000000000000)},
      {"3.6e-4951", FloatFormat::kExtended, X80(0, 1)},
      {"1.8e-4951", FloatFormat::kExtended, X80(0, 0)},
      {"1.9e-4951", FloatFormat::kExtended, X80(0, 1)},
      {"3.3621031431120935063e-4932", FloatFormat::kExtended, X80(0x0001, 0x8000000000000000)},
      {"18446744073709551615", FloatFormat::kExtended, X80(0x403E, 0xFFFFFFFFFFFFFFFF)},
      {"18446744073709551617", FloatFormat::kExtended, X80(0x403F, 0x8000000000000000)},  // a tie
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(HexView(Read(c.text, c.format)), HexView(c.expected)) << c.text;
  }
}

// The x87 reads "6.4E127" into the wide format with two roundings and then
// stores it: one unit above the correctly rounded double.
TEST(ReadCorrectlyRounded, DiffersFromTheX87ReadingOfSomeTexts) {
  const StoredValue correct = Read("6.4E127", FloatFormat::kBinary64);
  const FpResult<uint64_t> x87 = StoreBinary64(TextToExtended("6.4E127"));
  EXPECT_EQ(HexView(correct), "5A77A2ECC414A03F");
  EXPECT_EQ(Hex(x87.value), "5A77A2ECC414A040");
  EXPECT_EQ(UlpDistance(F64(x87.value), correct), 1);
}

// Digits far beyond any that can matter are only scanned: a 10 MB text
// still reads exactly, a single non-zero digit at its end breaking a tie.
TEST(ReadCorrectlyRounded, TenMegabytesOfDigits) {
  const std::string tie = "100000000000000011102230246251565404236316680908203125";  // 1 + 2^-53
  std::string digits = tie + std::string(10'000'000, '0');
  DecimalNumber number{false, "1", std::string_view(digits).substr(1), 0};
  EXPECT_EQ(HexView(ReadCorrectlyRounded(number, FloatFormat::kBinary64)), "3FF0000000000000");
  digits.back() = '1';
  number.fraction_digits = std::string_view(digits).substr(1);
  EXPECT_EQ(HexView(ReadCorrectlyRounded(number, FloatFormat::kBinary64)), "3FF0000000000001");

  // Ten million leading zeros and an exponent to match.
  const std::string zeros = std::string(10'000'000, '0') + "15";
  const DecimalNumber scaled{true, "", zeros, 10'000'001};
  EXPECT_EQ(HexView(ReadCorrectlyRounded(scaled, FloatFormat::kExtended)),
            "BFFFC000000000000000");  // -1.5
}

// --- The 80-bit format: exact properties ---------------------------------------

// Every digit of significand x 2^exponent by schoolbook decimal arithmetic:
// the integer doubled or multiplied by five (and a place moved) once per bit.
Decimal ExactModel(uint64_t significand, int exponent) {
  Decimal d{std::to_string(significand), 0};
  const auto times = [&d](int factor) {
    std::string out(d.digits.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = d.digits.size(); i-- > 0;) {
      const int v = (d.digits[i] - '0') * factor + carry;
      out[i + 1] = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    out[0] = static_cast<char>('0' + carry);
    d.digits = out.substr(out[0] == '0' ? 1 : 0);
  };
  for (int i = 0; i < exponent; ++i) times(2);
  for (int i = 0; i < -exponent; ++i) {
    times(5);
    --d.exponent;
  }
  const std::size_t last = d.digits.find_last_not_of('0');
  d.exponent += static_cast<int64_t>(d.digits.size() - 1 - last);
  d.digits.resize(last + 1);
  return d;
}

TEST(ValueFacts, ExtendedExactDigitsAgreeWithASchoolbookModel) {
  Patterns patterns(FloatFormat::kExtended, 80);
  std::vector<StoredValue> values = {X80(0x0000, 1), X80(0x0000, 0x7FFFFFFFFFFFFFFF),
                                     X80(0x7FFE, 0xFFFFFFFFFFFFFFFF),
                                     X80(0x3FFF, 0x4000000000000000)};
  // Each side of the edges of the quick path: a fraction of more than 128
  // bits, of 128, of more than 64 and of 64; the largest integer part.
  for (const int e : {-66, -65, -64, -2, -1, 0, 62, 63}) {
    for (const uint64_t fraction :
         {uint64_t{0}, uint64_t{1}, ~uint64_t{0} >> 1, patterns.Random() >> 1}) {
      values.push_back(
          FromFields(FloatFormat::kExtended, e < 0, static_cast<uint32_t>(16383 + e), fraction));
    }
  }
  for (int i = 0; i < 300; ++i) {
    // Exponents within 2^+-600 of 1: the model's cost grows with their square.
    const uint32_t exponent = static_cast<uint32_t>(16383 - 600 + patterns.Random() % 1200);
    values.push_back(FromFields(FloatFormat::kExtended, (patterns.Random() & 1) != 0, exponent,
                                patterns.Random() >> 1));
  }
  for (const StoredValue v : values) {
    const StoredFields f = Fields(v);
    const uint64_t significand =
        static_cast<uint64_t>(f.fraction) | (f.integer_bit ? Extended::kIntegerBit : 0);
    const Decimal model = ExactModel(significand, std::max<int>(f.exponent, 1) - 16383 - 63);
    const Decimal got = DecimalOf(Show(ExactDecimal(v)));
    EXPECT_TRUE(got.digits == model.digits && got.exponent == model.exponent)
        << HexView(v) << ": " << Show(ExactDecimal(v)).substr(0, 100);
  }
}

TEST(ValueFacts, ExtendedValuesThatAreDoublesHaveTheDoublesDigits) {
  Patterns patterns(FloatFormat::kBinary64, 6480);
  for (int i = 0; i < 20000; ++i) {
    const StoredValue d = patterns.Any();
    const Extended x = LoadBinary64(d.Low()).value;  // exact; a signalling NaN is quieted
    if (Classify(d) == ValueClass::kSignallingNaN) continue;
    ASSERT_EQ(Show(ExactDecimal(StoredValue::Extended80(x))), ExactByToChars(NumberOf<double>(d)))
        << HexView(d);
  }
}

// Finite non-zero values of the 80-bit format, the unnormals and
// pseudo-denormals included.
std::vector<StoredValue> ExtendedValues(uint64_t seed, int count) {
  Patterns patterns(FloatFormat::kExtended, seed);
  std::vector<StoredValue> values;
  while (static_cast<int>(values.size()) < count) {
    StoredValue v = patterns.Finite();
    if (patterns.Random() % 8 == 0) {  // the integer bit flipped
      v = X80(static_cast<uint16_t>(v.High()), v.Low() ^ Extended::kIntegerBit);
    }
    if (v.Low() != 0) values.push_back(v);
  }
  return values;
}

// The same value, whatever its encoding.
bool SameValue(StoredValue a, StoredValue b) { return UlpDistance(a, b) == 0; }

TEST(ValueFacts, ExtendedShortestReadsBackAndNothingShorterDoes) {
  for (const StoredValue v : ExtendedValues(8080, 2000)) {
    const std::string shortest = Show(ShortestDecimal(v));
    ASSERT_TRUE(SameValue(Read(shortest, FloatFormat::kExtended), v))
        << HexView(v) << " " << shortest;
    // One digit fewer: the two texts nearest the value, cut and cut + 1;
    // every other such text lies beyond one of them and reads further away.
    const bool negative = shortest[0] == '-';
    const Decimal d = DecimalOf(shortest);
    if (d.digits.size() == 1) continue;
    const Decimal cut{d.digits.substr(0, d.digits.size() - 1), d.exponent + 1};
    const Decimal cut_up = Sum(cut, {"1", cut.exponent});
    for (const Decimal& shorter : {cut, cut_up}) {
      const std::string text = TextOf(negative, shorter);
      EXPECT_FALSE(SameValue(Read(text, FloatFormat::kExtended), v))
          << HexView(v) << " " << shortest << " also from " << text;
    }
  }
}

StoredValue Negated(StoredValue v) {
  const StoredFields f = Fields(v);
  return FromFields(v.Format(), !f.sign, f.exponent, static_cast<uint64_t>(f.fraction));
}

// The exact midpoint between a value and its successor reads to whichever
// has the even significand; a little above it to the successor, a little
// below it to the value. The midpoint is the value plus half its ulp, by
// decimal arithmetic on their exact digits.
void CheckMidpoints(FloatFormat format, uint64_t seed, int count) {
  Patterns patterns(format, seed);
  for (int i = 0; i < count; ++i) {
    const StoredFields f = Fields(patterns.Finite());
    const StoredValue v = FromFields(format, false, f.exponent, static_cast<uint64_t>(f.fraction));
    const StoredValue next = *NextUp(v);
    const Decimal mid = Sum(DecimalOf(*ExactDecimal(v)), Half(DecimalOf(*ExactDecimal(*Ulp(v)))));
    const StoredValue even = (v.Low() & 1) == 0 ? v : next;
    for (const bool negative : {false, true}) {
      const auto expect = [&](const Decimal& d, StoredValue magnitude) {
        const std::string text = TextOf(negative, d);
        EXPECT_EQ(HexView(Read(text, format)), HexView(negative ? Negated(magnitude) : magnitude))
            << HexView(v) << " from " << text.substr(0, 80) << "...";
      };
      expect(mid, even);
      expect(JustAbove(mid), next);
      expect(JustBelow(mid), v);
    }
  }
}

TEST(ReadCorrectlyRounded, MidpointsReadToTheEvenNeighbour) {
  CheckMidpoints(FloatFormat::kBinary32, 1, 2000);
  CheckMidpoints(FloatFormat::kBinary64, 2, 2000);
  CheckMidpoints(FloatFormat::kExtended, 3, 300);
}

// --- Neighbours ------------------------------------------------------------------

template <typename T>
void CompareNeighboursWithNextafter(FloatFormat format, uint64_t seed) {
  constexpr T kInf = std::numeric_limits<T>::infinity();
  Patterns patterns(format, seed);
  for (int i = 0; i < 100000; ++i) {
    const StoredValue v = patterns.Any();
    const T x = NumberOf<T>(v);
    if (std::isnan(x)) {
      ASSERT_EQ(NextUp(v), std::nullopt);
      ASSERT_EQ(Ulp(v), std::nullopt);
      continue;
    }
    ASSERT_EQ(Show(NextUp(v)), HexView(Stored(std::nextafter(x, kInf)))) << HexView(v);
    ASSERT_EQ(Show(NextDown(v)), HexView(Stored(std::nextafter(x, -kInf)))) << HexView(v);
    if (std::isinf(x)) {
      ASSERT_EQ(Ulp(v), std::nullopt);
      continue;
    }
    const T a = std::abs(x);
    const T above = std::nextafter(a, kInf);
    const T ulp = std::isinf(above) ? a - std::nextafter(a, T{0}) : above - a;  // exact
    ASSERT_EQ(Show(Ulp(v)), HexView(Stored(ulp))) << HexView(v);
    ASSERT_EQ(UlpDistance(*NextUp(v), v), 1) << HexView(v);
  }
}

TEST(Neighbours, Binary64AgreeWithNextafter) {
  CompareNeighboursWithNextafter<double>(FloatFormat::kBinary64, 641);
}

TEST(Neighbours, Binary32AgreeWithNextafter) {
  CompareNeighboursWithNextafter<float>(FloatFormat::kBinary32, 321);
}

TEST(Neighbours, ExtendedAtTheEdges) {
  struct NeighbourCase {
    StoredValue value;
    StoredValue down, up, ulp;
  };
  const StoredValue kMinDenormal = X80(0x0000, 1);
  const NeighbourCase cases[] = {
      {X80(0x0000, 0), X80(0x8000, 1), kMinDenormal, kMinDenormal},
      {X80(0x8000, 0), X80(0x8000, 1), kMinDenormal, kMinDenormal},
      {kMinDenormal, X80(0x0000, 0), X80(0x0000, 2), kMinDenormal},
      {X80(0x8000, 1), X80(0x8000, 2), X80(0x8000, 0), kMinDenormal},
      // The denormals' edge, and the pseudo-denormal with the same value.
      {X80(0x0000, 0x7FFFFFFFFFFFFFFF), X80(0x0000, 0x7FFFFFFFFFFFFFFE),
       X80(0x0001, 0x8000000000000000), kMinDenormal},
      {X80(0x0001, 0x8000000000000000), X80(0x0000, 0x7FFFFFFFFFFFFFFF),
       X80(0x0001, 0x8000000000000001), kMinDenormal},
      {X80(0x0000, 0x8000000000000000), X80(0x0000, 0x7FFFFFFFFFFFFFFF),
       X80(0x0001, 0x8000000000000001), kMinDenormal},
      // A binade's edge: the step below is half the step above.
      {X80(0x3FFF, 0x8000000000000000), X80(0x3FFE, 0xFFFFFFFFFFFFFFFF),
       X80(0x3FFF, 0x8000000000000001), X80(0x3FC0, 0x8000000000000000)},
      {X80(0xBFFF, 0x8000000000000000), X80(0xBFFF, 0x8000000000000001),
       X80(0xBFFE, 0xFFFFFFFFFFFFFFFF), X80(0x3FC0, 0x8000000000000000)},
      // An unnormal: 0.5 stored with exponent 3FFF.
      {X80(0x3FFF, 0x4000000000000000), X80(0x3FFD, 0xFFFFFFFFFFFFFFFF),
       X80(0x3FFE, 0x8000000000000001), X80(0x3FBF, 0x8000000000000000)},
      // The largest finite value and the infinities.
      {X80(0x7FFE, 0xFFFFFFFFFFFFFFFF), X80(0x7FFE, 0xFFFFFFFFFFFFFFFE),
       X80(0x7FFF, 0x8000000000000000), X80(0x7FBF, 0x8000000000000000)},
      {X80(0xFFFF, 0x8000000000000000),
       X80(0xFFFF, 0x8000000000000000),
       X80(0xFFFE, 0xFFFFFFFFFFFFFFFF),
       {}},
  };
  for (const NeighbourCase& c : cases) {
    EXPECT_EQ(Show(NextDown(c.value)), HexView(c.down)) << HexView(c.value);
    EXPECT_EQ(Show(NextUp(c.value)), HexView(c.up)) << HexView(c.value);
    if (Classify(c.value) != ValueClass::kInfinity) {
      EXPECT_EQ(Show(Ulp(c.value)), HexView(c.ulp)) << HexView(c.value);
    }
  }
  EXPECT_EQ(Ulp(X80(0xFFFF, 0x8000000000000000)), std::nullopt);
  EXPECT_EQ(NextUp(X80(0x7FFF, 0xC000000000000000)), std::nullopt);
}

TEST(Neighbours, UlpDistanceCountsAcrossZero) {
  struct DistanceCase {
    StoredValue a, b;
    std::optional<int64_t> expected;
  };
  const DistanceCase cases[] = {
      {F64(0x3FF0000000000001), F64(0x3FF0000000000000), 1},
      {F64(0x3FF0000000000000), F64(0x3FEFFFFFFFFFFFFF), 1},
      {F64(0x0000000000000001), F64(0x8000000000000001), 2},
      {F64(0x8000000000000000), F64(0x0000000000000000), 0},
      {F64(0x7FF0000000000000), F64(0x7FEFFFFFFFFFFFFF), 1},
      {F64(0x3FF0000000000000), F64(0xBFF0000000000000), 2 * int64_t{0x3FF0000000000000}},
      {F64(0xFFF0000000000000), F64(0x7FF0000000000000), std::nullopt},  // 2^64 - 2^53
      {F32(0x3F800000), F32(0xBF800000), 2 * 0x3F800000},
      {F64(0x7FF8000000000000), F64(0), std::nullopt},
      {F32(0), F64(0), std::nullopt},
      {X80(0x3FFF, 0x4000000000000000), X80(0x3FFE, 0x8000000000000000), 0},  // unnormal 0.5
      {X80(0x0001, 0x8000000000000000), X80(0x0000, 0x8000000000000000), 0},
      // The 80-bit format counts up to 2^79: far apart, the count does not fit.
      {X80(0x0000, 0x7FFFFFFFFFFFFFFF), X80(0x0000, 0), std::numeric_limits<int64_t>::max()},
      {X80(0x8000, 0x7FFFFFFFFFFFFFFF), X80(0x0000, 0), -std::numeric_limits<int64_t>::max()},
      {X80(0x0001, 0x8000000000000000), X80(0x0000, 0), std::nullopt},
  };
  for (const DistanceCase& c : cases) {
    EXPECT_EQ(UlpDistance(c.a, c.b), c.expected) << HexView(c.a) << " - " << HexView(c.b);
  }
}

}  // namespace
}  // namespace duvrel
