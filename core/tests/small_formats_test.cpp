// Every pattern of the 8-bit and 16-bit formats against a model built here
// from the fields alone: value = (-1)^s x 2^(e - bias) x 1.f, the denormals
// 0.f x 2^(1 - bias), the top exponent as the format uses it. Each value is
// exact in a double, and its digits come from exact_digits.h, so the model
// shares nothing with the core's rounding or decimal code.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "exact_digits.h"

namespace duvrel {
namespace {

// --- The model -------------------------------------------------------------------

struct Model {
  ValueClass value_class;
  bool negative;
  uint32_t exponent;  // the fields
  uint32_t fraction;
  Uint128 significand;  // |value| = significand x 2^power (finite values)
  int64_t power;
  double value;  // exact; NaN for NaNs
};

Model ModelOf(FloatFormat format, uint32_t bits) {
  const int eb = format.ExponentBits();
  const int fb = format.FractionBits();
  const int bias = (1 << (eb - 1)) - 1;
  const uint32_t top = (1u << eb) - 1;
  Model m{};
  m.negative = (bits >> (eb + fb)) & 1;
  m.exponent = (bits >> fb) & top;
  m.fraction = bits & ((1u << fb) - 1);
  const bool ocp_nan = format.Top() == TopExponent::kOneNaN;
  if (m.exponent == top && (!ocp_nan || m.fraction == (1u << fb) - 1)) {
    if (!ocp_nan && m.fraction == 0) {
      m.value_class = ValueClass::kInfinity;
      m.value = m.negative ? -INFINITY : INFINITY;
    } else {
      m.value_class =
          (m.fraction >> (fb - 1)) != 0 ? ValueClass::kQuietNaN : ValueClass::kSignallingNaN;
      m.value = NAN;
    }
    return m;
  }
  if (m.exponent == 0) {
    m.value_class = m.fraction == 0 ? ValueClass::kZero : ValueClass::kSubnormal;
    m.significand = m.fraction;
    m.power = 1 - bias - fb;
  } else {
    m.value_class = ValueClass::kNormal;
    m.significand = (Uint128{1} << fb) | m.fraction;
    m.power = static_cast<int64_t>(m.exponent) - bias - fb;
  }
  const double magnitude =
      std::ldexp(static_cast<double>(m.significand), static_cast<int>(m.power));
  m.value = m.negative ? -magnitude : magnitude;
  return m;
}

bool IsNaN(ValueClass c) { return c == ValueClass::kQuietNaN || c == ValueClass::kSignallingNaN; }

std::string Show(const std::optional<std::string>& s) { return s ? *s : "nullopt"; }
std::string Show(const std::optional<StoredValue>& v) { return v ? HexView(*v) : "nullopt"; }

StoredValue Read(const std::string& text, FloatFormat format) {
  const std::optional<DecimalNumber> number = ParseDecimalText(text);
  if (!number) {
    ADD_FAILURE() << "not a decimal text: " << text;
    return {};
  }
  return ReadCorrectlyRounded(*number, format);
}

// The format's every pattern with its model, and the values in order.
class AllPatterns {
 public:
  explicit AllPatterns(FloatFormat format) : format_(format) {
    const uint32_t count = 1u << Info(format).bits;
    for (uint32_t bits = 0; bits < count; ++bits) {
      models_.push_back(ModelOf(format, bits));
      const double x = models_.back().value;
      if (!std::isnan(x)) values_.push_back(x);
    }
    std::sort(values_.begin(), values_.end());
    values_.erase(std::unique(values_.begin(), values_.end()), values_.end());  // +0 = -0
    for (uint32_t bits = 0; bits < count; ++bits) {
      const double x = models_[bits].value;
      // Zero is found as +0 here; the neighbour rules pick its sign.
      if (!std::isnan(x) && !(x == 0 && models_[bits].negative)) pattern_of_[x] = bits;
    }
  }

  FloatFormat Format() const { return format_; }
  uint32_t Count() const { return static_cast<uint32_t>(models_.size()); }
  const Model& operator[](uint32_t bits) const { return models_[bits]; }
  StoredValue Value(uint32_t bits) const { return StoredValue::FromBits(format_, bits); }

  // The position of a value among the distinct values.
  int64_t Rank(double x) const {
    return std::lower_bound(values_.begin(), values_.end(), x) - values_.begin();
  }
  std::optional<double> ValueAtRank(int64_t rank) const {
    if (rank < 0 || rank >= static_cast<int64_t>(values_.size())) return std::nullopt;
    return values_[static_cast<std::size_t>(rank)];
  }
  // The pattern of a value; zero as the sign asks.
  StoredValue PatternOf(double x, bool negative_zero = false) const {
    const uint32_t bits = pattern_of_.at(x);
    return Value(x == 0 && negative_zero ? bits | (1u << (Info(format_).bits - 1)) : bits);
  }

