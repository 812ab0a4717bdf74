#include "duvrel/decimal_input.h"

#include <algorithm>
#include <cstdint>

#include "duvrel/errors.h"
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

}  // namespace

std::optional<DecimalNumber> ParseDecimalText(std::string_view text, char decimal_mark) {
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
    for (; p != end && IsDigit(*p) && exponent < kExponentReadLimit; ++p) {
      exponent = exponent * 10 + (*p - '0');
    }
    number.exponent = negative_exponent ? -exponent : exponent;
  }

  while (p != end && *p == ' ') ++p;
  if (p != end) return std::nullopt;
  return number;
}

Extended TextToExtended(std::string_view text, char decimal_mark) {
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

FpResult<Extended> ScaleByPowerOfTen(Extended x, int32_t e) {
  if (e == 0) return {x, {}};
  // Tested before negating e, which could overflow for the most negative e.
  if (e <= kZeroScale) return {Extended{}, {}};
  return e > 0 ? ApplyPowersOfTen<Multiply>(x, static_cast<uint32_t>(e))
               : ApplyPowersOfTen<Divide>(x, static_cast<uint32_t>(-e));
}

}  // namespace duvrel
