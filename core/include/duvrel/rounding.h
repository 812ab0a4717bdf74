// The one rounding of an exact binary number to a format, for the readers
// of texts and the IEEE operations alike.
#pragma once

#include <cstdint>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/uint128.h"

namespace duvrel {

// The one rounding of an exact binary number into a format, which every
// correctly rounded result of this core goes through:
// (-1)^negative x (q + something below its last bit when sticky) x 2^e2,
// to nearest with ties to even, subnormals included, with the conditions of
// RoundDecimal (duvrel/decimal_reading.h).
FpResult<StoredValue> RoundBinary(FloatFormat format, bool negative, Uint128 q, int64_t e2,
                                  bool sticky);

}  // namespace duvrel
