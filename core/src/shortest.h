// The shortest text that reads back to a value (ShortestDecimal in
// duvrel/shortest_decimal.h), by three paths that must agree byte for byte:
//  - float and double, and the formats with their layouts, through
//    Dragonbox's digits where it is built in, else std::to_chars, which
//    writes exactly that text (both integer arithmetic, the same on every
//    processor);
//  - every other format through Fast() below: the interval of texts that
//    read back, scaled by one power of ten taken from a table of 192-bit
//    approximations, with the exactness of every decision proved by integer
//    tests, so that it matches the exact path, or declines;
//  - the exact path, in big integers (shortest_reference.h), which is the
//    reference the other two are held to and which takes whatever Fast()
//    declines.
#pragma once

#include <optional>
#include <string>

#include "big_integer.h"
#include "duvrel/decimal_input.h"
#include "duvrel/stored_value.h"

namespace duvrel::detail {

// The generic fast path alone, for any format and any value: the text, or
// nullopt where it cannot prove its answer equal to the exact path's (a
// value with no text of its own, or one of the rare decisions that the
// approximated power leaves open). Specials and zeros are written here too.
std::optional<std::string> ShortestDecimalFast(StoredValue v);

// The same written at out, which has room for kShortestFastLength bytes:
// the end of the text, or nullptr where the path declines.
inline constexpr int kShortestFastLength = 64;
char* WriteShortestFast(StoredValue v, char* out);

// AppendShortestOfShortReading's path, for any format: the end of the text
// written at out (room for kShortestFastLength bytes), or nullptr where it
// declines.
char* WriteShortestOfReading(StoredValue v, ShortDecimal number, char* out);

// Writes x's digits to end back to front, exactly `count` of them (with
// leading zeros where x is shorter); x < 10^count. Shared by the writers
// of long digit strings (shortest texts, exact values).
void WriteDigits64(uint64_t x, char* end, int count);

// x x 2^binary_exponent x 10^decimal_exponent as big::Scaling gives it (its
// integer part, and its fraction against one half), by the same 192-bit
// powers of five: for an integer part below 10^37 and exponents within the
// formats' ranges, or nullopt where the approximation leaves the answer
// open (x = 0 included).
std::optional<big::ScaledValue> ScaleQuickly(Uint128 x, int binary_exponent, int decimal_exponent);

}  // namespace duvrel::detail
