// A stored value as a C hex-float literal, the text that shows its bits as
// a number. Exact, the same for all formats.
#pragma once

#include <optional>
#include <string>

#include "duvrel/stored_value.h"

namespace duvrel {

// A C hex-float literal of the value:
//   binary64 0.1 -> "0x1.999999999999ap-4", -2 -> "-0x1p+1", 0 -> "0x0p+0",
//   smallest subnormal -> "0x0.0000000000001p-1022" (as std::to_chars with
//   std::chars_format::hex writes it, with "0x" in front).
// The 80-bit format writes its integer bit and 63 fraction bits as the
// integer digit and 16 hex digits (the last one holding 3 bits and a 0):
//   1/3 -> "0x1.5555555555555556p-2"; a denormal or pseudo-denormal "0x0."
//   or "0x1." with p-16382; an unnormal "0x0.<fraction>p<exponent>".
// Specials as for ExactDecimal (duvrel/exact_decimal.h); nullopt likewise.
std::optional<std::string> HexFloat(StoredValue v);

// The same appended to out, with no string of its own (a batch writes
// millions): false, and out as it was, where the value has none.
bool AppendHexFloat(std::string& out, StoredValue v);

}  // namespace duvrel
