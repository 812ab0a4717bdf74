// Decimal reading and IEEE arithmetic in the formats beside the x87's (half,
// bfloat16, tf32, the two 8-bit formats, binary128 and some eXmY) against
// MPFR. MPFR rounds to the format's precision within its exponent range, and
// mpfr_subnormalize then rounds a denormal result to the format's last place,
// taking the first rounding's direction into account: together one correct
// rounding, as the format has it. The IEEE conditions come from the same
// operation rounded to the precision alone (an unbounded exponent range):
// overflow when that exceeds the largest finite value, underflow when it is
// below the smallest normal and the format's result is inexact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>

// <cstdint> first: mpfr.h declares its uintmax_t functions only when it sees it.
#include <gmp.h>
#include <mpfr.h>

#include "compare_cases.h"
#include "duvrel/decimal_input.h"
#include "duvrel/ieee_arithmetic.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "exact_digits.h"
#include "hex_text.h"

namespace duvrel {
namespace {

// Ten formats share the run: a fifth of the comparison count each, 20,000
// by default.
int FormatCases() { return CompareCases() / 5; }

bool OneNaNFormat(FloatFormat f) { return f.Top() == TopExponent::kOneNaN; }

void ToMpz(mpz_t z, Uint128 m) {
  const uint64_t words[2] = {static_cast<uint64_t>(m), static_cast<uint64_t>(m >> 64)};
  mpz_import(z, 2, -1, sizeof(uint64_t), 0, 0, words);
}

Uint128 FromMpz(const mpz_t z) {
  uint64_t words[3] = {0, 0, 0};
  EXPECT_LE(mpz_sizeinbase(z, 2), 128u);
  mpz_export(words, nullptr, -1, sizeof(uint64_t), 0, 0, z);
  return Uint128{words[1]} << 64 | words[0];
}

int BitLength(Uint128 m) {
  int n = 0;
  for (; m != 0; m >>= 1) ++n;
  return n;
}

// What MPFR makes of one operation in the format: a NaN (MPFR has no
// payloads), or the result's pattern. E4M3's NaN standing for an infinity
// is a pattern, with the sign of that infinity.
struct Outcome {
  bool nan;
  StoredValue value;  // when not nan
  FpConditions conditions;
};

std::string Show(const Outcome& o) {
  return (o.nan ? std::string("NaN") : HexView(o.value)) + " " + Flags(o.conditions);
}

bool IsNaN(StoredValue v) {
  const ValueClass c = Classify(v);
  return c == ValueClass::kQuietNaN || c == ValueClass::kSignallingNaN;
}

class MpfrFormat {
 public:
  explicit MpfrFormat(FloatFormat format)
      : format_(format),
        info_(Info(format)),
        wide_emin_(mpfr_get_emin()),
        wide_emax_(mpfr_get_emax()) {
    // MPFR writes a value 0.1bbb... x 2^E. The smallest denormal,
    // 2^(1 - bias - fraction_bits), has E = 2 - bias - fraction_bits; the
    // largest finite value lies below 2^(bias + 1), E = bias + 1, or with
    // E4M3's finite top exponent below 2^(bias + 2).
    narrow_emin_ = 2 - info_.bias - info_.fraction_bits;
    narrow_emax_ = info_.bias + (OneNaNFormat(format) ? 2 : 1);
    for (mpfr_ptr p : {x_, y_, a_, b_}) mpfr_init2(p, info_.precision);
    mpfr_init2(largest_, info_.precision);
    mpz_init(z_);
    const Uint128 all_ones = (Uint128{1} << info_.precision) - 1;
    // E4M3: 1.110b x 2^8, one place below the all-ones fraction, its NaN.
    const Uint128 largest = OneNaNFormat(format) ? all_ones - 1 : all_ones;
    ToMpz(z_, largest);
    mpfr_set_z_2exp(largest_, z_, narrow_emax_ - info_.precision, MPFR_RNDN);
  }
  ~MpfrFormat() {
    for (mpfr_ptr p : {x_, y_, a_, b_, largest_}) mpfr_clear(p);
    mpz_clear(z_);
  }
  MpfrFormat(const MpfrFormat&) = delete;
  MpfrFormat& operator=(const MpfrFormat&) = delete;

