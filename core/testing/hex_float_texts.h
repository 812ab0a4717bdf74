// Hex-float texts for the tests of the hex-float reader, from fixed-seed
// random patterns of one format: exact values, the midpoints between
// neighbours (exactly, or a little above or below them, far down in long digit
// strings) and random long significands, all heavy on the format's edges (the
// denormals, the lowest and largest binades, the overflow edge), and written
// in every shape the syntax allows: point anywhere, leading and trailing zero
// digits, either case, "p+", "p" and "p-".
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "stored_patterns.h"

namespace duvrel {

class HexFloatTexts {
 public:
  HexFloatTexts(FloatFormat format, uint64_t seed)
      : info_(Info(format)), patterns_(format, seed), rng_(seed ^ 0x9E3779B97F4A7C15) {}

  // "[-]0x<hex digits>[.<hex digits>]p[+|-]<decimal digits>"
  std::string Next() {
    const StoredFields f = Fields(patterns_.Finite());
    const int lowest = 1 - info_.bias - info_.fraction_bits;  // the denormals' last place
    const uint64_t significand = static_cast<uint64_t>(f.fraction) |
                                 (f.exponent != 0 ? uint64_t{1} << info_.fraction_bits : 0);
    int64_t exponent = static_cast<int64_t>(f.exponent == 0 ? 1 : f.exponent) + lowest - 1;
    std::string bits = Binary(significand);  // value = bits x 2^exponent
    const int run = static_cast<int>(rng_() % 4 == 0 ? rng_() % 400 : rng_() % 20);
    switch (rng_() % 5) {
      case 0:  // the value itself
        break;
      case 1:  // the midpoint above it
        bits += '1';
        exponent -= 1;
        break;
      case 2:  // a little above the midpoint
        bits += '1' + std::string(static_cast<std::size_t>(run), '0') + '1';
        exponent -= run + 2;
        break;
      case 3:  // a little below the midpoint
        bits += '0' + std::string(static_cast<std::size_t>(run) + 1, '1');
        exponent -= run + 2;
        break;
      default: {  // random bits, leading bit within a few places of the range
        bits = "1";
        for (int i = 0; i < run + 1; ++i) bits += rng_() % 2 == 0 ? '0' : '1';
        const int64_t top_low = lowest - 3;
        const int64_t top_high = info_.bias + 2;
        const int64_t top =
            top_low + static_cast<int64_t>(rng_() % static_cast<uint64_t>(top_high - top_low + 1));
        exponent = top - static_cast<int64_t>(bits.size()) + 1;
      }
    }
    return Write(f.sign, bits, exponent);
  }

  // value = bits x 2^exponent, bits most significant first, any length.
  std::string Write(bool negative, std::string bits, int64_t exponent) {
    const bool upper = rng_() % 2 == 0;
    bits.insert(0, rng_() % 4, '0');
    const std::size_t pad = (4 - bits.size() % 4) % 4;
    bits.append(pad, '0');
    exponent -= static_cast<int64_t>(pad);
    std::string digits(rng_() % 8 == 0 ? rng_() % 40 : 0, '0');
    for (std::size_t i = 0; i < bits.size(); i += 4) {
      const int d = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                    (bits[i + 3] - '0');
      digits += (upper ? "0123456789ABCDEF" : "0123456789abcdef")[d];
    }
    if (rng_() % 8 == 0) {
      const std::size_t zeros = rng_() % 40;
      digits.append(zeros, '0');
      exponent -= 4 * static_cast<int64_t>(zeros);
    }
    if (digits.empty()) digits = "0";
    if (rng_() % 4 != 0) {  // a point somewhere, maybe first or last
      const std::size_t point = rng_() % (digits.size() + 1);
      exponent += 4 * static_cast<int64_t>(digits.size() - point);
      digits.insert(point, ".");
    }
    std::string text = negative ? "-" : "";
    text += upper ? "0X" : "0x";
    text += digits;
    text += upper ? 'P' : 'p';
    if (exponent < 0) {
      text += '-';
    } else if (rng_() % 2 == 0) {
      text += '+';
    }
    if (rng_() % 8 == 0) text += "000";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
  }

 private:
  static std::string Binary(uint64_t n) {
    std::string bits;
    for (; n != 0; n >>= 1) bits.insert(bits.begin(), static_cast<char>('0' + (n & 1)));
    return bits;
  }

  FormatInfo info_;
  Patterns patterns_;
  std::mt19937_64 rng_;
};

}  // namespace duvrel
