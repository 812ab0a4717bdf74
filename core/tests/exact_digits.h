// The exact decimal digits of a binary number m x 2^k, by schoolbook
// multiplication in base 10^9, for the format tests to hold the core's texts
// against. Slow and plain on purpose: it shares nothing with the core's
// decimal writer. A binary128 denormal (some 11,500 digits) takes a few
// milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "duvrel/uint128.h"

namespace duvrel {

// digits x 10^exponent: digits without leading or trailing zeros ("0" for
// zero, with exponent 0).
struct ExactDigits {
  std::string digits;
  int64_t exponent = 0;
};

// m x 2^k exactly. For k < 0 it is m x 5^-k x 10^k.
inline ExactDigits DigitsOf(Uint128 m, int64_t k) {
  if (m == 0) return {"0", 0};
  constexpr uint64_t kBase = 1'000'000'000;
  std::vector<uint64_t> limbs;  // least significant first, each below kBase
  for (; m != 0; m /= kBase) limbs.push_back(static_cast<uint64_t>(m % kBase));
  // factor <= 5^13 < 1.23e9: a limb times it plus a carry stays below 2^64.
  const auto multiply = [&limbs](uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : limbs) {
      const uint64_t t = limb * factor + carry;
      limb = t % kBase;
      carry = t / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs.push_back(carry % kBase);
  };
  ExactDigits d;
  if (k >= 0) {
    for (; k >= 29; k -= 29) multiply(uint64_t{1} << 29);
    multiply(uint64_t{1} << k);
  } else {
    d.exponent = k;
    constexpr uint64_t kFiveTo13 = 1'220'703'125;
    for (k = -k; k >= 13; k -= 13) multiply(kFiveTo13);
    uint64_t rest = 1;
    for (; k > 0; --k) rest *= 5;
    multiply(rest);
  }
  d.digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    d.digits += std::string(9 - part.size(), '0') + part;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// The layout of ExactDecimal: plain notation when the leading digit's place
// is 10^-7 to 10^20, else d.ddd...e[+|-]NN with at least two exponent digits.
//   ("15", -1) -> "1.5", ("1", 21) -> "1e+21", ("5", -8) -> "5e-08"
inline std::string ExactText(bool negative, const ExactDigits& d) {
  std::string out = negative ? "-" : "";
  const int64_t n = static_cast<int64_t>(d.digits.size());
  const int64_t leading = n - 1 + d.exponent;  // the leading digit's power of ten
  if (d.digits == "0") return out + "0";
  if (leading >= -7 && leading <= 20) {
    if (d.exponent >= 0)
      return out + d.digits + std::string(static_cast<std::size_t>(d.exponent), '0');
    const int64_t integer_digits = n + d.exponent;
    if (integer_digits > 0) {
      const auto split = static_cast<std::size_t>(integer_digits);
      return out + d.digits.substr(0, split) + "." + d.digits.substr(split);
    }
    return out + "0." + std::string(static_cast<std::size_t>(-integer_digits), '0') + d.digits;
  }
  out += d.digits[0];
  if (n > 1) out += "." + d.digits.substr(1);
  const int64_t magnitude = leading < 0 ? -leading : leading;
  return out + (leading < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
         std::to_string(magnitude);
}

// A decimal text that any reader takes: "[-]d[.ddd]e<exponent>".
inline std::string ScientificText(bool negative, const ExactDigits& d) {
  std::string out = negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  return out + "e" + std::to_string(static_cast<int64_t>(d.digits.size()) - 1 + d.exponent);
}

// The digits cut to their first n (n below their count), and that plus one
// in the last kept place: the two n-digit numbers nearest the value, one on
// each side.
inline ExactDigits CutTo(const ExactDigits& d, std::size_t n) {
  // Trailing zeros stay: they keep the last place where the caller adds one.
  return {d.digits.substr(0, n), d.exponent + static_cast<int64_t>(d.digits.size() - n)};
}
inline ExactDigits PlusOneInTheLastPlace(ExactDigits d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(0, "1");
  } else {
    ++d.digits[i - 1];
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

}  // namespace duvrel