 private:
  FloatFormat format_;
  std::vector<Model> models_;
  std::vector<double> values_;
  std::map<double, uint32_t> pattern_of_;
};

// The formats small enough to take whole, named for the test list.
const FloatFormat kSmallFormats[] = {FloatFormat::kE5M2,         FloatFormat::kE4M3,
                                     FloatFormat::kBinary16,     FloatFormat::kBfloat16,
                                     *FloatFormat::Custom(2, 1), *FloatFormat::Custom(3, 2)};

class EveryPattern : public testing::TestWithParam<FloatFormat> {
 protected:
  static const AllPatterns& Patterns() {
    // Built once per format: 65,536 models and a map of values.
    static std::map<std::string, AllPatterns> cache;
    const std::string name(Info(GetParam()).name);
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, AllPatterns(GetParam())).first;
    return it->second;
  }
};

INSTANTIATE_TEST_SUITE_P(SmallFormats, EveryPattern, testing::ValuesIn(kSmallFormats),
                         [](const testing::TestParamInfo<FloatFormat>& param) {
                           return std::string(Info(param.param).name);
                         });

// --- Classes and fields ------------------------------------------------------------

TEST_P(EveryPattern, ClassAndFieldsFollowFromTheBits) {
  const AllPatterns& all = Patterns();
  for (uint32_t bits = 0; bits < all.Count(); ++bits) {
    const Model& m = all[bits];
    const StoredValue v = all.Value(bits);
    ASSERT_EQ(ClassName(Classify(v)), ClassName(m.value_class)) << HexView(v);
    const StoredFields f = Fields(v);
    ASSERT_EQ(f.sign, m.negative) << HexView(v);
    ASSERT_EQ(f.exponent, m.exponent) << HexView(v);
    ASSERT_TRUE(f.fraction == m.fraction) << HexView(v);
    ASSERT_EQ(f.integer_bit, m.exponent != 0) << HexView(v);
    ASSERT_EQ(FromFields(all.Format(), f.sign, f.exponent, f.fraction, f.integer_bit), v);
  }
}

// --- Texts -----------------------------------------------------------------------

std::string InfOrNanText(const Model& m) {
  return std::string(m.negative ? "-" : "") + (IsNaN(m.value_class) ? "nan" : "inf");
}

TEST_P(EveryPattern, ExactDecimalWritesEveryDigit) {
  const AllPatterns& all = Patterns();
  for (uint32_t bits = 0; bits < all.Count(); ++bits) {
    const Model& m = all[bits];
    const std::string expected = std::isfinite(m.value)
                                     ? ExactText(m.negative, DigitsOf(m.significand, m.power))
                                     : InfOrNanText(m);
    ASSERT_EQ(Show(ExactDecimal(all.Value(bits))), expected) << HexView(all.Value(bits));
  }
}

// The shortest text is found here by search: for n = 1, 2, ... digits, the
// two n-digit numbers nearest the value (its digits cut, and cut plus one);
// the first n where one reads back is the shortest length, and of two that
// read back the nearer wins. Its layout is std::to_chars's for a double with
// those digits (the shorter of plain and scientific), except that a plain
// integer keeps the value's own digits, as to_chars does with a double.
std::string ModelShortest(const Model& m, StoredValue v) {
  const ExactDigits exact = DigitsOf(m.significand, m.power);
  ExactDigits chosen = exact;
  for (std::size_t n = 1; n < exact.digits.size(); ++n) {
    const ExactDigits cut = CutTo(exact, n);
    const ExactDigits up = PlusOneInTheLastPlace(cut);
    const bool cut_reads = Read(ScientificText(m.negative, cut), v.Format()) == v;
    const bool up_reads = Read(ScientificText(m.negative, up), v.Format()) == v;
    if (!cut_reads && !up_reads) continue;
    const std::string rest = exact.digits.substr(n);  // what the cut dropped, as 0.rest
    chosen = cut_reads && (!up_reads || rest < "5") ? cut : up;
    if (cut_reads && up_reads && rest == "5") return "tie";  // not decided here
    break;
  }
  const double x = std::strtod(ScientificText(m.negative, chosen).c_str(), nullptr);
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x);
  const std::string text(buf, r.ptr);
  if (text.find_first_of(".e") == std::string::npos) return ExactText(m.negative, exact);
  return text;
}

