#include "duvrel/decimal_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/value_register.h"
#include "hex_text.h"

namespace duvrel {
namespace {

// What the "↓" command makes of a text: a stored pattern, an overflow at the
// store, or a rejected text.
enum class Outcome { kStored, kStoreOverflow, kRejected };

struct TextCase {
  std::string text;
  Outcome outcome;
  uint64_t bits = 0;
  char mark = '.';
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << '"' << Escaped(c.text) << "\" mark '" << c.mark << "'";
}

// The text, and the decimal mark where it is not ".".
std::string CaseName(const testing::TestParamInfo<TextCase>& info) {
  const char mark = info.param.mark;
  return TestName(info.param.text) + (mark == '.' ? "" : "_mark_" + TestName({&mark, 1}));
}

TextCase Stored(std::string text, uint64_t bits, char mark = '.') {
  return {std::move(text), Outcome::kStored, bits, mark};
}
TextCase StoreOverflow(std::string text) { return {std::move(text), Outcome::kStoreOverflow}; }
TextCase Rejected(std::string text, char mark = '.') {
  return {std::move(text), Outcome::kRejected, 0, mark};
}

// The register starts from a pattern no case produces, so a store that
// should not have happened shows.
constexpr uint64_t kOldPattern = 0x0123456789ABCDEF;

class TextToRegisterTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextToRegisterTest, StoresThePatternOrLeavesTheRegister) {
  const TextCase& c = GetParam();
  ValueRegister reg(kOldPattern);
  Outcome got = Outcome::kStored;
  try {
    StoreRegister(TextToExtended(c.text, c.mark), reg);
  } catch (const EConvertError&) {
    got = Outcome::kRejected;
  } catch (const EOverflow&) {
    got = Outcome::kStoreOverflow;
  }
  const uint64_t expected = c.outcome == Outcome::kStored ? c.bits : kOldPattern;
  EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.outcome))
      << "text \"" << Escaped(c.text) << "\" mark '" << c.mark
      << "' (0 stored, 1 overflow, 2 rejected)";
  EXPECT_EQ(Hex(reg.Bits()), Hex(expected)) << "text \"" << Escaped(c.text) << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, TextToRegisterTest,
    testing::Values(Stored("7", 0x401C000000000000), Stored(" 1.5 ", 0x3FF8000000000000),
                    Stored("+1.5", 0x3FF8000000000000), Stored("1.", 0x3FF0000000000000),
                    Stored(".5", 0x3FE0000000000000), Stored("1.e5", 0x40F86A0000000000),
                    Stored("1.5E+3", 0x4097700000000000), Stored("0001e-0005", 0x3EE4F8B588E368F1),
                    Stored("1e0005", 0x40F86A0000000000), Stored("1e", 0x3FF0000000000000),
                    Stored("1E+", 0x3FF0000000000000), Stored("1e-", 0x3FF0000000000000),
                    Stored(".", 0x0000000000000000), Stored(".e5", 0x0000000000000000),
                    Stored("-0", 0x8000000000000000), Stored("-.", 0x8000000000000000),
                    Stored("   -2   ", 0xC000000000000000), Stored("1,5", 0x3FF8000000000000, ','),
                    Rejected("1.5", ','), Rejected(""), Rejected(" "), Rejected("+"), Rejected("-"),
                    Rejected("e5"), Rejected("- 1"), Rejected("--1"), Rejected("+-1"),
                    Rejected("1.2.3"), Rejected("1,5"), Rejected("1,000"), Rejected("1 e5"),
                    Rejected("1e 5"), Rejected("1e5 x"), Rejected("1ee5"), Rejected("1e+-5"),
                    Rejected("INF"), Rejected("NAN"), Rejected("0x10"), Rejected("\xEF\xBC\x91"),
                    Rejected("\x82\x50"), Rejected("1\t"), Rejected("\t1"), Rejected("1\xA0"),
                    Rejected(std::string("1\0", 2)), Rejected("50%")),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Values, TextToRegisterTest,
    testing::Values(Stored("0.1", 0x3FB999999999999A),
                    Stored("9007199254740993", 0x4340000000000000),
                    Stored("12345678901234567890123", 0x4484EA15B273B38A),
                    // Rounded to the wide format and then again to binary64: one unit
                    // above the nearest double 5A77A2ECC414A03F.
                    Stored("6.4E127", 0x5A77A2ECC414A040),
                    // Below the binary64 range: denormals and zeros, no error.
                    Stored("1e-310", 0x000012688B70E62B), Stored("2.5e-324", 0x0000000000000001),
                    Stored("2.4e-324", 0x0000000000000000), Stored("1e-400", 0x0000000000000000),
                    Stored("-1e-400", 0x8000000000000000), Stored("1e-500", 0x0000000000000000),
                    Stored("1e-4999", 0x0000000000000000),
                    // The top of the binary64 range.
                    Stored("1.7976931348623157E308", 0x7FEFFFFFFFFFFFFF),
                    Stored("1.7976931348623158E308", 0x7FEFFFFFFFFFFFFF),
                    StoreOverflow("1.7976931348623159E308"), StoreOverflow("1.79769313486232E308"),
                    StoreOverflow("1e400"), StoreOverflow("-1e400"), StoreOverflow("1e500"),
                    StoreOverflow("1e4932"),
                    // Beyond the wide range, and exponents with a digit left over.
                    Rejected("1e4933"), Rejected("1e4999"), Rejected("2e4932"), Rejected("-1e4933"),
                    Rejected("1e5000"), Rejected("1e-5000"), Rejected("1e05000"),
                    // The exponent's leading zero keeps its value below 500 one digit
                    // longer, so all of "0500" is read.
                    StoreOverflow("1e0500")),
    CaseName);

