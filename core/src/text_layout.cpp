// The layout of the texts of text_layout.h, written in place with one
// resize for the whole text.
#include "text_layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace duvrel::text_layout {

namespace {

using number_line::Decoded;
using number_line::Kind;

// Room for `size` more bytes at the end of out, written by the caller: one
// resize instead of an append for every piece (values far from 1 have
// hundreds of digits, texts near 1 a few pieces each).
char* Extend(std::string& out, std::size_t size) {
  const std::size_t old = out.size();
  out.resize(old + size);
  return out.data() + old;
}

char* Copy(std::string_view s, char* p) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

}  // namespace

void AppendScientific(std::string& out, bool negative, DigitsView d) {
  const int64_t k = d.Point() - 1;
  char exponent[24];
  const std::to_chars_result r =
      std::to_chars(exponent, exponent + sizeof exponent, k < 0 ? -k : k);
  const auto exponent_digits = static_cast<std::size_t>(r.ptr - exponent);
  const std::size_t n = d.digits.size();
  char* p = Extend(out, (negative ? 1 : 0) + (n > 1 ? n + 1 : 1) + 2 +
                            std::max<std::size_t>(exponent_digits, 2));
  if (negative) *p++ = '-';
  *p++ = d.digits[0];
  if (n > 1) {
    *p++ = '.';
    p = Copy(d.digits.substr(1), p);
  }
  *p++ = 'e';
  *p++ = k < 0 ? '-' : '+';
  if (exponent_digits < 2) *p++ = '0';
  Copy(std::string_view(exponent, exponent_digits), p);
}

void AppendPlain(std::string& out, bool negative, DigitsView d) {
  const int64_t point = d.Point();
  const std::size_t n = d.digits.size();
  const std::size_t sign = negative ? 1 : 0;
  if (point <= 0) {
    const auto zeros = static_cast<std::size_t>(-point);
    char* p = Extend(out, sign + 2 + zeros + n);
    if (negative) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', zeros);
    Copy(d.digits, p + zeros);
  } else if (d.exponent >= 0) {
    const auto zeros = static_cast<std::size_t>(d.exponent);
    char* p = Extend(out, sign + n + zeros);
    if (negative) *p++ = '-';
    std::memset(Copy(d.digits, p), '0', zeros);
  } else {
    const auto integer_digits = static_cast<std::size_t>(point);
    char* p = Extend(out, sign + n + 1);
    if (negative) *p++ = '-';
    p = Copy(d.digits.substr(0, integer_digits), p);
    *p++ = '.';
    Copy(d.digits.substr(integer_digits), p);
  }
}

const char* SpecialText(const Decoded& d) {
  switch (d.kind) {
    case Kind::kFinite:
      if (d.significand == 0) return d.negative ? "-0" : "0";
      return nullptr;
    case Kind::kInfinity:
      return d.negative ? "-inf" : "inf";
    case Kind::kNaN:
      return d.negative ? "-nan" : "nan";
    case Kind::kNoValue:
      break;
  }
  return nullptr;
}

}  // namespace duvrel::text_layout
