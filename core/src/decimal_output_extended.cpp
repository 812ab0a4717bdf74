// The window's 15-digit text for the other two storage formats: the 80-bit
// format with its 18-digit intermediate computed exactly, and binary32 by way
// of binary64.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "big_integer.h"
#include "duvrel/decimal_output.h"
#include "duvrel/errors.h"
#include "duvrel/stored_value.h"

namespace duvrel {

namespace {

constexpr uint64_t kTenTo14 = 100000000000000;
constexpr uint64_t kTenTo15 = 1000000000000000;
constexpr uint64_t kTenTo17 = 100000000000000000;
constexpr uint64_t kTenTo18 = 1000000000000000000;
constexpr int kTextDigits = 15;
// Plain notation for 10^(kPlainMinE - 1) <= rounded magnitude < 10^kPlainMaxE.
constexpr int kPlainMinE = -3;
constexpr int kPlainMaxE = 15;

// floor(log10(2^n)), the first guess at a decimal exponent; it may be one
// low or high for some n, which the caller corrects.
int FloorLog10Pow2Estimate(int n) {
  return static_cast<int>((int64_t{n} * 315653) >> 20);  // log10(2) ~ 315653 / 2^20
}

// The 15 kept digits (10^14 <= kept <= 10^15, before the carry) and E, with
// 10^(E - 1) <= |x| < 10^E, for |x| = significand x 2^exponent.
struct Rounded {
  uint64_t kept;
  int exponent;
};

Rounded RoundToTextDigits(uint64_t significand, int exponent) {
  // 2^(bits - 1) <= |x| < 2^bits, so E is floor((bits - 1) log10 2) + 1 or
  // one more; each wrong guess shows in the integer part of |x| 10^(18 - E),
  // which lies in [10^17, 10^18) exactly when E is right.
  const int bits = static_cast<int>(std::bit_width(significand)) + exponent;
  int e = FloorLog10Pow2Estimate(bits - 1) + 1;
  big::ScaledValue y;
  for (;;) {
    y = big::Scaling(exponent, 18 - e).Apply(significand);
    if (y.integer >= kTenTo18) {
      ++e;
    } else if (y.integer < kTenTo17) {
      --e;
    } else {
      break;
    }
  }
  // N: |x| 10^(18 - E) to the nearest integer, ties to even.
  uint64_t n = static_cast<uint64_t>(y.integer);
  if (y.fraction_vs_half > 0 || (y.fraction_vs_half == 0 && n % 2 == 1)) ++n;
  if (n == kTenTo18) {
    n = kTenTo17;
    ++e;
  }
  // The first 15 digits of N, rounded half up by the 16th alone.
  return {n / 1000 + (n / 100 % 10 >= 5 ? 1 : 0), e};
}

std::string WriteText(bool negative, Rounded r, char decimal_mark) {
  if (r.kept == kTenTo15) {  // 999999999999999 + 1: one digit fewer, one place higher
    r.kept = kTenTo14;
    ++r.exponent;
  }
  char digits[kTextDigits];
  uint64_t kept = r.kept;
  for (int i = kTextDigits - 1; i >= 0; --i, kept /= 10) {
    digits[i] = static_cast<char>('0' + kept % 10);
  }
  int length = kTextDigits;
  while (digits[length - 1] == '0') --length;

  std::string out = negative ? "-" : "";
  const int e = r.exponent;
  if (e >= kPlainMinE && e <= kPlainMaxE) {
    if (e >= 1) {
      for (int i = 0; i < e; ++i) out += i < length ? digits[i] : '0';
      if (length > e) {
        out += decimal_mark;
        out.append(digits + e, digits + length);
      }
    } else {
      out += '0';
      out += decimal_mark;
      out.append(static_cast<std::size_t>(-e), '0');
      out.append(digits, digits + length);
    }
    return out;
  }
  out += digits[0];
  if (length > 1) {
    out += decimal_mark;
    out.append(digits + 1, digits + length);
  }
  out += 'E';
  out += std::to_string(e - 1);  // "-" and up to four digits, no "+"
  return out;
}

// binary32 -> binary64, exact, on the bits alone: a signalling NaN stays
// signalling (the quiet bit moves up with the rest of the fraction), so that
// the load faults on it as the unit's load of a float would.
uint64_t WidenBinary32(uint32_t bits) {
  const uint64_t sign = uint64_t{bits >> 31} << 63;
  int exponent = static_cast<int>(bits >> 23 & 0xFF);
  uint64_t fraction = bits & 0x7FFFFF;
  if (exponent == 0xFF) return sign | uint64_t{0x7FF} << 52 | fraction << 29;
  if (exponent == 0) {
    if (fraction == 0) return sign;
    // A denormal: normalise, the leading bit becoming the implicit one.
    const int shift = 24 - static_cast<int>(std::bit_width(fraction));
    fraction = (fraction << shift) & 0x7FFFFF;
    exponent = 1 - shift;
  }
  return sign | static_cast<uint64_t>(exponent - 127 + 1023) << 52 | fraction << 29;
}

}  // namespace

std::string ExtendedToDecimalText(Extended x, char decimal_mark) {
  switch (Classify(StoredValue::Extended80(x))) {
    case ValueClass::kUnnormal:
    case ValueClass::kPseudoInfinity:
    case ValueClass::kPseudoNaN:
      throw EInvalidOp();
    case ValueClass::kQuietNaN:
    case ValueClass::kSignallingNaN:
      return "NAN";
    case ValueClass::kInfinity:
      return x.Sign() ? "-INF" : "INF";
    case ValueClass::kZero:
      return "0";
    case ValueClass::kSubnormal:
    case ValueClass::kNormal:
    case ValueClass::kPseudoDenormal:
      break;
  }
  // A pseudo-denormal is read with exponent 1, as a denormal is.
  const int exponent = std::max(x.BiasedExponent(), 1) - Extended::kBias - 63;
  return WriteText(x.Sign(), RoundToTextDigits(x.signif, exponent), decimal_mark);
}

std::string DecimalText(StoredValue v, char decimal_mark) {
  switch (v.Format()) {
    case FloatFormat::kBinary32:
      return ValueToDecimalText(
          std::bit_cast<double>(WidenBinary32(static_cast<uint32_t>(v.Low()))), decimal_mark);
    case FloatFormat::kBinary64:
      return ValueToDecimalText(std::bit_cast<double>(v.Low()), decimal_mark);
    case FloatFormat::kExtended:
      break;
  }
  return ExtendedToDecimalText(v.AsExtended(), decimal_mark);
}

}  // namespace duvrel
