#include "duvrel/decimal_output.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

#include "duvrel/binary_bits.h"
#include "duvrel/errors.h"
#include "hex_text.h"
#include "text_model.h"

namespace duvrel {
namespace {

double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

struct TextCase {
  uint64_t bits;
  const char* text;
  char mark = '.';
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << Hex(c.bits) << " '" << c.mark << "'"; }

// The pattern, and the decimal mark where it is not ".".
std::string CaseName(const testing::TestParamInfo<TextCase>& info) {
  const char mark = info.param.mark;
  return Hex(info.param.bits) + (mark == '.' ? "" : "_mark_" + TestName({&mark, 1}));
}

class ValueToDecimalTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ValueToDecimalTextTest, WritesFifteenDigitGeneralFormat) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ValueToDecimalText(FromBits(c.bits), c.mark), c.text)
      << "pattern " << Hex(c.bits) << " mark '" << c.mark << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ValueToDecimalTextTest,
    testing::Values(
        TextCase{0x401C000000000000, "7"}, TextCase{0x3FB999999999999A, "0.1"},
        TextCase{0x3FD3333333333334, "0.3"},  // 0.1 + 0.2
        TextCase{0x3FD5555555555555, "0.333333333333333"},
        TextCase{0x3FE5555555555555, "0.666666666666667"}, TextCase{0xBFF8000000000000, "-1.5"},
        TextCase{0x405EDD2F1A9FBE77, "123.456"}, TextCase{0x42A674E79C5FE51F, "12345678901234.6"},
        TextCase{0xC2DC12218377DE66, "-123456789012346"},
        // Zeros fill the integer part; no mark without a fraction.
        TextCase{0x4059000000000000, "100"}, TextCase{0x42D6BCC41E900000, "100000000000000"},
        // An exact tie at the 15th digit rounds away from zero, either sign.
        TextCase{0x42D6BCC41E900020, "100000000000001"},
        TextCase{0xC2D6BCC41E900020, "-100000000000001"},
        // The upper boundary of plain notation, decided on the rounded value.
        TextCase{0x430C6BF52633FFF8, "999999999999999"},
        TextCase{0x430C6BF52633FFFB, "999999999999999"},  // 999999999999999.375
        TextCase{0x430C6BF52633FFFC, "1E15"},             // 999999999999999.5
        TextCase{0xC30C6BF52633FFFC, "-1E15"}, TextCase{0x430C6BF526340000, "1E15"},
        TextCase{0x430C6BF526340020, "1E15"},  // 1000000000000004
        TextCase{0x430C6BF526340028, "1.00000000000001E15"},
        TextCase{0x43118B54F22AEB00, "1.23456789012346E15"},
        TextCase{0x4340000000000000, "9.00719925474099E15"}, TextCase{0x4341C37937E08000, "1E16"},
        TextCase{0x437B69B4BA630F35, "1.23456789012346E17"}, TextCase{0x7E37E43C8800759C, "1E300"},
        TextCase{0x7FEFFFFFFFFFFFFF, "1.79769313486232E308"},
        TextCase{0xFFEFFFFFFFFFFFFF, "-1.79769313486232E308"},
        // The lower boundary: the neighbours of 0.0001.
        TextCase{0x3F50624DD2F1A9FC, "0.001"}, TextCase{0x3F1A36E2EB1C432D, "0.0001"},
        TextCase{0xBF1A36E2EB1C432D, "-0.0001"}, TextCase{0x3F202E4B6CE5DC68, "0.00012345"},
        TextCase{0x3F1A36E2EB1C432C, "0.0001"},
        TextCase{0x3F1A36E2EB1C4329, "0.0001"},               // 0.0000999999999999999505...
        TextCase{0x3F1A36E2EB1C4328, "9.99999999999999E-5"},  // ...999370...
        TextCase{0x3F1A36E2EB1C42E3, "9.9999999999999E-5"}, TextCase{0x3EE4F8B588E368F1, "1E-5"},
        TextCase{0x3EEF75104D551D69, "1.5E-5"}, TextCase{0x01A56E1FC2F8F359, "1E-300"},
        // Smallest normal, largest and smallest subnormal.
        TextCase{0x0010000000000000, "2.2250738585072E-308"},
        TextCase{0x000FFFFFFFFFFFFF, "2.2250738585072E-308"},
        TextCase{0x0000000000000001, "4.94065645841247E-324"},
        TextCase{0x8000000000000001, "-4.94065645841247E-324"},
        // 588.93161892244449973...: the 18-digit intermediate ends in 4445,
        // so the 16th digit 5 rounds up where a direct rounding would not.
        TextCase{0x40826773F49F21DF, "588.931618922445"},
        // 184.795504376300499416...: N ends in 4994, just below that point, so
        // it rounds down; a 16- or 17-digit intermediate would round it up.
        TextCase{0x40671974C5980123, "184.7955043763"},
        // Digits 16 on within 2^-36 of the last kept digit of 4995, above and
        // below: too close for a 128-bit estimate alone to be trusted.
        // 1.60903260651892|49950000000000001165...E-5
        TextCase{0x3EF0DF36C9A774C2, "1.60903260651893E-5"},
        // -1.66181473732265|49949999999999999938...E-5
        TextCase{0xBEF16CE6644DA6AD, "-1.66181473732265E-5"},
        // 10.0000872345170|4995000000005355...
        TextCase{0x4024000B6F1ACBAE, "10.0000872345171"},
        // 10.0000112307661|4994999999990803...
        TextCase{0x4024000178D78BF1, "10.0000112307661"},
        // Exact ties at the 18th digit: 1 + 2^-18, 2^-27, 2^50 - 1/8.
        TextCase{0x3FF0000400000000, "1.00000381469727"},
        TextCase{0x3E40000000000000, "7.45058059692383E-9"},
        TextCase{0x430FFFFFFFFFFFFF, "1.12589990684262E15"},
        // Neighbours of 1 that round to it.
        TextCase{0x3FF0000000000001, "1"}, TextCase{0x3FEFFFFFFFFFFFFF, "1"},
        // The longest text: sign, 15 digits, mark, "E-" and three digits.
        TextCase{0xAB31482FE620C5B8, "-1.23456789012345E-100"},
        // Specials are decided on the pattern: no sign on zero or NaN.
        TextCase{0x0000000000000000, "0"}, TextCase{0x8000000000000000, "0"},
        TextCase{0x7FF0000000000000, "INF"}, TextCase{0xFFF0000000000000, "-INF"},
        TextCase{0x7FF8000000000000, "NAN"}, TextCase{0xFFF8000000000000, "NAN"},
        TextCase{0x7FFFFFFFFFFFFFFF, "NAN"},
        // The locale's decimal mark, in both notations and where there is none.
        TextCase{0x3FE0000000000000, "0,5", ','}, TextCase{0x3EEF75104D551D69, "1,5E-5", ','},
        TextCase{0x430C6BF526340000, "1E15", ','}, TextCase{0x405EDD2F1A9FBE77, "123,456", ','},
        TextCase{0x7FEFFFFFFFFFFFFF, "1,79769313486232E308", ','},
        TextCase{0x0000000000000000, "0", ','}),
    CaseName);

