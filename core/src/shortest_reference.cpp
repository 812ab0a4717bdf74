// Binary to decimal, shortest, the slow and obviously correct way: the
// interval of texts that read back to a value, in exact big-integer
// scaling, and the shortest of its decimal grids' points; laid out by
// text_layout.cpp as std::to_chars would.
#include "shortest_reference.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "big_integer.h"
#include "duvrel/uint128.h"
#include "exact_writer.h"
#include "ordinals.h"
#include "text_layout.h"

namespace duvrel {

namespace {

using number_line::Decode;
using number_line::Decoded;
using number_line::Kind;
using number_line::Ordinals;
using text_layout::AppendPlain;
using text_layout::AppendScientific;
using text_layout::DecimalDigits;
using text_layout::DigitsView;
using text_layout::SpecialText;

// Every digit of significand x 2^exponent (significand not 0), by the
// fixed-size writer of exact_writer.h, whose tables reach every format's
// exponents.
DecimalDigits ExactDigits(Uint128 significand, int exponent) {
  exact::DigitsBuffer buffer;
  const exact::Digits d = exact::ExactDigits(significand, exponent, buffer);
  return {std::string(d.digits), d.exponent};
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

}  // namespace duvrel
