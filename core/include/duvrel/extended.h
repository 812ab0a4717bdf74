// The 80-bit double-extended format of the x87 unit, as a plain value type,
// and the few IEEE 754 operations the program needs on it. Every operation is
// rounded to a 64-bit significand, to nearest with ties to even, and returns
// the IEEE conditions it raised beside its result; whether a condition is an
// error is the caller's business (see environment.h). The results are those
// of an x87 unit with every exception masked: a fault's masked response
// (a quiet NaN, an infinity) is what the value holds.
#pragma once

#include <cstdint>

#include "duvrel/float_format.h"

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
// (significand 8000000000000000) and NaNs. Every pattern is accepted, also
// those whose integer bit disagrees with the exponent (unnormals, pseudo-
// denormals, pseudo-infinities, pseudo-NaNs): the operations below treat them
// as the x87 unit does (see extended.cpp), and every result is canonical.
// The predicates below are true of canonical encodings only: a pseudo-NaN is
// not IsNaN(), a pseudo-infinity not IsInf().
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
  constexpr bool IsNaN() const { return BiasedExponent() == 0x7FFF && signif > kIntegerBit; }
  constexpr Extended Negated() const { return {signif, static_cast<uint16_t>(signExp ^ kSignBit)}; }

  friend constexpr bool operator==(Extended, Extended) = default;
};

// A result and the conditions that forming it raised.
template <typename T>
struct FpResult {
  T value;
  FpConditions conditions;
};

// binary64 (fldl) or binary32 (flds) -> Extended, exact. A signalling NaN
// raises kInvalid and loads as the quiet NaN with the same payload; a denormal
// raises kDenormal.
FpResult<Extended> LoadBinary64(uint64_t bits);
FpResult<Extended> LoadBinary32(uint32_t bits);

// a + b, a - b, a * b, a / b, each rounded to 64 significand bits, with the
// conditions the masked x87 raises:
//   Divide(1, 3) -> 3FFD:AAAAAAAAAAAAAAAB {kInexact}
//   Divide(1, +0) -> +infinity {kZeroDivide}
//   Subtract(inf, inf) -> FFFF:C000000000000000 (real indefinite) {kInvalid}
// A NaN operand gives a NaN: the one with the larger significand, quieted.
// An unnormal, pseudo-infinity or pseudo-NaN operand outranks everything:
//   Add(3FFF:4000000000000000, 1) -> FFFF:C000000000000000 {kInvalid}
// A pseudo-denormal counts as a denormal with exponent field 1:
//   Add(0000:8000000000000001, +0) -> 0001:8000000000000001 {kDenormal}
FpResult<Extended> Add(Extended a, Extended b);
FpResult<Extended> Subtract(Extended a, Extended b);
FpResult<Extended> Multiply(Extended a, Extended b);
FpResult<Extended> Divide(Extended a, Extended b);

// The same operations with the exact result rounded once, straight to the
// precision and exponent range of a storage format (binary32: 24 bits,
// binary64: 53 bits, each with its denormals and its overflow threshold), as
// a unit computing in that format would round it; the kExtended instances
// are the four above. The result is a wide value that the format holds
// exactly (NaNs aside), so the store that follows changes nothing:
//   Add(1, 2^-53 + 2^-105, kBinary64) -> 3FFF:8000000000000800 {kInexact}
//   (the x87's Add then StoreBinary64 gives 1.0, rounding twice)
FpResult<Extended> Add(Extended a, Extended b, FloatFormat format);
FpResult<Extended> Subtract(Extended a, Extended b, FloatFormat format);
FpResult<Extended> Multiply(Extended a, Extended b, FloatFormat format);
FpResult<Extended> Divide(Extended a, Extended b, FloatFormat format);

// Extended -> binary64, rounded to nearest-even on the binary64 grid,
// denormals included. Too large a finite value raises kOverflow (and
// kInexact) and gives the infinity of its sign, as the masked x87 does; a
// quiet NaN keeps its sign and the upper 52 bits of its fraction; a
// signalling one raises kInvalid and is stored quieted. A result that is tiny
// after rounding and inexact raises kUnderflow (and kInexact).
// An unnormal, pseudo-infinity or pseudo-NaN raises kInvalid and stores the
// indefinite FFF8000000000000.
FpResult<uint64_t> StoreBinary64(Extended x);

// The same into binary32 (fstps): the upper 23 bits of a NaN's fraction, the
// binary32 grid and range, the indefinite FFC00000.
FpResult<uint32_t> StoreBinary32(Extended x);

// Exact conversion of an unsigned integer (the decimal reader's fast path).
Extended ExtendedFromUint64(uint64_t n);

}  // namespace duvrel
