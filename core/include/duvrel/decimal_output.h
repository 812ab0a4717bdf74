// The decimal text of a value: general format with 15 significant digits.
#pragma once

#include <string>

#include "duvrel/extended.h"

namespace duvrel {

// The decimal text of x, 1 to 22 bytes:
//   7 -> "7", 0.1 + 0.2 -> "0.3", 1/3 -> "0.333333333333333",
//   1e15 -> "1E15", 0.00001 -> "1E-5", DBL_MAX -> "1.79769313486232E308",
//   +0 and -0 -> "0", +inf -> "INF", -inf -> "-INF", any quiet NaN -> "NAN".
// Plain notation for rounded magnitudes in [0.0001, 1e15), "E" notation
// outside. decimal_mark is the one-byte separator of the user's locale
// (0.5 -> "0,5" with ','). A signalling NaN throws EInvalidOp: the value is
// loaded into the wide format before it is converted.
std::string ValueToDecimalText(double x, char decimal_mark = '.');

// The same text for an 80-bit value, its 18-digit intermediate computed
// exactly; the scientific exponent can have four digits ("1.18973149535723E4932",
// 23 bytes at most). An 80-bit signalling NaN is "NAN": the unit loads it
// without a fault. An encoding the unit refuses as an operand (unnormal,
// pseudo-infinity, pseudo-NaN) throws EInvalidOp, as its first product would;
// a pseudo-denormal is read as exponent 1 and has its value.
std::string ExtendedToDecimalText(Extended x, char decimal_mark = '.');

}  // namespace duvrel
