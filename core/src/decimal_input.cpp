#include "duvrel/decimal_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal_input_paths.h"
#include "duvrel/errors.h"
#include "normal_wide_arithmetic.h"
#include "powers_of_ten.h"

namespace duvrel {

namespace {

constexpr Extended kTen{0xA000000000000000, 0x3FFF + 3};

// The digits 0 to 9 in the wide format.
constexpr Extended kDigits[10] = {
    {0, 0},
    {0x8000000000000000, 0x3FFF},
    {0x8000000000000000, 0x4000},
    {0xC000000000000000, 0x4000},
    {0x8000000000000000, 0x4001},
    {0xA000000000000000, 0x4001},
    {0xC000000000000000, 0x4001},
    {0xE000000000000000, 0x4001},
    {0x8000000000000000, 0x4002},
    {0x9000000000000000, 0x4002},
};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool RaisedOverflow(FpConditions c) { return c.Has(FpCondition::kOverflow); }

// The exponent's digits stop being read once their value reaches this; the
// digit after it, if any, is then left over and rejects the text.
constexpr int32_t kExponentReadLimit = 500;
// Read in full, an exponent stops growing here: far beyond every format's
// range either way, and far from int32_t's limits.
constexpr int32_t kExponentSaturation = 100'000'000;

// Below this scale ScaleByPowerOfTen gives +0 whatever it scales.
constexpr int32_t kZeroScale = -5120;

// The mantissa's digits, taken in one at a time: acc := acc * 10 + digit,
// each step rounded to the wide format. While the digits form an integer
// below 2^64 both steps are exact, so the value is kept as a plain integer;
// the first digit that would carry it past 2^64 moves it to the wide format,
// where the two roundings per digit really happen.
class DigitAccumulator {
 public:
  // Takes in the digits, all "0" to "9".
  void Read(std::string_view digits) {
    const char* p = digits.data();
    const char* const end = p + digits.size();
    // Any 19 digits form an integer below 10^19 < 2^64: the first 19 need
    // no overflow check.
    const char* const exact_end = p + std::min<std::ptrdiff_t>(exact_room_, end - p);
    const char* const start = p;
    for (; p != exact_end; ++p) {
      integer_ = integer_ * 10 + static_cast<unsigned>(*p - '0');
    }
    exact_room_ -= static_cast<int>(p - start);
    for (; p != end; ++p) Push(static_cast<unsigned>(*p - '0'));
  }

  bool Overflowed() const { return overflowed_; }
  Extended Value() const { return wide_ ? value_ : ExtendedFromUint64(integer_); }

 private:
  void Push(unsigned digit) {
    if (!wide_) {
      uint64_t next;
      if (!__builtin_mul_overflow(integer_, uint64_t{10}, &next) &&
          !__builtin_add_overflow(next, uint64_t{digit}, &next)) {
        integer_ = next;
        return;
      }
      wide_ = true;
      value_ = ExtendedFromUint64(integer_);
    }
    // Once the wide value has overflowed the text is rejected anyway, and
    // the infinity stays an infinity: the remaining digits only need to be
    // read for their syntax. This keeps a long text at a cheap byte scan.
    if (overflowed_) return;
    const FpResult<Extended> times_ten = Multiply(value_, kTen);
    const FpResult<Extended> plus_digit = Add(times_ten.value, kDigits[digit]);
    value_ = plus_digit.value;
    overflowed_ = RaisedOverflow(times_ten.conditions | plus_digit.conditions);
  }

