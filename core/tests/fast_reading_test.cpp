// The quick reading path (38 digits and a 192-bit power of ten) against the
// exact big-integer path on every kind of text that could part them: random
// digits over the whole range of each format, texts near its values, exact
// midpoints written out, texts a hair above and below them, long digit strings
// near a tie. Value and conditions must agree to the bit; the table of powers
// is checked against exact arithmetic, entry by entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "big_integer.h"
#include "compare_cases.h"
#include "decimal_reading_paths.h"
#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "exact_digits.h"
#include "fast_reading.h"
#include "fast_reading_powers.h"

namespace duvrel {
namespace {

using big::BigInteger;

// --- The table of powers ---------------------------------------------------------

// limbs (least significant first) + addend, exactly.
BigInteger FromLimbs(const std::array<uint64_t, 3>& limbs, uint32_t addend) {
  std::array<uint64_t, 4> sum{};
  Uint128 carry = addend;
  for (std::size_t i = 0; i < 3; ++i) {
    carry += limbs[i];
    sum[i] = static_cast<uint64_t>(carry);
    carry >>= 64;
  }
  sum[3] = static_cast<uint64_t>(carry);
  BigInteger r(Uint128{sum[3]} << 64 | sum[2]);
  for (int i = 1; i >= 0; --i) {
    r.ShiftLeft(32);
    r.MultiplyAdd(1, static_cast<uint32_t>(sum[static_cast<std::size_t>(i)] >> 32));
    r.ShiftLeft(32);
    r.MultiplyAdd(1, static_cast<uint32_t>(sum[static_cast<std::size_t>(i)]));
  }
  return r;
}

// x x 2^k for any sign of k, as the pair (x x 2^max(k, 0), 2^max(-k, 0))
// compared against y: -1, 0, 1 for x x 2^k <, =, > y.
int CompareScaled(BigInteger x, int64_t k, BigInteger y) {
  if (k >= 0) {
    x.ShiftLeft(k);
  } else {
    y.ShiftLeft(-k);
  }
  return Compare(x, y);
}

TEST(PowersOfTenTable, EveryEntryIsTheTruncatedPower) {
  for (int a = fast_reading::kFirstPower; a <= fast_reading::kLastPower; ++a) {
    const fast_reading::PowerOfTen& entry = fast_reading::kPowers[a - fast_reading::kFirstPower];
    const int64_t n = int64_t{a} * fast_reading::kPowerStep;
    ASSERT_NE(entry.limbs[2] >> 63, 0u) << "10^" << n;
    const BigInteger lower = FromLimbs(entry.limbs, 0);
    const BigInteger upper = FromLimbs(entry.limbs, 1);
    if (n >= 0) {
      BigInteger power = BigInteger::PowerOfFive(n);
      power.ShiftLeft(n);
      const int low_side = CompareScaled(lower, entry.binary_exponent, power);
      EXPECT_LE(low_side, 0) << "10^" << n;
      EXPECT_EQ(low_side == 0, entry.exact) << "10^" << n;
      EXPECT_GT(CompareScaled(upper, entry.binary_exponent, power), 0) << "10^" << n;
    } else {
      // A x 2^k <= 10^n < (A + 1) x 2^k, k < 0: A x 10^-n <= 2^-k < (A + 1) x 10^-n.
      ASSERT_LT(entry.binary_exponent, 0);
      BigInteger power = BigInteger::PowerOfFive(-n);
      power.ShiftLeft(-n);
      BigInteger two(1);
      two.ShiftLeft(-int64_t{entry.binary_exponent});
      EXPECT_LE(Compare(lower * power, two), 0) << "10^" << n;
      EXPECT_GT(Compare(upper * power, two), 0) << "10^" << n;
      EXPECT_FALSE(entry.exact) << "10^" << n;
    }
  }
}

// The brackets the header names: 55 bits of 0.1 (inexact power, 0.1 strictly
// inside), a binary fraction found by divisibility, an exact power whose odd
// part fits, and zero.
TEST(BracketOf, NamedTexts) {
  struct Case {
    const char* text;
    Uint128 q;
    int64_t e2;
    bool sticky;
  };
  const Case cases[] = {
      {"0.1", 0x66666666666666, -58, true},
      {"0.5", 1, -1, false},
      {"1e23", Uint128{11920928955078125} * 2, 22, false},
      {"0.000", 0, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<fast_reading::Bracket> b =
        fast_reading::BracketOf(*ParseDecimalText(c.text), 53);
    ASSERT_TRUE(b) << c.text;
    EXPECT_TRUE(b->q == c.q && b->e2 == c.e2 && b->sticky == c.sticky)
        << c.text << ": " << static_cast<uint64_t>(b->q) << " " << b->e2 << " " << b->sticky;
  }
}

// --- Texts -----------------------------------------------------------------------

std::string Hex(StoredValue v) {
  const Uint128 bits = v.Bits();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llX%016llX", static_cast<unsigned long long>(bits >> 64),
                static_cast<unsigned long long>(bits));
  return buf;
}

std::string Describe(const FpResult<StoredValue>& r) {
  std::string out = Hex(r.value);
  if (r.conditions.Has(FpCondition::kInexact)) out += " inexact";
  if (r.conditions.Has(FpCondition::kUnderflow)) out += " underflow";
  if (r.conditions.Has(FpCondition::kOverflow)) out += " overflow";
  return out;
}

// digits x 10^exponent written in one of the shapes readers meet:
// "d.ddde-12", "ddd.dd", "0.000ddd", "ddd000e3", with a sign now and then.
std::string TextOf(bool negative, const std::string& digits, int64_t exponent, uint64_t shape) {
  std::string out = negative ? "-" : (shape & 8) != 0 ? "+" : "";
  const auto n = static_cast<int64_t>(digits.size());
  // The reader takes exponents up to 4999: far out, only the scientific shape.
  if (exponent < -4900 || exponent > 4900) shape = 0;
  switch (shape % 4) {
    case 0:  // scientific
      out += digits.substr(0, 1);
      if (n > 1) out += "." + digits.substr(1);
      return out + "e" + std::to_string(exponent + n - 1);
    case 1:  // an integer with an exponent, trailing zeros added
      return out + digits + "000e" + std::to_string(exponent - 3);
    case 2:  // the point inside or before the digits, where the exponent is small
      if (exponent < 0 && -exponent <= n + 20) {
        const int64_t before = n + exponent;
        if (before > 0) {
          return out + digits.substr(0, static_cast<std::size_t>(before)) + "." +
                 digits.substr(static_cast<std::size_t>(before));
        }
        return out + "0." + std::string(static_cast<std::size_t>(-before), '0') + digits;
      }
      [[fallthrough]];
    default:  // leading zeros and a point at the end
      return out + "00" + digits + ".e" + std::to_string(exponent);
  }
}

// The decimal digits just above and just below d x 10^e: "d0..01" and
// "(d-1)9..9" one or more places further down (d's last digit not 0).
void AddNeighbours(std::vector<std::pair<std::string, int64_t>>& out, const ExactDigits& d,
                   std::size_t extra) {
  out.push_back({d.digits + std::string(extra, '0') + "1", d.exponent - 1 - int64_t(extra)});
  std::string below = d.digits;
  --below.back();
  out.push_back({below + std::string(extra + 1, '9'), d.exponent - 1 - int64_t(extra)});
}

class TextSource {
 public:
  TextSource(FloatFormat format, uint64_t seed) : info_(Info(format)), rng_(seed) {}

