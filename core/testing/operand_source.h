// Fixed-seed random operands for the comparisons with the hardware unit,
// drawn class by class as Berkeley TestFloat draws them: every exponent shape
// (zero, the smallest and largest fields, around 1, where +1 becomes a tie,
// the infinities and NaNs) with every significand shape (random, sparse, runs
// of ones or zeros at either end, single bits), so that the rare classes are
// drawn as often as the common ones. The 80-bit operands include the
// encodings whose integer bit disagrees with the exponent.
#pragma once

#include <cstdint>
#include <random>
#include <utility>

#include "duvrel/binary_bits.h"
#include "duvrel/extended.h"
#include "duvrel/stored_value.h"

namespace duvrel {

class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : rng_(seed) {}

  uint64_t Bits() { return rng_(); }
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool Coin() { return (rng_() & 1) != 0; }

  // A significand shape: random, sparse (a few set bits, so sums land on
  // ties), or a run of ones or zeros at either end (TestFloat's boundary
  // shapes).
  uint64_t Significand() {
    switch (Below(5)) {
      case 0: {
        uint64_t s = 0;
        for (int i = Below(4); i >= 0; --i) s |= uint64_t{1} << Below(64);
        return s;
      }
      case 1:
        return ~uint64_t{0} << Below(64);
      case 2:
        return ~uint64_t{0} >> Below(64);
      case 3:
        return (uint64_t{1} << Below(64)) ^ (Coin() ? 0 : ~uint64_t{0});
      default:
        return Bits();
    }
  }

  // A binary32 or binary64 pattern.
  template <typename B>
  typename B::Pattern Binary() {
    using Pattern = typename B::Pattern;
    const bool sign = Coin();
    const Pattern fraction = static_cast<Pattern>(Significand() >> (64 - B::kFractionBits));
    auto with_exp = [&](int exp) { return B::FromFields(sign, exp, fraction).AsBits(); };
    switch (Below(11)) {
      case 0:
        return B::FromFields(sign, 0, 0).AsBits();  // zero
      case 1:
        return B::FromFields(sign, 0, fraction != 0 ? fraction : 1).AsBits();  // denormal
      case 2:
        return with_exp(1);
      case 3:
        return with_exp(B::kMaxBiasedExponent - 1);
      case 4:
        return B::FromFields(sign, B::kMaxBiasedExponent, 0).AsBits();  // infinity
      case 5:
        return with_exp(B::kMaxBiasedExponent) | B::kQuietBit;  // quiet NaN
      case 6: {                                                 // signalling NaN
        const Pattern payload = fraction & static_cast<Pattern>(~B::kQuietBit);
        return B::FromFields(sign, B::kMaxBiasedExponent, payload != 0 ? payload : 1).AsBits();
      }
      case 7:  // next to 1: where +1 and -1 round twice (in binary64)
        return with_exp(B::kBias - B::kPrecision - 27 + Below(B::kPrecision + 37));
      case 8:  // from 2^(precision - 1) to 2^(precision + 2): +1 and -1 are ties or vanish
        return with_exp(B::kBias + B::kFractionBits + Below(4) - 1);
      case 9:
        return with_exp(1 + Below(B::kMaxBiasedExponent - 1));
      default:
        return static_cast<Pattern>(Bits());
    }
  }

  uint64_t Binary64() { return Binary<Binary64Bits>(); }
  uint32_t Binary32() { return Binary<Binary32Bits>(); }

  Extended Wide() {
    const uint16_t sign = Coin() ? Extended::kSignBit : 0;
    auto make = [&](int exp, uint64_t sig) {
      if (exp == 0) sig &= ~Extended::kIntegerBit;
      if (exp != 0) sig |= Extended::kIntegerBit;
      return Extended{sig, static_cast<uint16_t>(sign | exp)};
    };
    switch (Below(15)) {
      case 0:
        return make(0, 0);
      case 1: {  // denormal
        const uint64_t sig = Significand() & ~Extended::kIntegerBit;
        return make(0, sig != 0 ? sig : 1);
      }
      case 2:  // just above the underflow threshold
        return make(1 + Below(3), Significand());
      case 3:  // just below the overflow threshold
        return make(0x7FFE - Below(3), Significand());
      case 4:
        return make(0x7FFF, 0);  // infinity
      case 5:
        return make(0x7FFF, Significand() | Extended::kQuietBit);
      case 6: {  // signalling NaN
        const uint64_t payload = Significand() & ~Extended::kQuietBit & ~Extended::kIntegerBit;
        return make(0x7FFF, payload != 0 ? payload : 1);
      }
      case 7:
        return Coin() ? LoadBinary64(Binary64()).value : LoadBinary32(Binary32()).value;
      case 8:  // near 1, so products and quotients land near their operands
        return make(Extended::kBias - 2 + Below(4), Significand());
      case 9:  // around the limits of a narrower format, for its store
        return Coin() ? NearLimits<Binary64Bits>(sign) : NearLimits<Binary32Bits>(sign);
      case 10:  // on a narrower grid, the dropped bits at or next to a half
        return Coin() ? NearHalf<Binary64Bits>(sign) : NearHalf<Binary32Bits>(sign);
      case 11:
      case 12:
        return NonCanonical(sign);
      default:
        return make(1 + Below(0x7FFE), Bits());
    }
  }

