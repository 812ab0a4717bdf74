// Decimal text to binary, correctly rounded: the dispatch to the quick
// readers of fast_reading.cpp (Eisel-Lemire for float and double, the
// narrow formats' own readers, the 192-bit bracket for the others) and the
// exact big-integer path behind them, which decides whatever they leave
// open. Both end in the one rounding of round_binary.cpp.
#include "duvrel/decimal_reading.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "big_integer.h"
#include "decimal_reading_paths.h"
#include "duvrel/rounding.h"
#include "duvrel/uint128.h"
#include "fast_reading.h"
#include "ordinals.h"
#include "round_binary.h"

namespace duvrel {

using big::BigInteger;
using number_line::Ordinals;

namespace {

// The standard library's correctly rounded reader, std::from_chars, for
// the texts it can be handed whole: the number written out again as
// "-digits.digitse±exponent" in a small buffer. nullopt for a longer text
// or one beyond the type's range (from_chars then says nothing of the
// rounding), which the exact path reads.
template <typename F>
std::optional<F> ByFromChars(const DecimalNumber& n) {
  char text[128];
  char* at = text;
  const std::size_t digits = n.integer_digits.size() + n.fraction_digits.size();
  if (digits + 16 > sizeof text) return std::nullopt;
  if (n.negative) *at++ = '-';
  at = std::copy(n.integer_digits.begin(), n.integer_digits.end(), at);
  if (n.integer_digits.empty()) *at++ = '0';
  *at++ = '.';
  at = std::copy(n.fraction_digits.begin(), n.fraction_digits.end(), at);
  *at++ = 'e';
  at = std::to_chars(at, text + sizeof text, n.exponent).ptr;
  F x{};
  const std::from_chars_result r = std::from_chars(text, at, x);
  if (r.ec != std::errc() || r.ptr != at) return std::nullopt;
  return x;
}

// The value alone of a short number in a format that ReadsThroughDouble:
// without the double where it has at most 8 exponent bits.
std::optional<StoredValue> ReadSmall(const ShortDecimal& number, FloatFormat format) {
  if (format.ExponentBits() <= 8) {
    if (const std::optional<uint64_t> bits = fast_reading::ReadNarrow(number, format)) {
      return StoredValue::FromBits(format, *bits);
    }
  }
  return fast_reading::ReadThroughDouble(number, format);
}

// ReadCorrectlyRounded past the named formats' quick readers: every other
// format, and the numbers those readers leave open (binary64 and binary32
// then ask Eisel-Lemire once more: too rare to be worth telling apart).
[[gnu::noinline]] StoredValue ReadAnyFormat(const DecimalNumber& number, FloatFormat format) {
  if (format.HasLayoutOf(FloatFormat::kBinary64)) {
    if (const std::optional<uint64_t> bits = fast_reading::EiselLemire64(number)) {
      return StoredValue::FromBits(format, *bits);
    }
    if (const std::optional<double> d = ByFromChars<double>(number)) {
      return StoredValue::FromBits(format, std::bit_cast<uint64_t>(*d));
    }
  } else if (format.HasLayoutOf(FloatFormat::kBinary32)) {
    if (const std::optional<uint32_t> bits = fast_reading::EiselLemire32(number)) {
      return StoredValue::FromBits(format, *bits);
    }
    if (const std::optional<float> x = ByFromChars<float>(number)) {
      return StoredValue::FromBits(format, std::bit_cast<uint32_t>(*x));
    }
  } else if (fast_reading::ReadsThroughDouble(format)) {
    if (const std::optional<ShortDecimal> d = fast_reading::ShortDecimalOf(number)) {
      if (const std::optional<StoredValue> v = ReadSmall(*d, format)) return *v;
    }
  }
  return RoundDecimal(number, format).value;
}

}  // namespace

StoredValue ReadCorrectlyRounded(const DecimalNumber& number, FloatFormat format) {
  // The named formats straight to their quick readers, which answer nearly
  // always: the general dispatch costs as much again as a short reading. The
  // narrow ones have a function each, their layout folded in as constants:
  // one function switching on the format measured 20% slower.
  std::optional<uint64_t> bits;
  switch (format.GetKind()) {
    case FloatFormat::Kind::kBinary64:
      bits = fast_reading::EiselLemire64(number);
      break;
    case FloatFormat::Kind::kBinary32:
      bits = fast_reading::EiselLemire32(number);
      break;
    case FloatFormat::Kind::kBinary16:
      bits = fast_reading::ReadNamedNarrow<FloatFormat::Kind::kBinary16>(number);
      break;
    case FloatFormat::Kind::kBfloat16:
      bits = fast_reading::ReadNamedNarrow<FloatFormat::Kind::kBfloat16>(number);
      break;
    case FloatFormat::Kind::kTf32:
      bits = fast_reading::ReadNamedNarrow<FloatFormat::Kind::kTf32>(number);
      break;
    case FloatFormat::Kind::kE5M2:
      bits = fast_reading::ReadNamedNarrow<FloatFormat::Kind::kE5M2>(number);
      break;
    case FloatFormat::Kind::kE4M3:
      bits = fast_reading::ReadNamedNarrow<FloatFormat::Kind::kE4M3>(number);
      break;
    default:
      break;
  }
  if (bits) return StoredValue::FromBits(format, *bits);
  return ReadAnyFormat(number, format);
}

namespace {

// The ShortDecimals that the quick paths leave open (or that are wider than
// they go): the digits written out again for the general reader, apart, so
// that the quick callers do not make room for them. An exponent beyond 10^8
// leaves 19 digits far outside every format's range either way, so it may be
// cut to what a DecimalNumber holds.
[[gnu::noinline]] StoredValue ReadWrittenOut(const ShortDecimal& number, FloatFormat format) {
  char digits[20];
  const char* end = std::to_chars(digits, digits + sizeof digits, number.digits).ptr;
  DecimalNumber n;
  n.negative = number.negative;
  n.integer_digits = std::string_view(digits, static_cast<std::size_t>(end - digits));
  constexpr int64_t kFarOut = 100'000'000;
  n.exponent = static_cast<int32_t>(std::clamp(number.exponent, -kFarOut, kFarOut));
  return ReadCorrectlyRounded(n, format);
}

}  // namespace

StoredValue ReadCorrectlyRounded(const ShortDecimal& number, FloatFormat format) {
  if (format.HasLayoutOf(FloatFormat::kBinary64)) {
    if (const std::optional<uint64_t> bits = fast_reading::EiselLemire64(number)) {
      return StoredValue::FromBits(format, *bits);
    }
  } else if (format.HasLayoutOf(FloatFormat::kBinary32)) {
    if (const std::optional<uint32_t> bits = fast_reading::EiselLemire32(number)) {
      return StoredValue::FromBits(format, *bits);
    }
  } else if (fast_reading::ReadsThroughDouble(format)) {
    if (const std::optional<StoredValue> v = ReadSmall(number, format)) return *v;
  } else if (const std::optional<fast_reading::Bracket> b =
                 fast_reading::BracketOf(number, format.FractionBits() + 1)) {
    if (const std::optional<FpResult<StoredValue>> r =
            fast_reading::RoundBracket(*b, number.negative, format)) {
      return r->value;
    }
    return RoundBinary(format, number.negative, b->q, b->e2, b->sticky).value;
  }
  return ReadWrittenOut(number, format);
}

FpResult<StoredValue> RoundDecimal(const DecimalNumber& number, FloatFormat format) {
  if (std::optional<FpResult<StoredValue>> r = decimal_reading::RoundQuickly(number, format)) {
    return *r;
  }
  return decimal_reading::RoundExactly(number, format);
}

std::optional<FpResult<StoredValue>> decimal_reading::RoundQuickly(const DecimalNumber& number,
                                                                   FloatFormat format) {
  if (fast_reading::ReadsThroughDouble(format)) {
    if (std::optional<FpResult<StoredValue>> r = fast_reading::RoundThroughDouble(number, format)) {
      return r;
    }
  }
  const std::optional<fast_reading::Bracket> b =
      fast_reading::BracketOf(number, format.FractionBits() + 1);
  if (!b) return std::nullopt;
  if (std::optional<FpResult<StoredValue>> r =
          fast_reading::RoundBracket(*b, number.negative, format)) {
    return r;
  }
  return RoundBinary(format, number.negative, b->q, b->e2, b->sticky);
}

FpResult<StoredValue> decimal_reading::RoundExactly(const DecimalNumber& number,
                                                    FloatFormat format) {
  const Ordinals ordinals(format);
  const FormatInfo& info = ordinals.Info();
  const int f = info.fraction_bits;

  // The significant digits: integer_digits then fraction_digits, from the
  // first non-zero digit to the last.
  const std::string_view a = number.integer_digits;
  const std::string_view b = number.fraction_digits;
  const auto at = [a, b](std::size_t i) { return i < a.size() ? a[i] : b[i - a.size()]; };
  std::size_t first = a.find_first_not_of('0');
  if (first == std::string_view::npos) {
    const std::size_t in_b = b.find_first_not_of('0');
    if (in_b == std::string_view::npos) return {ordinals.Encode(number.negative, 0), {}};
    first = a.size() + in_b;
  }
  const std::size_t in_b = b.find_last_not_of('0');
  const std::size_t last =
      in_b != std::string_view::npos ? a.size() + in_b : a.find_last_not_of('0');
  // 10^(point - 1) <= |value| < 10^point.
  const int64_t point =
      int64_t{number.exponent} + static_cast<int64_t>(a.size()) - static_cast<int64_t>(first);

  // Far outside the range the answer is known without arithmetic:
  // 10^(point - 1) > 2^(emax + 1), or 10^point <= half the smallest denormal.
  if (point - 1 > big::FloorLog10Pow2(info.bias + 1) + 1) {
    return {ordinals.Encode(number.negative, ordinals.Overflow()),
            FpCondition::kOverflow | FpCondition::kInexact};
  }
  if (point < -big::FloorLog10Pow2(info.bias + f) - 2) {
    return {ordinals.Encode(number.negative, 0), FpCondition::kUnderflow | FpCondition::kInexact};
  }

  // Digits far down cannot change the rounding, only whether it is a tie.
  // Every midpoint between two neighbours (odd x 2^e) has at most
  // max_digits significant digits, so none lies strictly between the first
  // max_digits digits and the whole number; when anything non-zero is cut
  // off there, a "1" after the kept digits stands for it. This keeps a
  // megabyte of digits at a linear scan.
  // max_digits = log10((2^(f + 2)) x 5^(bias + f)), rounded up with room.
  const int64_t max_digits =
      ((f + 2) * int64_t{30103} + (info.bias + f) * int64_t{69898}) / 100000 + 2;
  const int64_t count = static_cast<int64_t>(last - first) + 1;
  std::string digits;
  digits.reserve(static_cast<std::size_t>(std::min(count, max_digits) + 1));
  for (std::size_t i = first; i < first + static_cast<std::size_t>(std::min(count, max_digits));
       ++i) {
    digits += at(i);
  }
  if (count > max_digits) digits += '1';
  const int64_t q10 = point - static_cast<int64_t>(digits.size());  // |value| = digits x 10^q10

  // |value| = S x 2^q10 x 5^q10. Taken down to an integer of f + 3 bits or
  // more, e2 and a sticky bit for what is cut off, it is ready to round.
  BigInteger s = BigInteger::FromDecimal(digits);
  Uint128 q;
  int64_t e2 = q10;
  bool sticky;
  if (q10 >= 0) {
    s.MultiplyByPowerOfFive(q10);
    const int64_t cut = std::max<int64_t>(s.BitLength() - std::max(96, f + 8), 0);
    sticky = s.AnyBitBelow(cut);
    s.ShiftRight(cut);
    q = s.Low128();
    e2 += cut;
  } else {
    BigInteger den = BigInteger::PowerOfFive(-q10);
    // S x 2^shift / den has f + 4 or f + 5 bits.
    const int64_t shift = f + 4 - (s.BitLength() - den.BitLength());
    if (shift >= 0) {
      s.ShiftLeft(shift);
    } else {
      den.ShiftLeft(-shift);
    }
    q = big::DivideSmallQuotient(s, den);
    sticky = !s.IsZero();
    e2 -= shift;
  }
  return RoundToFormat(ordinals, number.negative, q, e2, sticky);
}

}  // namespace duvrel
