// Stored values for the tests of the three formats: patterns built from
// their fields, and fixed-seed random patterns heavy on each format's edges.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"

namespace duvrel {

// An 80-bit pattern as it is written in hex, sign and exponent first:
// X80(0x3FFF, 0x8000000000000000) is 1.
constexpr StoredValue X80(uint16_t sign_exp, uint64_t signif) {
  return StoredValue::Extended80({signif, sign_exp});
}

// A canonical pattern from its fields; the 80-bit integer bit follows the
// exponent.
inline StoredValue FromFields(FloatFormat format, bool sign, uint32_t exponent, uint64_t fraction) {
  return FromFields(format, sign, exponent, Uint128{fraction}, exponent != 0);
}

// Fixed-seed patterns, heavy on the edges: each format's exponent limits and
// the binades around 1, with significands of few or many bits, besides
// patterns that are random throughout.
class Patterns {
 public:
  Patterns(FloatFormat format, uint64_t seed) : format_(format), info_(Info(format)), rng_(seed) {}

  // Any pattern, NaNs and infinities included.
  StoredValue Any() {
    const uint32_t max_exponent = (uint32_t{1} << info_.exponent_bits) - 1;
    const uint64_t mask = (uint64_t{1} << info_.fraction_bits) - 1;
    const uint32_t edge_exponents[] = {0,
                                       1,
                                       2,
                                       static_cast<uint32_t>(info_.bias - 1),
                                       static_cast<uint32_t>(info_.bias),
                                       static_cast<uint32_t>(info_.bias + 1),
                                       max_exponent - 2,
                                       max_exponent - 1,
                                       max_exponent};
    const uint64_t edge_fractions[] = {
        0, 1, 2, 3, mask, mask - 1, (mask >> 1) + 1, (mask >> 1) + 2};
    uint32_t exponent = static_cast<uint32_t>(rng_() & max_exponent);
    uint64_t fraction = rng_() & mask;
    switch (rng_() % 4) {
      case 0:
        exponent = edge_exponents[rng_() % std::size(edge_exponents)];
        fraction = edge_fractions[rng_() % std::size(edge_fractions)];
        break;
      case 1:
        exponent = edge_exponents[rng_() % std::size(edge_exponents)];
        break;
      case 2:
        fraction = edge_fractions[rng_() % std::size(edge_fractions)] ^ (rng_() & 0xFF);
        break;
      default:
        break;
    }
    return FromFields(format_, (rng_() & 1) != 0, exponent, fraction & mask);
  }

  // A finite pattern.
  StoredValue Finite() {
    for (;;) {
      const StoredValue v = Any();
      if (Fields(v).exponent != (uint32_t{1} << info_.exponent_bits) - 1) return v;
    }
  }

  // A finite pattern within 2^+-64 of 1, where most values people write lie
  // and where their digits need no big integers.
  StoredValue NearOne() {
    const uint64_t mask = (uint64_t{1} << info_.fraction_bits) - 1;
    const int span = std::min(64, info_.bias - 1);
    const auto exponent =
        static_cast<uint32_t>(info_.bias - span + static_cast<int>(rng_() % (2 * span + 1)));
    return FromFields(format_, (rng_() & 1) != 0, exponent, rng_() & mask);
  }

  uint64_t Random() { return rng_(); }

 private:
  FloatFormat format_;
  FormatInfo info_;
  std::mt19937_64 rng_;
};

}  // namespace duvrel
