// The window's 15-digit text in the three formats: the 80-bit text against
// the binary64 one wherever the value is also a double, and against a model
// built on the exact digits everywhere; binary32 against its hardware
// widening to double.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "duvrel/decimal_output.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "hex_text.h"
#include "stored_patterns.h"
#include "text_model.h"

namespace duvrel {
namespace {

struct TextCase {
  StoredValue value;
  const char* text;
  char mark = '.';
};

TEST(DecimalText, NamedValuesOfTheThreeFormats) {
  const TextCase cases[] = {
      {X80(0x7FFE, 0xFFFFFFFFFFFFFFFF), "1.18973149535723E4932"},
      {X80(0xFFFE, 0xFFFFFFFFFFFFFFFF), "-1,18973149535723E4932", ','},
      {X80(0x0000, 0x0000000000000001), "3.64519953188247E-4951"},
      {X80(0x0001, 0x8000000000000000), "3.36210314311209E-4932"},
      {X80(0x0000, 0x8000000000000000), "3.36210314311209E-4932"},  // pseudo-denormal
      {X80(0x0000, 0x7FFFFFFFFFFFFFFF), "3.36210314311209E-4932"},
      {X80(0x3FFD, 0xAAAAAAAAAAAAAAAB), "0.333333333333333"},
      {X80(0x3FFB, 0xCCCCCCCCCCCCCCCD), "0.1"},
      {X80(0x403E, 0xFFFFFFFFFFFFFFFF), "1.84467440737096E19"},
      {X80(0xBFFF, 0xC000000000000000), "-1,5", ','},
      {X80(0x8000, 0x0000000000000000), "0"},
      {X80(0xFFFF, 0x8000000000000000), "-INF"},
      {X80(0x7FFF, 0xC000000000000000), "NAN"},
      // An 80-bit signalling NaN is loaded without a fault.
      {X80(0xFFFF, 0x8000000000000001), "NAN"},
      {StoredValue::Binary32(0x3DCCCCCD), "0.100000001490116"},
      {StoredValue::Binary32(0x00000001), "1.40129846432482E-45"},
      {StoredValue::Binary32(0x807FFFFF), "-1.17549421069244E-38"},
      {StoredValue::Binary32(0x7F7FFFFF), "3.40282346638529E38"},
      {StoredValue::Binary32(0xFFC00001), "NAN"},
      {StoredValue::Binary32(0x80000000), "0"},
      {StoredValue::Binary64(0x3FE0000000000000), "0,5", ','},
      {StoredValue::Binary64(0x3FF0000000000001), "1"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(DecimalText(c.value, c.mark), c.text) << HexView(c.value);
  }
}

TEST(DecimalText, FaultsWhereTheUnitRefusesTheValue) {
  struct Refused {
    StoredValue value;
    const char* what;
  };
  const Refused refused[] = {
      {StoredValue::Binary32(0x7F800001), "float signalling NaN"},
      {StoredValue::Binary32(0xFFBFFFFF), "float signalling NaN"},
      {StoredValue::Binary64(0x7FF0000000000001), "double signalling NaN"},
      {X80(0x3FFF, 0x4000000000000000), "unnormal"},
      {X80(0x3FFF, 0x0000000000000000), "pseudo-zero"},
      {X80(0x7FFF, 0x0000000000000000), "pseudo-infinity"},
      {X80(0xFFFF, 0x4000000000000000), "pseudo-NaN"},
  };
  for (const Refused& r : refused) {
    const StoredValue v = r.value;
    try {
      const std::string text = DecimalText(v);
      ADD_FAILURE() << r.what << " " << HexView(v) << " gave \"" << Escaped(text) << "\"";
    } catch (const EInvalidOp& e) {
      EXPECT_EQ(e.Message(), "不正な浮動小数点数演算命令") << r.what << " " << HexView(v);
    }
  }
}

// The hardware converts a float that is not a NaN to double exactly.
TEST(DecimalText, Binary32IsTheTextOfItsDouble) {
  Patterns patterns(FloatFormat::kBinary32, 3264);
  for (int i = 0; i < 200000; ++i) {
    const StoredValue v = patterns.Any();
    const float x = std::bit_cast<float>(static_cast<uint32_t>(v.Low()));
    if (std::isnan(x)) continue;
    ASSERT_EQ(DecimalText(v), ValueToDecimalText(static_cast<double>(x))) << HexView(v);
  }
}

// Doubles where the text is hard to get right (from the binary64 text's own
// tests): the rounding point 0.4995, exact ties, the notation boundaries.
constexpr uint64_t kHardDoubles[] = {
    0x40826773F49F21DF, 0x40671974C5980123, 0x3EF0DF36C9A774C2, 0xBEF16CE6644DA6AD,
    0x4024000B6F1ACBAE, 0x4024000178D78BF1, 0x3FF0000400000000, 0x3E40000000000000,
    0x430FFFFFFFFFFFFF, 0x430C6BF52633FFFB, 0x430C6BF52633FFFC, 0x3F1A36E2EB1C4329,
    0x3F1A36E2EB1C4328, 0x42D6BCC41E900020, 0xC2D6BCC41E900020, 0xAB31482FE620C5B8,
};

// Decimal texts of up to 19 digits whose digits behind the 15th sit at the
// rounding point, read by strtod.
double NearRoundingPoint(std::mt19937_64& rng) {
  static const char* const kTails[] = {"5", "4995", "49949999", "49950001", "4994", "499"};
  std::string s = std::to_string(1 + rng() % 9);
  for (int i = 1; i < 15; ++i) s += static_cast<char>('0' + rng() % 10);
  s += kTails[rng() % std::size(kTails)];
  s += "e" + std::to_string(static_cast<int>(rng() % 600) - 320);
  return std::strtod(s.c_str(), nullptr);
}

TEST(ExtendedToDecimalText, IsTheBinary64TextOnEveryDouble) {
  std::vector<uint64_t> doubles(std::begin(kHardDoubles), std::end(kHardDoubles));
  for (int k = -323; k <= 308; ++k) {  // the powers of ten and their neighbours
    const uint64_t bits =
        std::bit_cast<uint64_t>(std::strtod(("1e" + std::to_string(k)).c_str(), nullptr));
    for (uint64_t d = 0; d < 5; ++d) doubles.push_back(bits + d - 2);
  }
  std::mt19937_64 rng(1580);
  Patterns patterns(FloatFormat::kBinary64, 6480);
  for (int i = 0; i < 100000; ++i) {
    doubles.push_back(patterns.Any().Low());
    doubles.push_back(std::bit_cast<uint64_t>(NearRoundingPoint(rng)));
  }
  int checked = 0;
  int mismatches = 0;
  for (const uint64_t bits : doubles) {
    if (Classify(StoredValue::Binary64(bits)) == ValueClass::kSignallingNaN) {
      continue;  // the double faults, the 80-bit value does not
    }
    const char mark = ++checked % 2 == 0 ? '.' : ',';
    const std::string want = ValueToDecimalText(std::bit_cast<double>(bits), mark);
    const std::string got = ExtendedToDecimalText(LoadBinary64(bits).value, mark);
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << Hex(bits) << ": got \"" << got << "\" expected \"" << want << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
  std::printf("checked %d doubles against the binary64 text, %d mismatches\n", checked, mismatches);
}

// The text's rules on the exact digits: N is the first 18 digits rounded to
// nearest-even by all the others; the rest is the shared model.
std::string ModelText(const std::string& exact, char mark) {
  const bool negative = exact[0] == '-';
  std::string digits;
  int64_t exponent = 0;  // |x| = digits x 10^exponent
  const std::size_t e = exact.find('e');
  const std::string mantissa =
      exact.substr(negative ? 1 : 0, e == std::string::npos ? e : e - (negative ? 1 : 0));
  if (e != std::string::npos) exponent = std::atoll(exact.c_str() + e + 1);
  for (const char c : mantissa) {
    if (c == '.') {
      exponent -= static_cast<int64_t>(mantissa.size() - mantissa.find('.') - 1);
    } else {
      digits += c;
    }
  }
  digits.erase(0, digits.find_first_not_of('0'));
  int64_t point = static_cast<int64_t>(digits.size()) + exponent;  // E

  std::string first18 = digits.substr(0, 18);
  first18.resize(18, '0');
  const std::string rest = digits.size() > 18 ? digits.substr(18) : "";
  uint64_t n = std::strtoull(first18.c_str(), nullptr, 10);
  if (!rest.empty()) {
    const bool beyond_half =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    if (beyond_half || (half && n % 2 == 1)) ++n;
  }
  if (n == 1000000000000000000) {
    n = 100000000000000000;
    ++point;
  }
  return ModelTextFromIntermediate(negative, n, point, mark);
}

TEST(ExtendedToDecimalText, AgreesWithAModelOnTheExactDigits) {
  Patterns patterns(FloatFormat::kExtended, 1815);
  int checked = 0;
  while (checked < 3000) {
    const StoredValue v = patterns.Finite();
    if (v.Low() == 0) continue;
    ++checked;
    const char mark = checked % 2 == 0 ? '.' : ',';
    ASSERT_EQ(ExtendedToDecimalText(v.AsExtended(), mark), ModelText(*ExactDecimal(v), mark))
        << HexView(v);
  }
}

}  // namespace
}  // namespace duvrel
