// How the core's tests and fuzz targets print what they check, in one place so
// that a failure reads the same wherever it turns up: bit patterns in hex, the
// x87 conditions by their flag letters, texts with every byte escaped that a
// terminal or a test list could garble, and texts as the names of test cases.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "duvrel/extended.h"
#include "duvrel/stored_value.h"

namespace duvrel {

// "401C000000000000"
inline std::string Hex(uint64_t bits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIX64, bits);
  return buf;
}

// "4001:E000000000000000": sign and exponent, then the significand.
inline std::string Hex(Extended x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04X:%016" PRIX64, static_cast<unsigned>(x.signExp), x.signif);
  return buf;
}

// The value's hex view: "40E00000", "401C000000000000", "4001E000000000000000".
inline std::string Hex(StoredValue v) { return HexView(v); }

// "{OP}": the flag letters of the conditions in the order of the x87 status
// word (I D Z O U P); "{}" for none.
inline std::string Flags(FpConditions c) {
  std::string s = "{";
  for (int i = 0; i < 6; ++i) {
    if ((c.Bits() >> i) & 1) s += "IDZOUP"[i];
  }
  return s + "}";
}

// A value with the conditions its operation raised: "7FF0000000000000 {OP}".
template <typename T>
std::string Describe(const T& value, FpConditions c) {
  return Hex(value) + " " + Flags(c);
}
template <typename T>
std::string Describe(const FpResult<T>& r) {
  return Describe(r.value, r.conditions);
}

// What the decimal reader made of a text: the wide value, or "rejected".
inline std::string HexOrRejected(const std::optional<Extended>& x) {
  return x ? Hex(*x) : "rejected";
}

// The text as it can be printed between double quotes: printable ASCII stands
// as it is; every other byte, and the backslash and the double quote, is
// written \xHH. A text longer than `limit` bytes is cut, with its length.
//   "1\t" -> "1\x09", "１" -> "\xEF\xBC\x91", "1\0" -> "1\x00"
inline std::string Escaped(std::string_view text, size_t limit = 200) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

// The text as the name of a test case, which may hold letters, digits and
// underscores only: runs of letters and digits stand as they are, every other
// byte becomes a word, all of them joined by underscores; the empty text is
// "empty".
//   " 1.5E+3" -> "blank_1_dot_5E_plus_3", "1\t" -> "1_tab", "\x82P" -> "x82_P"
// Different texts of one table give different names unless a text spells one
// of the words ("dot" and "."); GoogleTest refuses a table with two equal
// names when the test program starts.
inline std::string TestName(std::string_view text) {
  if (text.empty()) return "empty";
  std::string out;
  bool in_run = false;  // the last byte written was a letter or a digit
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!out.empty() && !(alnum && in_run)) out += '_';
    in_run = alnum;
    if (alnum) {
      out += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case ' ':
        out += "blank";
        break;
      case '.':
        out += "dot";
        break;
      case ',':
        out += "comma";
        break;
      case '+':
        out += "plus";
        break;
      case '-':
        out += "minus";
        break;
      case '%':
        out += "percent";
        break;
      case '$':
        out += "dollar";
        break;
      case '\t':
        out += "tab";
        break;
      case '\0':
        out += "nul";
        break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "x%02X", c);
        out += buf;
      }
    }
  }
  return out;
}

}  // namespace duvrel