  // A batch of texts of one kind, chosen at random; `random` tells whether
  // they are random digits (else they lie on or next to a boundary).
  std::vector<std::string> Next(bool& random) {
    std::vector<std::string> texts;
    random = false;
    const bool negative = rng_() % 2 == 0;
    const uint64_t shape = rng_();
    switch (rng_() % 4) {
      case 0:
      case 1: {  // random digits anywhere in the range, and past both ends
        const std::string digits = RandomDigits(DigitCount());
        // 10^point from below the smallest denormal's half to above the largest.
        const int64_t low = -big::FloorLog10Pow2(info_.bias + info_.fraction_bits) - 3;
        const int64_t high = big::FloorLog10Pow2(info_.bias + 1) + 3;
        const int64_t point =
            low + static_cast<int64_t>(rng_() % static_cast<uint64_t>(high - low));
        texts.push_back(TextOf(negative, digits, point - int64_t(digits.size()), shape));
        random = true;
        break;
      }
      default: {  // a value's or a midpoint's exact digits and their neighbours
        const auto [m, k] = RandomValue();
        const bool midpoint = rng_() % 2 == 0;
        const ExactDigits d = midpoint ? DigitsOf(2 * m + 1, k - 1) : DigitsOf(m, k);
        std::vector<std::pair<std::string, int64_t>> near;
        if (d.digits != "0") {
          near.push_back({d.digits, d.exponent});
          const std::size_t extra = rng_() % 4 == 0 ? rng_() % 300 : rng_() % 3;
          AddNeighbours(near, d, extra);
          // The leading digits only, cut and cut + 1 in the last place.
          const std::size_t cut = 1 + rng_() % std::min<std::size_t>(d.digits.size(), 45);
          if (cut < d.digits.size()) {
            const auto dropped = static_cast<int64_t>(d.digits.size() - cut);
            near.push_back({d.digits.substr(0, cut), d.exponent + dropped});
          }
        }
        for (const auto& [digits, exponent] : near) {
          texts.push_back(TextOf(negative, digits, exponent, shape));
        }
        break;
      }
    }
    return texts;
  }