  Outcome Read(const std::string& text) {
    return Compute([&](mpfr_ptr r) {
      char* end = nullptr;
      const int ternary = mpfr_strtofr(r, text.c_str(), &end, 10, MPFR_RNDN);
      EXPECT_EQ(*end, '\0') << "MPFR stopped reading " << text.substr(0, 80);
      return ternary;
    });
  }

  Outcome Arithmetic(IeeeOp op, StoredValue a, StoredValue b) {
    Load(a_, a);
    Load(b_, b);
    return Compute([&](mpfr_ptr r) {
      switch (op) {
        case IeeeOp::kAdd:
          return mpfr_add(r, a_, b_, MPFR_RNDN);
        case IeeeOp::kSubtract:
          return mpfr_sub(r, a_, b_, MPFR_RNDN);
        case IeeeOp::kMultiply:
          return mpfr_mul(r, a_, b_, MPFR_RNDN);
        case IeeeOp::kDivide:
          break;
      }
      return mpfr_div(r, a_, b_, MPFR_RNDN);
    });
  }

 private:
  // The operation into y_ with the whole exponent range, for the conditions,
  // and into x_ with the format's, for the result.
  template <typename Operation>
  Outcome Compute(Operation operation) {
    mpfr_clear_flags();
    operation(y_);
    FpConditions conditions;
    if (mpfr_nanflag_p()) conditions |= FpCondition::kInvalid;
    if (mpfr_divby0_p()) conditions |= FpCondition::kZeroDivide;

    mpfr_set_emin(narrow_emin_);
    mpfr_set_emax(narrow_emax_);
    int ternary = operation(x_);
    ternary = mpfr_check_range(x_, ternary, MPFR_RNDN);
    ternary = mpfr_subnormalize(x_, ternary, MPFR_RNDN);
    mpfr_set_emin(wide_emin_);
    mpfr_set_emax(wide_emax_);

    const bool negative = mpfr_signbit(x_) != 0;
    if (mpfr_nan_p(x_)) return {true, {}, conditions};
    if (mpfr_number_p(y_) && mpfr_cmpabs(y_, largest_) > 0) {
      conditions |= FpCondition::kOverflow | FpCondition::kInexact;
      return {false, Infinity(negative), conditions};
    }
    if (mpfr_inf_p(x_)) return {false, Infinity(negative), conditions};
    if (ternary != 0) {
      conditions |= FpCondition::kInexact;
      // Tiny: below 2^(1 - bias) = 0.1b x 2^(2 - bias).
      if (!mpfr_zero_p(y_) && mpfr_get_exp(y_) < 2 - info_.bias) {
        conditions |= FpCondition::kUnderflow;
      }
    }
    return {false, Encode(negative), conditions};
  }

  // The infinity of the sign; in E4M3 the NaN of the sign stands for it.
  StoredValue Infinity(bool negative) const {
    const Uint128 fraction = OneNaNFormat(format_) ? info_.fraction_mask : 0;
    return FromFields(format_, negative, info_.max_exponent, fraction, true);
  }

  // x_, a value of the format, as its pattern.
  StoredValue Encode(bool negative) {
    if (mpfr_zero_p(x_)) return FromFields(format_, negative, 0, 0, false);
    const mpfr_exp_t e = mpfr_get_z_2exp(z_, x_);  // |x| = |z| x 2^e
    mpz_abs(z_, z_);
    const Uint128 m = FromMpz(z_);
    const int64_t top = BitLength(m) - 1 + static_cast<int64_t>(e);  // 2^top <= |x|
    const int64_t biased = top + info_.bias;
    // The place of the fraction's last bit: of the binade, or of the denormals.
    const int64_t last =
        biased >= 1 ? top - info_.fraction_bits : 1 - info_.bias - info_.fraction_bits;
    const int64_t shift = static_cast<int64_t>(e) - last;
    Uint128 significand = m;
    if (shift >= 0) {
      significand <<= shift;
    } else {
      EXPECT_TRUE((m & ((Uint128{1} << -shift) - 1)) == 0) << "not on the format's grid";
      significand >>= -shift;
    }
    return FromFields(format_, negative, biased >= 1 ? static_cast<uint32_t>(biased) : 0,
                      significand & info_.fraction_mask, biased >= 1);
  }

