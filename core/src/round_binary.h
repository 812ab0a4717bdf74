// RoundBinary (duvrel/rounding.h) for callers that already hold the
// format's ordinals: the readers of decimal and hex-float texts, which use
// them to answer the ends of the range before any arithmetic.
#pragma once

#include <cstdint>

#include "duvrel/stored_value.h"
#include "duvrel/uint128.h"
#include "ordinals.h"

namespace duvrel {

// The value of the format nearest to q x 2^e2, where sticky tells whether
// something non-zero was cut off below q's last bit (the true value is then a
// little more than q x 2^e2); ties go to the even significand. Beyond the
// largest finite value: the infinity (E4M3: its NaN) with kOverflow. Tiny
// after rounding and inexact: kUnderflow, as the x86 units detect it.
FpResult<StoredValue> RoundToFormat(const number_line::Ordinals& ordinals, bool negative, Uint128 q,
                                    int64_t e2, bool sticky);

}  // namespace duvrel
