#include "duvrel/stored_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "duvrel/hex_pattern.h"
#include "duvrel/value_register.h"
#include "hex_text.h"

namespace duvrel {
namespace {

constexpr StoredValue X80(uint16_t sign_exp, uint64_t signif) {
  return StoredValue::Extended80({signif, sign_exp});
}

struct ClassCase {
  StoredValue value;
  ValueClass expected;
};

TEST(Classify, NamesEveryEncodingOfTheThreeFormats) {
  const ClassCase cases[] = {
      {StoredValue::Binary32(0x00000000), ValueClass::kZero},
      {StoredValue::Binary32(0x80000000), ValueClass::kZero},
      {StoredValue::Binary32(0x00000001), ValueClass::kSubnormal},
      {StoredValue::Binary32(0x807FFFFF), ValueClass::kSubnormal},
      {StoredValue::Binary32(0x00800000), ValueClass::kNormal},
      {StoredValue::Binary32(0x7F7FFFFF), ValueClass::kNormal},
      {StoredValue::Binary32(0xFF800000), ValueClass::kInfinity},
      {StoredValue::Binary32(0x7FC00000), ValueClass::kQuietNaN},
      {StoredValue::Binary32(0x7F800001), ValueClass::kSignallingNaN},
      {StoredValue::Binary32(0xFFBFFFFF), ValueClass::kSignallingNaN},
      {StoredValue::Binary64(0x8000000000000000), ValueClass::kZero},
      {StoredValue::Binary64(0x000FFFFFFFFFFFFF), ValueClass::kSubnormal},
      {StoredValue::Binary64(0x0010000000000000), ValueClass::kNormal},
      {StoredValue::Binary64(0x7FF0000000000000), ValueClass::kInfinity},
      {StoredValue::Binary64(0xFFF8000000000000), ValueClass::kQuietNaN},
      {StoredValue::Binary64(0x7FF0000000000001), ValueClass::kSignallingNaN},
      {StoredValue::Binary64(0x7FF7FFFFFFFFFFFF), ValueClass::kSignallingNaN},
      {X80(0x0000, 0), ValueClass::kZero},
      {X80(0x8000, 1), ValueClass::kSubnormal},
      {X80(0x0000, 0x7FFFFFFFFFFFFFFF), ValueClass::kSubnormal},
      {X80(0x0000, 0x8000000000000000), ValueClass::kPseudoDenormal},
      {X80(0x8000, 0xFFFFFFFFFFFFFFFF), ValueClass::kPseudoDenormal},
      {X80(0x0001, 0x8000000000000000), ValueClass::kNormal},
      {X80(0x7FFE, 0xFFFFFFFFFFFFFFFF), ValueClass::kNormal},
      {X80(0x3FFF, 0x4000000000000000), ValueClass::kUnnormal},
      {X80(0x7FFE, 0), ValueClass::kUnnormal},  // a pseudo-zero
      {X80(0xFFFF, 0x8000000000000000), ValueClass::kInfinity},
      {X80(0x7FFF, 0xC000000000000000), ValueClass::kQuietNaN},
      {X80(0x7FFF, 0x8000000000000001), ValueClass::kSignallingNaN},
      {X80(0x7FFF, 0), ValueClass::kPseudoInfinity},
      {X80(0xFFFF, 0x4000000000000000), ValueClass::kPseudoNaN},
      {X80(0x7FFF, 0x0000000000000001), ValueClass::kPseudoNaN},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(ClassName(Classify(c.value)), ClassName(c.expected)) << HexView(c.value);
  }
}

TEST(Fields, SplitsThePatternAndShowsTheIntegerBit) {
  const StoredFields f32 = Fields(StoredValue::Binary32(0xBF800001));  // -1 - 2^-23
  EXPECT_TRUE(f32.sign);
  EXPECT_EQ(f32.exponent, 127u);
  EXPECT_EQ(f32.fraction, 1u);
  EXPECT_TRUE(f32.integer_bit);

  const StoredFields f64 = Fields(StoredValue::Binary64(0x000FFFFFFFFFFFFF));
  EXPECT_FALSE(f64.sign);
  EXPECT_EQ(f64.exponent, 0u);
  EXPECT_EQ(f64.fraction, 0xFFFFFFFFFFFFFu);
  EXPECT_FALSE(f64.integer_bit);

  // The 80-bit format stores its integer bit: an unnormal shows it clear.
  const StoredFields f80 = Fields(X80(0xBFFF, 0x4000000000000001));
  EXPECT_TRUE(f80.sign);
  EXPECT_EQ(f80.exponent, 0x3FFFu);
  EXPECT_EQ(f80.fraction, 0x4000000000000001u);
  EXPECT_FALSE(f80.integer_bit);
}

TEST(Views, WriteEachFormatMostSignificantByteFirst) {
  EXPECT_EQ(HexView(StoredValue::Binary32(0x40E00000)), "40E00000");
  EXPECT_EQ(BinaryView(StoredValue::Binary32(0x40E00000)),
            "0100 0000 1110 0000 0000 0000 0000 0000 ");
  EXPECT_EQ(HexView(X80(0x4001, 0xE000000000000000)), "4001E000000000000000");
  const std::string binary = BinaryView(X80(0xC001, 0xE00000000000000A));
  EXPECT_EQ(binary.size(), 100u);
  EXPECT_EQ(binary.substr(0, 25), "1100 0000 0000 0001 1110 ");
  EXPECT_EQ(binary.substr(90), "0000 1010 ");
  // Binary64 is the window's own views.
  const ValueRegister seven(0x401C000000000000);
  EXPECT_EQ(HexView(StoredValue::Binary64(seven.Bits())), HexView(seven));
  EXPECT_EQ(BinaryView(StoredValue::Binary64(seven.Bits())), BinaryView(seven));
}

TEST(DecodeHexPattern, PadsAndCutsToTheFormatsWidth) {
  EXPECT_EQ(Hex(DecodeHexPattern("3ff", FloatFormat::kBinary32).Low()), Hex(0x3FF00000));
  EXPECT_EQ(Hex(DecodeHexPattern("7F8000011234", FloatFormat::kBinary32).Low()), Hex(0x7F800001));
  EXPECT_EQ(DecodeHexPattern("", FloatFormat::kBinary32), StoredValue::Binary32(0));
  EXPECT_EQ(HexView(DecodeHexPattern("3fff8", FloatFormat::kExtended)), "3FFF8000000000000000");
  // Cut after 20 bytes; the blank is no separator: the pair " C" gives 00.
  EXPECT_EQ(HexView(DecodeHexPattern("4000 C000000000000000FF", FloatFormat::kExtended)),
            "40000000000000000000");
  EXPECT_EQ(DecodeHexPattern("C000C000000000000000", FloatFormat::kExtended),
            X80(0xC000, 0xC000000000000000));
}

TEST(DecodeHexPattern, AgreesWithTheWindowsDecodingForBinary64) {
  std::mt19937_64 rng(20261216);
  const std::string alphabet = "0123456789ABCDEFabcdefGx -$\x82";
  for (int i = 0; i < 20000; ++i) {
    std::string text(rng() % 20, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    ValueRegister reg;
    DecodeHexPattern(text, reg);
    EXPECT_EQ(Hex(DecodeHexPattern(text, FloatFormat::kBinary64).Low()), Hex(reg.Bits()))
        << "text \"" << text << "\"";
  }
}

}  // namespace
}  // namespace duvrel
