// The decimal text of a value: general format with 15 significant digits.
#pragma once

#include <string>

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

}  // namespace duvrel
