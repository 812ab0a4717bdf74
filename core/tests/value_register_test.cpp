/*
 * Checks that a register set from a number, a whole pattern or single bytes holds exactly those 64
 * bits, and that the text views spell them from the top bit down. The plain tests use fixed
 * patterns whose bytes can be worked out by hand. The parameterised suite runs one body over a
 * table of patterns, comparing the hex text whole and the binary text first by its leading groups,
 * then digit by digit against the bits.
 */
#include "duvrel/value_register.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "hex_text.h"

namespace duvrel {
namespace {

TEST(ValueRegister, BytesAreLittleEndianOfThePattern) {
  ValueRegister reg;
  EXPECT_EQ(reg.Bits(), 0u);  // starts as +0.0
  // 7.0 is 1.75 * 2^2: the exponent field is 1023 + 2 = 0x401 and the fraction .75 gives the next
  // digit C, hence 0x401C followed by zeros.
  reg.SetNumber(7.0);
  EXPECT_EQ(reg.Bits(), 0x401C000000000000u);
  EXPECT_EQ(reg.Byte(7), 0x40);
  EXPECT_EQ(reg.Byte(6), 0x1C);
  EXPECT_EQ(reg.Byte(0), 0x00);
  reg.SetByte(0, 0xA5);
  reg.SetByte(7, 0xC0);
  EXPECT_EQ(reg.Bits(), 0xC01C0000000000A5u);
}

TEST(ValueRegister, HoldsSignallingNaNBitForBit) {
  ValueRegister reg(0x7FF0000000000001u);
  // The pattern has a nonzero fraction with its top bit, bit 51, clear. Passing it through an x87
  // register as a double would set that bit and give 0x7FF8000000000001.
  const double x = reg.Number();
  ValueRegister copy;
  copy.SetNumber(x);
  EXPECT_EQ(copy.Bits(), 0x7FF0000000000001u);
}

TEST(ByteToBin, WritesBitSevenFirstWithABlankInTheMiddle) {
  EXPECT_EQ(ByteToBin(0x00), "0000 0000");
  EXPECT_EQ(ByteToBin(0x1C), "0001 1100");
  EXPECT_EQ(ByteToBin(0xA5), "1010 0101");
  EXPECT_EQ(ByteToBin(0xFF), "1111 1111");
  EXPECT_EQ(ByteToBin(0x80), "1000 0000");
  EXPECT_EQ(ByteToBin(0x01), "0000 0001");
}

struct ViewCase {
  uint64_t bits;
  const char* hex;
  const char* binary_head;  // the first groups; the rest are checked by shape
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << Hex(c.bits); }

class Views : public testing::TestWithParam<ViewCase> {};

TEST_P(Views, ShowThePatternMostSignificantByteFirst) {
  const ViewCase& c = GetParam();
  const ValueRegister reg(c.bits);
  EXPECT_EQ(HexView(reg), c.hex);

  const std::string bin = BinaryView(reg);
  // 16 groups of 5 characters, the blank after the last group included. This is an ASSERT because
  // the loop below indexes up to position 79.
  ASSERT_EQ(bin.size(), 80u);
  EXPECT_EQ(bin.substr(0, std::string(c.binary_head).size()), c.binary_head);
  // Sixteen groups of four digits, each followed by one blank, and the
  // digits spell the pattern from bit 63 down.
  for (int g = 0; g < 16; ++g) {
    EXPECT_EQ(bin[g * 5 + 4], ' ') << "group " << g;
    for (int d = 0; d < 4; ++d) {
      // For g = 1 and d = 3 this is 63 - 7 = 56, the lowest bit of the top byte, found at text
      // position 8.
      const int bit = 63 - (g * 4 + d);
      EXPECT_EQ(bin[g * 5 + d], ((c.bits >> bit) & 1) ? '1' : '0') << "bit " << bit;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Views,
    testing::Values(ViewCase{0x401C000000000000, "401C000000000000", "0100 0000 0001 1100 0000 "},
                    ViewCase{0x0000000000000000, "0000000000000000", "0000 0000 0000 0000 "},
                    ViewCase{0x8000000000000000, "8000000000000000", "1000 0000 0000 "},
                    ViewCase{0xBFF0000000000000, "BFF0000000000000", "1011 1111 1111 0000 "},
                    ViewCase{0x7FF0000000000001, "7FF0000000000001", "0111 1111 1111 0000 "},
                    ViewCase{0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF", "1111 1111 "},
                    ViewCase{0x0A0B0C0D0E0F1011, "0A0B0C0D0E0F1011", "0000 1010 0000 1011 "}),
    [](const testing::TestParamInfo<ViewCase>& p) { return Hex(p.param.bits); });

}  // namespace
}  // namespace duvrel
