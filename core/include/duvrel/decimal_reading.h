// Reading a decimal number correctly rounded to a format, as strtod and C
// compilers read it: the reference that the x87's reading is held to.
// Exact arithmetic throughout (no floating-point operation), the same for
// all formats.
#pragma once

#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"

namespace duvrel {

// The decimal number correctly rounded to the format (nearest, ties to even,
// denormals included; beyond the range, the infinity of its sign), as strtod
// and C compilers read it. Exact for any number of digits, in time linear in
// their count: past the first 114 (binary32), 769 (binary64) or 11,516 (80-bit)
// significant digits, more than any midpoint between two neighbours has, the
// rest only tells whether anything non-zero follows (10 MB: a few ms).
StoredValue ReadCorrectlyRounded(const DecimalNumber& number, FloatFormat format);
// The same for a number already taken in as an integer (ReadExtended gives
// it), which spares taking the digits apart again.
StoredValue ReadCorrectlyRounded(const ShortDecimal& number, FloatFormat format);

// The same with the IEEE conditions of the rounding: kInexact, kUnderflow
// (tiny after rounding and inexact) and kOverflow, whose result is the
// infinity of the sign (E4M3, which has none: its NaN).
FpResult<StoredValue> RoundDecimal(const DecimalNumber& number, FloatFormat format);

}  // namespace duvrel
