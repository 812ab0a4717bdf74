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
//   "0.1", 53 -> {0x6666666666666 x 4 + 2 (55 bits), -58, sticky}
//   "0.5", 53 -> {1, -1, exact}       "1e23", 53 -> nullopt never: 10^23 is
//   exact in the table; "1e400", 53 -> a bracket far beyond binary64's range
std::optional<Bracket> BracketOf(const DecimalNumber& number, int precision);

// The common case of the one rounding (RoundBinary), on its own so that the
// quick path needs no general machinery: a bracket whose q has exactly
// precision + 2 bits and whose value is a normal number of the format once
// rounded (not below the smallest normal value, not past the largest finite
// one). nullopt for every other bracket, which RoundBinary then rounds.
std::optional<FpResult<StoredValue>> RoundNormal(const Bracket& b, bool negative,
                                                 FloatFormat format);

}  // namespace duvrel::fast_reading
