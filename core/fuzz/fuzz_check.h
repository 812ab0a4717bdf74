// What the fuzz targets share: a failed property prints what went wrong, in
// hex, and aborts, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "duvrel/extended.h"
#include "hex_text.h"

namespace duvrel::fuzz {

[[noreturn]] inline void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

// The text with its bytes outside printable ASCII escaped, cut at 200 bytes.
inline std::string Printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < 200; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (text.size() > 200) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

inline uint64_t ReadLe(const uint8_t* data, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t{data[i]} << (8 * i);
  return v;
}

// Ten bytes as a wide value, any encoding (the arithmetic takes them all).
inline Extended ReadExtended(const uint8_t* data) {
  return {ReadLe(data, 8), static_cast<uint16_t>(ReadLe(data + 8, 2))};
}

}  // namespace duvrel::fuzz
