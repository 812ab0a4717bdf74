// Software model of the x87 arithmetic with every exception masked, 64-bit
// precision control and rounding to nearest-even.
//
// Every operation follows the same plan: sort out the special operands
// (unsupported encodings, NaNs, infinities, zeros), form the exact result (or
// a 128-bit approximation whose lowest bit is "sticky": set when anything
// non-zero was shifted out), then hand it to RoundPack, the one place where
// rounding, underflow and overflow are decided. RoundPack takes the target
// precision and exponent range, so the store into binary64 is the same
// routine with 53 bits and the binary64 range: rounding x + 1 to 64 bits and
// then storing it is the x87's double rounding, two explicit steps. The same
// operations with the binary32 or binary64 range as their target give the
// once-rounded results to compare it with.
//
// The 80-bit encodings that disagree with their exponent, as the x87 unit
// (since the 387) treats them; found by running every class against every
// other on the hardware (core/testing):
// - Unsupported: an unnormal (exponent 1 to 7FFE, integer bit clear, pseudo-
//   zeros with significand 0 included), a pseudo-infinity or a pseudo-NaN
//   (exponent 7FFF, integer bit clear). As either operand of an addition,
//   subtraction, multiplication or division it is an invalid operation, and
//   it outranks everything else: the result is the real indefinite with
//   invalid alone, whatever the other operand (a NaN, signalling or quiet, a
//   denormal, a zero or another unsupported encoding). Stored into binary32
//   or binary64 it is invalid too, and the format's indefinite is stored.
// - Pseudo-denormal (exponent 0, integer bit set): read as a denormal whose
//   exponent field is 1, i.e. signif x 2^(1 - 16383 - 63), which is at least
//   the smallest normal. It raises the denormal-operand condition exactly
//   where a denormal would, and every result is canonical: 0 + x gives x with
//   exponent field 1.
// - Loading (fldt), storing into the 80-bit format (fstpt) and changing the
//   sign (fchs) copy any pattern and raise nothing; only arithmetic and the
//   narrowing stores look at the encoding.
#include "duvrel/extended.h"

#include <bit>
#include <utility>

#include "duvrel/binary_bits.h"
#include "duvrel/uint128.h"

