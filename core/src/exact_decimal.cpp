// Binary to decimal, exactly: every digit of a value, found by the
// fixed-size writer of exact_writer.cpp and laid out by text_layout.cpp.
#include "duvrel/exact_decimal.h"

#include "exact_writer.h"
#include "ordinals.h"
#include "text_layout.h"

namespace duvrel {

using number_line::Decode;
using number_line::Decoded;
using number_line::Kind;
using text_layout::AppendPlain;
using text_layout::AppendScientific;
using text_layout::DigitsView;
using text_layout::SpecialText;

bool AppendExactDecimal(std::string& out, StoredValue v) {
  const Decoded d = Decode(v);
  if (const char* special = SpecialText(d)) {
    out += special;
    return true;
  }
  if (d.kind != Kind::kFinite) return false;
  const auto append = [&out, &d](DigitsView digits) {
    // Positional for 1e-7 <= |v| < 1e21.
    const int64_t point = digits.Point();
    if (point >= -6 && point <= 21) {
      AppendPlain(out, d.negative, digits);
    } else {
      AppendScientific(out, d.negative, digits);
    }
  };
  exact::DigitsBuffer buffer;
  const exact::Digits digits = exact::ExactDigits(d.significand, d.exponent, buffer);
  append(DigitsView(digits.digits, digits.exponent));
  return true;
}

std::optional<std::string> ExactDecimal(StoredValue v) {
  std::string text;
  if (!AppendExactDecimal(text, v)) return std::nullopt;
  return text;
}

}  // namespace duvrel