TEST(ValueToDecimalText, SignallingNaNRaisesInvalidOperation) {
  const uint64_t patterns[] = {0x7FF0000000000001, 0x7FF4000000000000, 0x7FF7FFFFFFFFFFFF,
                               0xFFF0000000000001, 0xFFF7FFFFFFFFFFFF};
  for (const uint64_t bits : patterns) {
    try {
      const std::string text = ValueToDecimalText(FromBits(bits));
      ADD_FAILURE() << "pattern " << Hex(bits) << " gave \"" << Escaped(text) << "\"";
    } catch (const EInvalidOp& e) {
      EXPECT_EQ(e.Message(), "不正な浮動小数点数演算命令") << "pattern " << Hex(bits);
    }
  }
}

// The slow model the conversion is checked against. The 18-digit
// intermediate comes from glibc's printf, which expands a double exactly and
// rounds ties to even; the rest is the shared model of the text's rules.
std::string ModelText(double x, char mark) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));  // d.ddddddddddddddddde+dd
  std::string n18(1, buf[0]);
  n18.append(buf + 2, 17);
  const uint64_t n = std::strtoull(n18.c_str(), nullptr, 10);
  const int e = std::atoi(buf + 20) + 1;  // 10^(e-1) <= |x| < 10^e
  return ModelTextFromIntermediate(std::signbit(x), n, e, mark);
}

// Text that a person would type: up to 17 significant digits and a power of
// ten around the two notation boundaries and beyond.
double HumanValue(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> digit_count(1, 17), digit(0, 9), power(-30, 30);
  std::string s = std::to_string(1 + digit(rng) % 9);
  for (int i = digit_count(rng); i > 1; --i) s += static_cast<char>('0' + digit(rng));
  s += "e" + std::to_string(power(rng));
  return std::strtod(s.c_str(), nullptr);
}

