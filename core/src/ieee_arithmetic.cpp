#include "duvrel/ieee_arithmetic.h"

#include <algorithm>

#include "big_integer.h"
#include "duvrel/rounding.h"
#include "duvrel/uint128.h"

namespace duvrel {

namespace {

// An operand taken apart: a finite one is (-1)^negative x significand x
// 2^exponent, the significand of up to 113 bits.
struct Operand {
  ValueClass kind;
  bool negative;
  Uint128 significand;
  int64_t exponent;
  bool IsNaN() const { return kind == ValueClass::kQuietNaN || kind == ValueClass::kSignallingNaN; }
  bool IsInfinity() const { return kind == ValueClass::kInfinity; }
  bool IsZero() const { return kind == ValueClass::kZero; }
};

Operand TakeApart(StoredValue v) {
  const FormatInfo info = Info(v.Format());
  const StoredFields f = Fields(v);
  const ValueClass kind = Classify(v);
  const Uint128 integer_bit = f.integer_bit ? info.integer_bit : 0;
  return {kind, f.sign, f.fraction | integer_bit,
          int64_t{std::max<int>(static_cast<int>(f.exponent), 1)} - info.bias - info.fraction_bits};
}

// The infinity of a sign, or where the format has none its NaN.
StoredValue InfinityOf(FloatFormat format, bool negative) {
  const FormatInfo info = Info(format);
  const Uint128 fraction = info.top == TopExponent::kOneNaN ? info.fraction_mask : 0;
  return FromFields(format, negative, info.max_exponent, fraction, true);
}

// The default NaN: positive, quiet, with no payload.
StoredValue DefaultNaN(FloatFormat format) {
  const FormatInfo info = Info(format);
  const Uint128 fraction = info.top == TopExponent::kOneNaN ? info.fraction_mask : info.quiet_bit;
  return FromFields(format, false, info.max_exponent, fraction, true);
}

StoredValue Quieted(StoredValue v) {
  const FormatInfo info = Info(v.Format());
  if (info.top == TopExponent::kOneNaN) return v;
  return StoredValue::FromBits(v.Format(), v.Bits() | info.quiet_bit);
}

StoredValue Zero(FloatFormat format, bool negative) {
  return FromFields(format, negative, 0, 0, false);
}

// The leading bit of every significand goes to this place before adding:
// three bits below the largest precision (113), with room for the carry.
constexpr int kAlignedTop = 115;

FpResult<StoredValue> AddFinite(FloatFormat format, Operand a, Operand b) {
  // Both aligned to kAlignedTop + 1 bits, a the larger in exponent.
  const auto align = [](Operand& x) {
    const int shift = kAlignedTop + 1 - big::BitWidth(x.significand);
    x.significand <<= shift;
    x.exponent -= shift;
  };
  align(a);
  align(b);
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    std::swap(a, b);
  }
  // b's bits below a's last place are jammed into one sticky bit: with two
  // guard bits beyond any precision, that rounds as the exact sum would,
  // and a cancellation of many bits happens only when nothing was jammed.
  const int64_t distance = a.exponent - b.exponent;
  Uint128 bs;
  if (distance == 0) {
    bs = b.significand;
  } else if (distance > kAlignedTop + 2) {
    bs = 1;
  } else {
    const Uint128 lost = b.significand & ((Uint128{1} << distance) - 1);
    bs = (b.significand >> distance) | (lost != 0 ? 1 : 0);
  }
  const bool same_sign = a.negative == b.negative;
  const Uint128 sum = same_sign ? a.significand + bs : a.significand - bs;
  if (sum == 0) return {Zero(format, false), {}};  // exact cancellation: +0
  return RoundBinary(format, a.negative, sum, a.exponent, false);
}

FpResult<StoredValue> MultiplyFinite(FloatFormat format, const Operand& a, const Operand& b) {
  // The 226-bit product in two halves, from four 64 x 64-bit products.
  const auto lo = [](Uint128 x) { return static_cast<uint64_t>(x); };
  const auto hi = [](Uint128 x) { return static_cast<uint64_t>(x >> 64); };
  const Uint128 ll = Uint128{lo(a.significand)} * lo(b.significand);
  const Uint128 lh = Uint128{lo(a.significand)} * hi(b.significand);
  const Uint128 hl = Uint128{hi(a.significand)} * lo(b.significand);
  const Uint128 hh = Uint128{hi(a.significand)} * hi(b.significand);
  const Uint128 middle = (ll >> 64) + lo(lh) + lo(hl);
  Uint128 low = (middle << 64) | lo(ll);
  const Uint128 high = hh + hi(lh) + hi(hl) + (middle >> 64);
  int64_t exponent = a.exponent + b.exponent;
  // Down to 124 bits and a sticky bit for the rest: the product of two
  // significands of up to 113 bits has at most 226.
  bool sticky = false;
  if (high != 0) {
    const int drop = big::BitWidth(high) + 4;
    sticky = (low & ((Uint128{1} << drop) - 1)) != 0;
    low = (low >> drop) | (high << (128 - drop));
    exponent += drop;
  }
  return RoundBinary(format, a.negative != b.negative, low, exponent, sticky);
}

FpResult<StoredValue> DivideFinite(FloatFormat format, Operand a, const Operand& b) {
  // Restoring division of significands with the same leading place: the
  // quotient's first bit is that of a / b in [1/2, 2), and precision + 3 bits
  // of it leave two to round with; the remainder makes the sticky bit.
  const int precision = Info(format).precision;
  const int a_width = big::BitWidth(a.significand);
  const int b_width = big::BitWidth(b.significand);
  Uint128 divisor = b.significand;
  Uint128 remainder = a.significand;
  int64_t exponent = a.exponent - b.exponent;
  if (a_width < b_width) {
    remainder <<= b_width - a_width;
    exponent -= b_width - a_width;
  } else {
    divisor <<= a_width - b_width;
    exponent += a_width - b_width;
  }
  const int bits = precision + 3;
  Uint128 q = 0;
  for (int i = 0; i < bits; ++i) {
    q <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      q |= 1;
    }
    remainder <<= 1;
  }
  return RoundBinary(format, a.negative != b.negative, q, exponent - (bits - 1), remainder != 0);
}

}  // namespace

