// The fast paths of ShortestDecimal held to the exact big-integer path: every
// pattern of the 8- and 16-bit formats, fixed-seed random patterns of the
// wider ones (DUVREL_COMPARE_CASES each, 100,000 by default), and the values
// that published work on shortest printing names as hard: powers of two
// whose lower neighbour is closer, the subnormal extremes, the largest finite
// value, values whose interval holds a power of ten, integers, and the values
// nearest short decimal texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "big_integer.h"
#include "compare_cases.h"
#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "shortest.h"
#include "shortest_reference.h"

namespace duvrel {
namespace {

std::string Show(const std::optional<std::string>& s) { return s ? *s : "(none)"; }

struct FormatCase {
  const char* name;
  FloatFormat format;
};

// Every format kind, and eXmY shapes with one fraction bit, the widest
// exponent, and binary32's and binary64's layouts (which take std::to_chars).
const FormatCase kFormats[] = {
    {"float", FloatFormat::kBinary32},
    {"double", FloatFormat::kBinary64},
    {"extended", FloatFormat::kExtended},
    {"half", FloatFormat::kBinary16},
    {"bfloat16", FloatFormat::kBfloat16},
    {"tf32", FloatFormat::kTf32},
    {"e5m2", FloatFormat::kE5M2},
    {"e4m3", FloatFormat::kE4M3},
    {"quad", FloatFormat::kBinary128},
    {"e2m1", *FloatFormat::Custom(2, 1)},
    {"e15m1", *FloatFormat::Custom(15, 1)},
    {"e6m9", *FloatFormat::Custom(6, 9)},
    {"e8m23", *FloatFormat::Custom(8, 23)},
    {"e11m52", *FloatFormat::Custom(11, 52)},
    {"e15m100", *FloatFormat::Custom(15, 100)},
    {"e3m112", *FloatFormat::Custom(3, 112)},
};

class EachFormat : public testing::TestWithParam<FormatCase> {};

// The three answers for one value: ShortestDecimal (whichever path it
// takes), the generic fast path on its own, and the exact path. Returns
// whether the fast path declined.
bool ExpectSameText(StoredValue v, bool& failed) {
  const std::optional<std::string> expected = detail::ShortestDecimalReference(v);
  const std::optional<std::string> got = ShortestDecimal(v);
  const std::optional<std::string> fast = detail::ShortestDecimalFast(v);
  if (got != expected || (fast && fast != expected)) {
    ADD_FAILURE() << Info(v.Format()).name << " " << HexView(v) << ": got " << Show(got)
                  << ", fast path " << Show(fast) << ", expected " << Show(expected);
    failed = true;
  }
  return !fast && expected;
}

// Fixed-seed patterns: random throughout, or with an exponent within 200
// binades of 1, where most values people print lie (and where the exact
// path is quick enough to hold the fast ones to it a million times).
StoredValue RandomPattern(FloatFormat format, std::mt19937_64& rng, bool near_one) {
  const FormatInfo info = Info(format);
  Uint128 bits = Uint128{rng()} << 64 | rng();
  if (info.bits < 128) bits &= (Uint128{1} << info.bits) - 1;
  if (near_one) {
    const int span = std::min<int>(200, info.bias);
    const auto exponent =
        static_cast<uint32_t>(info.bias - span + static_cast<int>(rng() % (2 * span + 1)));
    bits = (bits & ~info.exponent_mask) |
           (Uint128{exponent} << (info.fraction_bits + (info.explicit_integer_bit ? 1 : 0)));
  }
  return StoredValue::FromBits(format, bits);
}

TEST_P(EachFormat, AgreesWithTheExactPathOnEveryOrRandomPatterns) {
  const FloatFormat format = GetParam().format;
  const FormatInfo info = Info(format);
  bool failed = false;
  int declined = 0;
  int cases = 0;
  if (info.bits <= 16) {
    for (uint32_t bits = 0; bits < (uint32_t{1} << info.bits) && !failed; ++bits, ++cases) {
      declined += ExpectSameText(StoredValue::FromBits(format, bits), failed) ? 1 : 0;
    }
  } else {
    std::mt19937_64 rng(0x5407'7E57 + static_cast<uint64_t>(info.bits));
    cases = CompareCases();
    for (int i = 0; i < cases && !failed; ++i) {
      declined += ExpectSameText(RandomPattern(format, rng, i % 16 != 0), failed) ? 1 : 0;
    }
  }
  // The generic path answers nearly everything itself: it declines only
  // where its approximated power leaves a decision open, and where a
  // positional integer needs more than 128 bits.
  EXPECT_LE(declined, cases / 1000 + 1) << declined << " of " << cases << " declined";
}

// Each exponent of the format (every one up to 11 exponent bits, else 1,000
// spread over the range and its ends) with the significands whose intervals
// are hardest: a power of two (the lower neighbour twice as close), one more
// and one less, all ones, and the subnormals' ends.
TEST_P(EachFormat, AgreesOnTheEdgesOfEveryBinade) {
  const FloatFormat format = GetParam().format;
  const FormatInfo info = Info(format);
  const uint32_t top = info.max_exponent;
  const uint32_t stride = info.exponent_bits <= 11 ? 1 : top / 1000;
  std::vector<uint32_t> exponents;
  for (uint32_t e = 0; e <= top; e += stride) exponents.push_back(e);
  for (uint32_t e : {0u, 1u, 2u, top - 2, top - 1, top}) exponents.push_back(e);
  const Uint128 fractions[] = {0, 1, info.fraction_mask, info.fraction_mask - 1,
                               info.quiet_bit + 1};
  bool failed = false;
  for (uint32_t e : exponents) {
    for (Uint128 f : fractions) {
      ExpectSameText(FromFields(format, e % 2 == 1, e, f & info.fraction_mask, e != 0), failed);
      if (failed) return;
    }
  }
}

// The values nearest the powers of ten in range and their neighbours, whose
// intervals may hold the power itself (1e22 in double, 1e-7, 9e-41 or 1e-40
// in bfloat16), and integers: small ones, and the largest whose neighbours
// are one apart, where to_chars writes every digit.
TEST_P(EachFormat, AgreesNearShortDecimals) {
  const FloatFormat format = GetParam().format;
  const FormatInfo info = Info(format);
  bool failed = false;
  const auto check_around = [&](StoredValue v) {
    std::optional<StoredValue> x = v;
    if (x) x = NextDown(*x);
    for (int i = 0; i < 3 && x && !failed; ++i, x = NextUp(*x)) ExpectSameText(*x, failed);
  };
  const int max_power = static_cast<int>(info.bias * 0.30103) + 2;
  const int min_power = -static_cast<int>((info.bias + info.fraction_bits) * 0.30103) - 2;
  // Every power in the narrower formats, every seventh in the widest.
  const int step = info.exponent_bits <= 11 ? 1 : 7;
  for (int k = min_power; k <= max_power && !failed; k += step) {
    const std::string text = "1e" + std::to_string(k);
    check_around(ReadCorrectlyRounded(*ParseDecimalText(text), format));
  }
  for (int i = 1; i <= 1000 && !failed; ++i) {
    check_around(ReadCorrectlyRounded(*ParseDecimalText(std::to_string(i)), format));
  }
  // Texts of one to seven digits at any exponent, as people type them: the
  // values nearest them have one multiple of a power of ten alone in their
  // intervals over many grids.
  std::mt19937_64 rng(0x5407'5407 + static_cast<uint64_t>(info.bits));
  const int texts = std::max(CompareCases() / 100, 1000);
  for (int i = 0; i < texts && !failed; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 7);
    std::string text = std::to_string(1 + rng() % 9);
    for (int d = 1; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
    const int k =
        min_power + static_cast<int>(rng() % static_cast<uint64_t>(max_power - min_power));
    text += "e" + std::to_string(k);
    const StoredValue v = ReadCorrectlyRounded(*ParseDecimalText(text), format);
    if (Classify(v) == ValueClass::kNormal || Classify(v) == ValueClass::kSubnormal) {
      check_around(v);
    }
  }
  if (info.precision < info.bias) {  // 2^precision is finite
    const Uint128 biased = static_cast<Uint128>(info.bias + info.precision);
    const StoredValue two_to_precision =
        FromFields(format, false, static_cast<uint32_t>(biased), 0, true);
    check_around(two_to_precision);
  }
}

// The shortest text of a value read from a number of few digits, taken
// from those digits, against ShortestDecimal: texts of 1 to 19 significant
// digits near every binade, denormals and both ends of the range included,
// written with leading and trailing zeros, and up to 21 digits, where it
// must decline. Where the format surely tells the digits apart, as the
// 80-bit format does 16 of them, it answers.
TEST_P(EachFormat, ShortReadingsGiveTheirOwnDigits) {
  const FloatFormat format = GetParam().format;
  const FormatInfo info = Info(format);
  std::mt19937_64 rng(0x5407'12EAD + static_cast<uint64_t>(info.bits));
  const int lowest = -(info.bias + info.fraction_bits + 2);  // powers of two
  const int span = info.max_exponent + 1 - info.bias - lowest + 4;
  const int cases = CompareCases();
  // A normal value's interval is at most 2^(1 - precision) of it: below
  // 10^(k - 1) for every number of this many digits or fewer (and 19 at most).
  // float's and double's layouts are left to their own quicker path.
  const bool own_path =
      format.HasLayoutOf(FloatFormat::kBinary64) || format.HasLayoutOf(FloatFormat::kBinary32);
  const auto sure = static_cast<std::size_t>(
      own_path ? 0 : std::clamp<int64_t>(big::FloorLog10Pow2(info.precision - 1) - 2, 0, 19));
  int answered = 0;
  for (int i = 0; i < cases; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 21);
    std::string text = rng() % 2 == 0 ? "-" : "";
    text += std::string(rng() % 3, '0');
    std::string significant = std::to_string(1 + rng() % 9);
    for (int d = 1; d < digits; ++d) significant += static_cast<char>('0' + rng() % 10);
    const auto point = static_cast<std::size_t>(rng() % (significant.size() + 1));
    text += significant.substr(0, point) + "." + significant.substr(point);
    const auto trailing = static_cast<std::size_t>(rng() % 3);
    text += std::string(trailing, '0');
    const int binary = lowest + static_cast<int>(rng() % static_cast<uint64_t>(span));
    const auto decimal = static_cast<int>(big::FloorLog10Pow2(binary)) - static_cast<int>(point) +
                         1 - static_cast<int>(rng() % 3);
    text += "e" + std::to_string(decimal);
    const std::optional<DecimalNumber> number = ParseDecimalText(text, '.', ExponentDigits::kAll);
    ASSERT_TRUE(number) << text;
    const StoredValue v = ReadCorrectlyRounded(*number, format);
    const std::size_t n = significant.find_last_not_of('0') + 1;
    std::string got = "|";
    if (!AppendShortestOfShortReading(got, v, *number)) {
      ASSERT_EQ(got, "|");
      ASSERT_FALSE(Classify(v) == ValueClass::kNormal && n <= sure) << text;
      continue;
    }
    ++answered;
    ASSERT_LE(n, 19u) << text;
    const std::optional<std::string> expected = ShortestDecimal(v);
    ASSERT_TRUE(expected) << text;
    ASSERT_EQ(got, "|" + *expected) << text << " read into " << info.name << ": " << HexView(v);
    // The same number as one integer, its trailing zeros kept in it, as the
    // x87's reader hands it over.
    const std::string all = significant + std::string(trailing, '0');
    if (all.size() <= 19) {
      const ShortDecimal one{number->negative, std::stoull(all),
                             decimal - static_cast<int64_t>(all.size() - point)};
      std::string from_one;
      ASSERT_TRUE(AppendShortestOfShortReading(from_one, v, one)) << text;
      ASSERT_EQ(from_one, *expected) << text;
    }
  }
  if (own_path) {
    EXPECT_EQ(answered, 0);
  } else if (info.precision >= 53) {
    EXPECT_GT(answered, cases / 4);
  }
}

// The table answers as the function does, both when it writes a text and
// when it copies the one it kept; a value of another format passes through.
TEST_P(EachFormat, TableAnswersAsTheFunction) {
  const FloatFormat format = GetParam().format;
  const FormatInfo info = Info(format);
  ShortestDecimalTable table(format);
  const bool every = info.bits <= 16;
  const uint32_t count = every ? uint32_t{1} << info.bits : 1000;
  for (int round = 0; round < 2; ++round) {
    std::mt19937_64 rng(0x7AB1E);
    for (uint32_t i = 0; i < count; ++i) {
      StoredValue v =
          every ? StoredValue::FromBits(format, i) : RandomPattern(format, rng, i % 2 == 0);
      if (!every && i % 3 == 0) {
        // A power of two, or one next to it (the fraction's last bit set, or
        // the 80-bit integer bit clear), of any exponent field.
        const Uint128 exponent = rng() & ((Uint128{1} << info.exponent_bits) - 1);
        const int shift = info.fraction_bits + (info.explicit_integer_bit ? 1 : 0);
        Uint128 bits = (v.Bits() & info.sign_mask) | (exponent << shift);
        if (info.explicit_integer_bit && rng() % 8 != 0) bits |= info.integer_bit;
        if (i % 9 == 0) bits |= 1;
        v = StoredValue::FromBits(format, bits);
      }
      std::string got = "|";
      const std::optional<std::string> expected = ShortestDecimal(v);
      const bool exists = table.Append(got, v);
      ASSERT_EQ(exists ? std::optional(got) : std::nullopt,
                expected ? std::optional("|" + *expected) : std::nullopt)
          << HexView(v) << " round " << round;
    }
  }
  std::string other;
  ASSERT_TRUE(
      table.Append(other, StoredValue::FromBits(FloatFormat::kBinary64, 0x3FB999999999999A)));
  EXPECT_EQ(other, "0.1");
  // Every pattern of the narrow formats is kept; of the wider ones, the
  // powers of two (each binade's ulp) alone, but for float's and double's
  // layouts.
  const int shift = info.fraction_bits + (info.explicit_integer_bit ? 1 : 0);
  const StoredValue one =
      StoredValue::FromBits(format, Uint128{static_cast<uint32_t>(info.bias)} << shift |
                                        (info.explicit_integer_bit ? info.integer_bit : 0));
  EXPECT_EQ(table.Keeps(one), !format.HasLayoutOf(FloatFormat::kBinary64) &&
                                  !format.HasLayoutOf(FloatFormat::kBinary32));
  EXPECT_EQ(table.Keeps(*NextUp(one)), info.bits <= 19);
  if (format != FloatFormat::kBinary64) {  // another format's: never
    EXPECT_FALSE(table.Keeps(StoredValue::FromBits(FloatFormat::kBinary64, 0x3FF0000000000000)));
  }
}

INSTANTIATE_TEST_SUITE_P(ShortestDecimal, EachFormat, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& p) {
                           return std::string(p.param.name);
                         });

// The 80-bit encodings that float and double lack: an unnormal or a
// pseudo-denormal has the value of its canonical encoding and its text; a
// zero significand with any exponent is a zero; a pseudo-infinity or a
// pseudo-NaN has none.
TEST(ShortestDecimal, ExtendedNonCanonicalEncodingsHaveTheirValuesText) {
  struct Case {
    StoredValue v;
    const char* shortest;
  };
  const Case cases[] = {
      {StoredValue::Extended80({0x4000000000000000, 0x4000}), "1"},  // unnormal 0.1b x 2^1
      {StoredValue::Extended80({0x0000000000000001, 0x3FFF}),        // unnormal 2^-63
       "1.084202172485504434e-19"},
      {StoredValue::Extended80({0x8000000000000000, 0x0000}),  // pseudo-denormal: 2^-16382
       "3.3621031431120935063e-4932"},
      {StoredValue::Extended80({0x0000000000000000, 0xC123}), "-0"},      // unnormal zero
      {StoredValue::Extended80({0x0000000000000000, 0x7FFF}), "(none)"},  // pseudo-infinity
      {StoredValue::Extended80({0x0000000000000001, 0xFFFF}), "(none)"},  // pseudo-NaN
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ShortestDecimal(c.v)), c.shortest) << HexView(c.v);
    EXPECT_EQ(ShortestDecimal(c.v), detail::ShortestDecimalReference(c.v)) << HexView(c.v);
  }
  // Random non-canonical encodings: exponent 1 to 7FFE with the integer bit
  // clear, or exponent 0 with it set.
  std::mt19937_64 rng(80);
  bool failed = false;
  for (int i = 0; i < 4000 && !failed; ++i) {
    const uint64_t fraction = rng() >> (rng() % 64);
    const bool pseudo_denormal = i % 4 == 0;
    const auto exponent = static_cast<uint16_t>(pseudo_denormal ? 0 : 1 + rng() % 0x7FFE);
    const uint64_t significand = pseudo_denormal ? fraction | uint64_t{1} << 63 : fraction >> 1;
    const auto sign = static_cast<uint16_t>(i % 2 == 1 ? 0x8000 : 0);
    ExpectSameText(StoredValue::Extended80({significand, static_cast<uint16_t>(sign | exponent)}),
                   failed);
  }
}

#if defined(__x86_64__)
// The 80-bit format is the x86-64 long double: std::to_chars writes the
// shortest text of each canonical value, which ShortestDecimal must match.
TEST(ShortestDecimal, ExtendedMatchesToCharsOfLongDouble) {
  std::mt19937_64 rng(0x80);
  const int cases = CompareCases();
  for (int i = 0; i < cases; ++i) {
    const StoredValue v = RandomPattern(FloatFormat::kExtended, rng, i % 2 == 1);
    const ValueClass c = Classify(v);
    if (c != ValueClass::kNormal && c != ValueClass::kSubnormal && c != ValueClass::kZero) {
      continue;
    }
    long double x = 0;
    static_assert(sizeof x >= 10);
    const Extended e = v.AsExtended();
    std::memcpy(&x, &e.signif, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &e.signExp, 2);
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
    ASSERT_EQ(Show(ShortestDecimal(v)), std::string(text, r.ptr)) << HexView(v);
  }
}
#endif

}  // namespace
}  // namespace duvrel

