// What the fuzz targets share: a failed property prints what went wrong, in
// hex (as the tests print it, hex_text.h), and aborts, so that libFuzzer keeps
// the input as a crash.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
