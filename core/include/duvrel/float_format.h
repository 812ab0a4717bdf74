// The three formats in which the x87 unit stores values to memory.
#pragma once

#include <string_view>

namespace duvrel {

enum class FloatFormat {
  kBinary32,  // float: 1 sign bit, 8 exponent bits, 23 fraction bits
  kBinary64,  // double: 1 sign bit, 11 exponent bits, 52 fraction bits
  kExtended,  // the 80-bit format: 1 sign bit, 15 exponent bits, an explicit
              // integer bit and 63 fraction bits
};

struct FormatInfo {
  std::string_view name;  // "float", "double", "extended"
  int bytes;              // 4, 8, 10
  int exponent_bits;      // 8, 11, 15
  int fraction_bits;      // 23, 52, 63: the significand's bits after its integer bit
  int bias;               // 127, 1023, 16383
  bool explicit_integer_bit;
};

constexpr FormatInfo Info(FloatFormat format) {
  switch (format) {
    case FloatFormat::kBinary32:
      return {"float", 4, 8, 23, 127, false};
    case FloatFormat::kBinary64:
      return {"double", 8, 11, 52, 1023, false};
    case FloatFormat::kExtended:
      break;
  }
  return {"extended", 10, 15, 63, 16383, true};
}

}  // namespace duvrel