  // A pattern into an MPFR number, exactly.
  void Load(mpfr_ptr r, StoredValue v) {
    const StoredFields f = Fields(v);
    const ValueClass c = Classify(v);
    if (c == ValueClass::kQuietNaN || c == ValueClass::kSignallingNaN) {
      mpfr_set_nan(r);
      return;
    }
    if (c == ValueClass::kInfinity) {
      mpfr_set_inf(r, f.sign ? -1 : 1);
      return;
    }
    const Uint128 m = f.exponent != 0 ? f.fraction | info_.integer_bit : f.fraction;
    const int64_t power =
        static_cast<int64_t>(f.exponent != 0 ? f.exponent : 1) - info_.bias - info_.fraction_bits;
    ToMpz(z_, m);
    mpfr_set_z_2exp(r, z_, static_cast<mpfr_exp_t>(power), MPFR_RNDN);  // exact: p bits
    if (f.sign) mpfr_neg(r, r, MPFR_RNDN);
  }

  FloatFormat format_;
  FormatInfo info_;
  mpfr_exp_t wide_emin_, wide_emax_;
  mpfr_exp_t narrow_emin_ = 0, narrow_emax_ = 0;
  mpfr_t x_, y_, a_, b_;
  mpfr_t largest_;
  mpz_t z_;
};

// --- Random patterns and texts ---------------------------------------------------------

// Patterns heavy on the edges: zero, the denormals and the first binade, the
// top binades, the binades around 1, fractions of few bits or all ones.
class RandomPatterns {
 public:
  RandomPatterns(FloatFormat format, uint64_t seed)
      : format_(format), info_(Info(format)), rng_(seed) {}

  StoredValue Any() {
    const uint32_t top = info_.max_exponent;
    uint32_t exponent = static_cast<uint32_t>(rng_() % (top + 1));
    Uint128 fraction = (Uint128{rng_()} << 64 | rng_()) & info_.fraction_mask;
    switch (rng_() % 8) {
      case 0:
        exponent = static_cast<uint32_t>(rng_() % 3);
        break;
      case 1:
        exponent = top - 1 - static_cast<uint32_t>(rng_() % 2);
        break;
      case 2: {
        const int near_one = info_.bias - 3 + static_cast<int>(rng_() % 7);
        exponent = static_cast<uint32_t>(std::clamp(near_one, 0, static_cast<int>(top)));
        break;
      }
      case 3:
        fraction &= ~(info_.fraction_mask >> (1 + rng_() % 4));  // a few leading bits
        break;
      case 4:
        fraction = info_.fraction_mask - (rng_() % 2);
        break;
      default:
        break;
    }
    if (exponent == top && rng_() % 8 != 0) exponent = top - 1;  // infinities and NaNs now and then
    return FromFields(format_, (rng_() & 1) != 0, exponent, fraction, exponent != 0);
  }

  // A finite pattern.
  StoredValue Finite() {
    for (;;) {
      const StoredValue v = Any();
      const ValueClass c = Classify(v);
      if (c != ValueClass::kInfinity && c != ValueClass::kQuietNaN &&
          c != ValueClass::kSignallingNaN) {
        return v;
      }
    }
  }

  // A second operand: often a close neighbour of the first, with either
  // sign, for cancellation and for quotients near 1.
  StoredValue Near(StoredValue a) {
    if (rng_() % 3 != 0) return Any();
    const Uint128 step = rng_() % 4;
    const Uint128 bits = rng_() & 1 ? a.Bits() + step : a.Bits() - step;
    const Uint128 flip = rng_() & 1 ? info_.sign_mask : 0;
    return StoredValue::FromBits(format_, bits ^ flip);
  }

 private:
  FloatFormat format_;
  FormatInfo info_;
  std::mt19937_64 rng_;
};

// Decimal texts of a format: exact values, the exact midpoints between
// neighbours (ties), a little above and below them far down the digits, and
// random digit strings with exponents from below the smallest denormal to
// beyond the largest value. The overflow edge and the edge to zero are the
// midpoints above the largest value and above zero.
class DecimalTexts {
 public:
  DecimalTexts(FloatFormat format, uint64_t seed)
      : info_(Info(format)), patterns_(format, seed), rng_(seed * 31 + 7) {
    // Powers of ten of the smallest denormal and the largest value: 0.30103 > log10(2).
    lowest_ = static_cast<int>((1 - info_.bias - info_.fraction_bits) * 0.30103) - 3;
    highest_ = static_cast<int>((info_.bias + 1) * 0.30103) + 2;
  }