// The parts that the syntax takes apart, which a second reader (one that
// rounds correctly) reads from.
TEST(ParseDecimalText, TakesTheTextApart) {
  struct PartsCase {
    const char* text;
    bool negative;
    const char* integer_digits;
    const char* fraction_digits;
    int32_t exponent;
  };
  const PartsCase cases[] = {
      {" -12.50e+3 ", true, "12", "50", 3},
      {"7", false, "7", "", 0},
      {".e5", false, "", "", 5},
      {"+.5", false, "", "5", 0},
      {"0001e-0005", false, "0001", "", -5},
      {"1e", false, "1", "", 0},
      {"1e4999", false, "1", "", 4999},
      {"-1e-0499", true, "1", "", -499},
  };
  for (const PartsCase& c : cases) {
    const std::optional<DecimalNumber> n = ParseDecimalText(c.text);
    ASSERT_TRUE(n.has_value()) << c.text;
    EXPECT_EQ(n->negative, c.negative) << c.text;
    EXPECT_EQ(n->integer_digits, c.integer_digits) << c.text;
    EXPECT_EQ(n->fraction_digits, c.fraction_digits) << c.text;
    EXPECT_EQ(n->exponent, c.exponent) << c.text;
  }
  EXPECT_EQ(ParseDecimalText("1,5", ',')->fraction_digits, "5");
  for (const char* rejected : {"", "-", "1e5000", "1.5 x", "1,5"}) {
    EXPECT_FALSE(ParseDecimalText(rejected).has_value()) << rejected;
  }
}

// Through the wide result itself, where the two roundings of each mantissa
// digit show before the store hides them.
struct WideCase {
  const char* text;
  Extended value;
};

