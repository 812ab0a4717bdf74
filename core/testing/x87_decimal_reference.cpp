/*
 * Parses decimal text by hand and computes its value on the x87 unit. A syntax pass first gathers
 * the digits without their mark, the count of digits after it and the exponent. The digits are
 * then folded into one number, which is scaled once by a power of ten built from up to three table
 * factors. The steps' flags are merged, so an overflow in any of them rejects the text.
 */
#include "x87_decimal_reference.h"

#include <bit>
#include <cassert>
#include <string>

#include "../src/powers_of_ten.h"
#include "x87_reference.h"

namespace duvrel::x87 {

namespace {

// A small integer, loaded into the unit from its binary64 form.
Extended Small(int n) { return Load(std::bit_cast<uint64_t>(static_cast<double>(n))).value; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FpResult<Extended> ScaleByPowerOfTen(Extended x, int64_t e) {
  assert(e < 5120);
  if (e == 0) return {x, {}};
  if (e <= -5120) return {Extended{}, {}};
  const Op op = e > 0 ? Op::kMultiply : Op::kDivide;
  const int64_t a = e > 0 ? e : -e;
  // For e = 1234 the factors are 10^18, 10^(32*6) and 10^(512*2); |e| stays below 5120, so k is at
  // most 9.
  FpResult<Extended> r = Arith(op, x, powers_of_ten::kSmall[a % 32]);
  const int64_t j = (a / 32) % 16, k = a / 512;
  if (j != 0) {
    const FpResult<Extended> s = Arith(op, r.value, powers_of_ten::kMiddle[j]);
    r = {s.value, r.conditions | s.conditions};
  }
  if (k != 0) {
    const FpResult<Extended> s = Arith(op, r.value, powers_of_ten::kLarge[k]);
    r = {s.value, r.conditions | s.conditions};
  }
  return r;
}

std::optional<Extended> ReadDecimal(std::string_view text, char decimal_mark) {
  // First the syntax, collecting the parts; no arithmetic yet.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool minus = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  std::string digits;
  int64_t fraction_digits = 0;
  const size_t mantissa_start = i;
  while (i < n && IsDigit(text[i])) digits += text[i++];
  if (i < n && text[i] == decimal_mark) {
    ++i;
    while (i < n && IsDigit(text[i])) {
      digits += text[i++];
      ++fraction_digits;
    }
  }
  // A lone mark has moved i, so "." reads as zero, while "", "-" and "e5" stop here.
  if (i == mantissa_start) return std::nullopt;
  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_minus = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent_minus = text[i++] == '-';
    int64_t value = 0;
    while (i < n && IsDigit(text[i])) {
      value = value * 10 + (text[i++] - '0');
      // Any digit after this point stays unread and fails the i != n check: "1e4999" passes,
      // "1e5000" does not.
      if (value >= 500) break;
    }
    exponent = exponent_minus ? -value : value;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;

  // Then the value, every step on the unit.
  const Extended ten = Small(10);
  Extended acc{};  // +0
  FpConditions raised;
  for (char c : digits) {
    const FpResult<Extended> times_ten = Arith(Op::kMultiply, acc, ten);
    const FpResult<Extended> plus_digit = Arith(Op::kAdd, times_ten.value, Small(c - '0'));
    acc = plus_digit.value;
    raised |= times_ten.conditions | plus_digit.conditions;
  }
  const FpResult<Extended> scaled = ScaleByPowerOfTen(acc, exponent - fraction_digits);
  raised |= scaled.conditions;
  if (raised.Has(FpCondition::kOverflow)) return std::nullopt;
  // The sign is applied last, so "-0" gives a negative zero.
  return minus ? Negate(scaled.value) : scaled.value;
}

}  // namespace duvrel::x87