namespace duvrel {

namespace {

constexpr int kMaxBiased = 0x7FFF;

// Where a rounded result has to fit: significand bits, and the smallest and
// largest exponent field of a normal number, both in the wide bias.
struct Format {
  int precision;
  int min_exp;
  int max_exp;
};
constexpr Format kWideFormat{64, 1, kMaxBiased - 1};

// A binary format's exponent field e stands for the same power of two as the
// wide exponent field e + kToWideBias<B> (16383 - 1023 for binary64).
template <typename B>
constexpr int kToWideBias = Extended::kBias - B::kBias;

template <typename B>
constexpr Format kBinaryFormat{B::kPrecision, 1 + kToWideBias<B>,
                               B::kMaxBiasedExponent - 1 + kToWideBias<B>};

// The invalid operation's masked response, the "real indefinite".
constexpr Extended kIndefinite{0xC000000000000000, 0xFFFF};

constexpr uint16_t SignBits(bool negative) { return negative ? Extended::kSignBit : 0; }

// A denormal or a pseudo-denormal: what raises the denormal-operand condition.
constexpr bool IsDenormal(Extended x) { return x.BiasedExponent() == 0 && x.signif != 0; }
// An unnormal, pseudo-infinity or pseudo-NaN: see the top of this file.
constexpr bool IsUnsupported(Extended x) {
  return x.BiasedExponent() != 0 && (x.signif & Extended::kIntegerBit) == 0;
}
constexpr bool IsSignalling(Extended x) {
  return x.IsNaN() && (x.signif & Extended::kQuietBit) == 0;
}
constexpr Extended Quieted(Extended x) { return {x.signif | Extended::kQuietBit, x.signExp}; }

constexpr Extended Infinity(bool negative) {
  return {Extended::kIntegerBit, static_cast<uint16_t>(SignBits(negative) | kMaxBiased)};
}
constexpr Extended Zero(bool negative) { return {0, SignBits(negative)}; }

FpConditions DenormalOperands(Extended a, Extended b) {
  return (IsDenormal(a) || IsDenormal(b)) ? FpConditions(FpCondition::kDenormal) : FpConditions();
}

int CountLeadingZeros(Uint128 x) {
  const uint64_t high = static_cast<uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(x));
}

// x >> n, with bit 0 set when any bit shifted out was set, so that rounding
// still sees that the value lay above the truncated one.
Uint128 ShiftRightJam(Uint128 x, int n) {
  if (n == 0) return x;
  if (n >= 128) return x != 0 ? 1 : 0;
  return (x >> n) | ((x << (128 - n)) != 0 ? 1 : 0);
}

// (high:low) / divisor and its remainder, for high < divisor, so that the
// quotient fits one word. x86-64 has this very instruction; elsewhere the
// compiler's 128-bit division gives the same quotient, only slower.
inline uint64_t DivideWord(uint64_t high, uint64_t low, uint64_t divisor, uint64_t* remainder) {
#if defined(__x86_64__)
  uint64_t quotient;
  asm("divq %[divisor]"
      : "=a"(quotient), "=d"(*remainder)
      : "a"(low), "d"(high), [divisor] "rm"(divisor)
      : "cc");
  return quotient;
#else
  const Uint128 dividend = (Uint128{high} << 64) | low;
  *remainder = static_cast<uint64_t>(dividend % divisor);
  return static_cast<uint64_t>(dividend / divisor);
#endif
}

// The significand of a finite non-zero operand with its integer bit moved to
// bit 63, and the exponent field that goes with it (below 1 for a denormal).
struct Normalized {
  int exp;
  uint64_t sig;
};
Normalized Normalize(Extended x) {
  if (x.BiasedExponent() != 0) return {x.BiasedExponent(), x.signif};
  const int shift = std::countl_zero(x.signif);
  return {1 - shift, x.signif << shift};
}

// A rounded value: the exponent field in the wide bias (format.min_exp - 1 for
// a denormal, format.max_exp + 1 for an infinity) and the significand in the
// upper bits of sig, integer bit at bit 63, the bits below the precision zero.
struct Rounded {
  int exp;
  uint64_t sig;
  FpConditions conditions;
};

// Rounds sig * 2^(exp - kBias - 127) to the format, to nearest with ties to
// even. sig must have bit 127 set; exp may lie anywhere, far below the
// format's range included.
//
// Underflow follows the masked x87: it is raised when the result is tiny and
// inexact, and "tiny" is decided after rounding, i.e. a value that rounds up
// to the smallest normal with an unbounded exponent is not tiny even if it lay
// below it before rounding. Overflow is decided on the rounded value too, and
// gives the infinity of the sign with overflow and inexact.
//
// The format is a template argument so that each instance (the wide format,
// binary32, binary64) works with constant masks: this routine ends every
// operation.
template <const Format& format>
Rounded RoundPack(int exp, Uint128 sig) {
  constexpr int dropped = 128 - format.precision;
  constexpr Uint128 half = Uint128{1} << (dropped - 1);
  constexpr Uint128 drop_mask = (Uint128{1} << dropped) - 1;
  FpConditions conditions;
  bool tiny = false;
  if (exp < format.min_exp) {
    // With an unbounded exponent only one binade below the smallest normal
    // can round up into it: when the kept bits are all ones and the rest is
    // at least half (a tie rounds up then, since all ones is odd).
    const bool rounds_to_min_normal = exp == format.min_exp - 1 && sig + half < sig;
    tiny = !rounds_to_min_normal;
    sig = ShiftRightJam(sig, format.min_exp - exp);
    exp = format.min_exp;
  }
  const Uint128 rest = sig & drop_mask;
  if (rest != 0) {
    conditions |= FpCondition::kInexact;
    if (tiny) conditions |= FpCondition::kUnderflow;
    const bool last_kept_odd = ((sig >> dropped) & 1) != 0;
    sig &= ~drop_mask;
    if (rest > half || (rest == half && last_kept_odd)) {
      sig += drop_mask + 1;
      if (sig == 0) {  // carried out of the top: the next binade
        sig = Uint128{1} << 127;
        ++exp;
      }
    }
  }
  if ((sig >> 127) == 0) {
    // Denormal or zero; a denormal that rounded up to 2^min_exp has its
    // integer bit set again and is normal.
    return {format.min_exp - 1, static_cast<uint64_t>(sig >> 64), conditions};
  }
  if (exp > format.max_exp) {
    conditions |= FpCondition::kOverflow | FpCondition::kInexact;
    return {format.max_exp + 1, Extended::kIntegerBit, conditions};
  }
  return {exp, static_cast<uint64_t>(sig >> 64), conditions};
}

// A rounded result as a canonical wide value. In the wide format it is the
// pattern itself; a binary32 or binary64 result is moved into the wide
// exponent range, where its denormals are normal numbers.
template <const Format& format>
[[gnu::always_inline]] inline Extended Pack(bool negative, Rounded r) {
  const uint16_t sign = SignBits(negative);
  if constexpr (&format == &kWideFormat) {
    return {r.sig, static_cast<uint16_t>(sign | r.exp)};
  } else {
    if (r.exp > format.max_exp) return Infinity(negative);
    if (r.sig == 0) return Zero(negative);
    // A denormal of the format stands for sig x 2^(min_exp - kBias - 63).
    const int shift = r.exp < format.min_exp ? std::countl_zero(r.sig) : 0;
    const int exp = r.exp < format.min_exp ? format.min_exp - shift : r.exp;
    return {r.sig << shift, static_cast<uint16_t>(sign | exp)};
  }
}

// Normalizes a non-zero exact result sig * 2^(exp - kBias - 127) and rounds it
// to the format.
template <const Format& format>
[[gnu::always_inline]] inline FpResult<Extended> NormalizeRoundPack(bool negative, int exp,
                                                                    Uint128 sig) {
  const int shift = CountLeadingZeros(sig);
  const Rounded r = RoundPack<format>(exp - shift, sig << shift);
  return {Pack<format>(negative, r), r.conditions};
}

// A finite non-zero operand that is the exact result (x + 0), with the
// conditions its rounding raises besides those already raised. In the wide
// format only a pseudo-denormal changes: it gets its canonical exponent 1.
template <const Format& format>
FpResult<Extended> Exact(Extended x, FpConditions raised) {
  if constexpr (&format == &kWideFormat) {
    if (x.BiasedExponent() == 0 && (x.signif & Extended::kIntegerBit) != 0) {
      x.signExp = static_cast<uint16_t>(x.signExp | 1);
    }
    return {x, raised};
  } else {
    const Normalized n = Normalize(x);
    const Rounded r = RoundPack<format>(n.exp, Uint128{n.sig} << 64);
    return {Pack<format>(x.Sign(), r), raised | r.conditions};
  }
}

// The result of an operation with a NaN operand, as the x87 chooses it: a
// signalling NaN raises invalid and is quieted; of two NaNs, the one with the
// larger significand wins (compared before quieting, so a quiet NaN beats a
// signalling one), and on equal significands the positive one.
FpResult<Extended> PropagateNaN(Extended a, Extended b) {
  const FpConditions conditions =
      (IsSignalling(a) || IsSignalling(b)) ? FpConditions(FpCondition::kInvalid) : FpConditions();
  Extended pick;
  if (!b.IsNaN()) {
    pick = a;
  } else if (!a.IsNaN()) {
    pick = b;
  } else if (a.signif != b.signif) {
    pick = a.signif > b.signif ? a : b;
  } else {
    pick = a.signExp < b.signExp ? a : b;
  }
  return {Quieted(pick), conditions};
}

// a + b for operands that are neither unsupported nor NaNs.
template <const Format& format>
FpResult<Extended> AddSigned(Extended a, Extended b) {
  const FpConditions denormal = DenormalOperands(a, b);
  if (a.IsInf()) {
    if (b.IsInf() && a.Sign() != b.Sign()) return {kIndefinite, FpCondition::kInvalid};
    return {a, denormal};
  }
  if (b.IsInf()) return {b, denormal};
  if (a.IsZero() && b.IsZero()) return {Zero(a.Sign() && b.Sign()), {}};
  if (b.IsZero()) return Exact<format>(a, denormal);
  if (a.IsZero()) return Exact<format>(b, denormal);

  // A denormal is 0.f * 2^(1 - kBias): exponent field 1 without integer bit;
  // a pseudo-denormal the same with it.
  int exp_a = a.BiasedExponent() == 0 ? 1 : a.BiasedExponent();
  int exp_b = b.BiasedExponent() == 0 ? 1 : b.BiasedExponent();
  bool sign_a = a.Sign();
  uint64_t sig_a = a.signif, sig_b = b.signif;
  if (exp_a < exp_b || (exp_a == exp_b && sig_a < sig_b)) {
    std::swap(exp_a, exp_b);
    std::swap(sig_a, sig_b);
    sign_a = b.Sign();
  }
  // Both significands start at bit 126, leaving bit 127 for the carry of a
  // sum; 63 bits below them keep the shifted-out part of the smaller one
  // exactly enough for a correctly rounded difference (sticky in bit 0).
  const Uint128 big = Uint128{sig_a} << 63;
  const Uint128 small = ShiftRightJam(Uint128{sig_b} << 63, exp_a - exp_b);
  FpResult<Extended> r;
  if (a.Sign() == b.Sign()) {
    r = NormalizeRoundPack<format>(sign_a, exp_a + 1, big + small);
  } else {
    if (big == small) return {Zero(false), denormal};  // x - x is +0 when rounding to nearest
    r = NormalizeRoundPack<format>(sign_a, exp_a + 1, big - small);
  }
  r.conditions |= denormal;
  return r;
}

// A binary32 or binary64 pattern in the wide format, exact: the fraction
// moves up below the explicit integer bit. A signalling NaN raises invalid
// and loads quieted; a denormal raises the denormal operand condition and
// becomes a normal wide number.
template <typename B>
FpResult<Extended> LoadBinary(typename B::Pattern pattern) {
  constexpr int kFractionShift = 63 - B::kFractionBits;
  const B bits(pattern);
  const uint16_t sign = SignBits(bits.Sign());
  const uint64_t fraction = bits.Fraction();
  if (bits.IsSpecial()) {
    if (fraction == 0) return {Infinity(bits.Sign()), {}};
    const Extended nan{Extended::kIntegerBit | (fraction << kFractionShift),
                       static_cast<uint16_t>(sign | kMaxBiased)};
    if (bits.IsSignallingNaN()) return {Quieted(nan), FpCondition::kInvalid};
    return {nan, {}};
  }
  if (bits.BiasedExponent() == 0) {
    if (fraction == 0) return {Zero(bits.Sign()), {}};
    // fraction x 2^kDenormalExponent: move the leading one to bit 63.
    const int shift = std::countl_zero(fraction);
    const int wide_exp = B::kDenormalExponent + 63 - shift + Extended::kBias;
    return {{fraction << shift, static_cast<uint16_t>(sign | wide_exp)}, FpCondition::kDenormal};
  }
  return {{Extended::kIntegerBit | (fraction << kFractionShift),
           static_cast<uint16_t>(sign | (bits.BiasedExponent() + kToWideBias<B>))},
          {}};
}

// A wide value rounded into a binary format: nearest-even on the format's
// grid, denormals included, RoundPack's overflow and underflow. An
// unsupported encoding stores the format's indefinite and raises invalid.
template <typename B>
FpResult<typename B::Pattern> StoreBinary(Extended x) {
  using Pattern = typename B::Pattern;
  constexpr int kFractionShift = 63 - B::kFractionBits;
  const Pattern sign = x.Sign() ? B::kSignMask : 0;
  if (IsUnsupported(x)) {
    return {static_cast<Pattern>(B::kSignMask | B::kExponentMask | B::kQuietBit),
            FpCondition::kInvalid};
  }
  if (x.IsNaN()) {
    // The quiet bit (signif bit 62) becomes the highest fraction bit; the
    // lowest bits of the payload are cut off.
    const Pattern fraction =
        static_cast<Pattern>((x.signif | Extended::kQuietBit) >> kFractionShift) & B::kFractionMask;
    const FpConditions conditions =
        IsSignalling(x) ? FpConditions(FpCondition::kInvalid) : FpConditions();
    return {static_cast<Pattern>(sign | B::kExponentMask | fraction), conditions};
  }
  const int biased = x.BiasedExponent();
  if (biased >= kBinaryFormat<B>.min_exp && biased <= kBinaryFormat<B>.max_exp) {
    // Normal in the format too, the common case: the bits below the kept
    // ones decide the rounding, up when the first of them is set and either
    // a later one or the last kept bit is (arithmetic, not a branch that
    // would go either way). Packed with the integer bit just above the
    // fraction on an exponent field one too small, the integer bit completes
    // the field, and a rounding that carries out of the significand raises
    // it by one more, up to the infinity's field when the value overflows.
    constexpr uint64_t kHalf = uint64_t{1} << (kFractionShift - 1);
    const uint64_t rest = x.signif & (2 * kHalf - 1);
    const uint64_t up = (rest >> (kFractionShift - 1)) &
                        (((rest & (kHalf - 1)) != 0 ? 1 : 0) | ((x.signif >> kFractionShift) & 1));
    const Pattern bits = static_cast<Pattern>(
        (static_cast<uint64_t>(biased - kToWideBias<B> - 1) << B::kFractionBits) +
        (x.signif >> kFractionShift) + up);
    if ((bits & B::kExponentMask) == B::kExponentMask) {
      return {static_cast<Pattern>(sign | B::kExponentMask),
              FpCondition::kOverflow | FpCondition::kInexact};
    }
    return {static_cast<Pattern>(sign | bits),
            rest != 0 ? FpConditions(FpCondition::kInexact) : FpConditions()};
  }
  if (x.IsInf()) return {static_cast<Pattern>(sign | B::kExponentMask), {}};
  if (x.IsZero()) return {sign, {}};
  const Normalized n = Normalize(x);
  const Rounded r = RoundPack<kBinaryFormat<B>>(n.exp, Uint128{n.sig} << 64);
  // Rounded exponent fields run from 0 (denormal or zero) to the all-ones
  // field (infinity) in the format's bias, the integer bit at bit 63.
  const Pattern exp = static_cast<Pattern>(r.exp - kToWideBias<B>);
  const Pattern fraction = static_cast<Pattern>(r.sig >> kFractionShift) & B::kFractionMask;
  return {static_cast<Pattern>(sign | (exp << B::kFractionBits) | fraction), r.conditions};
}

template <const Format& format>
FpResult<Extended> AddIn(Extended a, Extended b) {
  if (IsUnsupported(a) || IsUnsupported(b)) return {kIndefinite, FpCondition::kInvalid};
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  return AddSigned<format>(a, b);
}

template <const Format& format>
FpResult<Extended> SubtractIn(Extended a, Extended b) {
  if (IsUnsupported(a) || IsUnsupported(b)) return {kIndefinite, FpCondition::kInvalid};
  // The NaN is chosen before b's sign is changed: a NaN operand comes through
  // with its own sign.
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  return AddSigned<format>(a, b.Negated());
}

template <const Format& format>
FpResult<Extended> MultiplyIn(Extended a, Extended b) {
  if (IsUnsupported(a) || IsUnsupported(b)) return {kIndefinite, FpCondition::kInvalid};
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  const bool negative = a.Sign() != b.Sign();
  const FpConditions denormal = DenormalOperands(a, b);
  if (a.IsInf() || b.IsInf()) {
    if (a.IsZero() || b.IsZero()) return {kIndefinite, FpCondition::kInvalid};
    return {Infinity(negative), denormal};
  }
  if (a.IsZero() || b.IsZero()) return {Zero(negative), denormal};
  const Normalized na = Normalize(a), nb = Normalize(b);
  // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
  FpResult<Extended> r = NormalizeRoundPack<format>(negative, na.exp + nb.exp - Extended::kBias + 1,
                                                    Uint128{na.sig} * nb.sig);
  r.conditions |= denormal;
  return r;
}

template <const Format& format>
FpResult<Extended> DivideIn(Extended a, Extended b) {
  if (IsUnsupported(a) || IsUnsupported(b)) return {kIndefinite, FpCondition::kInvalid};
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  const bool negative = a.Sign() != b.Sign();
  const FpConditions denormal = DenormalOperands(a, b);
  if (a.IsInf()) {
    if (b.IsInf()) return {kIndefinite, FpCondition::kInvalid};
    return {Infinity(negative), denormal};
  }
  if (b.IsInf()) return {Zero(negative), denormal};
  if (b.IsZero()) {
    if (a.IsZero()) return {kIndefinite, FpCondition::kInvalid};
    // Division by zero outranks the denormal operand: a denormal dividend
    // raises only zero-divide.
    return {Infinity(negative), FpCondition::kZeroDivide};
  }
  if (a.IsZero()) return {Zero(negative), denormal};
  const Normalized na = Normalize(a), nb = Normalize(b);
  // Long division in two 64-bit digits. The dividend is placed so that the
  // first digit has exactly 64 bits; the remainder of the second makes the
  // sticky bit.
  int exp = na.exp - nb.exp + Extended::kBias;
  Uint128 dividend = Uint128{na.sig} << 63;
  if (na.sig < nb.sig) {
    dividend <<= 1;
    --exp;
  }
  uint64_t remainder;
  const uint64_t high = DivideWord(static_cast<uint64_t>(dividend >> 64),
                                   static_cast<uint64_t>(dividend), nb.sig, &remainder);
  const uint64_t low = DivideWord(remainder, 0, nb.sig, &remainder);
  const Uint128 quotient = (Uint128{high} << 64) | low | (remainder != 0 ? 1 : 0);
  FpResult<Extended> r = NormalizeRoundPack<format>(negative, exp, quotient);
  r.conditions |= denormal;
  return r;
}

using Operation = FpResult<Extended> (*)(Extended, Extended);

// Picks the instance of an operation that rounds to the format.
FpResult<Extended> InFormat(FloatFormat format, Extended a, Extended b, Operation in_binary32,
                            Operation in_binary64, Operation in_wide) {
  if (format == FloatFormat::kBinary32) return in_binary32(a, b);
  if (format == FloatFormat::kBinary64) return in_binary64(a, b);
  return in_wide(a, b);
}

constexpr const Format& kBinary32Format = kBinaryFormat<Binary32Bits>;
constexpr const Format& kBinary64Format = kBinaryFormat<Binary64Bits>;

}  // namespace

