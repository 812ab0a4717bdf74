#include "duvrel/value_facts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "big_integer.h"
#include "decimal_reading_paths.h"
#include "duvrel/errors.h"
#include "duvrel/uint128.h"
#include "exact_writer.h"
#include "fast_reading.h"
#include "ordinals.h"
#include "round_binary.h"
#include "shortest.h"

namespace duvrel {

namespace {

using big::BigInteger;

using number_line::Decode;
using number_line::Decoded;
using number_line::Kind;
using number_line::Ordinals;

// --- Decimal digits --------------------------------------------------------

// A positive decimal number: digits x 10^exponent, the first and last digit
// not "0".
struct DecimalDigits {
  std::string digits;
  int64_t exponent;
  // The position of the leading digit: 10^(Point() - 1) <= value < 10^Point().
  int64_t Point() const { return static_cast<int64_t>(digits.size()) + exponent; }
};

// The same with the digits held elsewhere.
struct DigitsView {
  std::string_view digits;
  int64_t exponent;
  DigitsView(std::string_view d, int64_t e) : digits(d), exponent(e) {}
  explicit DigitsView(const DecimalDigits& d) : digits(d.digits), exponent(d.exponent) {}
  int64_t Point() const { return static_cast<int64_t>(digits.size()) + exponent; }
};

// Every digit of significand x 2^exponent (significand not 0), by the
// fixed-size writer of exact_writer.h, whose tables reach every format's
// exponents.
DecimalDigits ExactDigits(Uint128 significand, int exponent) {
  exact::DigitsBuffer buffer;
  const exact::Digits d = exact::ExactDigits(significand, exponent, buffer);
  return {std::string(d.digits), d.exponent};
}

// Room for `size` more bytes at the end of out, written by the caller: one
// resize instead of an append for every piece (values far from 1 have
// hundreds of digits, texts near 1 a few pieces each).
char* Extend(std::string& out, std::size_t size) {
  const std::size_t old = out.size();
  out.resize(old + size);
  return out.data() + old;
}

char* Copy(std::string_view s, char* p) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// "d.ddde+N", the exponent as printf's %e writes it: "e+22", "e-324",
// "e+4932", a sign and at least two digits.
void AppendScientific(std::string& out, bool negative, DigitsView d) {
  const int64_t k = d.Point() - 1;
  char exponent[24];
  const std::to_chars_result r =
      std::to_chars(exponent, exponent + sizeof exponent, k < 0 ? -k : k);
  const auto exponent_digits = static_cast<std::size_t>(r.ptr - exponent);
  const std::size_t n = d.digits.size();
  char* p = Extend(out, (negative ? 1 : 0) + (n > 1 ? n + 1 : 1) + 2 +
                            std::max<std::size_t>(exponent_digits, 2));
  if (negative) *p++ = '-';
  *p++ = d.digits[0];
  if (n > 1) {
    *p++ = '.';
    p = Copy(d.digits.substr(1), p);
  }
  *p++ = 'e';
  *p++ = k < 0 ? '-' : '+';
  if (exponent_digits < 2) *p++ = '0';
  Copy(std::string_view(exponent, exponent_digits), p);
}

// Positional notation: "123", "1.25", "0.00125", "1200".
void AppendPlain(std::string& out, bool negative, DigitsView d) {
  const int64_t point = d.Point();
  const std::size_t n = d.digits.size();
  const std::size_t sign = negative ? 1 : 0;
  if (point <= 0) {
    const auto zeros = static_cast<std::size_t>(-point);
    char* p = Extend(out, sign + 2 + zeros + n);
    if (negative) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', zeros);
    Copy(d.digits, p + zeros);
  } else if (d.exponent >= 0) {
    const auto zeros = static_cast<std::size_t>(d.exponent);
    char* p = Extend(out, sign + n + zeros);
    if (negative) *p++ = '-';
    std::memset(Copy(d.digits, p), '0', zeros);
  } else {
    const auto integer_digits = static_cast<std::size_t>(point);
    char* p = Extend(out, sign + n + 1);
    if (negative) *p++ = '-';
    p = Copy(d.digits.substr(0, integer_digits), p);
    *p++ = '.';
    Copy(d.digits.substr(integer_digits), p);
  }
}

// The text of a zero, an infinity or a NaN; nullptr for the other values.
const char* SpecialText(const Decoded& d) {
  switch (d.kind) {
    case Kind::kFinite:
      if (d.significand == 0) return d.negative ? "-0" : "0";
      return nullptr;
    case Kind::kInfinity:
      return d.negative ? "-inf" : "inf";
    case Kind::kNaN:
      return d.negative ? "-nan" : "nan";
    case Kind::kNoValue:
      break;
  }
  return nullptr;
}

// The shortest digits that read back to the value: of the decimal numbers
// c x 10^k strictly inside the interval of values that round to it (or on
// its edges too, where ties go to it: its significand is even), the ones with
// the largest k, and of those the nearest to the value, ties to an even c.
// The largest k gives the fewest digits: a c with a trailing zero would have
// served for k + 1 as well, and two candidates for one k cannot have
// different lengths, or the power of ten between them would be a candidate
// for a larger k.
DecimalDigits ShortestDigits(const Ordinals& ordinals, Uint128 ordinal) {
  const Ordinals::Value low = ordinals.ValueOf(ordinal - 1);
  const Ordinals::Value value = ordinals.ValueOf(ordinal);
  const Ordinals::Value high = ordinals.ValueOf(ordinal + 1);  // maybe 2^(emax + 1)
  // The value and the midpoints towards its neighbours, as integers times
  // 2^unit. Neighbouring exponents differ by at most one.
  const int unit = std::min({low.exponent, value.exponent, high.exponent}) - 1;
  const auto scaled = [unit](const Ordinals::Value& x, int extra) {
    return x.significand << (x.exponent - unit - extra);
  };
  const Uint128 v = scaled(value, 0);
  const Uint128 low_mid = scaled(low, 1) + scaled(value, 1);
  const Uint128 high_mid = scaled(high, 1) + scaled(value, 1);
  const bool edges_included = ordinal % 2 == 0;

  // The interval lies below 10^point (one more than the estimate, for its
  // rounding); 31 digits below point is finer than any format of up to 64
  // significand bits needs (the 80-bit format at most 21), 37 than any of up
  // to 113 (binary128 at most 36), and the integer parts stay below 10^38 <
  // 2^127.
  const int64_t point = big::FloorLog10Pow2(big::BitWidth(high_mid) + unit) + 2;
  const int64_t finest = point - (ordinals.Info().precision > 64 ? 37 : 31);
  const big::Scaling scaling(unit, -finest);
  const big::ScaledValue lo = scaling.Apply(low_mid);
  const big::ScaledValue mid = scaling.Apply(v);
  const big::ScaledValue hi = scaling.Apply(high_mid);

  Uint128 power = 1;  // 10^(k - finest)
  int64_t k = finest;
  struct Candidate {
    Uint128 c;
    int64_t k;
    Uint128 power;
  };
  std::vector<Candidate> nearest;  // the nearest candidate of each k
  for (; k <= point; ++k, power *= 10) {
    // The multiples of 10^k inside the interval: c_min .. c_max.
    const bool lo_on_grid = lo.integer % power == 0 && lo.exact;
    const Uint128 c_min = lo.integer / power + (lo_on_grid && edges_included ? 0 : 1);
    const bool hi_on_grid = hi.integer % power == 0 && hi.exact;
    const Uint128 hi_floor = hi.integer / power;
    if (hi_on_grid && !edges_included ? hi_floor <= c_min : hi_floor < c_min) break;
    const Uint128 c_max = hi_on_grid && !edges_included ? hi_floor - 1 : hi_floor;

    // The multiple nearest the value, ties to even.
    Uint128 c = mid.integer / power;
    const Uint128 rest = mid.integer % power;
    const Uint128 half = power / 2;  // power is 1 only at k = finest
    const bool above_half =
        power == 1 ? mid.fraction_vs_half > 0 : rest > half || (rest == half && !mid.exact);
    const bool at_half = power == 1 ? mid.fraction_vs_half == 0 : rest == half && mid.exact;
    if (above_half || (at_half && c % 2 == 1)) ++c;
    nearest.push_back({std::clamp(c, c_min, c_max), k, power});
  }
  // The loop stops at the first k without a candidate; the one before it is
  // the largest k with one (finer grids always have candidates), which has
  // the fewest digits but where the interval holds a power of ten: then a
  // finer k may have as few below it (in a format of 2 fraction bits, 0.09
  // and 0.1 both read as 0.09375). Of the fewest digits, the nearest wins.
  const auto digit_count = [](Uint128 c) {
    int n = 0;
    while (c % 10 == 0) c /= 10;
    for (; c != 0; c /= 10) ++n;
    return n;
  };
  const auto distance = [&mid](const Candidate& x) {
    const Uint128 at = x.c * x.power;
    return at > mid.integer ? at - mid.integer : mid.integer - at;
  };
  const Candidate* best = &nearest.back();
  for (auto it = nearest.rbegin() + 1; it != nearest.rend(); ++it) {
    const int n = digit_count(it->c), best_n = digit_count(best->c);
    if (n > best_n) break;  // finer still only gets longer
    if (n < best_n || distance(*it) < distance(*best)) best = &*it;
  }
  DecimalDigits d;
  Uint128 c = best->c;
  while (c != 0) {
    d.digits += static_cast<char>('0' + static_cast<int>(c % 10));
    c /= 10;
  }
  std::reverse(d.digits.begin(), d.digits.end());
  d.exponent = best->k;
  return d;
}

// --- Reading hex-float text ---------------------------------------------------

// 0 to 15, or -1 for a byte that is no hex digit.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// text == word in any case; word is lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// Hex digits kept from the first non-zero one on: 120 bits, of which the first
// digit holds at least one, leave 117 bits: more than the 113 of binary128's
// significand and the one below it that decides the rounding. Every digit
// further down only tells whether the value is a little more (the sticky bit).
constexpr int kKeptHexDigits = 30;

// The exponent after "p" saturates: a digit that would take it past about
// 2^60 leaves it at 2^60. The digits move the binary point by four places
// each, at most 2^59 places for any text that fits in memory (2^57 bytes), so
// a saturated exponent stays beyond every format's range either way, and the
// sum stays well inside int64_t.
constexpr int64_t kExponentLimit = int64_t{1} << 60;

// Beyond 2^40 in either direction every significand of up to 128 bits is far
// outside every format's range: the rounding sees the same answer, and its
// arithmetic stays small.
constexpr int64_t kBinaryExponentBound = int64_t{1} << 40;

}  // namespace

bool AppendExactDecimal(std::string& out, StoredValue v) {
  const Decoded d = Decode(v);
  if (const char* special = SpecialText(d)) {
    out += special;
    return true;
  }
  if (d.kind != Kind::kFinite) return false;
  const auto append = [&out, &d](DigitsView digits) {
    // Positional for 1e-7 <= |v| < 1e21.
    const int64_t point = digits.Point();
    if (point >= -6 && point <= 21) {
      AppendPlain(out, d.negative, digits);
    } else {
      AppendScientific(out, d.negative, digits);
    }
  };
  exact::DigitsBuffer buffer;
  const exact::Digits digits = exact::ExactDigits(d.significand, d.exponent, buffer);
  append(DigitsView(digits.digits, digits.exponent));
  return true;
}

std::optional<std::string> ExactDecimal(StoredValue v) {
  std::string text;
  if (!AppendExactDecimal(text, v)) return std::nullopt;
  return text;
}

std::optional<std::string> detail::ShortestDecimalReference(StoredValue v) {
  const Decoded d = Decode(v);
  if (const char* special = SpecialText(d)) return special;
  if (d.kind != Kind::kFinite) return std::nullopt;
  const Ordinals ordinals(v.Format());
  DecimalDigits digits = ShortestDigits(ordinals, ordinals.Of(d.significand, d.exponent));

  // As std::to_chars: the shorter of the two notations, positional on a tie.
  const int64_t n = static_cast<int64_t>(digits.digits.size());
  const int64_t point = digits.Point();
  const int64_t k = point - 1;
  const int64_t scientific_length =
      n + (n > 1 ? 1 : 0) + 2 +
      std::max<int64_t>(2, static_cast<int64_t>(std::to_string(k < 0 ? -k : k).size()));
  const int64_t plain_length = point <= 0 ? 2 - point + n : point >= n ? point : n + 1;
  std::string out;
  if (plain_length > scientific_length) {
    AppendScientific(out, d.negative, DigitsView(digits));
    return out;
  }
  // A positional integer is written with all its digits, as printf's "%.0f"
  // would write it (the value is then an integer: where the last place is
  // below 1, every integer nearby is a value of the format, and the only
  // one that rounds to the value is the value itself).
  if (digits.exponent > 0) digits = ExactDigits(d.significand, d.exponent);
  AppendPlain(out, d.negative, DigitsView(digits));
  return out;
}

bool AppendHexFloat(std::string& out, StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const StoredFields f = Fields(v);
  // Below the top exponent every encoding is finite.
  if (f.exponent == info.max_exponent) {
    const Decoded d = Decode(v);
    if (d.kind != Kind::kFinite) {
      const char* special = SpecialText(d);
      if (special != nullptr) out += special;
      return special != nullptr;
    }
  }
  // At most "-0x1." and 28 hex digits (binary128's 112 fraction bits), then
  // "p-16494".
  char text[48];
  char* p = text;
  if (f.sign) *p++ = '-';
  *p++ = '0';
  *p++ = 'x';
  *p++ = f.integer_bit ? '1' : '0';
  // The fraction, padded with zero bits on the right to whole hex digits,
  // without the zero digits that end it.
  const int pad = (4 - info.fraction_bits % 4) % 4;
  Uint128 fraction = f.fraction << pad;
  if (fraction != 0) {
    const auto low = static_cast<uint64_t>(fraction);
    const int zero_bits = low != 0 ? std::countr_zero(low)
                                   : 64 + std::countr_zero(static_cast<uint64_t>(fraction >> 64));
    fraction >>= zero_bits / 4 * 4;
    const int hex_digits = (info.fraction_bits + pad - zero_bits / 4 * 4) / 4;
    *p++ = '.';
    char* const end = p + hex_digits;
    for (char* q = end; q > p; fraction >>= 64) {
      auto word = static_cast<uint64_t>(fraction);
      for (int i = 0; i < 16 && q > p; ++i, word >>= 4) *--q = "0123456789abcdef"[word & 0xF];
    }
    p = end;
  }
  const bool zero = f.exponent == 0 && !f.integer_bit && f.fraction == 0;
  const int exponent = zero ? 0 : std::max<int>(static_cast<int>(f.exponent), 1) - info.bias;
  *p++ = 'p';
  *p++ = exponent < 0 ? '-' : '+';
  p = std::to_chars(p, text + sizeof text, exponent < 0 ? -exponent : exponent).ptr;
  out.append(text, p);
  return true;
}

std::optional<std::string> HexFloat(StoredValue v) {
  std::string text;
  if (!AppendHexFloat(text, v)) return std::nullopt;
  return text;
}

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

std::optional<FpResult<StoredValue>> RoundHexFloatOrSpecial(std::string_view text,
                                                            FloatFormat format) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::nullopt;
  std::string_view s = text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
  const bool negative = s.front() == '-';
  if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);

  const Ordinals ordinals(format);
  // In a format without infinities (E4M3) both are its NaN, an infinity
  // there being as invalid as in a conversion to an integer.
  if (EqualsIgnoringCase(s, "inf") || EqualsIgnoringCase(s, "infinity")) {
    return FpResult<StoredValue>{
        ordinals.Encode(negative, ordinals.Overflow()),
        ordinals.HasInfinity() ? FpConditions{} : FpConditions(FpCondition::kInvalid)};
  }
  if (EqualsIgnoringCase(s, "nan")) {
    // The quiet bit is the fraction's first; the payload below it is zero.
    const Uint128 nan = ordinals.HasInfinity() ? ordinals.Overflow() | ordinals.Info().quiet_bit
                                               : ordinals.Overflow();
    return FpResult<StoredValue>{ordinals.Encode(negative, nan), {}};
  }

  if (s.size() < 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
  s.remove_prefix(2);
  // The significand: |value| = (q + a little when sticky) x 2^e2 x 2^(p exponent).
  Uint128 q = 0;
  int kept = 0;
  bool sticky = false;
  bool any_digit = false;
  bool after_point = false;
  int64_t e2 = 0;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '.' && !after_point) {
      after_point = true;
      continue;
    }
    const int digit = HexDigitValue(s[i]);
    if (digit < 0) break;
    any_digit = true;
    if (kept < kKeptHexDigits && (kept > 0 || digit != 0)) {
      q = q << 4 | static_cast<unsigned>(digit);
      ++kept;
      if (after_point) e2 -= 4;
    } else if (kept == 0) {  // a leading zero
      if (after_point) e2 -= 4;
    } else {  // a digit below the kept ones
      sticky = sticky || digit != 0;
      if (!after_point) e2 += 4;
    }
  }
  if (!any_digit) return std::nullopt;

  if (i < s.size() && (s[i] == 'p' || s[i] == 'P')) {
    ++i;
    const bool exponent_negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digits_begin = i;
    int64_t exponent = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      exponent = exponent < kExponentLimit / 10 ? exponent * 10 + (s[i] - '0') : kExponentLimit;
    }
    if (i == digits_begin) return std::nullopt;
    e2 += exponent_negative ? -exponent : exponent;
  }
  if (i != s.size()) return std::nullopt;

  e2 = std::clamp(e2, -kBinaryExponentBound, kBinaryExponentBound);
  return RoundToFormat(ordinals, negative, q, e2, sticky);
}

std::optional<StoredValue> ReadHexFloatOrSpecial(std::string_view text, FloatFormat format) {
  const std::optional<FpResult<StoredValue>> r = RoundHexFloatOrSpecial(text, format);
  if (!r) return std::nullopt;
  if (r->conditions.Has(FpCondition::kOverflow)) throw EOverflow();
  return r->value;
}

}  // namespace duvrel