 private:
  std::size_t DigitCount() {
    switch (rng_() % 8) {
      case 0:
        return 1 + rng_() % 400;
      case 1:
      case 2:
        return 18 + rng_() % 30;  // around the 19 and 38 the quick path keeps
      default:
        return 1 + rng_() % 20;
    }
  }
  std::string RandomDigits(std::size_t n) {
    std::string s(n, '0');
    for (char& c : s) c = static_cast<char>('0' + rng_() % 10);
    s[0] = static_cast<char>('1' + rng_() % 9);
    if (rng_() % 4 == 0) std::fill(s.begin() + static_cast<std::ptrdiff_t>(n / 2), s.end(), '0');
    return s;
  }
  // A finite non-negative value m x 2^k, its exponent kept where its digits
  // are at most some 800 (exact_digits.h is slow beyond), and anywhere in
  // formats with less range.
  std::pair<Uint128, int64_t> RandomValue() {
    const int f = info_.fraction_bits;
    const uint32_t top =
        info_.top == TopExponent::kOneNaN ? info_.max_exponent + 1 : info_.max_exponent;
    uint32_t exponent = static_cast<uint32_t>(rng_() % top);
    if (rng_() % 64 != 0) {  // now and then a few thousand digits, else at most 800
      const int64_t low = std::max<int64_t>(0, info_.bias - 1100);
      const int64_t high = std::min<int64_t>(top, info_.bias + 1100);
      exponent = static_cast<uint32_t>(low + static_cast<int64_t>(rng_() % uint64_t(high - low)));
    }
    Uint128 fraction = Uint128{rng_()} << 64 | rng_();
    fraction &= info_.fraction_mask;
    if (info_.top == TopExponent::kOneNaN && exponent == info_.max_exponent &&
        fraction == info_.fraction_mask) {
      fraction -= 1;  // E4M3's NaN: the largest finite value instead
    }
    const Uint128 m = fraction | (exponent != 0 ? Uint128{1} << f : 0);
    return {m, int64_t{std::max<uint32_t>(exponent, 1)} - info_.bias - f};
  }