TEST_P(EveryPattern, ShortestDecimalIsTheShortestNearestTextThatReadsBack) {
  const AllPatterns& all = Patterns();
  for (uint32_t bits = 0; bits < all.Count(); ++bits) {
    const Model& m = all[bits];
    const StoredValue v = all.Value(bits);
    const std::optional<std::string> got = ShortestDecimal(v);
    if (!std::isfinite(m.value)) {
      ASSERT_EQ(Show(got), InfOrNanText(m)) << HexView(v);
      continue;
    }
    ASSERT_TRUE(got.has_value()) << HexView(v);
    ASSERT_EQ(Read(*got, all.Format()), v) << HexView(v) << " " << *got;
    if (m.value == 0) {
      ASSERT_EQ(*got, m.negative ? "-0" : "0");
      continue;
    }
    const std::string expected = ModelShortest(m, v);
    if (expected != "tie") {
      EXPECT_EQ(*got, expected) << HexView(v);
    }
  }
}

// Where a value's neighbours lie far apart, both 9 x 10^k and 10^(k+1) can
// read back to it, each one digit: the nearer one is the text.
TEST(ShortestDecimal, TheNearerOfTwoOneDigitTextsAcrossAPowerOfTen) {
  struct Case {
    FloatFormat format;
    uint32_t bits;
    const char* shortest;
  };
  const Case cases[] = {
      {FloatFormat::kE5M2, 0x2E, "0.09"},         // 0.09375: 0.09 and 0.1 read back
      {FloatFormat::kE5M2, 0x21, "0.01"},         // 0.009765625: 0.009 and 0.01
      {FloatFormat::kE4M3, 0x05, "0.01"},         // 0.009765625
      {FloatFormat::kBfloat16, 0x0001, "9e-41"},  // 2^-133 = 9.18e-41: 9e-41 and 1e-40
      {FloatFormat::kBfloat16, 0x8001, "-9e-41"},
  };
  for (const Case& c : cases) {
    const StoredValue v = StoredValue::FromBits(c.format, c.bits);
    EXPECT_EQ(Show(ShortestDecimal(v)), c.shortest) << Info(c.format).name << " " << HexView(v);
  }
}

// 0x<1 or 0>.<fraction in hex, left-aligned, trailing zeros dropped>p<exponent>.
std::string ModelHexFloat(FloatFormat format, const Model& m) {
  if (!std::isfinite(m.value)) return InfOrNanText(m);
  const int fb = format.FractionBits();
  const int bias = format.Bias();
  std::string out = m.negative ? "-0x" : "0x";
  if (m.value == 0) return out + "0p+0";
  const int digits = (fb + 3) / 4;
  const uint32_t aligned = m.fraction << (4 * digits - fb);
  std::string hex;
  for (int i = digits - 1; i >= 0; --i) hex += "0123456789abcdef"[(aligned >> (4 * i)) & 0xF];
  hex.erase(hex.find_last_not_of('0') + 1);
  out += m.exponent == 0 ? "0" : "1";
  if (!hex.empty()) out += "." + hex;
  const int exponent = m.exponent == 0 ? 1 - bias : static_cast<int>(m.exponent) - bias;
  return out + (exponent < 0 ? "p-" : "p+") + std::to_string(std::abs(exponent));
}

TEST_P(EveryPattern, HexFloatIsExactAndReadsBackUnchanged) {
  const AllPatterns& all = Patterns();
  for (uint32_t bits = 0; bits < all.Count(); ++bits) {
    const Model& m = all[bits];
    const StoredValue v = all.Value(bits);
    const std::optional<std::string> text = HexFloat(v);
    ASSERT_EQ(Show(text), ModelHexFloat(all.Format(), m)) << HexView(v);
    const std::optional<FpResult<StoredValue>> back = RoundHexFloatOrSpecial(*text, all.Format());
    ASSERT_TRUE(back.has_value()) << *text;
    if (IsNaN(m.value_class)) {
      ASSERT_TRUE(IsNaN(Classify(back->value))) << *text << " " << HexView(back->value);
      ASSERT_EQ(Fields(back->value).sign, m.negative) << *text;
      continue;
    }
    ASSERT_EQ(HexView(back->value), HexView(v)) << *text;
    ASSERT_EQ(back->conditions, FpConditions{}) << *text;
  }
}

// --- Neighbours ------------------------------------------------------------------

