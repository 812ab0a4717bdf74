// The 80-bit double-extended format of the x87 unit, as a plain value type,
// and the few IEEE 754 operations the program needs on it. Every operation is
// rounded to a 64-bit significand, to nearest with ties to even, and returns
// the IEEE conditions it raised beside its result; whether a condition is an
// error is the caller's business (see environment.h). The results are those
// of an x87 unit with every exception masked: a fault's masked response
// (a quiet NaN, an infinity) is what the value holds.
#pragma once

#include <cstdint>

namespace duvrel {

// The x87 status flags, in the bit positions of its status word.
enum class FpCondition : uint8_t {
  kInvalid = 1 << 0,
  kDenormal = 1 << 1,
  kZeroDivide = 1 << 2,
  kOverflow = 1 << 3,
  kUnderflow = 1 << 4,
  kInexact = 1 << 5,
};

// A set of FpConditions.
class FpConditions {
 public:
  constexpr FpConditions() = default;
  constexpr FpConditions(FpCondition c) : bits_(static_cast<uint8_t>(c)) {}  // NOLINT
  static constexpr FpConditions FromBits(uint8_t bits) {
    FpConditions c;
    c.bits_ = bits & 0x3F;
    return c;
  }
  constexpr uint8_t Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Has(FpCondition c) const { return (bits_ & static_cast<uint8_t>(c)) != 0; }
  constexpr FpConditions& operator|=(FpConditions o) {
    bits_ |= o.bits_;
    return *this;
  }
  friend constexpr FpConditions operator|(FpConditions a, FpConditions b) { return a |= b; }
  friend constexpr FpConditions operator&(FpConditions a, FpConditions b) {
    return FromBits(a.bits_ & b.bits_);
  }
  friend constexpr bool operator==(FpConditions, FpConditions) = default;

 private:
  uint8_t bits_ = 0;
};

constexpr FpConditions operator|(FpCondition a, FpCondition b) {
  return FpConditions(a) | FpConditions(b);
}

// One 80-bit value: sign and 15-bit biased exponent (bias 16383) in signExp,
// the 64-bit significand with its explicit integer bit (bit 63) in signif.
// Exponent 0 holds zeros and denormals; exponent 0x7FFF holds infinities
// (significand 8000000000000000) and NaNs.
// The operations below expect canonical encodings, with the integer bit set
// exactly when the exponent is not 0 (as every result here is); unnormals,
// pseudo-denormals, pseudo-NaNs and pseudo-infinities are not handled.
struct Extended {
  uint64_t signif = 0;
  uint16_t signExp = 0;

  static constexpr uint16_t kSignBit = 0x8000;
  static constexpr uint16_t kExponentMask = 0x7FFF;
  static constexpr int kBias = 16383;
  static constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
  static constexpr uint64_t kQuietBit = uint64_t{1} << 62;

  constexpr bool Sign() const { return (signExp & kSignBit) != 0; }
  constexpr int BiasedExponent() const { return signExp & kExponentMask; }
  constexpr bool IsZero() const { return BiasedExponent() == 0 && signif == 0; }
  constexpr bool IsInf() const { return BiasedExponent() == 0x7FFF && signif == kIntegerBit; }
  constexpr bool IsNaN() const {
    return BiasedExponent() == 0x7FFF && (signif & ~kIntegerBit) != 0;
  }
  constexpr Extended Negated() const { return {signif, static_cast<uint16_t>(signExp ^ kSignBit)}; }

  friend constexpr bool operator==(Extended, Extended) = default;
};

// A result and the conditions that forming it raised.
template <typename T>
struct FpResult {
  T value;
  FpConditions conditions;
};

// binary64 -> Extended, exact. A signalling NaN raises kInvalid and loads as
// the quiet NaN with the same payload; a denormal raises kDenormal.
FpResult<Extended> LoadBinary64(uint64_t bits);

// a + b, a - b, a * b, a / b, each rounded to 64 significand bits, with the
// conditions the masked x87 raises:
//   Divide(1, 3) -> 3FFD:AAAAAAAAAAAAAAAB {kInexact}
//   Divide(1, +0) -> +infinity {kZeroDivide}
//   Subtract(inf, inf) -> FFFF:C000000000000000 (real indefinite) {kInvalid}
// A NaN operand gives a NaN: the one with the larger significand, quieted.
FpResult<Extended> Add(Extended a, Extended b);
FpResult<Extended> Subtract(Extended a, Extended b);
FpResult<Extended> Multiply(Extended a, Extended b);
FpResult<Extended> Divide(Extended a, Extended b);

// Extended -> binary64, rounded to nearest-even on the binary64 grid,
// denormals included. Too large a finite value raises kOverflow (and
// kInexact) and gives the infinity of its sign, as the masked x87 does; a
// quiet NaN keeps its sign and the upper 52 bits of its fraction; a
// signalling one raises kInvalid and is stored quieted. A result that is tiny
// after rounding and inexact raises kUnderflow (and kInexact).
FpResult<uint64_t> StoreBinary64(Extended x);

// Exact conversion of an unsigned integer (the decimal reader's fast path).
Extended ExtendedFromUint64(uint64_t n);

}  // namespace duvrel
