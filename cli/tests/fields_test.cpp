// The fields whose texts JSON and the other writers show as they are must
// hold nothing but printable ASCII without quotes or backslashes, for any
// value of any format: zeros, subnormals, the largest values, infinities,
// NaNs, the 80-bit format's odd encodings, and values after steps.
#include "fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "duvrel/stored_value.h"
#include "explanation.h"
#include "options.h"

namespace duvrel::cli {
namespace {

bool IsPlain(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

void ExpectOwnTexts(const Explanation& e, std::string_view what) {
  FieldValue value;
  for (int i = 0; i < kFieldCount; ++i) {
    const auto field = static_cast<Field>(i);
    if (!IsOwnText(field)) continue;
    ComputeField(field, e, value);
    std::vector<std::string_view> texts = {value.text};
    for (int p = 0; p < value.part_count; ++p) texts.push_back(value.parts[p].text);
    texts.insert(texts.end(), value.items.begin(), value.items.end());
    for (const std::string_view t : texts) {
      ASSERT_TRUE(IsPlain(t)) << FieldName(field) << " of " << what << ": " << t;
    }
  }
}

TEST(Fields, OwnTextsNeedNoEscaping) {
  const FloatFormat formats[] = {FloatFormat::kBinary32,  FloatFormat::kBinary64,
                                 FloatFormat::kExtended,  FloatFormat::kBinary16,
                                 FloatFormat::kBfloat16,  FloatFormat::kTf32,
                                 FloatFormat::kE5M2,      FloatFormat::kE4M3,
                                 FloatFormat::kBinary128, *FloatFormat::Custom(3, 2)};
  std::mt19937_64 rng(0xF1E1D5);
  for (const FloatFormat format : formats) {
    Options options;
    options.format = format;
    options.hex_input = true;
    const FormatInfo info = Info(format);
    // Every pattern's edges and random ones, as hex text.
    for (int i = 0; i < 400; ++i) {
      Uint128 bits = Uint128{rng()} << 64 | rng();
      if (i < 8) bits = i % 2 == 0 ? 0 : ~Uint128{0};
      if (info.bits < 128) bits &= (Uint128{1} << info.bits) - 1;
      const std::string hex = HexView(StoredValue::FromBits(format, bits));
      ExpectOwnTexts(Explanation(hex, options), hex);
    }
    // Decimal texts, with steps that round twice, or divide by zero (an
    // infinity, or in the x87's formats a failure, where no field applies).
    options.hex_input = false;
    for (const char* step : {"x3", "/0"}) {
      options.steps = {*ParseStep(step), *ParseStep("+1")};
      ASSERT_EQ(ReadStepOperands(options), "");
      for (const char* text : {"0.1", "-1e-40", "inf", "nan", "0x1p-20", "65504", "1e5000"}) {
        const Explanation e(text, options);
        if (!e.WholeFailure()) ExpectOwnTexts(e, text);
      }
    }
  }
}

}  // namespace
}  // namespace duvrel::cli
