// Products and quotients of normal wide values whose result is known to be
// normal too, for the decimal reader's quick path. Multiply and Divide in
// extended.h first sort out NaNs, infinities, zeros and denormals, and round
// in RoundPack, which must also handle underflow and overflow; when the
// caller can rule all of those out, what remains is one 64 x 64-bit product
// or one 128 / 64-bit division and a rounding to nearest-even, and the result
// is the same value, bit for bit. Where a rounding decision goes either way
// about as often, it is made by arithmetic rather than a branch: a
// mispredicted branch costs more than the few instructions.
#pragma once

#include <cstdint>

#include "duvrel/extended.h"
#include "duvrel/uint128.h"

namespace duvrel::normal_wide {

// sig * 2^(exp - 63): sig has its bit 63 set, exp is the unbiased exponent.
struct Normal {
  uint64_t sig;
  int exp;
};

constexpr Normal FromExtended(Extended x) {
  return {x.signif, x.BiasedExponent() - Extended::kBias};
}

// Only for exp within the wide format's normal range.
constexpr Extended ToExtended(Normal x, bool negative) {
  return {x.sig,
          static_cast<uint16_t>((negative ? Extended::kSignBit : 0) | (x.exp + Extended::kBias))};
}

// high:low * 2^(exp - 63 - 64), high with bit 63 set, rounded to 64 bits,
// nearest with ties to even: up when the first dropped bit is set and
// either a later one is or the last kept bit is (a tie goes to the even
// neighbour). Rounding up all ones carries into the next binade.
constexpr Normal Round(uint64_t high, uint64_t low, int exp) {
  const uint64_t up = (low >> 63) & (((low << 1) != 0 ? 1 : 0) | (high & 1));
  high += up;
  if (high == 0) {
    high = uint64_t{1} << 63;
    ++exp;
  }
  return {high, exp};
}

// a * b, rounded. The significands' product lies in [2^126, 2^128): at most
// one shift puts its leading one at bit 127.
constexpr Normal Multiply(Normal a, Normal b) {
  Uint128 product = Uint128{a.sig} * b.sig;
  const int shift = 1 - static_cast<int>(product >> 127);
  product <<= shift;
  return Round(static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product),
               a.exp + b.exp + 1 - shift);
}

// The reciprocal v = floor((2^128 - 1) / d) - 2^64 of a significand d (bit
// 63 set), which turns a division by d into products (Moller and Granlund,
// "Improved division by invariant integers", 2011). The quotient lies in
// [2^64, 2^65): dropping its bit 64 subtracts 2^64.
constexpr uint64_t Reciprocal(uint64_t d) { return static_cast<uint64_t>(~Uint128{0} / d); }

// (high:low) / d, for high < d, and its remainder, with v = Reciprocal(d):
// the quotient estimated from v and then corrected. The first correction
// goes either way and is made by masks rather than a branch; the second is
// rare.
constexpr uint64_t DivideWord(uint64_t high, uint64_t low, uint64_t d, uint64_t v,
                              uint64_t* remainder) {
  const Uint128 estimate = Uint128{v} * high + ((Uint128{high} << 64) | low);
  uint64_t q = static_cast<uint64_t>(estimate >> 64) + 1;
  uint64_t r = low - q * d;
  const uint64_t too_big = r > static_cast<uint64_t>(estimate) ? ~uint64_t{0} : 0;
  q += too_big;  // minus one
  r += too_big & d;
  if (r >= d) [[unlikely]] {
    ++q;
    r -= d;
  }
  *remainder = r;
  return q;
}

// a / b, rounded, with b_reciprocal = Reciprocal(b.sig). The dividend's
// significand is placed so that the quotient q has exactly 64 bits; one
// division then leaves a remainder r < b.sig, and the bits of the exact
// quotient beyond q are r / b.sig: more than half when 2r > b.sig, exactly
// half (a tie) when 2r = b.sig. Both comparisons are made as r against
// b.sig - r, which cannot overflow.
constexpr Normal Divide(Normal a, Normal b, uint64_t b_reciprocal) {
  const bool smaller = a.sig < b.sig;
  const uint64_t high = smaller ? a.sig : a.sig >> 1;  // a.sig * 2^64 or * 2^63
  const uint64_t low = smaller ? 0 : a.sig << 63;
  uint64_t r;
  uint64_t q = DivideWord(high, low, b.sig, b_reciprocal, &r);
  const uint64_t rest = b.sig - r;
  q += (r > rest ? 1 : 0) | ((r == rest ? 1 : 0) & q);
  int exp = a.exp - b.exp - (smaller ? 1 : 0);
  if (q == 0) {
    q = uint64_t{1} << 63;
    ++exp;
  }
  return {q, exp};
}

}  // namespace duvrel::normal_wide
