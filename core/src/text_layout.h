// How a value's texts are laid out, apart from how their digits are found:
// decimal digits in plain or scientific notation, and the texts of zeros,
// infinities and NaNs, shared by the exact, shortest and hex-float writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ordinals.h"

namespace duvrel::text_layout {

// A positive decimal number: digits x 10^exponent, the first and last digit
// not "0".
struct DecimalDigits {
  std::string digits;
  int64_t exponent;
  // The position of the leading digit: 10^(Point() - 1) <= value < 10^Point().
  int64_t Point() const { return static_cast<int64_t>(digits.size()) + exponent; }
};

// The same with the digits held elsewhere.
struct DigitsView {
  std::string_view digits;
  int64_t exponent;
  DigitsView(std::string_view d, int64_t e) : digits(d), exponent(e) {}
  explicit DigitsView(const DecimalDigits& d) : digits(d.digits), exponent(d.exponent) {}
  int64_t Point() const { return static_cast<int64_t>(digits.size()) + exponent; }
};

// "d.ddde+N", the exponent as printf's %e writes it: "e+22", "e-324",
// "e+4932", a sign and at least two digits.
void AppendScientific(std::string& out, bool negative, DigitsView d);

// Positional notation: "123", "1.25", "0.00125", "1200".
void AppendPlain(std::string& out, bool negative, DigitsView d);

// The text of a zero, an infinity or a NaN; nullptr for the other values.
const char* SpecialText(const number_line::Decoded& d);

}  // namespace duvrel::text_layout
