#include "duvrel/value_facts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "big_integer.h"
#include "duvrel/uint128.h"
#include "exact_writer.h"
#include "ordinals.h"
#include "shortest.h"

namespace duvrel {

namespace {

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

}  // namespace duvrel