namespace duvrel {
namespace {

// The quick scaling (which the window's 80-bit text uses too) against the
// big integers: random significands of 1 to 113 bits scaled to integer
// parts of 1 to 36 digits over the whole exponent range, and values made
// to be integers or halves exactly (powers of five and two in the
// significand cancelling the scale), where a cut approximation would err.
TEST(ScaleQuickly, AgreesWithTheBigIntegers) {
  std::mt19937_64 rng(0x5CA1E);
  int declined = 0;
  const int cases = std::max(CompareCases() / 10, 10000);
  for (int i = 0; i < cases; ++i) {
    const int width = 1 + static_cast<int>(rng() % 113);
    Uint128 x = (Uint128{rng()} << 64 | rng()) >> (128 - width) | Uint128{1} << (width - 1);
    int binary = static_cast<int>(rng() % 33000) - 16500;
    int decimal = 0;
    if (i % 4 == 0) {
      // x = odd x 5^j x 2^k with 10^-j cancelling: an integer or a half.
      const int j = static_cast<int>(rng() % 20);
      x = (rng() % 1000000) * 2 + 1;
      for (int n = 0; n < j; ++n) x *= 5;
      binary = -static_cast<int>(rng() % 2) + j;  // x 2^(j or j - 1)
      decimal = -j;
    } else {
      // An integer part of `digits` digits: 10^(digits - 1) <= value.
      const int digits = 1 + static_cast<int>(rng() % 36);
      const double log10_value = (width - 1 + binary) * 0.30102999566398120;
      decimal = digits - 1 - static_cast<int>(std::floor(log10_value)) - 1;
    }
    const std::optional<big::ScaledValue> quick = detail::ScaleQuickly(x, binary, decimal);
    if (!quick) {
      ++declined;
      continue;
    }
    const big::ScaledValue exact = big::Scaling(binary, decimal).Apply(x);
    ASSERT_TRUE(quick->integer == exact.integer &&
                quick->fraction_vs_half == exact.fraction_vs_half && quick->exact == exact.exact)
        << "x = " << static_cast<double>(x) << " x 2^" << binary << " x 10^" << decimal;
  }
  EXPECT_LE(declined, cases / 100) << declined << " of " << cases << " declined";
}

}  // namespace
}  // namespace duvrel