TEST(TextToExtended, AccumulatesDigitsWithTwoRoundingsEach) {
  const WideCase cases[] = {
      // The last integer that the digits can form exactly, and the first
      // digits past 2^64.
      {"18446744073709551615", {0xFFFFFFFFFFFFFFFF, 0x403E}},
      {"18446744073709551616", {0x8000000000000000, 0x403F}},
      {"18446744073709551617", {0x8000000000000000, 0x403F}},  // tie, to even
      {"18446744073709551619", {0x8000000000000002, 0x403F}},  // tie, to even
      {"184467440737095516150", {0x9FFFFFFFFFFFFFFF, 0x4042}},
      // acc * 10 and + digit rounded one after the other, not the nearest
      // value to the whole integer (which ends in ...27C and ...67CD).
      {"1294680775655620165168", {0x8C5E9C33E460E27D, 0x4045}},
      {"9306656696542545549613", {0xFC41E7465CCC67CC, 0x4047}},
      // Leading zeros, and a mark moved against the exponent, give the
      // same digits and the same scale 0.
      {"0001294680775655620165168", {0x8C5E9C33E460E27D, 0x4045}},
      {"12946807756556201651.68e2", {0x8C5E9C33E460E27D, 0x4045}},
      {"-0", {0, 0x8000}},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(Hex(TextToExtended(c.text)), Hex(c.value)) << "text \"" << c.text << "\"";
  }
}

TEST(TextToExtended, RejectsAnAccumulatorBeyondTheWideRangeWhateverTheScale) {
  // The digits overflow before the scale could bring them back: 1 followed
  // by 4933 zeros is beyond 2^16384, even as fraction digits.
  const std::string zeros(4933, '0');
  EXPECT_THROW(TextToExtended("1." + zeros), EConvertError);
  EXPECT_THROW(TextToExtended("1" + zeros + "e-4999"), EConvertError);
  // One zero fewer fits, and leading zeros never grow the accumulator.
  EXPECT_EQ(Hex(TextToExtended("0." + zeros + "1e4934")),
            Hex(Extended{Extended::kIntegerBit, 0x3FFF}));
  EXPECT_NO_THROW(TextToExtended("1." + zeros.substr(1)));
}

TEST(EConvertError, QuotesTheWholeTextInItsMessage) {
  const char* const texts[] = {"", " ", "50%", "  1x  ", "%s%d", "1e5000", "\t1"};
  for (const char* text : texts) {
    try {
      TextToExtended(text);
      ADD_FAILURE() << "accepted \"" << Escaped(text) << "\"";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' は浮動小数点数ではありません");
    }
  }
}

struct HugeCase {
  const char* name;
  std::string text;
  bool accepted;
  Extended value;
};

TEST(TextToExtended, ReadsHugeTextsInLinearTime) {
  constexpr size_t kSize = 10'000'000;
  const std::string zeros(kSize, '0'), blanks(kSize, ' ');
  std::string digits(kSize, '0'), junk(kSize, '\0');
  uint32_t seed = 12345;
  for (size_t i = 0; i < kSize; ++i) {
    seed = seed * 1664525 + 1013904223;  // fixed-seed LCG, cheap for 10 MB
    digits[i] = static_cast<char>('0' + (seed >> 24) % 10);
    junk[i] = static_cast<char>(seed >> 24);
  }
  const Extended one{0x8000000000000000, 0x3FFF};
  const HugeCase cases[] = {
      {"digits", digits, false, {}},
      {"zeros then 1", zeros + "1", true, one},
      {"fraction zeros then 1", "0." + zeros + "1", true, {}},
      {"fraction digits", "0." + digits, false, {}},
      {"exponent zeros", "1e" + zeros + "5", true, {0xC350000000000000, 0x400F}},
      {"blanks", blanks, false, {}},
      {"blanks around 1", blanks + "1" + blanks, true, one},
      {"junk", junk, false, {}},
      {"1 then junk", "1" + junk, false, {}},
  };
  for (const HugeCase& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    try {
      const Extended x = TextToExtended(c.text);
      EXPECT_TRUE(c.accepted) << c.name;
      EXPECT_EQ(Hex(x), Hex(c.value)) << c.name;
    } catch (const EConvertError& e) {
      EXPECT_FALSE(c.accepted) << c.name;
      EXPECT_EQ(e.Message().size(),
                c.text.size() + std::string("'' は浮動小数点数ではありません").size())
          << c.name;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 1.0) << c.name;
  }
}

