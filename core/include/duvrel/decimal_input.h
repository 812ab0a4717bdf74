// Reading decimal text into the wide format, strictly.
#pragma once

#include <cstdint>
#include <string_view>

#include "duvrel/extended.h"

namespace duvrel {

// Reads [blanks][+|-][digits][mark digits][(E|e)[+|-][digits]][blanks], where
// digits and mark together take at least one byte, and returns its value in
// the wide format: digits accumulated one by one (x * 10 + d, each rounded),
// then scaled by ScaleByPowerOfTen. Only the blank 0x20 is skipped and only
// decimal_mark separates:
//   " 1.5 " -> 1.5, "." -> 0, "-." -> -0, "1e" -> 1, "1e0005" -> 1e5
// Throws EConvertError, quoting the whole text, for any other text or for a
// value beyond the wide range ("1e4933"). Exponent digits stop being read once
// their value reaches 500, so "1e5000" is rejected for the "0" left over.
// Raises no floating-point fault: it runs with every condition masked.
Extended TextToExtended(std::string_view text, char decimal_mark = '.');

// x * 10^e (x / 10^-e for e < 0), using the powers 10^i (i < 32), 10^(32 j)
// (j < 16) and 10^(512 k) (k < 10), each the wide value nearest the exact
// power; every product or quotient is rounded. For e <= -5120 the result is
// +0 whatever x is. Conditions raised by the products are returned.
FpResult<Extended> ScaleByPowerOfTen(Extended x, int32_t e);

}  // namespace duvrel
