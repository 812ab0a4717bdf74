// The two ways RoundDecimal reads a decimal number (both in
// decimal_reading.cpp), apart so that tests can hold the quick one to the
// exact one. RoundDecimal tries the quick one first.
#pragma once

#include <optional>

#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"

namespace duvrel::decimal_reading {

// Exact big-integer arithmetic on every digit that can matter: right for
// every text, slow for long ones and at the ends of the range.
FpResult<StoredValue> RoundExactly(const DecimalNumber& number, FloatFormat format);

// The same answer from 38 digits and a 192-bit power of ten
// (fast_reading.h), or nullopt where their error could change it.
std::optional<FpResult<StoredValue>> RoundQuickly(const DecimalNumber& number, FloatFormat format);

}  // namespace duvrel::decimal_reading