  std::string Next() {
    const bool negative = rng_() % 2 != 0;
    const StoredFields f = Fields(patterns_.Finite());
    const Uint128 m = f.exponent != 0 ? f.fraction | info_.integer_bit : f.fraction;
    const int64_t power =
        static_cast<int64_t>(f.exponent != 0 ? f.exponent : 1) - info_.bias - info_.fraction_bits;
    const auto mid = [&] { return DigitsOf(2 * m + 1, power - 1); };
    switch (rng_() % 6) {
      case 0:
        return Shaped(negative, DigitsOf(m, power));
      case 1:
        return Shaped(negative, mid());
      case 2: {  // just above the midpoint
        ExactDigits above = mid();
        const std::size_t zeros = rng_() % 30;
        above.digits += std::string(zeros, '0') + "1";
        above.exponent -= static_cast<int64_t>(zeros) + 1;
        return Shaped(negative, above);
      }
      case 3: {  // just below it: its last digit (not 0) one less, then nines
        ExactDigits below = mid();
        --below.digits.back();
        const std::size_t nines = 1 + rng_() % 30;
        below.digits += std::string(nines, '9');
        below.exponent -= static_cast<int64_t>(nines);
        return Shaped(negative, below);
      }
      default: {
        const std::size_t count = rng_() % 8 == 0 ? 20 + rng_() % 60 : 1 + rng_() % 20;
        ExactDigits d;
        d.digits = std::to_string(1 + rng_() % 9);
        while (d.digits.size() < count) d.digits += static_cast<char>('0' + rng_() % 10);
        const int leading =
            lowest_ + static_cast<int>(rng_() % static_cast<uint64_t>(highest_ - lowest_ + 1));
        d.exponent = leading - static_cast<int64_t>(count) + 1;
        return Shaped(negative, d);
      }
    }
  }

 private:
  // Scientific notation, or plain where the exponent is small: with leading
  // zeros after the point, or the point inside the digits.
  std::string Shaped(bool negative, const ExactDigits& d) {
    const int64_t n = static_cast<int64_t>(d.digits.size());
    if (rng_() % 2 == 0 || d.exponent < -60 || d.exponent > 30) return ScientificText(negative, d);
    std::string out = negative ? "-" : "";
    if (d.exponent >= 0)
      return out + d.digits + std::string(static_cast<std::size_t>(d.exponent), '0');
    if (n + d.exponent > 0) {
      const auto split = static_cast<std::size_t>(n + d.exponent);
      return out + d.digits.substr(0, split) + "." + d.digits.substr(split);
    }
    return out + "." + std::string(static_cast<std::size_t>(-(n + d.exponent)), '0') + d.digits;
  }

