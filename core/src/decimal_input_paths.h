// The two ways TextToExtended reads a text, apart so that tests can set the
// quick one against the step-by-step one on the inputs where they could
// disagree. TextToExtended tries the quick one first.
#pragma once

#include <optional>
#include <string_view>

#include "duvrel/extended.h"

namespace duvrel::decimal_input {

// Every step as TextToExtended defines it: ParseDecimalText, the digits
// accumulated one by one, ScaleByPowerOfTen with its conditions checked.
// Throws EConvertError where TextToExtended does.
Extended ReadStepByStep(std::string_view text, char decimal_mark);

// The same value for the texts that decimal numbers usually are: at most 19
// significant digits (an integer below 10^19 < 2^64, so every accumulation
// step is exact) and a scale that cannot leave the wide range, so that the
// scaling is one to three products or quotients of finite normal numbers
// with nothing left to check. nullopt for every other text, rejected ones
// included; ReadStepByStep then decides.
//   "0.1" -> 3FFB:CCCCCCCCCCCCCCCD, "-12.5e3" -> C00C:C350000000000000
//   "12345678901234567890" (20 digits) -> nullopt, "1x" -> nullopt
std::optional<Extended> ReadShortDecimal(std::string_view text, char decimal_mark);

}  // namespace duvrel::decimal_input
