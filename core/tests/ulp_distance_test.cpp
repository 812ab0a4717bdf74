// Distances in ulps of any size: they agree with the 64-bit count where it
// fits, and go on beyond it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"

namespace duvrel {
namespace {

TEST(UlpDistanceText, CountsOfAnySize) {
  const Uint128 quad_infinity = Uint128{0x7FFF} << 112;
  const Uint128 quad_sign = Uint128{1} << 127;
  const struct {
    StoredValue a, b;
    const char* distance;
  } cases[] = {
      // -inf to +inf: every value between, +0 and -0 counted once.
      {StoredValue::Binary64(0x7FF0000000000000), StoredValue::Binary64(0xFFF0000000000000),
       "18437736874454810624"},  // 2 x (2^64/2 - 2^52)
      {StoredValue::Binary64(0x8000000000000001), StoredValue::Binary64(0x0000000000000001), "-2"},
      {StoredValue::Binary64(0x8000000000000000), StoredValue::Binary64(0x0000000000000000), "0"},
      {StoredValue::FromBits(FloatFormat::kBinary128, quad_infinity),
       StoredValue::FromBits(FloatFormat::kBinary128, quad_infinity | quad_sign),
       // 2 x 0x7FFF x 2^112
       "340271982327221393808117546439109771264"},
      {StoredValue::Extended80({0x8000000000000000, 0x7FFF}),
       StoredValue::Extended80({0x8000000000000000, 0xFFFF}),
       "604444463063240877801472"},  // 2 x 0x7FFF x 2^63
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UlpDistanceText(c.a, c.b).value_or("none"), c.distance) << HexView(c.a);
  }
  // NaNs and mixed formats have none.
  EXPECT_FALSE(
      UlpDistanceText(StoredValue::Binary64(0x7FF8000000000000), StoredValue::Binary64(0)));
  EXPECT_FALSE(UlpDistanceText(StoredValue::Binary32(0), StoredValue::Binary64(0)));
}

TEST(UlpDistanceText, AgreesWithTheCountThatFits) {
  std::mt19937_64 random(0x0D15);
  for (int i = 0; i < 100000; ++i) {
    const StoredValue a = StoredValue::Binary64(random() >> (random() % 3));
    const StoredValue b = StoredValue::Binary64(random() >> (random() % 3));
    const std::optional<int64_t> narrow = UlpDistance(a, b);
    const std::optional<std::string> wide = UlpDistanceText(a, b);
    if (narrow) {
      ASSERT_EQ(std::to_string(*narrow), wide.value_or("none")) << HexView(a) << " " << HexView(b);
    } else if (wide) {
      // Beyond int64_t: at least 19 digits, past 9223372036854775807.
      const std::string digits = wide->substr((*wide)[0] == '-' ? 1 : 0);
      ASSERT_TRUE(digits.size() > 19 || (digits.size() == 19 && digits >= "9223372036854775808"))
          << *wide;
    }
  }
}

}  // namespace
}  // namespace duvrel