// A value whose digits behind the 15th sit at the rounding point, where
// dropping digits 17 and 18 or a wrong N turns the result the other way.
double BoundaryValue(std::mt19937_64& rng) {
  static const char* const kTails[] = {"5",     "4995",     "49949999", "49950001", "4994",
                                       "49999", "50000001", "4999999",  "4985",     "499"};
  // The text has about 19 digits, so 10^(18 + power) is its size: half the
  // values anywhere in the normal range, half near plain notation.
  std::uniform_int_distribution<int> digit(0, 9), tail(0, std::size(kTails) - 1),
      any_power(-325, 289), near_power(-26, -1);
  std::string s;
  if (digit(rng) == 0) {
    s = "999999999999999";  // the carry into a new digit
  } else {
    s = std::to_string(1 + digit(rng) % 9);
    for (int i = 1; i < 15; ++i) s += static_cast<char>('0' + digit(rng));
  }
  s += kTails[tail(rng)];
  s += "e" + std::to_string(rng() & 1 ? any_power(rng) : near_power(rng));
  return std::strtod(s.c_str(), nullptr);
}

double RandomFiniteBits(std::mt19937_64& rng) {
  for (;;) {
    const uint64_t bits = rng();
    if (!Binary64Bits(bits).IsSpecial()) return FromBits(bits);
  }
}

// Compares the conversion of finite, non-zero values with the model and
// checks the text's alphabet and length; reports the first mismatches.
class ModelComparison {
 public:
  void Check(double x, char mark) {
    const std::string got = ValueToDecimalText(x, mark);
    const std::string want = ModelText(x, mark);
    ++checked_;
    bool alphabet_ok = !got.empty() && got.size() <= 22;
    for (std::size_t j = 0; j < got.size(); ++j) {
      const char c = got[j];
      const bool minus_ok = c == '-' && (j == 0 || got[j - 1] == 'E');
      alphabet_ok = alphabet_ok && ((c >= '0' && c <= '9') || c == 'E' || c == mark || minus_ok);
    }
    if ((got != want || !alphabet_ok) && ++mismatches_ <= 20) {
      ADD_FAILURE() << "pattern " << Hex(std::bit_cast<uint64_t>(x)) << " mark '" << mark
                    << "': got \"" << got << "\" expected \"" << want << "\"";
    }
  }
  int Checked() const { return checked_; }
  int Mismatches() const { return mismatches_; }

 private:
  int checked_ = 0;
  int mismatches_ = 0;
};

TEST(ValueToDecimalText, AgreesWithSlowModelOnRandomValues) {
  std::mt19937_64 rng(20240611);
  const int kPerKind = 150000;
  ModelComparison model;
  for (int i = 0; i < 3 * kPerKind; ++i) {
    double x;
    if (i < kPerKind) {
      x = RandomFiniteBits(rng);
    } else {
      x = i < 2 * kPerKind ? HumanValue(rng) : BoundaryValue(rng);
      if (rng() & 1) x = -x;
    }
    if (x == 0 || std::isinf(x)) continue;  // underflowed or overflowed text
    model.Check(x, (i & 1) ? ',' : '.');
  }
  EXPECT_EQ(model.Mismatches(), 0);
  EXPECT_GT(model.Checked(), 3 * kPerKind * 9 / 10);
  std::printf("checked %d random values against the model, %d mismatches\n", model.Checked(),
              model.Mismatches());
}

// Where the decimal exponent changes and where the binary one does: every
// power of ten and of two in range, with the doubles next to it.
TEST(ValueToDecimalText, AgreesWithSlowModelAtPowersOfTenAndTwo) {
  ModelComparison model;
  const auto check_around = [&model](double x, int reach) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    for (int d = -reach; d <= reach; ++d) {
      const double y = FromBits(bits + static_cast<uint64_t>(d));
      if (y > 0 && !std::isinf(y)) model.Check(y, '.');
    }
  };
  for (int k = -323; k <= 308; ++k) {
    check_around(std::strtod(("1e" + std::to_string(k)).c_str(), nullptr), 2);
  }
  for (int b = -1074; b <= 1023; ++b) check_around(std::ldexp(1.0, b), 1);
  EXPECT_EQ(model.Mismatches(), 0);
  std::printf("checked %d values next to powers against the model, %d mismatches\n",
              model.Checked(), model.Mismatches());
}

}  // namespace
}  // namespace duvrel