// An unsigned integer as 32-bit limbs, least significant first: just enough
// to form 10^n exactly and round it to 64 bits.
class BigUint {
 public:
  void MultiplyBy(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t t = uint64_t{limb} * m + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }
  int BitLength() const {
    return 32 * static_cast<int>(limbs_.size() - 1) + (32 - __builtin_clz(limbs_.back()));
  }
  bool Bit(int i) const { return i >= 0 && (limbs_[i / 32] >> (i % 32) & 1) != 0; }
  bool AnyBitBelow(int i) const {
    for (int b = 0; b < i; ++b) {
      if (Bit(b)) return true;
    }
    return false;
  }

 private:
  std::vector<uint32_t> limbs_{1};
};

// The wide value nearest to n, ties to even.
Extended Nearest(const BigUint& n) {
  const int length = n.BitLength();
  uint64_t signif = 0;
  for (int i = 1; i <= 64; ++i) signif = signif << 1 | (n.Bit(length - i) ? 1 : 0);
  int exponent = length - 1;
  const int first_dropped = length - 65;
  if (n.Bit(first_dropped) && ((signif & 1) != 0 || n.AnyBitBelow(first_dropped))) {
    if (++signif == 0) {
      signif = Extended::kIntegerBit;
      ++exponent;
    }
  }
  return {signif, static_cast<uint16_t>(exponent + Extended::kBias)};
}

TEST(ScaleByPowerOfTen, EachPowerIsTheNearestWideValue) {
  // 1 * 10^e is exactly the one power that e selects when e is below 32, a
  // multiple of 32 below 512 (times 10^0) or a multiple of 512.
  const Extended one{Extended::kIntegerBit, Extended::kBias};
  BigUint power;
  int checked = 0;
  for (int e = 0; e <= 4608; ++e) {
    if (e < 32 || (e < 512 && e % 32 == 0) || e % 512 == 0) {
      const FpResult<Extended> r = ScaleByPowerOfTen(one, e);
      EXPECT_EQ(Hex(r.value), Hex(Nearest(power))) << "10^" << e;
      EXPECT_FALSE(r.conditions.Has(FpCondition::kOverflow)) << "10^" << e;
      ++checked;
    }
    power.MultiplyBy(10);
  }
  EXPECT_EQ(checked, 32 + 15 + 9);
}

TEST(ScaleByPowerOfTen, GivesPlusZeroFromMinus5120Down) {
  const Extended xs[] = {{Extended::kIntegerBit, 0x3FFF},
                         {0xE000000000000000, 0xC001},
                         {Extended::kIntegerBit, 0x7FFF},
                         {Extended::kIntegerBit, 0xFFFF},
                         {0xFFFFFFFFFFFFFFFF, 0x7FFE}};
  const int32_t es[] = {-5120, -5121, -1'000'000, INT32_MIN};
  for (const Extended& x : xs) {
    for (int32_t e : es) {
      const FpResult<Extended> r = ScaleByPowerOfTen(x, e);
      EXPECT_EQ(Hex(r.value), Hex(Extended{})) << Hex(x) << " e " << e;
      EXPECT_TRUE(r.conditions.Empty()) << Hex(x) << " e " << e;
    }
  }
  // Just above, the largest wide value still scales to a non-zero denormal.
  EXPECT_FALSE(ScaleByPowerOfTen({0xFFFFFFFFFFFFFFFF, 0x7FFE}, -5119).value.IsZero());
}

TEST(ScaleByPowerOfTen, OverflowsToInfinityForHugeScales) {
  const Extended one{Extended::kIntegerBit, Extended::kBias};
  for (int32_t e : {4933, 4999, 5120, 100'000, INT32_MAX}) {
    const FpResult<Extended> r = ScaleByPowerOfTen(one, e);
    EXPECT_TRUE(r.value.IsInf() && !r.value.Sign()) << "e " << e << " got " << Hex(r.value);
    EXPECT_TRUE(r.conditions.Has(FpCondition::kOverflow)) << "e " << e;
  }
  // 10^4932 itself still fits.
  EXPECT_FALSE(ScaleByPowerOfTen(one, 4932).conditions.Has(FpCondition::kOverflow));
}

}  // namespace
}  // namespace duvrel
