// Software model of the x87 arithmetic with every exception masked, 64-bit
// precision control and rounding to nearest-even.
//
// Every operation follows the same plan: sort out the special operands (NaNs,
// infinities, zeros), form the exact result (or a 128-bit approximation whose
// lowest bit is "sticky": set when anything non-zero was shifted out), then
// hand it to RoundPack, the one place where rounding, underflow and overflow
// are decided. RoundPack takes the target precision and exponent range, so
// the store into binary64 is the same routine with 53 bits and the binary64
// range: rounding x + 1 to 64 bits and then storing it is the x87's double
// rounding, two explicit steps.
//
// Inputs are assumed canonical: the integer bit is set exactly when the
// exponent field is not zero. Unnormals, pseudo-denormals, pseudo-NaNs and
// pseudo-infinities are never produced by this program and are not modelled.
#include "duvrel/extended.h"

#include <bit>
#include <utility>

namespace duvrel {

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kMaxBiased = 0x7FFF;
constexpr uint64_t kBinary64FractionMask = (uint64_t{1} << 52) - 1;
constexpr uint64_t kBinary64ExponentMask = uint64_t{0x7FF} << 52;
constexpr uint64_t kBinary64SignBit = uint64_t{1} << 63;
// A binary64 exponent field e stands for the same power of two as the wide
// exponent field e + kBinary64ToWideBias (1023 against 16383).
constexpr int kBinary64ToWideBias = Extended::kBias - 1023;

// Where a rounded result has to fit: significand bits, and the smallest and
// largest exponent field of a normal number, both in the wide bias.
struct Format {
  int precision;
  int minExp;
  int maxExp;
};
constexpr Format kWideFormat{64, 1, kMaxBiased - 1};
constexpr Format kBinary64Format{53, 1 + kBinary64ToWideBias, 2046 + kBinary64ToWideBias};

// The invalid operation's masked response, the "real indefinite".
constexpr Extended kIndefinite{0xC000000000000000, 0xFFFF};

constexpr uint16_t SignBits(bool negative) { return negative ? Extended::kSignBit : 0; }

constexpr bool IsDenormal(Extended x) { return x.BiasedExponent() == 0 && x.signif != 0; }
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

// A rounded value: the exponent field in the wide bias (format.minExp - 1 for
// a denormal, format.maxExp + 1 for an infinity) and the significand in the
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
// The format is a template argument so that each of the two instances works
// with constant masks: this routine ends every operation.
template <const Format& format>
Rounded RoundPack(int exp, Uint128 sig) {
  constexpr int dropped = 128 - format.precision;
  constexpr Uint128 half = Uint128{1} << (dropped - 1);
  constexpr Uint128 dropMask = (Uint128{1} << dropped) - 1;
  FpConditions conditions;
  bool tiny = false;
  if (exp < format.minExp) {
    // With an unbounded exponent only one binade below the smallest normal
    // can round up into it: when the kept bits are all ones and the rest is
    // at least half (a tie rounds up then, since all ones is odd).
    const bool roundsToMinNormal = exp == format.minExp - 1 && sig + half < sig;
    tiny = !roundsToMinNormal;
    sig = ShiftRightJam(sig, format.minExp - exp);
    exp = format.minExp;
  }
  const Uint128 rest = sig & dropMask;
  if (rest != 0) {
    conditions |= FpCondition::kInexact;
    if (tiny) conditions |= FpCondition::kUnderflow;
    const bool lastKeptOdd = ((sig >> dropped) & 1) != 0;
    sig &= ~dropMask;
    if (rest > half || (rest == half && lastKeptOdd)) {
      sig += dropMask + 1;
      if (sig == 0) {  // carried out of the top: the next binade
        sig = Uint128{1} << 127;
        ++exp;
      }
    }
  }
  if ((sig >> 127) == 0) {
    // Denormal or zero; a denormal that rounded up to 2^minExp has its
    // integer bit set again and is normal.
    return {format.minExp - 1, static_cast<uint64_t>(sig >> 64), conditions};
  }
  if (exp > format.maxExp) {
    conditions |= FpCondition::kOverflow | FpCondition::kInexact;
    return {format.maxExp + 1, Extended::kIntegerBit, conditions};
  }
  return {exp, static_cast<uint64_t>(sig >> 64), conditions};
}

// Normalizes a non-zero exact result sig * 2^(exp - kBias - 127) and rounds it
// to the wide format.
[[gnu::always_inline]] inline FpResult<Extended> NormalizeRoundPack(bool negative, int exp,
                                                                    Uint128 sig) {
  const int shift = CountLeadingZeros(sig);
  const Rounded r = RoundPack<kWideFormat>(exp - shift, sig << shift);
  return {{r.sig, static_cast<uint16_t>(SignBits(negative) | r.exp)}, r.conditions};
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

FpResult<Extended> AddSigned(Extended a, Extended b) {
  const FpConditions denormal = DenormalOperands(a, b);
  if (a.IsInf()) {
    if (b.IsInf() && a.Sign() != b.Sign()) return {kIndefinite, FpCondition::kInvalid};
    return {a, denormal};
  }
  if (b.IsInf()) return {b, denormal};
  if (a.IsZero() && b.IsZero()) return {Zero(a.Sign() && b.Sign()), {}};
  if (b.IsZero()) return {a, denormal};
  if (a.IsZero()) return {b, denormal};

  // A denormal is 0.f * 2^(1 - kBias): exponent field 1 without integer bit.
  int expA = a.BiasedExponent() == 0 ? 1 : a.BiasedExponent();
  int expB = b.BiasedExponent() == 0 ? 1 : b.BiasedExponent();
  bool signA = a.Sign();
  uint64_t sigA = a.signif, sigB = b.signif;
  if (expA < expB || (expA == expB && sigA < sigB)) {
    std::swap(expA, expB);
    std::swap(sigA, sigB);
    signA = b.Sign();
  }
  // Both significands start at bit 126, leaving bit 127 for the carry of a
  // sum; 63 bits below them keep the shifted-out part of the smaller one
  // exactly enough for a correctly rounded difference (sticky in bit 0).
  const Uint128 big = Uint128{sigA} << 63;
  const Uint128 small = ShiftRightJam(Uint128{sigB} << 63, expA - expB);
  FpResult<Extended> r;
  if (a.Sign() == b.Sign()) {
    r = NormalizeRoundPack(signA, expA + 1, big + small);
  } else {
    if (big == small) return {Zero(false), denormal};  // x - x is +0 when rounding to nearest
    r = NormalizeRoundPack(signA, expA + 1, big - small);
  }
  r.conditions |= denormal;
  return r;
}

}  // namespace

FpResult<Extended> LoadBinary64(uint64_t bits) {
  const bool negative = (bits & kBinary64SignBit) != 0;
  const int exp = static_cast<int>((bits & kBinary64ExponentMask) >> 52);
  const uint64_t fraction = bits & kBinary64FractionMask;
  const uint16_t sign = SignBits(negative);
  if (exp == 0x7FF) {
    if (fraction == 0) return {Infinity(negative), {}};
    const Extended nan{Extended::kIntegerBit | (fraction << 11),
                       static_cast<uint16_t>(sign | kMaxBiased)};
    if (IsSignalling(nan)) return {Quieted(nan), FpCondition::kInvalid};
    return {nan, {}};
  }
  if (exp == 0) {
    if (fraction == 0) return {Zero(negative), {}};
    // fraction * 2^-1074: move the leading one to bit 63.
    const int shift = std::countl_zero(fraction);
    const int wideExp = 1 + kBinary64ToWideBias - (shift - 11);
    return {{fraction << shift, static_cast<uint16_t>(sign | wideExp)}, FpCondition::kDenormal};
  }
  return {{Extended::kIntegerBit | (fraction << 11),
           static_cast<uint16_t>(sign | (exp + kBinary64ToWideBias))},
          {}};
}

FpResult<Extended> Add(Extended a, Extended b) {
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  return AddSigned(a, b);
}

FpResult<Extended> Subtract(Extended a, Extended b) {
  // The NaN is chosen before b's sign is changed: a NaN operand comes through
  // with its own sign.
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  return AddSigned(a, b.Negated());
}

FpResult<Extended> Multiply(Extended a, Extended b) {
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
  FpResult<Extended> r =
      NormalizeRoundPack(negative, na.exp + nb.exp - Extended::kBias + 1, Uint128{na.sig} * nb.sig);
  r.conditions |= denormal;
  return r;
}

FpResult<Extended> Divide(Extended a, Extended b) {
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
  FpResult<Extended> r = NormalizeRoundPack(negative, exp, quotient);
  r.conditions |= denormal;
  return r;
}

FpResult<uint64_t> StoreBinary64(Extended x) {
  const uint64_t sign = x.Sign() ? kBinary64SignBit : 0;
  if (x.IsNaN()) {
    // The quiet bit (signif bit 62) becomes fraction bit 51; the lowest 11
    // bits of the payload are cut off.
    const uint64_t fraction = ((x.signif | Extended::kQuietBit) >> 11) & kBinary64FractionMask;
    const FpConditions conditions =
        IsSignalling(x) ? FpConditions(FpCondition::kInvalid) : FpConditions();
    return {sign | kBinary64ExponentMask | fraction, conditions};
  }
  const int biased = x.BiasedExponent();
  if (biased >= kBinary64Format.minExp && biased <= kBinary64Format.maxExp) {
    // Normal in binary64 too, the common case: the 11 bits below the 53
    // kept ones decide the rounding, up when the first of them is set and
    // either a later one or the last kept bit is (arithmetic, not a branch
    // that would go either way). Packed with the integer bit at bit 52 on an
    // exponent field one too small, the integer bit completes the field,
    // and a rounding that carries out of the significand raises it by one
    // more, up to the infinity's field when the value overflows.
    const uint64_t rest = x.signif & 0x7FF;
    const uint64_t up = (rest >> 10) & (((rest & 0x3FF) != 0 ? 1 : 0) | ((x.signif >> 11) & 1));
    const uint64_t bits =
        (static_cast<uint64_t>(biased - kBinary64ToWideBias - 1) << 52) + (x.signif >> 11) + up;
    if ((bits & kBinary64ExponentMask) == kBinary64ExponentMask) {
      return {sign | kBinary64ExponentMask, FpCondition::kOverflow | FpCondition::kInexact};
    }
    return {sign | bits, rest != 0 ? FpConditions(FpCondition::kInexact) : FpConditions()};
  }
  if (x.IsInf()) return {sign | kBinary64ExponentMask, {}};
  if (x.IsZero()) return {sign, {}};
  const Normalized n = Normalize(x);
  const Rounded r = RoundPack<kBinary64Format>(n.exp, Uint128{n.sig} << 64);
  // Rounded exponent fields run from 0 (denormal or zero) to 2047 (infinity)
  // in the binary64 bias, the significand's integer bit at bit 63.
  const uint64_t exp = static_cast<uint64_t>(r.exp - kBinary64ToWideBias);
  return {sign | (exp << 52) | ((r.sig >> 11) & kBinary64FractionMask), r.conditions};
}

Extended ExtendedFromUint64(uint64_t n) {
  if (n == 0) return Zero(false);
  const int shift = std::countl_zero(n);
  return {n << shift, static_cast<uint16_t>(Extended::kBias + 63 - shift)};
}

}  // namespace duvrel
