// The quick half of reading a decimal number: its magnitude taken to a binary
// number just long enough to round to a format, from its first 38 significant
// digits and a 192-bit power of ten, in a few integer products. It answers
// only where the error of those products provably cannot matter; elsewhere
// (a value within the error of a rounding boundary: an exact value, a tie,
// a long text near one, a power of ten outside the table) it gives nothing
// and the exact big-integer path decides.
#pragma once

#include <cstdint>
#include <optional>

#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/uint128.h"

namespace duvrel::fast_reading {

// |value| as q x 2^e2: exactly that where !sticky, strictly between q x 2^e2
// and (q + 1) x 2^e2 where sticky. When sticky, q has precision + 2 bits, so
// that the rounding bit and one below it are known. Zero is {0, 0, false}.
struct Bracket {
  Uint128 q;
  int64_t e2;
  bool sticky;
};

// For a format of `precision` significand bits (2 to 113), the bracket of
// the number's magnitude, or nullopt where the quick products cannot tell.
//   "0.1", 53 -> {0x66666666666666, -58, sticky}  (55 bits of 0.1)
//   "0.5", 53 -> {1, -1, exact}  (5 divides 5: a binary fraction)
//   "1e23", 53 -> {5^23 x 2, 22, exact}  (10^23 has the odd part 5^23)
std::optional<Bracket> BracketOf(const DecimalNumber& number, int precision);

// The one rounding (RoundBinary) of a bracket whose q has exactly
// precision + 2 bits, written out for the quick path, which cannot afford the
// general machinery; nullopt for other brackets, which RoundBinary rounds.
// The tests hold it to the exact path as part of the quick one.
std::optional<FpResult<StoredValue>> RoundBracket(const Bracket& b, bool negative,
                                                  FloatFormat format);

// The number as a ShortDecimal, which is what the Eisel-Lemire step takes;
// nullopt for more than 19 significant digits. Zeros at either end are not
// significant: "0012.500e3" is 125 x 10^2, and zero is {0, q}.
std::optional<ShortDecimal> ShortDecimalOf(const DecimalNumber& n);

// BracketOf for a short number and a format of at most 64 significand bits
// (nullopt for more): one product of the digits and a power of ten.
std::optional<Bracket> BracketOf(const ShortDecimal& number, int precision);

// The number correctly rounded to binary64 and binary32 by fast_float's
// Eisel-Lemire step (the heart of its and libstdc++'s from_chars) on the
// digits already parsed: the bits, or nullopt for more than 19 significant
// digits, for the rare products that cannot decide, and where fast_float is
// not built in. Beyond the range: zero or the infinity.
std::optional<uint64_t> EiselLemire64(const DecimalNumber& number);
std::optional<uint32_t> EiselLemire32(const DecimalNumber& number);
std::optional<uint64_t> EiselLemire64(const ShortDecimal& number);
std::optional<uint32_t> EiselLemire32(const ShortDecimal& number);

// The reading of a format whose values, the midpoints between them and the
// bound of tininess are all doubles (an implicit integer bit, at most 11
// exponent and 50 fraction bits: half, bfloat16, tf32, the 8-bit formats,
// binary32): the double read by EiselLemire64, rounded once more to the
// format. Rounding to a double never moves a number across a double, so the
// second rounding lands where one rounding would unless the double is one
// of those boundaries; there, where EiselLemire64 has no answer and beyond
// the doubles' range, nullopt. The conditions are the number's own: inexact
// unless the number is that double exactly and the format holds it; tiny
// below the bound of tininess, which the double is on the same side of.
// Only these formats are read so (their test is inline, as most readers of
// the others would otherwise pay a call to learn it).
constexpr bool ReadsThroughDouble(FloatFormat format) {
  return !format.ExplicitIntegerBit() && format.ExponentBits() <= 11 && format.FractionBits() <= 50;
}
std::optional<FpResult<StoredValue>> RoundThroughDouble(const DecimalNumber& number,
                                                        FloatFormat format);

// The same reading without its conditions, for the readers that want the
// value alone: it answers a little more often (at the bound of tininess)
// and sooner.
std::optional<StoredValue> ReadThroughDouble(const ShortDecimal& number, FloatFormat format);

// The value alone in the formats ReadsThroughDouble of at most 8 exponent
// bits, read through no double, in less time: the top 64 bits of the
// digits' product with 5^q round it, and where those are too near a
// midpoint, the number itself where it is a binary number of 64 bits (an
// integer, or a fraction that 5^-q divides). The pattern's bits, or nullopt
// where neither tells (and for other formats).
std::optional<uint64_t> ReadNarrow(const ShortDecimal& number, FloatFormat format);

// ReadNarrow of a parsed number in one of the named formats it serves
// (half, bfloat16, tf32, E5M2, E4M3: one function each, the layout folded
// in as constants).
template <FloatFormat::Kind kKind>
std::optional<uint64_t> ReadNamedNarrow(const DecimalNumber& number);
extern template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kBinary16>(
    const DecimalNumber&);
extern template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kBfloat16>(
    const DecimalNumber&);
extern template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kTf32>(
    const DecimalNumber&);
extern template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kE5M2>(
    const DecimalNumber&);
extern template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kE4M3>(
    const DecimalNumber&);

}  // namespace duvrel::fast_reading
