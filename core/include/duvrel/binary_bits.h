// The bit fields of the binary interchange formats that the x87 unit stores,
// binary32 and binary64, named once: a pattern wrapped as double-conversion's
// Double wraps a double. The value of a finite pattern is
//   (-1)^Sign() x Significand() x 2^Exponent(),
// with the hidden bit in Significand() for normal numbers:
//   Binary64Bits(0x3FF8000000000000): biased exponent 1023, fraction
//   8000000000000, significand 18000000000000, exponent -52 (1.5).
#pragma once

#include <cstdint>

#include "duvrel/float_format.h"

namespace duvrel {

template <typename Bits, int kExponentFieldBits, int kFractionFieldBits>
class BinaryBits {
 public:
  using Pattern = Bits;

  static constexpr int kExponentBits = kExponentFieldBits;      // 8, 11
  static constexpr int kFractionBits = kFractionFieldBits;      // 23, 52
  static constexpr int kPrecision = kFractionBits + 1;          // 24, 53: with the hidden bit
  static constexpr int kBias = (1 << (kExponentBits - 1)) - 1;  // 127, 1023
  // The exponent field of infinities and NaNs: 0xFF, 0x7FF.
  static constexpr int kMaxBiasedExponent = (1 << kExponentBits) - 1;
  // The power of two of a denormal's lowest bit: -149, -1074.
  static constexpr int kDenormalExponent = 1 - kBias - kFractionBits;

  static constexpr Bits kSignMask = Bits{1} << (kExponentBits + kFractionBits);
  static constexpr Bits kExponentMask = Bits{kMaxBiasedExponent} << kFractionBits;
  static constexpr Bits kFractionMask = (Bits{1} << kFractionBits) - 1;
  static constexpr Bits kHiddenBit = Bits{1} << kFractionBits;
  // The highest fraction bit: set in a quiet NaN, clear in a signalling one.
  static constexpr Bits kQuietBit = Bits{1} << (kFractionBits - 1);

  constexpr explicit BinaryBits(Bits bits) : bits_(bits) {}
  static constexpr BinaryBits FromFields(bool sign, int biased_exponent, Bits fraction) {
    return BinaryBits((sign ? kSignMask : 0) | (Bits(biased_exponent) << kFractionBits) |
                      (fraction & kFractionMask));
  }

  constexpr Bits AsBits() const { return bits_; }
  constexpr bool Sign() const { return (bits_ & kSignMask) != 0; }
  constexpr int BiasedExponent() const {
    return static_cast<int>((bits_ & kExponentMask) >> kFractionBits);
  }
  constexpr Bits Fraction() const { return bits_ & kFractionMask; }
  constexpr Bits Significand() const {
    return BiasedExponent() == 0 ? Fraction() : Fraction() | kHiddenBit;
  }
  constexpr int Exponent() const {
    return BiasedExponent() == 0 ? kDenormalExponent : BiasedExponent() - kBias - kFractionBits;
  }

  constexpr bool IsZero() const { return (bits_ & ~kSignMask) == 0; }
  constexpr bool IsDenormal() const { return BiasedExponent() == 0 && Fraction() != 0; }
  // Infinities and NaNs.
  constexpr bool IsSpecial() const { return BiasedExponent() == kMaxBiasedExponent; }
  constexpr bool IsInfinite() const { return IsSpecial() && Fraction() == 0; }
  constexpr bool IsNaN() const { return IsSpecial() && Fraction() != 0; }
  constexpr bool IsQuietNaN() const { return IsNaN() && (bits_ & kQuietBit) != 0; }
  constexpr bool IsSignallingNaN() const { return IsNaN() && (bits_ & kQuietBit) == 0; }

 private:
  Bits bits_;
};

using Binary32Bits = BinaryBits<uint32_t, 8, 23>;
using Binary64Bits = BinaryBits<uint64_t, 11, 52>;

static_assert(Info(FloatFormat::kBinary32).fraction_bits == Binary32Bits::kFractionBits &&
              Info(FloatFormat::kBinary32).bias == Binary32Bits::kBias);
static_assert(Info(FloatFormat::kBinary64).fraction_bits == Binary64Bits::kFractionBits &&
              Info(FloatFormat::kBinary64).bias == Binary64Bits::kBias);

}  // namespace duvrel
