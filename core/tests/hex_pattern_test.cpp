/*
 * Checks how text of hex digits becomes a byte and then a 64-bit register pattern, highest byte
 * first. The pair tests pin down the rule for two characters, and the table of texts shows what
 * that rule does to short, long and malformed input taken two bytes at a time. A seeded random
 * round trip through HexView and a ten-megabyte text complete the checks. The tests share no
 * state.
 */
#include "duvrel/hex_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "duvrel/value_register.h"
#include "hex_text.h"

namespace duvrel {
namespace {

struct PairCase {
  char first, second;
  uint8_t byte;
};

TEST(HexPairToByte, ReadsDigitsFromTheLeftUntilTheFirstNonDigit) {
  // A digit followed by a non-digit stays the low digit, so '1','G' gives 0x01 and not 0x10; a
  // non-digit in front gives 0 even when a digit follows.
  const PairCase cases[] = {
      {'3', 'F', 0x3F},  {'f', 'f', 0xFF},    {'a', 'B', 0xAB},    {'1', '0', 0x10},
      {'0', '1', 0x01},  {'1', 'G', 0x01},    {'F', ' ', 0x0F},    {'1', '$', 0x01},
      {'0', 'x', 0x00},  {'G', '1', 0x00},    {'g', '0', 0x00},    {' ', '1', 0x00},
      {' ', ' ', 0x00},  {'-', '1', 0x00},    {'+', '1', 0x00},    {'$', '1', 0x00},
      {'x', '1', 0x00},  {'\x82', '1', 0x00}, {'1', '\x82', 0x01}, {'\0', '1', 0x00},
      {'9', '\0', 0x09}, {'@', 'A', 0x00},    {'F', 'g', 0x0F},
  };
  for (const PairCase& c : cases) {
    EXPECT_EQ(HexPairToByte(c.first, c.second), c.byte) << "pair '" << c.first << c.second << "'";
  }
}

TEST(HexPairToByte, OnlyTwentyTwoByteValuesAreDigits) {
  int digits = 0;
  for (int b = 0; b < 256; ++b) {
    // A digit followed by "0" gives 16 times its value; a non-digit gives 0.
    const uint8_t v = HexPairToByte(static_cast<char>(b), '0');
    // '0' is counted by name because the pair "00" gives 0, just as a non-digit does.
    if (v != 0 || b == '0') ++digits;
  }
  // Ten decimal digits plus A to F in both cases: 10 + 6 + 6.
  EXPECT_EQ(digits, 22);
}

struct TextCase {
  std::string text;
  uint64_t bits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase.
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << Escaped(c.text) << '"'; }

class DecodeHexPatternTest : public testing::TestWithParam<TextCase> {};

TEST_P(DecodeHexPatternTest, FillsAllEightBytes) {
  // Start from a pattern with every byte set, so a byte left unwritten shows.
  ValueRegister reg(0xA5A5A5A5A5A5A5A5);
  DecodeHexPattern(GetParam().text, reg);
  EXPECT_EQ(HexView(reg), HexView(ValueRegister(GetParam().bits)))
      << "text \"" << Escaped(GetParam().text) << "\"";
}

// Pairs are cut by position, blanks included: "4009 21FB 5444 2D18" splits into 40, 09, " 2", 1F,
// "B ", 54, 44, " 2", giving 40 09 00 1F 0B 54 44 00. Texts must not repeat, since GoogleTest
// requires unique test names. The last literal is split so that \0 does not absorb the 4 as an
// octal escape, and its explicit length keeps the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeHexPatternTest,
    testing::Values(
        TextCase{"", 0x0000000000000000}, TextCase{"4", 0x4000000000000000},
        TextCase{"C", 0xC000000000000000}, TextCase{"3ff", 0x3FF0000000000000},
        TextCase{"3FFE", 0x3FFE000000000000}, TextCase{"400921FB54442D18", 0x400921FB54442D18},
        TextCase{"400921fb54442d18FFFF", 0x400921FB54442D18},
        TextCase{"7FEFFFFFFFFFFFFF", 0x7FEFFFFFFFFFFFFF},
        TextCase{"FFF0000000000001", 0xFFF0000000000001}, TextCase{"3FF.", 0x3F0F000000000000},
        TextCase{"3FG", 0x3F00000000000000}, TextCase{"1 23", 0x0123000000000000},
        TextCase{" 3FF", 0x00FF000000000000}, TextCase{"-3FF", 0x00FF000000000000},
        TextCase{"$3FF", 0x00FF000000000000}, TextCase{"0x3FF", 0x003FF00000000000},
        TextCase{"4009 21FB 5444 2D18", 0x4009001F0B544400},
        TextCase{"3FF0 0000 0000 0000", 0x3FF0000000000000}, TextCase{"G", 0x0000000000000000},
        // Fifteen bytes: the last one becomes byte 0's high digit.
        TextCase{"123456789ABCDEF", 0x123456789ABCDEF0},
        // "1Ｆ" in Shift-JIS is 31 82 65 and in UTF-8 31 EF BC A6: bytes
        // are counted, and a trail byte may happen to be a digit.
        TextCase{"1\x82\x65", 0x01E0000000000000}, TextCase{"1\xEF\xBC\xA6", 0x0100000000000000},
        TextCase{std::string("12\0"
                             "4",
                             4),
                 0x1200000000000000}),
    [](const testing::TestParamInfo<TextCase>& p) { return TestName(p.param.text); });

TEST(DecodeHexPattern, InvertsTheHexView) {
  // The fixed seed makes a failing pattern reproducible.
  std::mt19937_64 rng(20261215);
  for (int i = 0; i < 100000; ++i) {
    const ValueRegister original(rng());
    ValueRegister decoded;
    DecodeHexPattern(HexView(original), decoded);
    ASSERT_EQ(decoded.Bits(), original.Bits()) << HexView(original);
  }
}

TEST(DecodeHexPattern, IgnoresEverythingBehindTheSixteenthByte) {
  std::string huge(10 * 1024 * 1024, 'Z');
  // Sixteen characters replace sixteen, so the length stays ten megabytes with non-digits behind
  // the pattern.
  huge.replace(0, 16, "BFF0000000000000");
  ValueRegister reg;
  DecodeHexPattern(huge, reg);
  EXPECT_EQ(reg.Bits(), 0xBFF0000000000000u);
}

}  // namespace
}  // namespace duvrel