FpResult<Extended> LoadBinary32(uint32_t bits) { return LoadBinary<Binary32Bits>(bits); }
FpResult<Extended> LoadBinary64(uint64_t bits) { return LoadBinary<Binary64Bits>(bits); }
FpResult<uint32_t> StoreBinary32(Extended x) { return StoreBinary<Binary32Bits>(x); }
FpResult<uint64_t> StoreBinary64(Extended x) { return StoreBinary<Binary64Bits>(x); }

FpResult<Extended> Add(Extended a, Extended b) { return AddIn<kWideFormat>(a, b); }
FpResult<Extended> Subtract(Extended a, Extended b) { return SubtractIn<kWideFormat>(a, b); }
FpResult<Extended> Multiply(Extended a, Extended b) { return MultiplyIn<kWideFormat>(a, b); }
FpResult<Extended> Divide(Extended a, Extended b) { return DivideIn<kWideFormat>(a, b); }

FpResult<Extended> Add(Extended a, Extended b, FloatFormat format) {
  return InFormat(format, a, b, AddIn<kBinary32Format>, AddIn<kBinary64Format>, Add);
}
FpResult<Extended> Subtract(Extended a, Extended b, FloatFormat format) {
  return InFormat(format, a, b, SubtractIn<kBinary32Format>, SubtractIn<kBinary64Format>, Subtract);
}
FpResult<Extended> Multiply(Extended a, Extended b, FloatFormat format) {
  return InFormat(format, a, b, MultiplyIn<kBinary32Format>, MultiplyIn<kBinary64Format>, Multiply);
}
FpResult<Extended> Divide(Extended a, Extended b, FloatFormat format) {
  return InFormat(format, a, b, DivideIn<kBinary32Format>, DivideIn<kBinary64Format>, Divide);
}

Extended ExtendedFromUint64(uint64_t n) {
  if (n == 0) return Zero(false);
  const int shift = std::countl_zero(n);
  return {n << shift, static_cast<uint16_t>(Extended::kBias + 63 - shift)};
}

}  // namespace duvrel
