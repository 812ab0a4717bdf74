// Every decimal digit of a stored value, exactly. Exact arithmetic
// throughout (no floating-point operation), the same for all formats.
#pragma once

#include <optional>
#include <string>

#include "duvrel/stored_value.h"

namespace duvrel {

// Every digit of the exact value, "." as the mark, no trailing zeros after
// it; plain notation for exact values from 1e-7 to below 1e21, else
// "d.ddd...e-NN" / "e+NN" scientific notation (the exponent with its sign and
// at least two digits, as printf's %e and std::to_chars write it):
//   binary64 0.1 -> "0.1000000000000000055511151231257827021181583404541015625"
//   binary64 1e300 -> "1.0000000000000000525...e+300" (all 300-odd digits)
//   binary64 1e-7 (just below it) -> "9.99999999999999954748...e-08"
//   -0 -> "-0", infinities "inf" / "-inf", NaNs "nan" / "-nan".
// An 80-bit unnormal or pseudo-denormal has a value and gets its digits; a
// pseudo-infinity or pseudo-NaN has none: nullopt.
std::optional<std::string> ExactDecimal(StoredValue v);

// The same appended to out, with no string of its own (a batch writes
// millions): false, and out as it was, where the value has none.
bool AppendExactDecimal(std::string& out, StoredValue v);

}  // namespace duvrel