  uint64_t integer_ = 0;
  int exact_room_ = 19;
  Extended value_;
  bool wide_ = false;
  bool overflowed_ = false;
};

// x op 10^a, 0 < a: the small, middle and large power that a selects, each
// applied with its own rounding. One instance for each direction keeps the
// choice between products and quotients out of the steps.
template <FpResult<Extended> (*kOp)(Extended, Extended)>
FpResult<Extended> ApplyPowersOfTen(Extended x, uint32_t a) {
  FpConditions raised;
  const auto apply = [&x, &raised](Extended power) {
    const FpResult<Extended> step = kOp(x, power);
    x = step.value;
    raised |= step.conditions;
  };
  apply(powers_of_ten::kSmall[a % 32]);
  const uint32_t q = a / 32;
  if (q % 16 != 0) apply(powers_of_ten::kMiddle[q % 16]);
  uint32_t k = q / 16;
  // The reader never scales by more than 10^4999 (k <= 9), and quotients
  // stop at 10^5119. A larger product is still answered, by applying the
  // largest power as often as it takes; the value is an infinity or a zero
  // (or a NaN) long before a large a runs out, and stays so.
  for (; k > 9 && !x.IsInf() && !x.IsZero() && !x.IsNaN(); k -= 9) {
    apply(powers_of_ten::kLarge[9]);
  }
  if (k != 0 && k <= 9) apply(powers_of_ten::kLarge[k]);
  return {x, raised};
}

// The quick path's limits. Up to 19 significant digits form an integer
// below 10^19 < 2^64, so that accumulating them is exact. With such an
// integer m (1 <= m < 10^19) and a scale of at most 4900 either way, every
// product or quotient lies between 10^-4901 and 10^4920, inside the wide
// format's normal range (about 3.4e-4932 to 1.2e4932): no overflow, no
// denormal, no zero.
constexpr int kShortDigits = 19;
constexpr int64_t kShortScaleLimit = 4900;

// The number of digits from the first non-zero one on, in the digits from
// begin to end (the mark, if any, at mark).
int64_t SignificantDigits(const char* begin, const char* end, const char* mark) {
  const char* p = begin;
  while (p != end && (*p == '0' || p == mark)) ++p;
  return (end - p) - (mark != nullptr && mark >= p ? 1 : 0);
}

// The digits among the next eight bytes (all readable) up to the first
// other byte, and their value, the first digit the most significant.
struct EightBytes {
  int count;
  uint64_t value;
};
inline EightBytes LeadingDigits(const char* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  // Byte i is the text's byte i. XOR with "0" maps exactly the digits to 0
  // to 9; a byte is not a digit when adding 0x76 to it reaches its top bit,
  // or the top bit was set already. A carry out of a byte can only come
  // from a non-digit and only spoils the bytes after it, so the lowest
  // flagged byte is the first non-digit.
  const uint64_t values = bytes ^ 0x3030303030303030;
  const uint64_t others = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
  const int count = std::countr_zero(others) / 8;  // 8 when all are digits
  // The digits moved to the top bytes, zeros below them (in two steps, as a
  // shift by 64 would be undefined), then combined pairwise: bytes into
  // two-digit numbers, those into four-digit ones, those into one number.
  const int shift = 4 * (8 - count);
  uint64_t v = (values << shift) << shift;
  v = v * 10 + (v >> 8);
  constexpr uint64_t kMask = 0x000000FF000000FF;
  constexpr uint64_t kHundreds = 100 + (uint64_t{1000000} << 32);
  constexpr uint64_t kOnes = 1 + (uint64_t{10000} << 32);
  v = (((v & kMask) * kHundreds) + (((v >> 16) & kMask) * kOnes)) >> 32;
  return {count, v};
}

constexpr uint64_t kTenTo[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A run of digits taken in: where it ends, and the accumulator after it.
struct DigitRun {
  const char* end;
  uint64_t m;
};

// Takes in the digits from p on, m := m * 10 + digit modulo 2^64, eight
// bytes at a time while eight are left.
inline DigitRun AccumulateDigits(const char* p, const char* end, uint64_t m) {
  while (end - p >= 8) {
    const EightBytes eight = LeadingDigits(p);
    m = m * kTenTo[eight.count] + eight.value;
    p += eight.count;
    if (eight.count != 8) return {p, m};
  }
  for (; p != end && IsDigit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  return {p, m};
}

// A power of ten from one of the tables, ready for both directions.
struct ScalingPower {
  normal_wide::Normal value;
  uint64_t reciprocal;
};

template <std::size_t n>
constexpr std::array<ScalingPower, n> ScalingPowers(const Extended (&powers)[n]) {
  std::array<ScalingPower, n> out{};
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = {normal_wide::FromExtended(powers[i]), normal_wide::Reciprocal(powers[i].signif)};
  }
  return out;
}

constexpr auto kSmallPowers = ScalingPowers(powers_of_ten::kSmall);
constexpr auto kMiddlePowers = ScalingPowers(powers_of_ten::kMiddle);
constexpr auto kLargePowers = ScalingPowers(powers_of_ten::kLarge);

constexpr normal_wide::Normal MultiplyBy(normal_wide::Normal x, const ScalingPower& power) {
  return normal_wide::Multiply(x, power.value);
}
constexpr normal_wide::Normal DivideBy(normal_wide::Normal x, const ScalingPower& power) {
  return normal_wide::Divide(x, power.value, power.reciprocal);
}

// m * 10^a or m / 10^a with the powers and the roundings of
// ApplyPowersOfTen, for a normal m and a <= kShortScaleLimit.
template <normal_wide::Normal (*kOp)(normal_wide::Normal, const ScalingPower&)>
[[gnu::always_inline]] inline normal_wide::Normal ApplyPowersOfTenToNormal(normal_wide::Normal m,
                                                                           uint32_t a) {
  m = kOp(m, kSmallPowers[a % 32]);
  const uint32_t q = a / 32;
  if (q % 16 != 0) m = kOp(m, kMiddlePowers[q % 16]);
  if (q / 16 != 0) m = kOp(m, kLargePowers[q / 16]);
  return m;
}

// ReadShortDecimal, inlined into TextToExtended: true and the value in x,
// or false. Where a branch would go either way from one text to the next
// (a sign or not, "+" or "-"), the choice is made by arithmetic instead, as
// a mispredicted branch costs more than the whole of the arithmetic.
// Where number is given, the text's number goes there too.
[[gnu::always_inline]] inline bool ReadShort(std::string_view text, char decimal_mark, Extended& x,
                                             ShortDecimal* number = nullptr) {
  // The syntax of ParseDecimalText, checked in the same order, with the
  // digits accumulated as they are read.
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end) {
    negative = *p == '-';
    p += negative || *p == '+' ? 1 : 0;
  }

  // The digits before and after the mark, taken in as one integer m. Up to
  // kShortDigits of them form an integer below 10^19 < 2^64, exact. More
  // digits may still hold no more than kShortDigits significant ones, the
  // others being leading zeros, which leave m at 0; only then are they
  // counted. Beyond that m has wrapped around, and the text is left to the
  // step-by-step reader.
  const char* const mantissa_start = p;
  DigitRun run = AccumulateDigits(p, end, 0);
  const char* mark = nullptr;
  int64_t fraction_digits = 0;
  if (run.end != end && *run.end == decimal_mark) {
    mark = run.end;
    run = AccumulateDigits(mark + 1, end, run.m);
    fraction_digits = run.end - (mark + 1);
  }
  p = run.end;
  if (p == mantissa_start) return false;
  const uint64_t m = run.m;
  const int64_t digits = (p - mantissa_start) - (mark != nullptr ? 1 : 0);
  if (digits > kShortDigits && SignificantDigits(mantissa_start, p, mark) > kShortDigits) {
    return false;
  }

  int32_t exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negative_exponent = false;
    if (p != end) {
      negative_exponent = *p == '-';
      p += negative_exponent || *p == '+' ? 1 : 0;
    }
    for (; p != end && IsDigit(*p) && exponent < kExponentReadLimit; ++p) {
      exponent = exponent * 10 + (*p - '0');
    }
    const int32_t flip = negative_exponent ? -1 : 0;
    exponent = (exponent ^ flip) - flip;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end) return false;