  FormatInfo info_;
  RandomPatterns patterns_;
  std::mt19937_64 rng_;
  int lowest_ = 0, highest_ = 0;
};

// --- The comparisons --------------------------------------------------------------------

struct FormatCase {
  FloatFormat format;
  // The part of FormatCases() that the decimal comparison runs: 1 all, 8 an
  // eighth (binary128's midpoints have up to 11,500 digits).
  int reading_share;
};

const FormatCase kFormats[] = {
    {FloatFormat::kBinary16, 1},     {FloatFormat::kBfloat16, 1},
    {FloatFormat::kTf32, 1},         {FloatFormat::kE5M2, 1},
    {FloatFormat::kE4M3, 1},         {FloatFormat::kBinary128, 8},
    {*FloatFormat::Custom(2, 1), 1}, {*FloatFormat::Custom(3, 2), 1},
    {*FloatFormat::Custom(6, 9), 1}, {*FloatFormat::Custom(15, 112), 8},
};

class LikeMpfr : public testing::TestWithParam<FormatCase> {
 protected:
  FloatFormat Format() const { return GetParam().format; }
  int ReadingCases() const { return FormatCases() / GetParam().reading_share; }
  std::string Name() const { return std::string(Info(Format()).name); }
};

INSTANTIATE_TEST_SUITE_P(Formats, LikeMpfr, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& param) {
                           return std::string(Info(param.param.format).name);
                         });

TEST_P(LikeMpfr, RoundDecimalReadsEachTextOnce) {
  MpfrFormat mpfr(Format());
  DecimalTexts texts(Format(), 0xDEC + static_cast<uint64_t>(Info(Format()).bits));
  int mismatches = 0;
  for (int i = 0; i < ReadingCases(); ++i) {
    const std::string text = texts.Next();
    const std::optional<DecimalNumber> number = ParseDecimalText(text);
    ASSERT_TRUE(number.has_value()) << text.substr(0, 100);
    const FpResult<StoredValue> got = RoundDecimal(*number, Format());
    const Outcome expected = mpfr.Read(text);
    const bool same = got.value == expected.value && got.conditions == expected.conditions;
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << Name() << " " << Escaped(text, 120) << "\n got " << Describe(got)
                    << " expected " << Show(expected);
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << ReadingCases();
}

constexpr IeeeOp kOps[] = {IeeeOp::kAdd, IeeeOp::kSubtract, IeeeOp::kMultiply, IeeeOp::kDivide};
constexpr const char* kOpNames[] = {"+", "-", "*", "/"};

TEST_P(LikeMpfr, IeeeArithmeticRoundsEachResultOnce) {
  MpfrFormat mpfr(Format());
  RandomPatterns patterns(Format(), 0xA417 + static_cast<uint64_t>(Info(Format()).bits));
  int mismatches = 0;
  for (int i = 0; i < FormatCases(); ++i) {
    const StoredValue a = patterns.Any();
    const StoredValue b = patterns.Near(a);
    for (std::size_t k = 0; k < std::size(kOps); ++k) {
      const FpResult<StoredValue> got = IeeeArithmetic(kOps[k], a, b);
      const Outcome expected = mpfr.Arithmetic(kOps[k], a, b);
      // NaN results by their class only; the conditions where no operand is
      // a NaN (MPFR has no signalling NaNs).
      bool same = expected.nan ? IsNaN(got.value) : got.value == expected.value;
      if (!IsNaN(a) && !IsNaN(b)) same = same && got.conditions == expected.conditions;
      if (!same && ++mismatches <= 10) {
        ADD_FAILURE() << Name() << " " << HexView(a) << " " << kOpNames[k] << " " << HexView(b)
                      << "\n got " << Describe(got) << " expected " << Show(expected);
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << 4 * FormatCases();
}

// The edges of the range, where the emulation and the reader must agree
// with the rules themselves: the overflow midpoints (half's 65520 and E4M3's
// 464), the midpoint between zero and the smallest denormal, and tininess
// after rounding: 4095 x 2^-26 rounds to 11 bits as 2^-14, a normal, so it
// is inexact without underflow, while 2047 x 2^-25 stays tiny at 11 bits
// and then rounds to the even 2^-14 with underflow.
TEST(LikeMpfrReference, TheEdgesOfTheRange) {
  struct Case {
    FloatFormat format;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {FloatFormat::kBinary16, "65519.99", "7BFF {P}"},
      {FloatFormat::kBinary16, "65520", "7C00 {OP}"},
      {FloatFormat::kBinary16, "-1e5", "FC00 {OP}"},
      {FloatFormat::kBinary16, "2.98023223876953125e-8", "0000 {UP}"},
      {FloatFormat::kBinary16, "2.98023223876953126e-8", "0001 {UP}"},
      {FloatFormat::kBinary16, "0.00006102025508880615234375", "0400 {P}"},
      {FloatFormat::kBinary16, "0.0000610053539276123046875", "0400 {UP}"},
      {FloatFormat::kBinary16, "6.103515625e-5", "0400 {}"},
      {FloatFormat::kE4M3, "464", "7E {P}"},
      {FloatFormat::kE4M3, "-464.5", "FF {OP}"},
      {FloatFormat::kE4M3, "1e-9", "00 {UP}"},
  };
  for (const Case& c : cases) {
    MpfrFormat mpfr(c.format);
    EXPECT_EQ(Show(mpfr.Read(c.text)), c.expected) << c.text;
    EXPECT_EQ(Describe(RoundDecimal(*ParseDecimalText(c.text), c.format)), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace duvrel
