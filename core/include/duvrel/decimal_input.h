// Reading decimal text into the wide format, strictly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "duvrel/extended.h"

namespace duvrel {

// A decimal text taken apart by the reader's syntax. Its value is
//   (-1 if negative) x (integer_digits fraction_digits) x 10^(exponent - fraction_digits.size())
// The two digit strings point into the text and hold only "0" to "9"; either
// may be empty (not both, unless the text was just the mark: "." is zero).
struct DecimalNumber {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  int32_t exponent = 0;  // the E part as read: |exponent| <= 4999, or with
                         // ExponentDigits::kAll at most 10^8
};

// A number of at most 19 significant digits: (-1 if negative) x digits x
// 10^exponent, digits < 10^19. The quick readers and writers take a short
// text's number in this form, the digits already one integer.
struct ShortDecimal {
  bool negative = false;
  uint64_t digits = 0;
  int64_t exponent = 0;
};

// The syntax of TextToExtended below, on its own: the parts of the text, or
// nullopt where TextToExtended rejects the text for its syntax.
//   " -12.50e+3 " -> {negative, "12", "50", 3},  ".e5" -> {"", "", 5},
//   "1e5000" -> nullopt (the exponent stops at 500, a "0" is left over)
// How many exponent digits are read: as the reader reads them (until their
// value reaches 500), or all of them, the value saturating at 10^8, for
// readers that take any exponent (1e5000 is then read, as strtod reads it).
enum class ExponentDigits { kAsTheReader, kAll };

std::optional<DecimalNumber> ParseDecimalText(
    std::string_view text, char decimal_mark = '.',
    ExponentDigits exponent_digits = ExponentDigits::kAsTheReader);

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

// TextToExtended that also hands over the number it took in, where the text
// is short enough for its quick path (at most 19 significant digits, a scale
// within 10^+-4900): a second reader of the same text (a correctly rounding
// one) then starts from the integer instead of the text.
//   "-2.50e3" -> {-2500, {negative, 250, 1}},  "1e5000" -> throws as above
struct ExtendedReading {
  Extended value;
  std::optional<ShortDecimal> number;  // nullopt for longer texts
};
ExtendedReading ReadExtended(std::string_view text, char decimal_mark = '.');

// x * 10^e (x / 10^-e for e < 0), using the powers 10^i (i < 32), 10^(32 j)
// (j < 16) and 10^(512 k) (k < 10), each the wide value nearest the exact
// power; every product or quotient is rounded. For e <= -5120 the result is
// +0 whatever x is. Conditions raised by the products are returned.
FpResult<Extended> ScaleByPowerOfTen(Extended x, int32_t e);

}  // namespace duvrel