  // Zero times or over any power of ten is +0, whatever the scale.
  if (m == 0) {
    x = negative ? Extended{}.Negated() : Extended{};
    if (number != nullptr) *number = {negative, 0, 0};
    return true;
  }
  const int64_t scale = exponent - fraction_digits;
  if (scale > kShortScaleLimit || scale < -kShortScaleLimit) return false;
  if (number != nullptr) *number = {negative, m, scale};

  const int shift = std::countl_zero(m);
  normal_wide::Normal n{m << shift, 63 - shift};
  if (scale > 0) {
    n = ApplyPowersOfTenToNormal<MultiplyBy>(n, static_cast<uint32_t>(scale));
  } else if (scale < 0) {
    n = ApplyPowersOfTenToNormal<DivideBy>(n, static_cast<uint32_t>(-scale));
  }
  x = normal_wide::ToExtended(n, negative);
  return true;
}

}  // namespace

std::optional<DecimalNumber> ParseDecimalText(std::string_view text, char decimal_mark,
                                              ExponentDigits exponent_digits) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto digits_from = [&p, end] {
    const char* const start = p;
    while (p != end && IsDigit(*p)) ++p;
    return std::string_view(start, static_cast<std::size_t>(p - start));
  };

  while (p != end && *p == ' ') ++p;

  DecimalNumber number;
  if (p != end && (*p == '+' || *p == '-')) {
    number.negative = *p == '-';
    ++p;
  }

  // The checks come in the order of the syntax (digits, then the mark), so a
  // mark that is itself a digit or a blank is still read the same way.
  const char* const mantissa_start = p;
  number.integer_digits = digits_from();
  if (p != end && *p == decimal_mark) {
    ++p;
    number.fraction_digits = digits_from();
  }
  if (p == mantissa_start) return std::nullopt;

  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negative_exponent = false;
    if (p != end && (*p == '+' || *p == '-')) {
      negative_exponent = *p == '-';
      ++p;
    }
    int32_t exponent = 0;
    if (exponent_digits == ExponentDigits::kAll) {
      for (; p != end && IsDigit(*p); ++p) {
        exponent = std::min(exponent * 10 + (*p - '0'), kExponentSaturation);
      }
    } else {
      for (; p != end && IsDigit(*p) && exponent < kExponentReadLimit; ++p) {
        exponent = exponent * 10 + (*p - '0');
      }
    }
    number.exponent = negative_exponent ? -exponent : exponent;
  }

  while (p != end && *p == ' ') ++p;
  if (p != end) return std::nullopt;
  return number;
}