  // An encoding whose integer bit disagrees with its exponent: a pseudo-
  // denormal, an unnormal (a pseudo-zero among them), a pseudo-infinity or a
  // pseudo-NaN.
  Extended NonCanonical(uint16_t sign) {
    const uint64_t fraction = Significand() & ~Extended::kIntegerBit;
    int exp;
    switch (Below(4)) {
      case 0:
        return {fraction | Extended::kIntegerBit, sign};  // pseudo-denormal
      case 1:
        exp = 0x7FFF;  // pseudo-infinity or pseudo-NaN
        break;
      case 2:
        exp = Coin() ? 1 + Below(3) : 0x7FFE - Below(3);
        break;
      default:
        exp = 1 + Below(0x7FFE);
    }
    return {Below(8) == 0 ? 0 : fraction, static_cast<uint16_t>(sign | exp)};
  }

  // A pattern of the format, the 80-bit one with all its encodings.
  StoredValue Value(FloatFormat format) {
    if (format == FloatFormat::kBinary32) return StoredValue::Binary32(Binary32());
    if (format == FloatFormat::kBinary64) return StoredValue::Binary64(Binary64());
    return StoredValue::Extended80(Wide());
  }

  // A value and an operand of one format for a step (v op operand), made to
  // interact as WidePair makes them: the 80-bit pair is WidePair's; a float or
  // double pair of finite non-zero values gets, one time in four, exponents
  // within a few significand widths of each other (carries, ties and sticky
  // bits on both roundings), one time in four nearly equal values.
  std::pair<StoredValue, StoredValue> ValuePair(FloatFormat format) {
    if (format == FloatFormat::kBinary32) {
      const auto [a, b] = BinaryPair<Binary32Bits>();
      return {StoredValue::Binary32(a), StoredValue::Binary32(b)};
    }
    if (format == FloatFormat::kBinary64) {
      const auto [a, b] = BinaryPair<Binary64Bits>();
      return {StoredValue::Binary64(a), StoredValue::Binary64(b)};
    }
    const auto [a, b] = WidePair();
    return {StoredValue::Extended80(a), StoredValue::Extended80(b)};
  }

  // A pair for a binary operation. Mostly two independent operands; the rest
  // are made to interact: exponents close together (alignment shifts around
  // 64 bits, carries, sticky bits) or nearly equal values (cancellation).
  std::pair<Extended, Extended> WidePair() {
    Extended a = Wide(), b = Wide();
    const bool finite = a.BiasedExponent() != 0x7FFF && b.BiasedExponent() != 0x7FFF &&
                        a.BiasedExponent() > 0 && b.BiasedExponent() > 0;
    if (!finite) return {a, b};
    switch (Below(4)) {
      case 0: {
        const int exp = a.BiasedExponent() + Below(141) - 70;
        if (exp >= 1 && exp <= 0x7FFE) b.signExp = WithExponent(b, exp);
        break;
      }
      case 1:
        b.signExp = WithExponent(b, a.BiasedExponent());
        b.signif = a.signif ^ (Bits() >> Below(64) >> 1);
        break;
      default:
        break;
    }
    return {a, b};
  }

 private:
  // The sign and exponent field of x with its exponent replaced.
  static uint16_t WithExponent(Extended x, int exp) {
    return static_cast<uint16_t>((x.signExp & Extended::kSignBit) | exp);
  }

  template <typename B>
  std::pair<typename B::Pattern, typename B::Pattern> BinaryPair() {
    using Pattern = typename B::Pattern;
    const B a(Binary<B>());
    B b(Binary<B>());
    const bool finite = a.BiasedExponent() != 0 && a.BiasedExponent() != B::kMaxBiasedExponent &&
                        b.BiasedExponent() != 0 && b.BiasedExponent() != B::kMaxBiasedExponent;
    if (!finite) return {a.AsBits(), b.AsBits()};
    switch (Below(4)) {
      case 0: {
        const int exp = a.BiasedExponent() + Below(2 * B::kPrecision + 9) - B::kPrecision - 4;
        if (exp >= 1 && exp < B::kMaxBiasedExponent) {
          b = B::FromFields(b.Sign(), exp, b.Fraction());
        }
        break;
      }
      case 1: {
        const Pattern flip = static_cast<Pattern>(Bits() >> Below(64) >> 1) & B::kFractionMask;
        b = B::FromFields(Coin(), a.BiasedExponent(), a.Fraction() ^ flip);
        break;
      }
      default:
        break;
    }
    return {a.AsBits(), b.AsBits()};
  }

  // The exponent field in the wide bias of a narrower format's field.
  template <typename B>
  static constexpr int WideExponent(int field) {
    return field + Extended::kBias - B::kBias;
  }

  // Around the format's denormal range (where a store underflows, down to
  // below half its smallest denormal) or its overflow threshold.
  template <typename B>
  Extended NearLimits(uint16_t sign) {
    const int exp = Coin() ? WideExponent<B>(0) - B::kFractionBits - 3 + Below(B::kPrecision + 6)
                           : WideExponent<B>(B::kMaxBiasedExponent - 2) + Below(3);
    return {Significand() | Extended::kIntegerBit, static_cast<uint16_t>(sign | exp)};
  }

  // A normal value of the format's range whose bits below the format's
  // precision are a half, or one unit below or above it.
  template <typename B>
  Extended NearHalf(uint16_t sign) {
    constexpr int kDropped = 64 - B::kPrecision;
    constexpr uint64_t kHalf = uint64_t{1} << (kDropped - 1);
    const uint64_t kept = Significand() & ~((kHalf << 1) - 1);
    const int exp = WideExponent<B>(1 + Below(B::kMaxBiasedExponent - 1));
    return {kept | Extended::kIntegerBit | (kHalf - 1 + static_cast<uint64_t>(Below(3))),
            static_cast<uint16_t>(sign | exp)};
  }

  std::mt19937_64 rng_;
};

}  // namespace duvrel
