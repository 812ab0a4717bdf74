// A second reading of decimal text, for tests and fuzz targets to check the
// value core's reader against: it parses on its own, in the plainest way, and
// does every digit step and every scaling step on the hardware x87 unit
// (through x87_reference.h) with the same powers of ten. It is slow and
// straightforward on purpose.
//
// Only x86 has the unit; elsewhere X87Available() is false and these
// functions must not be called.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "duvrel/extended.h"

namespace duvrel::x87 {

// The wide value of the text, or nullopt where the reader must reject it (a
// syntax error or an overflow of the wide range).
std::optional<Extended> ReadDecimal(std::string_view text, char decimal_mark = '.');

// x * 10^e, for -5120 < e < 5120 (+0 for e <= -5120), each product or quotient
// on the unit; the flags of all steps are merged.
FpResult<Extended> ScaleByPowerOfTen(Extended x, int64_t e);

}  // namespace duvrel::x87
