// Unsigned integers of any size, for the exact conversions that scale by
// powers of ten: reading a decimal text, and the scalings behind the
// shortest texts and the x87's decimal output (every digit of a binary value
// is written by exact_writer.h without them). The largest numbers these
// conversions meet have about 55,000 bits (a long decimal text against
// 5^16467 near the 80-bit format's smallest denormal), so plain schoolbook
// arithmetic on 32-bit limbs is fast enough, and it is easy to check.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "duvrel/uint128.h"

namespace duvrel::big {

// std::bit_width for the 128-bit type, which the standard library leaves out.
constexpr int BitWidth(Uint128 x) {
  const uint64_t high = static_cast<uint64_t>(x >> 64);
  // (int: libstdc++ 12 returns the argument's type, as C++20 first said.)
  return static_cast<int>(high != 0 ? 64 + std::bit_width(high)
                                    : std::bit_width(static_cast<uint64_t>(x)));
}

// floor(log10(2^n)) for |n| up to about 10^8: where a number of bits puts
// the decimal point.
constexpr int64_t FloorLog10Pow2(int64_t n) {
  constexpr int64_t kLog10Of2Scaled = 30102999566;  // log10(2) x 10^11, rounded down
  const int64_t p = n * kLog10Of2Scaled;
  return p >= 0 ? p / 100000000000 : -((-p + 99999999999) / 100000000000);
}

class BigInteger {
 public:
  BigInteger() = default;  // 0
  explicit BigInteger(Uint128 value);

  // The decimal digits as an integer: "00123" -> 123. Digits only.
  static BigInteger FromDecimal(std::string_view digits);
  static BigInteger PowerOfFive(int64_t n);  // 5^n, n >= 0

  bool IsZero() const { return limbs_.empty(); }
  int64_t BitLength() const;  // 0 for zero
  // The value when it is below 2^128 (the low 128 bits otherwise).
  Uint128 Low128() const;
  // Whether any of the lowest `bits` bits is set.
  bool AnyBitBelow(int64_t bits) const;

  void MultiplyAdd(uint32_t factor, uint32_t addend);  // this = this * factor + addend
  void MultiplyByPowerOfFive(int64_t n);               // this *= 5^n, n >= 0
  void ShiftLeft(int64_t bits);
  void ShiftRight(int64_t bits);       // the low bits are dropped
  void Subtract(const BigInteger& b);  // this -= b; this >= b
  friend BigInteger operator*(const BigInteger& a, const BigInteger& b);
  friend int Compare(const BigInteger& a, const BigInteger& b);  // -1, 0, 1

 private:
  void Trim();

  std::vector<uint32_t> limbs_;  // least significant first, no zero limb on top
};

// num / den for a quotient below 2^127: returns the quotient and leaves the
// remainder in num. den is not 0.
Uint128 DivideSmallQuotient(BigInteger& num, const BigInteger& den);

// x * 2^binary_exponent * 10^decimal_exponent taken apart into its integer
// part and how its fraction compares with one half. The integer part must be
// below 2^127.
struct ScaledValue {
  Uint128 integer;
  int fraction_vs_half;  // -1: below 1/2 (0 included), 0: exactly 1/2, 1: above
  bool exact;            // the fraction is 0
};

// Applies one scaling to several integers: 5^|decimal_exponent| is built once.
class Scaling {
 public:
  Scaling(int64_t binary_exponent, int64_t decimal_exponent);
  ScaledValue Apply(Uint128 x) const;

 private:
  BigInteger five_power_;  // 5^|decimal_exponent|
  bool five_divides_;      // decimal_exponent < 0
  int64_t shift_;          // the total power of two: x * 2^shift_ (or / 2^-shift_)
};

}  // namespace duvrel::big
