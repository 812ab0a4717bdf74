// Every decimal digit of a binary value m x 2^e, the `exact` field's digits,
// in fixed-size arithmetic with no big integer and no allocation: a fraction
// of up to 128 bits (its integer part below 2^64) by repeated products with
// 10^19, anything else as base-10^19 limbs multiplied by tables of powers of
// two and five. This unit owns the digits and their place; how they are laid
// out (plain or scientific) is the caller's.
//   (1, -1) -> "5" x 10^-1
//   (3, 4) -> "48" x 10^0
//   (5, 1) -> "1" x 10^1
//   (0x1999999999999A, -56), binary64's 0.1 ->
//       "1000000000000000055511151231257827021181583404541015625" x 10^-55
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "duvrel/uint128.h"
#include "exact_writer_powers.h"

namespace duvrel::exact {

// The exponents the tables reach, beyond every format's: binary128's
// smallest denormal is 2^-16494, e15m1's largest value 3 x 2^16382.
inline constexpr int kMinExponent =
    -(kFiveCoarseStep * static_cast<int>(std::size(kFiveCoarse) - 1) +
      kFiveFineStep * static_cast<int>(std::size(kFiveFine)) - 1);
inline constexpr int kMaxExponent = kTwoCoarseStep * static_cast<int>(std::size(kTwoCoarse) - 1) +
                                    kTwoFineStep * static_cast<int>(std::size(kTwoFine)) - 1;
static_assert(kMinExponent <= -16494 && kMaxExponent >= 16382);

// The most limbs a product takes on the way: the significand (three limbs),
// one more for b^r, then a fine and a coarse table entry.
inline constexpr int kMaxLimbs = [] {
  uint32_t fine = 0;
  uint32_t coarse = 0;
  for (const PowerSpan& s : kTwoFine) fine = std::max(fine, s.size);
  for (const PowerSpan& s : kFiveFine) fine = std::max(fine, s.size);
  for (const PowerSpan& s : kTwoCoarse) coarse = std::max(coarse, s.size);
  for (const PowerSpan& s : kFiveCoarse) coarse = std::max(coarse, s.size);
  return static_cast<int>(4 + fine + coarse);
}();

// Where the digits are worked out and written: some 22 KB, for a caller's
// stack. Nothing in it needs to be set before use.
struct DigitsBuffer {
  std::array<uint64_t, kMaxLimbs> limbs[2];
  std::array<char, kMaxLimbs * 19> text;
};

// digits x 10^exponent: digits without leading or trailing zeros, held in
// the buffer.
struct Digits {
  std::string_view digits;
  int64_t exponent;
};

// Every digit of significand x 2^exponent, for a significand not 0 and
// below 10^19 x 2^64 (about 2^127), and an exponent from kMinExponent to
// kMaxExponent.
Digits ExactDigits(Uint128 significand, int exponent, DigitsBuffer& buffer);

// x's eight digits (x below 10^8), and sixteen (x below 10^16), zeros in
// front included, at out: the steps that write every limb, for the tests,
// which give them every group of eight digits.
void WriteEightDigits(uint32_t x, char* out);
void WriteSixteenDigits(uint64_t x, char* out);

}  // namespace duvrel::exact
