// Bit patterns as the failure messages of the core's tests and fuzz targets
// print them.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "duvrel/extended.h"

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

}  // namespace duvrel