  FormatInfo info_;
  std::mt19937_64 rng_;
};

// --- Against the exact path ------------------------------------------------------

struct FormatCase {
  const char* name;
  FloatFormat format;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class QuickReading : public testing::TestWithParam<FormatCase> {};

// The number as the x87's reader hands it over (ReadExtended): all its digits
// from the first non-zero one, trailing zeros included, as one integer;
// nullopt for more than 19 of them.
std::optional<ShortDecimal> AsOneInteger(const DecimalNumber& n) {
  std::string digits = std::string(n.integer_digits) + std::string(n.fraction_digits);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > 19) return std::nullopt;
  uint64_t w = 0;
  for (const char c : digits) w = w * 10 + static_cast<uint64_t>(c - '0');
  return ShortDecimal{n.negative, w, n.exponent - static_cast<int64_t>(n.fraction_digits.size())};
}

TEST_P(QuickReading, AgreesWithTheExactPath) {
  const FloatFormat format = GetParam().format;
  TextSource source(format, 0xFA57'0000 + Info(format).bits * 131 + Info(format).exponent_bits);
  const int cases = CompareCases();
  int texts = 0, random_texts = 0, decided = 0, failures = 0;
  while (texts < cases && failures < 10) {
    bool random = false;
    for (const std::string& text : source.Next(random)) {
      const std::optional<DecimalNumber> number = ParseDecimalText(text);
      ASSERT_TRUE(number) << text;
      ++texts;
      const std::string exact = Describe(decimal_reading::RoundExactly(*number, format));
      const std::string got = Describe(RoundDecimal(*number, format));
      const std::optional<FpResult<StoredValue>> quick =
          decimal_reading::RoundQuickly(*number, format);
      if (random) {
        ++random_texts;
        if (quick) ++decided;
      }
      const std::string read = Hex(ReadCorrectlyRounded(*number, format));
      const std::optional<ShortDecimal> one = AsOneInteger(*number);
      const std::string read_one = one ? Hex(ReadCorrectlyRounded(*one, format)) : read;
      const bool ok = got == exact && (!quick || Describe(*quick) == exact) &&
                      read == exact.substr(0, read.size()) && read_one == read;
      if (!ok) {
        ++failures;
        ADD_FAILURE() << text.substr(0, 200) << "\n  exact: " << exact << "\n  got:   " << got
                      << "\n  quick: " << (quick ? Describe(*quick) : "-") << "\n  read:  " << read
                      << "\n  from one integer: " << read_one;
      }
    }
  }
  // Random digits are hardly ever near a boundary: the quick path must
  // answer nearly all of them.
  EXPECT_GT(decided, random_texts - random_texts / 50) << decided << " of " << random_texts;
}

const auto kFormats = testing::Values(
    FormatCase{"Float", FloatFormat::kBinary32}, FormatCase{"Double", FloatFormat::kBinary64},
    FormatCase{"Extended", FloatFormat::kExtended}, FormatCase{"Quad", FloatFormat::kBinary128},
    FormatCase{"Half", FloatFormat::kBinary16}, FormatCase{"Bfloat16", FloatFormat::kBfloat16},
    FormatCase{"E5M2", FloatFormat::kE5M2}, FormatCase{"E4M3", FloatFormat::kE4M3},
    FormatCase{"E2M1", *FloatFormat::Custom(2, 1)},
    FormatCase{"E15M63", *FloatFormat::Custom(15, 63)},
    FormatCase{"E15M61", *FloatFormat::Custom(15, 61)},
    FormatCase{"E11M60", *FloatFormat::Custom(11, 60)});
const auto kFormatName = [](const testing::TestParamInfo<FormatCase>& p) {
  return std::string(p.param.name);
};
INSTANTIATE_TEST_SUITE_P(Formats, QuickReading, kFormats, kFormatName);

#if defined(__x86_64__)
// glibc's strtold reads into the x87's 80-bit format, correctly rounded: the
// same texts must give the same patterns.
TEST(QuickReading, ExtendedAgreesWithStrtold) {
  static_assert(sizeof(long double) >= 10);
  TextSource source(FloatFormat::kExtended, 0x57'2701D);
  const int cases = CompareCases();
  int texts = 0, failures = 0;
  while (texts < cases && failures < 10) {
    bool random = false;
    for (const std::string& text : source.Next(random)) {
      ++texts;
      const long double x = std::strtold(text.c_str(), nullptr);
      uint64_t significand = 0;
      uint16_t sign_exponent = 0;
      std::memcpy(&significand, &x, 8);
      std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
      const StoredValue expected =
          StoredValue::FromBits(FloatFormat::kExtended, Uint128{sign_exponent} << 64 | significand);
      const StoredValue got = RoundDecimal(*ParseDecimalText(text), FloatFormat::kExtended).value;
      if (got.Bits() != expected.Bits()) {
        ++failures;
        ADD_FAILURE() << text.substr(0, 200) << "\n  strtold: " << Hex(expected)
                      << "\n  got:     " << Hex(got);
      }
    }
  }
}
#endif

// --- The ends of each format -----------------------------------------------------

// The rounding boundaries at the ends of a format, each exactly, a hair above
// and a hair below (one more digit "1", or the last digit one less and "9"s
// after it): half the smallest denormal, the midpoint between the largest
// denormal and the smallest normal value, the point where a value stops being
// tiny after rounding, and the overflow threshold. Where the boundary is a
// tie, ties go to the even neighbour; underflow is tininess after rounding
// (at unbounded exponent) with an inexact result, as the x86 units detect it.
// The reading of the value alone lands on the same patterns.
class Ends : public testing::TestWithParam<FormatCase> {};

TEST_P(Ends, ReadLikeTheExactPathAndAsDerived) {
  const FloatFormat format = GetParam().format;
  const FormatInfo info = Info(format);
  const int p = info.precision;
  const int64_t low = 1 - info.bias - info.fraction_bits;  // the smallest denormal's place
  const Uint128 smallest_normal = Uint128{1} << info.fraction_bits;
  // The largest finite value m_max x 2^top_place, and the overflow ordinal.
  const bool one_nan = info.top == TopExponent::kOneNaN;
  const Uint128 m_max = (Uint128{1} << p) - (one_nan ? 2 : 1);
  const int64_t top_place = int64_t{info.max_exponent} - (one_nan ? 0 : 1) - info.bias - (p - 1);
  const Uint128 overflow =
      (Uint128{info.max_exponent} << info.fraction_bits) | (one_nan ? info.fraction_mask : 0);
  const Uint128 largest = one_nan ? overflow - 1 : overflow - 1;
  const FpConditions none{};
  const FpConditions inexact = FpCondition::kInexact;
  const FpConditions under = FpCondition::kInexact | FpCondition::kUnderflow;
  const FpConditions over = FpCondition::kInexact | FpCondition::kOverflow;
  struct Row {
    const char* name;
    Uint128 m;  // the boundary m x 2^e
    int64_t e;
    Uint128 at, below, above;  // the ordinals read exactly there, a hair below and above
    FpConditions at_c, below_c, above_c;
  };
  const bool max_odd = m_max % 2 == 1;
  const Row rows[] = {
      {"half the smallest denormal", 1, low - 1, 0, 0, 1, under, under, under},
      {"the smallest denormal", 1, low, 1, 1, 1, none, under, under},
      {"denormal-normal midpoint", (Uint128{1} << p) - 1, low - 1, smallest_normal,
       smallest_normal - 1, smallest_normal, under, under, under},
      {"tininess threshold", (Uint128{1} << (p + 1)) - 1, low - 2, smallest_normal, smallest_normal,
       smallest_normal, inexact, under, inexact},
      {"overflow threshold", 2 * m_max + 1, top_place - 1, max_odd ? overflow : largest, largest,
       overflow, max_odd ? over : inexact, inexact, over},
  };
  for (const Row& row : rows) {
    const ExactDigits d = DigitsOf(row.m, row.e);
    std::vector<std::pair<std::string, int64_t>> texts = {{d.digits, d.exponent}};
    AddNeighbours(texts, d, 5);  // above, then below
    std::vector<Uint128> ordinals = {row.at, row.above, row.below};
    std::vector<FpConditions> conditions = {row.at_c, row.above_c, row.below_c};
    // And 17 digits on either side, which a double reads as the boundary
    // itself where the format's boundaries are doubles (and which are still
    // a hair off for the format).
    if (p <= 51 && d.digits.size() > 17) {
      const uint64_t cut = std::stoull(d.digits.substr(0, 17));
      const int64_t exponent = d.exponent + static_cast<int64_t>(d.digits.size()) - 17;
      texts.push_back({std::to_string(cut + 1), exponent});
      texts.push_back({std::to_string(cut), exponent});
      ordinals.insert(ordinals.end(), {row.above, row.below});
      conditions.insert(conditions.end(), {row.above_c, row.below_c});
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (const bool negative : {false, true}) {
        const std::string text = TextOf(negative, texts[i].first, texts[i].second, 0);
        const DecimalNumber number = *ParseDecimalText(text);
        const Uint128 sign = negative ? info.sign_mask : 0;
        // The ordinal's fields: in the 80-bit format the integer bit is stored.
        Uint128 bits = ordinals[i];
        if (info.explicit_integer_bit && (bits >> info.fraction_bits) != 0) {
          bits = (bits >> info.fraction_bits << (info.fraction_bits + 1)) | info.integer_bit |
                 (bits & info.fraction_mask);
        }
        const std::string expected =
            Describe({StoredValue::FromBits(format, sign | bits), conditions[i]});
        EXPECT_EQ(Describe(RoundDecimal(number, format)), expected)
            << row.name << " " << i << ": " << text.substr(0, 60);
        EXPECT_EQ(Describe(decimal_reading::RoundExactly(number, format)), expected)
            << row.name << " " << i << ": " << text.substr(0, 60);
        EXPECT_EQ(Hex(ReadCorrectlyRounded(number, format)),
                  Hex(StoredValue::FromBits(format, sign | bits)))
            << row.name << " " << i << ": " << text.substr(0, 60);
      }
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Formats, Ends, kFormats, kFormatName);

// --- Published hard cases --------------------------------------------------------

// Texts that have broken readers before: the double that once hung two
// language runtimes, ties and texts a hair from them, the edges of the range,
// halfway cases with digits far down. The expected patterns and conditions
// were worked out with exact rational arithmetic (Python's fractions).
TEST(QuickReading, PublishedHardCases) {
  struct Case {
    FloatFormat format;
    const char* text;
    const char* expected;  // pattern and conditions
  };
  const FloatFormat d = FloatFormat::kBinary64;
  const FloatFormat f = FloatFormat::kBinary32;
  const FloatFormat x = FloatFormat::kExtended;
  const Case cases[] = {
      {d, "2.2250738585072011e-308", "0000000000000000000FFFFFFFFFFFFF inexact underflow"},
      {d, "2.2250738585072012e-308", "00000000000000000010000000000000 inexact underflow"},
      {d, "9007199254740993", "00000000000000004340000000000000 inexact"},
      {d, "9007199254740993.0000000000000000000000000000001",
       "00000000000000004340000000000001 inexact"},
      {d, "9007199254740992.9999999999999999999999999999999",
       "00000000000000004340000000000000 inexact"},
      {d, "1e23", "000000000000000044B52D02C7E14AF6 inexact"},
      {d, "8.98846567431158e307", "00000000000000007FE0000000000000 inexact"},
      {d, "1.7976931348623157e308", "00000000000000007FEFFFFFFFFFFFFF inexact"},
      {d, "1.7976931348623159e308", "00000000000000007FF0000000000000 inexact overflow"},
      {d, "4.9406564584124654e-324", "00000000000000000000000000000001 inexact underflow"},
      {d, "2.4703282292062327e-324", "00000000000000000000000000000000 inexact underflow"},
      {d, "2.4703282292062328e-324", "00000000000000000000000000000001 inexact underflow"},
      {d, "0.1", "00000000000000003FB999999999999A inexact"},
      {d, "0.5", "00000000000000003FE0000000000000"},
      // Beyond the doubles' range, which the narrower formats read through.
      {FloatFormat::kBinary16, "1e-400", "00000000000000000000000000000000 inexact underflow"},
      {f, "-1e-400", "00000000000000000000000080000000 inexact underflow"},
      {FloatFormat::kBinary16, "-1e400", "0000000000000000000000000000FC00 inexact overflow"},
      {d, "1.448997445238699", "00000000000000003FF72F17F1F49AAD inexact"},
      {d, "3.518437208883201171875e13", "000000000000000042C0000000000002 inexact"},
      {d, "62.5364939768271845828", "0000000000000000404F44ABD5AA7CA4 inexact"},
      {d, "8.10109172351e-10", "00000000000000003E0BD5CBAEF0FD0C inexact"},
      {d, "1.00000005960464477550", "00000000000000003FF0000010000000 inexact"},
      {f, "7.038531e-26", "00000000000000000000000015AE43FD inexact"},
      {f, "1.00000005960464477539062499", "0000000000000000000000003F800000 inexact"},
      {f, "1.000000059604644775390625", "0000000000000000000000003F800000 inexact"},
      {f, "1.00000005960464477539062501", "0000000000000000000000003F800001 inexact"},
      {f, "3.4028235677973366e38", "0000000000000000000000007F7FFFFF inexact"},
      {f, "3.4028235677973367e38", "0000000000000000000000007F800000 inexact overflow"},
      {f, "1.4e-45", "00000000000000000000000000000001 inexact underflow"},
      {f, "7e-46", "00000000000000000000000000000000 inexact underflow"},
      // 80-bit: 19 digits a hair below 2^-1944 and 2^-1842, rounded up into
      // the next binade; past the overflow threshold, and past 2^16384.
      {x, "6.276079398845399243e-586", "00000000000038678000000000000000 inexact"},
      {x, "3.182350326810558201e-555", "00000000000038CD8000000000000000 inexact"},
      {x, "1.18973149535723176506e4932", "0000000000007FFF8000000000000000 inexact overflow"},
      {x, "2e4932", "0000000000007FFF8000000000000000 inexact overflow"},
  };
  for (const Case& c : cases) {
    const DecimalNumber number = *ParseDecimalText(c.text);
    EXPECT_EQ(Describe(RoundDecimal(number, c.format)), c.expected) << c.text;
    EXPECT_EQ(Describe(decimal_reading::RoundExactly(number, c.format)), c.expected) << c.text;
    EXPECT_EQ(Hex(ReadCorrectlyRounded(number, c.format)), std::string(c.expected).substr(0, 32))
        << c.text;
  }
}

}  // namespace
}  // namespace duvrel