Extended TextToExtended(std::string_view text, char decimal_mark) {
  Extended x;
  if (ReadShort(text, decimal_mark, x)) return x;
  return decimal_input::ReadStepByStep(text, decimal_mark);
}

ExtendedReading ReadExtended(std::string_view text, char decimal_mark) {
  ShortDecimal number;
  Extended x;
  if (ReadShort(text, decimal_mark, x, &number)) return {x, number};
  return {decimal_input::ReadStepByStep(text, decimal_mark), std::nullopt};
}

Extended decimal_input::ReadStepByStep(std::string_view text, char decimal_mark) {
  // The reader's own environment has every condition masked: the software
  // arithmetic only reports conditions, and of those just an overflow of the
  // wide range matters here, as a rejected text. Nothing is trapped, nothing
  // is left behind.
  const std::optional<DecimalNumber> number = ParseDecimalText(text, decimal_mark);
  if (!number) throw EConvertError(text);

  DigitAccumulator acc;
  acc.Read(number->integer_digits);
  acc.Read(number->fraction_digits);
  if (acc.Overflowed()) throw EConvertError(text);

  // The exponent is at most 4999, so the scale is too; at the other end every
  // scale from -5120 down gives the same +0, which also keeps it in range. The
  // fraction's length is a size: even gigabytes of digits are counted exactly.
  const int64_t scale = std::max<int64_t>(
      number->exponent - static_cast<int64_t>(number->fraction_digits.size()), kZeroScale);
  const FpResult<Extended> scaled = ScaleByPowerOfTen(acc.Value(), static_cast<int32_t>(scale));
  if (RaisedOverflow(scaled.conditions)) throw EConvertError(text);

  return number->negative ? scaled.value.Negated() : scaled.value;
}

std::optional<Extended> decimal_input::ReadShortDecimal(std::string_view text, char decimal_mark) {
  Extended x;
  if (!ReadShort(text, decimal_mark, x)) return std::nullopt;
  return x;
}

FpResult<Extended> ScaleByPowerOfTen(Extended x, int32_t e) {
  if (e == 0) return {x, {}};
  // Tested before negating e, which could overflow for the most negative e.
  if (e <= kZeroScale) return {Extended{}, {}};
  return e > 0 ? ApplyPowersOfTen<Multiply>(x, static_cast<uint32_t>(e))
               : ApplyPowersOfTen<Divide>(x, static_cast<uint32_t>(-e));
}

}  // namespace duvrel