TEST_P(EveryPattern, NeighboursAreAdjacentInTheOrderOfAllValues) {
  const AllPatterns& all = Patterns();
  std::mt19937 random(7);
  for (uint32_t bits = 0; bits < all.Count(); ++bits) {
    const Model& m = all[bits];
    const StoredValue v = all.Value(bits);
    if (IsNaN(m.value_class)) {
      ASSERT_EQ(NextUp(v), std::nullopt) << HexView(v);
      ASSERT_EQ(NextDown(v), std::nullopt) << HexView(v);
      ASSERT_EQ(Ulp(v), std::nullopt) << HexView(v);
      continue;
    }
    const int64_t rank = all.Rank(m.value);
    // Up to zero is -0 (from the negative side), down to zero +0; an
    // infinity's step outwards stays; past the largest finite of a format
    // without infinities there is nothing.
    const auto expected = [&](int64_t step) -> std::optional<StoredValue> {
      if (std::isinf(m.value) && (m.value > 0) == (step > 0)) return v;
      const std::optional<double> x = all.ValueAtRank(rank + step);
      if (!x) return std::nullopt;
      return all.PatternOf(*x, step > 0);
    };
    ASSERT_EQ(Show(NextUp(v)), Show(expected(1))) << HexView(v);
    ASSERT_EQ(Show(NextDown(v)), Show(expected(-1))) << HexView(v);

    if (std::isinf(m.value)) {
      ASSERT_EQ(Ulp(v), std::nullopt) << HexView(v);
    } else {
      // From |v| to the next value outwards, or at the largest finite inwards.
      const double a = std::abs(m.value);
      const int64_t ra = all.Rank(a);
      const std::optional<double> above = all.ValueAtRank(ra + 1);
      const double ulp = above && std::isfinite(*above) ? *above - a : a - *all.ValueAtRank(ra - 1);
      ASSERT_EQ(Show(Ulp(v)), HexView(all.PatternOf(ulp))) << HexView(v);
    }

    // The count of values between, with +0 and -0 one value.
    const uint32_t other = static_cast<uint32_t>(random() % all.Count());
    if (IsNaN(all[other].value_class)) continue;
    const int64_t distance = rank - all.Rank(all[other].value);
    ASSERT_EQ(UlpDistance(v, all.Value(other)), distance)
        << HexView(v) << " " << HexView(all.Value(other));
  }
}

// --- E4M3's own encodings ------------------------------------------------------------

// OCP FP8 E4M3 keeps the top exponent for finite values but for one NaN per
// sign, S.1111.111: the largest finite value is 1.110b x 2^8 = 448, and
// nothing lies beyond it, neither an infinity nor a neighbour.
TEST(E4M3, TheOcpEncodings) {
  const FloatFormat f = FloatFormat::kE4M3;
  struct Case {
    uint32_t bits;
    const char* exact;
    ValueClass value_class;
  };
  const Case cases[] = {
      {0x7E, "448", ValueClass::kNormal},
      {0x7D, "416", ValueClass::kNormal},
      {0x78, "256", ValueClass::kNormal},
      {0x77, "240", ValueClass::kNormal},
      {0x08, "0.015625", ValueClass::kNormal},
      {0x07, "0.013671875", ValueClass::kSubnormal},
      {0x01, "0.001953125", ValueClass::kSubnormal},
      {0xFE, "-448", ValueClass::kNormal},
      {0x7F, "nan", ValueClass::kQuietNaN},
      {0xFF, "-nan", ValueClass::kQuietNaN},
  };
  for (const Case& c : cases) {
    const StoredValue v = StoredValue::FromBits(f, c.bits);
    EXPECT_EQ(Show(ExactDecimal(v)), c.exact) << HexView(v);
    if (IsNaN(c.value_class)) {
      EXPECT_TRUE(IsNaN(Classify(v))) << HexView(v);
    } else {
      EXPECT_EQ(ClassName(Classify(v)), ClassName(c.value_class)) << HexView(v);
    }
  }
  const StoredValue largest = StoredValue::FromBits(f, 0x7E);
  EXPECT_EQ(NextUp(largest), std::nullopt);
  EXPECT_EQ(NextDown(StoredValue::FromBits(f, 0xFE)), std::nullopt);
  EXPECT_EQ(Show(NextDown(largest)), "7D");
  EXPECT_EQ(Show(Ulp(largest)), "60");  // 448 - 416 = 2^5: exponent field 5 + 7, fraction 0
  // The texts of an infinity, and a value past 448 by more than half its ulp,
  // give the NaN; 464, the midpoint to where 480 would be, is a tie to 448.
  EXPECT_EQ(HexView(RoundHexFloatOrSpecial("inf", f)->value), "7F");
  EXPECT_EQ(HexView(RoundHexFloatOrSpecial("-inf", f)->value), "FF");
  EXPECT_EQ(HexView(Read("464", f)), "7E");
  EXPECT_EQ(HexView(Read("464.001", f)), "7F");
  EXPECT_EQ(HexView(Read("-1e9", f)), "FF");
}

}  // namespace
}  // namespace duvrel