FpResult<StoredValue> IeeeArithmetic(IeeeOp op, StoredValue a, StoredValue b) {
  const FloatFormat format = a.Format();
  Operand x = TakeApart(a);
  Operand y = TakeApart(b);
  if (op == IeeeOp::kSubtract) {
    y.negative = !y.negative;
    b = StoredValue::FromBits(format, b.Bits() ^ Info(format).sign_mask);
  }
  if (x.IsNaN() || y.IsNaN()) {
    const bool signalling =
        x.kind == ValueClass::kSignallingNaN || y.kind == ValueClass::kSignallingNaN;
    return {Quieted(x.IsNaN() ? a : b),
            signalling ? FpConditions(FpCondition::kInvalid) : FpConditions{}};
  }
  const bool negative = x.negative != y.negative;
  switch (op) {
    case IeeeOp::kAdd:
    case IeeeOp::kSubtract:
      if (x.IsInfinity() && y.IsInfinity() && x.negative != y.negative) {
        return {DefaultNaN(format), FpCondition::kInvalid};
      }
      if (x.IsInfinity()) return {InfinityOf(format, x.negative), {}};
      if (y.IsInfinity()) return {InfinityOf(format, y.negative), {}};
      if (x.IsZero() && y.IsZero()) return {Zero(format, x.negative && y.negative), {}};
      if (x.IsZero()) return RoundBinary(format, y.negative, y.significand, y.exponent, false);
      if (y.IsZero()) return RoundBinary(format, x.negative, x.significand, x.exponent, false);
      return AddFinite(format, x, y);
    case IeeeOp::kMultiply:
      if ((x.IsInfinity() && y.IsZero()) || (x.IsZero() && y.IsInfinity())) {
        return {DefaultNaN(format), FpCondition::kInvalid};
      }
      if (x.IsInfinity() || y.IsInfinity()) return {InfinityOf(format, negative), {}};
      if (x.IsZero() || y.IsZero()) return {Zero(format, negative), {}};
      return MultiplyFinite(format, x, y);
    case IeeeOp::kDivide:
      if ((x.IsInfinity() && y.IsInfinity()) || (x.IsZero() && y.IsZero())) {
        return {DefaultNaN(format), FpCondition::kInvalid};
      }
      if (x.IsInfinity()) return {InfinityOf(format, negative), {}};
      if (y.IsInfinity()) return {Zero(format, negative), {}};
      if (y.IsZero()) return {InfinityOf(format, negative), FpCondition::kZeroDivide};
      if (x.IsZero()) return {Zero(format, negative), {}};
      return DivideFinite(format, x, y);
  }
  return {a, {}};
}

FpResult<StoredValue> IeeeConvert(StoredValue v, FloatFormat to) {
  const Operand x = TakeApart(v);
  switch (x.kind) {
    case ValueClass::kQuietNaN:
    case ValueClass::kSignallingNaN: {
      const StoredValue nan = DefaultNaN(to);
      const StoredValue signed_nan =
          x.negative ? StoredValue::FromBits(to, nan.Bits() | Info(to).sign_mask) : nan;
      return {signed_nan, x.kind == ValueClass::kSignallingNaN ? FpConditions(FpCondition::kInvalid)
                                                               : FpConditions{}};
    }
    case ValueClass::kInfinity:
      return {InfinityOf(to, x.negative), Info(to).top == TopExponent::kOneNaN
                                              ? FpConditions(FpCondition::kInvalid)
                                              : FpConditions{}};
    case ValueClass::kPseudoInfinity:
    case ValueClass::kPseudoNaN:
      return {DefaultNaN(to), FpCondition::kInvalid};
    default:
      break;
  }
  return RoundBinary(to, x.negative, x.significand, x.exponent, false);
}

}  // namespace duvrel
