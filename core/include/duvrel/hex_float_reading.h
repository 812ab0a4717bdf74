// Reading the other texts that strtod reads, hex-float literals,
// infinities and NaNs, into a format.
#pragma once

#include <optional>
#include <string_view>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"

namespace duvrel {

// The texts that C's strtod reads besides decimal numbers, read into the
// format: [blanks][+|-] then either "inf", "infinity" or "nan" in any case,
// or a hex-float "0x"|"0X" hexdigits ["." hexdigits] [("p"|"P") [+|-] digits],
// at least one hex digit in all, then [blanks]. Blanks are the byte 0x20 only,
// as for TextToExtended. nullopt for any other text (decimal texts included).
//   "0x1.999999999999ap-4" -> binary64 3FB999999999999A, "-0X1P-1074" -> 8000000000000001,
//   "0x.8p1" -> 1, "0x1." -> 1; "0x", "0x.p1", "0x1p", "1p3", "infx", "nan(1)" -> nullopt
//   "inf", "+Infinity" -> the infinity, "-nan" -> the negative quiet NaN with a zero payload
//   (FFF8000000000000; binary32 FFC00000; 80-bit FFFF C000000000000000), "nan" its positive.
// A hex-float is rounded once to the format (nearest, ties to even, subnormals included,
// underflow raises nothing); one whose value rounds beyond the largest finite value
// throws EOverflow, the x87 store's fault under the program's control word.
// Any number of digits (a 10 MB text in linear time) and any exponent (saturated).
std::optional<StoredValue> ReadHexFloatOrSpecial(std::string_view text, FloatFormat format);

// The same texts with IEEE 754's default results and the conditions of
// RoundDecimal: overflow gives the infinity (E4M3: its NaN, and "inf" too,
// with kInvalid), and nothing throws.
std::optional<FpResult<StoredValue>> RoundHexFloatOrSpecial(std::string_view text,
                                                            FloatFormat format);

}  // namespace duvrel
