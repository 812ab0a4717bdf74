#include "fast_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "fast_reading_powers.h"

#if DUVREL_HAVE_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

namespace duvrel::fast_reading {

namespace {

// The significant digits that fit two 64-bit words, 19 each: 38 digits,
// 10^38 < 2^127.
constexpr int kWordDigits = 19;

constexpr std::array<uint64_t, kWordDigits + 1> kPowersOfTen = [] {
  std::array<uint64_t, kWordDigits + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// 5^i for i = 0 to 55 (5^55 > 2^127, more than any 38 digits).
constexpr int kMaxFivePower = 55;
constexpr std::array<Uint128, kMaxFivePower + 1> kPowersOfFive = [] {
  std::array<Uint128, kMaxFivePower + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// The leading significant digits of integer_digits then fraction_digits:
// the value is (high x 10^low_count + low + delta) x 10^(exponent -
// fraction size + dropped), where 0 < delta < 1 if truncated, else 0.
struct LeadingDigits {
  uint64_t high = 0;
  uint64_t low = 0;
  int high_count = 0;
  int low_count = 0;
  int64_t dropped = 0;  // digits after the kept ones
  bool started = false;
  bool truncated = false;

  void Take(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (!started) {
      while (i < n && s[i] == '0') ++i;
      if (i == n) return;
      started = true;
    }
    const char* c = s.data() + i;
    std::size_t take =
        std::min<std::size_t>(n - i, static_cast<std::size_t>(kWordDigits - high_count));
    high_count += static_cast<int>(take);
    i += take;
    for (; take != 0; --take) high = high * 10 + static_cast<uint64_t>(*c++ - '0');
    take = std::min<std::size_t>(n - i, static_cast<std::size_t>(kWordDigits - low_count));
    low_count += static_cast<int>(take);
    i += take;
    for (; take != 0; --take) low = low * 10 + static_cast<uint64_t>(*c++ - '0');
    if (i < n) {
      dropped += static_cast<int64_t>(n - i);
      truncated = truncated || s.find_first_not_of('0', i) != std::string_view::npos;
    }
  }
  Uint128 Value() const {
    return Uint128{high} * kPowersOfTen[static_cast<std::size_t>(low_count)] + low;
  }
};

using Wide = std::array<uint64_t, 5>;  // 320 bits, least significant limb first

constexpr uint64_t Low(Uint128 x) { return static_cast<uint64_t>(x); }
constexpr uint64_t High(Uint128 x) { return static_cast<uint64_t>(x >> 64); }

// The 128 bits of x from bit s up (s >= 64).
Uint128 BitsFrom(const Wide& x, int s) {
  const auto limb = [&x](int k) { return k < 5 ? x[static_cast<std::size_t>(k)] : 0; };
  const int i = s / 64;
  const int r = s % 64;
  Uint128 v = Uint128{limb(i + 1)} << 64 | limb(i);
  if (r != 0) v = v >> r | Uint128{limb(i + 2)} << (128 - r);
  return v;
}

// Whether any bit of x below bit s is set.
bool AnyBitBelow(const Wide& x, int s) {
  const int i = s / 64;
  for (int k = 0; k < i; ++k) {
    if (x[static_cast<std::size_t>(k)] != 0) return true;
  }
  const int r = s % 64;
  return r != 0 && (x[static_cast<std::size_t>(i)] & ((uint64_t{1} << r) - 1)) != 0;
}

// 10^q10 as (P + eps) x 2^binary_exponent, P of 192 bits with its top bit
// set, 0 <= eps < 3, and eps = 0 exactly where `exact`.
struct ScaledPower {
  std::array<uint64_t, 3> p;
  int64_t binary_exponent;
  bool exact;
};

// 10^q10 = 10^(28 a) x 5^b x 2^b with 0 <= b < 28, 10^(28 a) = (A + alpha)
// x 2^k from the table (0 <= alpha < 1). M = A x 5^b has four limbs; shifted
// left by z to its top bit, M x 2^z = P x 2^64 + rest, so
//   10^q10 = (P + (rest + alpha x 5^b x 2^z) / 2^64) x 2^(k + b - z + 64),
// and as 5^b x 2^z <= M x 2^z / A < 2^256 / 2^191, eps < 1 + 2.
constexpr std::optional<ScaledPower> ScaledPowerOfTen(int64_t q10) {
  const int64_t a = (q10 >= 0 ? q10 : q10 - (kPowerStep - 1)) / kPowerStep;
  if (a < kFirstPower || a > kLastPower) return std::nullopt;
  const int b = static_cast<int>(q10 - a * kPowerStep);
  const PowerOfTen& entry = kPowers[a - kFirstPower];
  const uint64_t five = static_cast<uint64_t>(kPowersOfFive[static_cast<std::size_t>(b)]);
  std::array<uint64_t, 4> m{};
  uint64_t carry = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const Uint128 t = Uint128{entry.limbs[i]} * five + carry;
    m[i] = Low(t);
    carry = High(t);
  }
  m[3] = carry;
  ScaledPower out{};
  if (m[3] == 0) {  // b = 0: M = A, z = 64
    out.p = entry.limbs;
    out.binary_exponent = entry.binary_exponent;
    out.exact = entry.exact;
    return out;
  }
  const int z = std::countl_zero(m[3]);
  const uint64_t rest = z == 0 ? m[0] : m[0] << z;
  for (std::size_t i = 0; i < 3; ++i) {
    out.p[i] = z == 0 ? m[i + 1] : m[i + 1] << z | m[i] >> (64 - z);
  }
  out.binary_exponent = int64_t{entry.binary_exponent} + b - z + 64;
  out.exact = entry.exact && rest == 0;
  return out;
}

// The short texts (at most 19 digits, W < 2^64) for formats of up to 64
// bits need only the top two limbs of the power: with A = A2 x 2^64 + A0,
// 10^q10 = (A2 x 2^64 + A0 + alpha) x 5^b x 2^(k + b), and M2 = A2 x 5^b
// (three limbs), shifted left by z to its top bit, is P2 x 2^64 + rest, so
//   10^q10 = (P2 + (rest + (A0 + alpha) x 5^b x 2^z / 2^64) / 2^64)
//            x 2^(k + b - z + 128),
// eps < 1 + 2 as above (5^b x 2^z <= M2 x 2^z / A2 < 2^192 / 2^127).
// L = W' x P2 has 191 or 192 bits, and the error W' x eps < 2^66 lies far
// below the cut at 192 - 66 bits or higher.
std::optional<Bracket> ShortBracket(uint64_t w, int64_t q10, int precision) {
  const int64_t a = (q10 >= 0 ? q10 : q10 - (kPowerStep - 1)) / kPowerStep;
  if (a < kFirstPower || a > kLastPower) return std::nullopt;
  const int b = static_cast<int>(q10 - a * kPowerStep);
  const PowerOfTen& entry = kPowers[a - kFirstPower];
  const uint64_t five = static_cast<uint64_t>(kPowersOfFive[static_cast<std::size_t>(b)]);
  const Uint128 t0 = Uint128{entry.limbs[1]} * five;
  const Uint128 t1 = Uint128{entry.limbs[2]} * five + High(t0);
  uint64_t m0 = Low(t0), m1 = Low(t1), m2 = High(t1);
  int64_t binary_exponent = int64_t{entry.binary_exponent} + 64;
  uint64_t rest = 0;
  if (m2 != 0) {
    const int z = std::countl_zero(m2);
    if (z != 0) {
      m2 = m2 << z | m1 >> (64 - z);
      m1 = m1 << z | m0 >> (64 - z);
      m0 <<= z;
    }
    rest = m0;
    m0 = m1;
    m1 = m2;
    binary_exponent += b - z + 64;
  }
  const bool exact = entry.exact && entry.limbs[0] == 0 && rest == 0;

  const int z = std::countl_zero(w);
  const uint64_t shifted = w << z;
  const Uint128 p0 = Uint128{shifted} * m0;
  const Uint128 p1 = Uint128{shifted} * m1 + High(p0);
  // L = (l2:l1) x 2^64 + l0, cut at s >= 125: q = (l2:l1) >> (s - 64).
  const Uint128 top = Uint128{High(p1)} << 64 | Low(p1);
  const uint64_t l0 = Low(p0);
  const int length = (High(p1) >> 63) != 0 ? 192 : 191;
  const int s = length - (precision + 2);
  const int t = s - 64;
  const Uint128 q = top >> t;
  const Uint128 below = top & ((Uint128{1} << t) - 1);  // L mod 2^s = below x 2^64 + l0
  const int64_t e2 = binary_exponent - z + s;
  if (exact) return Bracket{q, e2, below != 0 || l0 != 0};
  // U = L + W' x 3 stays below (q + 1) x 2^s unless the carry out of
  // l0 + W' x 3 takes `below` to 2^t.
  const Uint128 low_sum = Uint128{l0} + Uint128{shifted} * 3;
  if (below + (low_sum >> 64) < Uint128{1} << t) return Bracket{q, e2, true};
  if (q10 < 0 && -q10 <= 27 &&
      w % static_cast<uint64_t>(kPowersOfFive[static_cast<std::size_t>(-q10)]) == 0) {
    return Bracket{w / static_cast<uint64_t>(kPowersOfFive[static_cast<std::size_t>(-q10)]), q10,
                   false};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Bracket> BracketOf(const DecimalNumber& number, int precision) {
  LeadingDigits digits;
  digits.Take(number.integer_digits);
  digits.Take(number.fraction_digits);
  if (!digits.started) return Bracket{0, 0, false};
  const int64_t q10 = int64_t{number.exponent} -
                      static_cast<int64_t>(number.fraction_digits.size()) + digits.dropped;
  if (digits.low_count == 0 && precision <= 64) return ShortBracket(digits.high, q10, precision);
  const std::optional<ScaledPower> power = ScaledPowerOfTen(q10);
  if (!power) return std::nullopt;

  // |value| = (W + delta) x (P + eps) x 2^binary_exponent; with W shifted
  // to its top bit, W' = W x 2^z:
  //   |value| x 2^(z - binary_exponent) = (W' + delta x 2^z) x (P + eps),
  // at least L = W' x P (equal only when delta = eps = 0), below
  // U = L + W' x E + 2^z x T x (P + E), with T = 1 if truncated (else 0) and
  // E = 3 if the power is inexact (else 0).
  const Uint128 w = digits.Value();
  const int width =
      static_cast<int>(High(w) != 0 ? 64 + std::bit_width(High(w)) : std::bit_width(Low(w)));
  const int z = 128 - width;
  const Uint128 shifted = w << z;
  const std::array<uint64_t, 2> wl = {Low(shifted), High(shifted)};
  Wide l{};
  for (std::size_t i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      const Uint128 t = Uint128{wl[i]} * power->p[j] + l[i + j] + carry;
      l[i + j] = Low(t);
      carry = High(t);
    }
    l[i + 3] = carry;
  }
  // L >= 2^127 x 2^191: 319 or 320 bits. q takes its top precision + 2.
  const int length = (l[4] >> 63) != 0 ? 320 : 319;
  const int s = length - (precision + 2);
  const Uint128 q = BitsFrom(l, s);
  const int64_t e2 = power->binary_exponent - z + s;
  if (power->exact && !digits.truncated) return Bracket{q, e2, AnyBitBelow(l, s)};

  // The value lies strictly above L, so above q x 2^s; it lies below
  // (q + 1) x 2^s if U does not reach that.
  const uint64_t e = power->exact ? 0 : 3;
  Wide d{};  // W' x E + 2^z x T x (P + E), below 2^198
  {
    const Uint128 t0 = Uint128{wl[0]} * e;
    const Uint128 t1 = Uint128{wl[1]} * e + High(t0);
    d[0] = Low(t0);
    d[1] = Low(t1);
    d[2] = High(t1);
  }
  if (digits.truncated) {
    // P + E, then shifted by z (z <= 5: 38 digits are at least 10^37).
    std::array<uint64_t, 4> pe{};
    Uint128 carry = e;
    for (std::size_t i = 0; i < 3; ++i) {
      const Uint128 t = Uint128{power->p[i]} + carry;
      pe[i] = Low(t);
      carry = High(t);
    }
    pe[3] = Low(carry);
    Uint128 sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const uint64_t part = (z == 0 ? pe[i] : pe[i] << z | (i > 0 ? pe[i - 1] >> (64 - z) : 0));
      sum += Uint128{d[i]} + part;
      d[i] = Low(sum);
      sum >>= 64;
    }
    d[4] = Low(sum);
  }
  Wide u{};
  Uint128 carry = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    carry += Uint128{l[i]} + d[i];
    u[i] = Low(carry);
    carry >>= 64;
  }
  if (carry == 0 && BitsFrom(u, s) == q) return Bracket{q, e2, true};

  // Near a boundary. The exact values among such texts are worth knowing
  // here: W x 10^q10 with q10 < 0 is a binary fraction exactly where
  // 5^-q10 divides W, and then it is W / 5^-q10 x 2^q10.
  if (!digits.truncated && q10 < 0 && -q10 <= kMaxFivePower) {
    const Uint128 five = kPowersOfFive[static_cast<std::size_t>(-q10)];
    if (w % five == 0) return Bracket{w / five, q10, false};
  }
  return std::nullopt;
}

std::optional<Bracket> BracketOf(const ShortDecimal& number, int precision) {
  if (precision > 64) return std::nullopt;
  if (number.digits == 0) return Bracket{0, 0, false};
  return ShortBracket(number.digits, number.exponent, precision);
}

namespace {

// U holds q: uint64_t where q and the shifts by up to its width fit, which
// cost less than the 128-bit ones.
template <typename U>
std::optional<FpResult<StoredValue>> RoundBracketIn(const Bracket& b, bool negative,
                                                    FloatFormat format) {
  const int p = format.FractionBits() + 1;
  const U q = static_cast<U>(b.q);
  const bool explicit_bit = format.ExplicitIntegerBit();
  const int exponent_shift = p - 1 + (explicit_bit ? 1 : 0);
  const Uint128 sign = negative ? Uint128{1} << (exponent_shift + format.ExponentBits()) : 0;
  const auto max_exponent = static_cast<int64_t>((1u << format.ExponentBits()) - 1);
  const Uint128 integer_bit = Uint128{1} << (p - 1);
  const auto result = [format](Uint128 bits, FpConditions conditions) {
    switch (format.GetKind()) {  // the two commonest, without the general width lookup
      case FloatFormat::Kind::kBinary64:
        return FpResult<StoredValue>{StoredValue::Binary64(static_cast<uint64_t>(bits)),
                                     conditions};
      case FloatFormat::Kind::kBinary32:
        return FpResult<StoredValue>{StoredValue::Binary32(static_cast<uint32_t>(bits)),
                                     conditions};
      default:
        return FpResult<StoredValue>{StoredValue::FromBits(format, bits), conditions};
    }
  };

  // Rounded to the full precision whatever the exponent: q = m x 4 + r, m
  // of p bits, r the rounding bit and the one below it, sticky whatever
  // follows them.
  U m = q >> 2;
  const auto r = static_cast<unsigned>(q & 3);
  const bool up = r > 2 || (r == 2 && (b.sticky || (m & 1) != 0));
  const int64_t lead = b.e2 + p + 1;  // the exponent of q's leading bit
  int64_t rounded_lead = lead;
  if (up && ++m >> p != 0) {
    m >>= 1;
    ++rounded_lead;
  }
  const int64_t biased = rounded_lead + format.Bias();
  if (biased >= 1) {
    // A normal value or beyond the largest: tininess needs no second look,
    // the value rounded at unbounded exponent is at least 2^emin.
    const Uint128 fraction = Uint128{m} - integer_bit;
    const bool overflow =
        format.Top() == TopExponent::kInfinitiesAndNaNs
            ? biased >= max_exponent
            : biased > max_exponent || (biased == max_exponent && fraction == integer_bit - 1);
    if (overflow) {
      // The infinity (with the 80-bit format's integer bit), or E4M3's NaN.
      const Uint128 top = static_cast<Uint128>(max_exponent) << exponent_shift;
      const Uint128 rest = format.Top() == TopExponent::kOneNaN ? integer_bit - 1
                           : explicit_bit                       ? integer_bit
                                                                : 0;
      return result(sign | top | rest, FpCondition::kOverflow | FpCondition::kInexact);
    }
    return result(
        sign | static_cast<Uint128>(biased) << exponent_shift | (explicit_bit ? m : fraction),
        r != 0 || b.sticky ? FpConditions(FpCondition::kInexact) : FpConditions{});
  }

  // Tiny (as the x86 units tell it, after rounding): the rounding above
  // stayed below 2^emin. The denormal itself is rounded at the fixed last
  // place 2^(emin - p + 1), drop bits up in q.
  const int64_t drop = 2 + (1 - format.Bias()) - lead;
  U d = 0;
  bool inexact = true;
  if (drop <= p + 2) {
    d = q >> drop;
    const U rest = q & ((U{1} << drop) - 1);
    const U half = U{1} << (drop - 1);
    inexact = rest != 0 || b.sticky;
    if (rest > half || (rest == half && (b.sticky || (d & 1) != 0))) ++d;
  }
  const FpConditions conditions =
      inexact ? FpCondition::kInexact | FpCondition::kUnderflow : FpConditions{};
  if (Uint128{d} == integer_bit) {  // rounded up to the smallest normal value
    return result(sign | Uint128{1} << exponent_shift | (explicit_bit ? integer_bit : 0),
                  conditions);
  }
  return result(sign | Uint128{d}, conditions);
}

}  // namespace

namespace {

// RoundBracketIn for the 80-bit format's normal results, the x87's own and
// the commonest wide one: its 64-bit significand is one word, and its fixed
// shifts cost less than the general ones. nullopt elsewhere.
std::optional<FpResult<StoredValue>> RoundExtendedBracket(const Bracket& b, bool negative) {
  if (b.q >> 65 != 1) return std::nullopt;  // q has 66 bits
  uint64_t m = static_cast<uint64_t>(b.q >> 2);
  const auto r = static_cast<unsigned>(b.q & 3);
  const bool up = r > 2 || (r == 2 && (b.sticky || (m & 1) != 0));
  int64_t lead = b.e2 + 65;  // the exponent of q's leading bit
  if (up && ++m == 0) {      // carried out of the 64 bits
    m = Extended::kIntegerBit;
    ++lead;
  }
  const int64_t biased = lead + Extended::kBias;
  if (biased < 1 || biased >= Extended::kExponentMask) return std::nullopt;
  const auto sign_exponent =
      static_cast<uint16_t>((negative ? Extended::kSignBit : 0) | static_cast<unsigned>(biased));
  return FpResult<StoredValue>{
      StoredValue::Extended80(Extended{m, sign_exponent}),
      r != 0 || b.sticky ? FpConditions(FpCondition::kInexact) : FpConditions{}};
}

}  // namespace

std::optional<FpResult<StoredValue>> RoundBracket(const Bracket& b, bool negative,
                                                  FloatFormat format) {
  if (format.GetKind() == FloatFormat::Kind::kExtended) {
    if (std::optional<FpResult<StoredValue>> r = RoundExtendedBracket(b, negative)) return r;
  }
  const int p = format.FractionBits() + 1;
  if (b.q >> (p + 1) != 1) return std::nullopt;
  return p + 2 < 64 ? RoundBracketIn<uint64_t>(b, negative, format)
                    : RoundBracketIn<Uint128>(b, negative, format);
}

std::optional<ShortDecimal> ShortDecimalOf(const DecimalNumber& n) {
  std::string_view a = n.integer_digits;
  std::string_view b = n.fraction_digits;
  int64_t q = int64_t{n.exponent} - static_cast<int64_t>(b.size());
  while (!b.empty() && b.back() == '0') {
    b.remove_suffix(1);
    ++q;
  }
  if (b.empty()) {
    while (!a.empty() && a.back() == '0') {
      a.remove_suffix(1);
      ++q;
    }
  }
  while (!a.empty() && a.front() == '0') a.remove_prefix(1);
  if (a.empty()) {
    while (!b.empty() && b.front() == '0') b.remove_prefix(1);
  }
  if (a.size() + b.size() > 19) return std::nullopt;
  uint64_t w = 0;
  for (const char c : a) w = w * 10 + static_cast<uint64_t>(c - '0');
  for (const char c : b) w = w * 10 + static_cast<uint64_t>(c - '0');
  return ShortDecimal{n.negative, w, q};
}

namespace {

#if DUVREL_HAVE_FAST_FLOAT
template <typename F, typename Bits>
std::optional<Bits> EiselLemire(const ShortDecimal& d) {
  using Binary = fast_float::binary_format<F>;
  const fast_float::adjusted_mantissa am = fast_float::compute_float<Binary>(d.exponent, d.digits);
  if (am.power2 < 0) return std::nullopt;
  Bits bits = static_cast<Bits>(am.mantissa) |
              static_cast<Bits>(static_cast<Bits>(am.power2) << Binary::mantissa_explicit_bits());
  if (d.negative) bits |= static_cast<Bits>(Bits{1} << (sizeof(Bits) * 8 - 1));
  return bits;
}
#endif

template <typename F, typename Bits>
std::optional<Bits> EiselLemireOf([[maybe_unused]] const ShortDecimal& d) {
#if DUVREL_HAVE_FAST_FLOAT
  return EiselLemire<F, Bits>(d);
#else
  return std::nullopt;
#endif
}

template <typename F, typename Bits>
std::optional<Bits> EiselLemireOf(const DecimalNumber& n) {
  if (const std::optional<ShortDecimal> d = ShortDecimalOf(n)) return EiselLemireOf<F, Bits>(*d);
  return std::nullopt;
}

// Whether w x 10^q is exactly M x 2^e (M < 2^53, its reading as a double):
// w x 5^q against M x 2^(e - q), or w against M x 5^-q x 2^(e - q), in
// 128 bits, multiplications instead of a division. Past 5^22 (q > 0) or
// 5^27 (q < 0) the odd parts cannot match: 5^23 > 2^53, 5^28 > 2^64.
bool IsExactly(const ShortDecimal& d, uint64_t m, int e) {
  const int64_t q = d.exponent;
  Uint128 left = d.digits;  // w x 5^q where q >= 0
  Uint128 right = m;        // M x 5^-q where q < 0
  if (q > 22 || q < -27) return false;
  if (q >= 0) {
    left *= kPowersOfFive[static_cast<std::size_t>(q)];
  } else {
    right *= kPowersOfFive[static_cast<std::size_t>(-q)];
  }
  // left = right x 2^shift, both below 2^117: the side with the factor of
  // two must end in that many zeros, and the rest be the other side.
  const int64_t shift = int64_t{e} - q;
  const auto matches = [](Uint128 larger, Uint128 other, int64_t bits) {
    return bits < 128 && (larger & ((Uint128{1} << bits) - 1)) == 0 && larger >> bits == other;
  };
  return shift >= 0 ? matches(left, right, shift) : matches(right, left, -shift);
}

}  // namespace

std::optional<uint64_t> EiselLemire64(const DecimalNumber& number) {
  return EiselLemireOf<double, uint64_t>(number);
}
std::optional<uint32_t> EiselLemire32(const DecimalNumber& number) {
  return EiselLemireOf<float, uint32_t>(number);
}
std::optional<uint64_t> EiselLemire64(const ShortDecimal& number) {
  return EiselLemireOf<double, uint64_t>(number);
}
std::optional<uint32_t> EiselLemire32(const ShortDecimal& number) {
  return EiselLemireOf<float, uint32_t>(number);
}

namespace {

// A rounded significand q x 2^quantum (q below 2^(m + 2), 2^quantum the
// format's spacing where the value lies, or where it lay before rounding
// carried q into the next binade) as the format's pattern, with the sign's
// bit: the infinity, or E4M3's NaN (its top binade holds values but for the
// all-ones pattern), past the largest finite value.
struct Packed {
  StoredValue value;
  bool overflow;
};
[[gnu::always_inline]] inline Packed Pack(FloatFormat format, uint64_t sign, uint64_t q,
                                          int quantum) {
  // Written without branches: where the values are random, whether one
  // carries, is subnormal or overflows is too, and a mispredicted branch
  // costs more than the whole packing.
  const int m = format.FractionBits();
  const uint64_t carry = q >> (m + 1);  // rounded up into the next binade: 1
  q >>= carry;
  quantum += static_cast<int>(carry);
  const int normal = static_cast<int>(q >> m);  // 0 or 1
  const int field = normal * (quantum + m + format.Bias());
  const uint64_t fraction_mask = (uint64_t{1} << m) - 1;
  const int top = (1 << format.ExponentBits()) - 1;
  const bool one_nan = format.Top() == TopExponent::kOneNaN;
  const bool overflow = one_nan
                            ? field > top || (field == top && (q & fraction_mask) == fraction_mask)
                            : field >= top;
  const uint64_t finite = sign | static_cast<uint64_t>(field) << m | (q & fraction_mask);
  const uint64_t beyond = sign | static_cast<uint64_t>(top) << m | (one_nan ? fraction_mask : 0);
  const uint64_t pick_beyond = uint64_t{0} - uint64_t{overflow};
  return {StoredValue::FromBits(format, (beyond & pick_beyond) | (finite & ~pick_beyond)),
          overflow};
}

// 5^q for kNarrowLow <= q <= kNarrowHigh as T x 2^b, T of 64 bits with its
// top bit set: T <= 5^q / 2^b < T + 1 + 2^-126. From the 192-bit powers:
// 10^q = (P + eps) x 2^E with eps < 3, P = T x 2^128 + R, so 5^q = 10^q / 2^q
// = (T + (R + eps) / 2^128) x 2^(E - q + 128).
struct NarrowPower {
  uint64_t t;
  int32_t b;
};
// Enough for the formats of at most 8 exponent bits (below 2^128 < 10^39,
// above 2^-180): w x 10^q with 1 <= w < 10^19 is past their largest value
// for q > 38 and under half their smallest for q < -84.
constexpr int kNarrowLow = -85;
constexpr int kNarrowHigh = 39;
constexpr auto kNarrowPowers = [] {
  std::array<NarrowPower, kNarrowHigh - kNarrowLow + 1> out{};
  for (int q = kNarrowLow; q <= kNarrowHigh; ++q) {
    const ScaledPower p = *ScaledPowerOfTen(q);
    out[static_cast<std::size_t>(q - kNarrowLow)] = {
        p.p[2], static_cast<int32_t>(p.binary_exponent - q + 128)};
  }
  return out;
}();

// ReadNarrow's numbers that lie too near a midpoint for its product, when
// they are binary numbers of 64 bits: w x 10^q as N x 2^e exactly, an
// integer (q >= 0) or a binary fraction (5^-q divides w), such as the ties
// "2049" in half and "1.0625" in E4M3, rounded as they are. nullopt for the
// others, left to the exact path.
[[gnu::noinline]] std::optional<uint64_t> ReadNarrowExactly(const ShortDecimal& d,
                                                            FloatFormat format) {
  uint64_t n = d.digits;
  int e = 0;
  if (d.exponent >= 0) {
    if (d.exponent >= kWordDigits) return std::nullopt;
    const uint64_t ten = kPowersOfTen[static_cast<std::size_t>(d.exponent)];
    if (n > UINT64_MAX / ten) return std::nullopt;
    n *= ten;
  } else {
    if (-d.exponent > 27) return std::nullopt;  // 5^28 > 2^64 > w
    const auto five = static_cast<uint64_t>(kPowersOfFive[static_cast<std::size_t>(-d.exponent)]);
    if (n % five != 0) return std::nullopt;
    n /= five;
    e = static_cast<int>(d.exponent);
  }
  // n x 2^e (n >= 1) to the format's spacing 2^quantum, ties to even.
  const int m = format.FractionBits();
  const int lead = e + 63 - std::countl_zero(n);
  const int quantum = std::max(lead, 1 - format.Bias()) - m;
  const int s = quantum - e;
  // (A number the format holds is no midpoint, so ReadNarrow never asks
  // for one: s > 0.)
  if (s <= 0) return std::nullopt;
  uint64_t q = 0;
  if (s <= 64) {
    const uint64_t kept = s == 64 ? 0 : n >> s;
    const uint64_t low = s == 64 ? n : n & ((uint64_t{1} << s) - 1);
    const uint64_t half = uint64_t{1} << (s - 1);
    q = kept + (low > half || (low == half && (kept & 1) != 0) ? 1 : 0);
  }  // else under half the spacing: zero
  const uint64_t sign = uint64_t{d.negative ? 1u : 0u} << (format.ExponentBits() + m);
  return Pack(format, sign, q, quantum).value.Low();
}

// ReadNarrow, for a format of at most 8 exponent bits and 50 fraction bits:
// one product of the digits and the top 64 bits of 5^q. With w shifted to
// its top bit (w'), w' x 5^q = (w' x T + w' x delta) x 2^b, delta below
// 1 + 2^-126: the top half H of the 128-bit w' x T is the product's in units
// of 2^64 to within t in [H, H + 3) (its lower half, and w' x delta below
// 2^64 (1 + 2^-126)). Rounding H's bits below the format's last place gives
// one rounding's answer unless t may lie on the midpoint or both sides of
// it: those bits from half - 2 to half, where ReadNarrowExactly answers if
// it can (and else the exact path).
[[gnu::always_inline]] inline std::optional<uint64_t> ReadNarrowIn(const ShortDecimal& d,
                                                                   FloatFormat format) {
  const int m = format.FractionBits();
  const uint64_t sign = uint64_t{d.negative ? 1u : 0u} << (format.ExponentBits() + m);
  if (d.digits == 0) return sign;
  if (d.exponent < kNarrowLow || d.exponent > kNarrowHigh) return std::nullopt;
  const NarrowPower& power = kNarrowPowers[static_cast<std::size_t>(d.exponent - kNarrowLow)];
  const int z = std::countl_zero(d.digits);
  const uint64_t h = High(Uint128{d.digits << z} * power.t);  // at least 2^62
  // |value| = t x 2^unit; H's leading bit, 62 or 63, is the value's binade
  // (or the one below, when t carries past H: then the rounding carries too).
  const int64_t unit = int64_t{power.b} + d.exponent - z + 64;
  const int64_t binade = unit + 62 + static_cast<int64_t>(h >> 63);
  const int quantum = static_cast<int>(std::max<int64_t>(binade, 1 - format.Bias()) - m);
  const int64_t s = quantum - unit;  // H's bits below the last place: 12 or more
  // Past 64 such bits t is under half the spacing (2^(s - 1) units) and
  // rounds to zero, unless t, below 2^64 + 2, may reach it at s = 65. The
  // rounding is written for at most 64 bits and then dropped, without a
  // branch: whether a random number lies so low in a narrow format is as
  // random, and a mispredicted branch costs more than the rounding.
  const bool under = s > 64;
  const int below = static_cast<int>(std::min<int64_t>(s, 64));
  const uint64_t low = h & (~uint64_t{0} >> (64 - below));
  const uint64_t half = uint64_t{1} << (below - 1);
  const bool near_midpoint =
      (!under & (low + 2 >= half) & (low <= half)) | ((s == 65) & (h > UINT64_MAX - 3));
  if (near_midpoint) return ReadNarrowExactly(d, format);
  // (h >> 1 >> (below - 1): h >> below, and zero at 64.)
  const uint64_t q = ((h >> 1 >> (below - 1)) + uint64_t{low > half}) & (uint64_t{under} - 1);
  return Pack(format, sign, q, quantum).value.Low();
}

// RoundThroughDouble, and without kConditions the value alone: only a
// midpoint of the format then leaves the answer open, not the bound of
// tininess, and whether the number is exact is not asked.
template <bool kConditions>
std::optional<FpResult<StoredValue>> ThroughDouble(const ShortDecimal& d, FloatFormat format) {
  const int m = format.FractionBits();
  const int exponent_bits = format.ExponentBits();
  if (!ReadsThroughDouble(format)) return std::nullopt;
  const std::optional<uint64_t> read = EiselLemireOf<double, uint64_t>(d);
  if (!read) return std::nullopt;
  const uint64_t magnitude = *read & ~(uint64_t{1} << 63);
  // At most 1 + 11 + 50 bits: the pattern fits one word.
  const uint64_t sign = uint64_t{d.negative ? 1u : 0u} << (exponent_bits + m);
  if (magnitude == 0) {
    if (d.digits != 0) return std::nullopt;  // below the doubles: left to the exact path
    return FpResult<StoredValue>{StoredValue::FromBits(format, sign), {}};
  }
  const auto biased = static_cast<int>(magnitude >> 52);
  if (biased == 0x7FF) return std::nullopt;  // beyond the doubles: likewise

  // The double as M x 2^e, and the format's spacing 2^quantum where it lies.
  const uint64_t fraction = magnitude & ((uint64_t{1} << 52) - 1);
  const uint64_t significand = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
  const int e = std::max(biased, 1) - 1075;
  const int binade = e + static_cast<int>(std::bit_width(significand)) - 1;
  const int min_exponent = 1 - format.Bias();
  int quantum = std::max(binade, min_exponent) - m;
  const int below = quantum - e;  // M's bits below the spacing
  uint64_t q = significand;
  bool rounded = false;  // the double is not the format's value
  if (below > 53) {
    q = 0;  // under half the spacing: rounds to zero
    rounded = true;
  } else if (below > 0) {
    const uint64_t rest = significand & ((uint64_t{1} << below) - 1);
    const uint64_t half = uint64_t{1} << (below - 1);
    if (rest == half) return std::nullopt;  // a midpoint of the format
    q = (significand >> below) + (rest > half ? 1 : 0);
    rounded = rest != 0;
  } else {
    q = significand << -below;
  }
  const Packed packed = Pack(format, sign, q, quantum);
  if (packed.overflow) {
    return FpResult<StoredValue>{packed.value, FpCondition::kOverflow | FpCondition::kInexact};
  }
  const StoredValue value = packed.value;

  // The bound of tininess, 2^min_exponent (1 - 2^-(m + 2)), as a double's
  // bits: in the binade below the smallest normal, or a double's denormal
  // for the formats with binary64's exponent range.
  const uint64_t tiny_bound =
      min_exponent - 1 >= -1022 ? static_cast<uint64_t>(min_exponent - 1 + 1023) << 52 |
                                      (((uint64_t{1} << 52) - 1) & ~((uint64_t{1} << (51 - m)) - 1))
                                : (uint64_t{1} << 52) - (uint64_t{1} << (50 - m));
  if constexpr (!kConditions) return FpResult<StoredValue>{value, {}};
  if (magnitude == tiny_bound) return std::nullopt;
  if (!rounded && IsExactly(d, significand, e)) return FpResult<StoredValue>{value, {}};
  FpConditions conditions = FpCondition::kInexact;
  if (magnitude < tiny_bound) conditions |= FpCondition::kUnderflow;
  return FpResult<StoredValue>{value, conditions};
}

}  // namespace

std::optional<FpResult<StoredValue>> RoundThroughDouble(const DecimalNumber& number,
                                                        FloatFormat format) {
  if (!ReadsThroughDouble(format)) return std::nullopt;
  const std::optional<ShortDecimal> d = ShortDecimalOf(number);
  if (!d) return std::nullopt;
  return ThroughDouble<true>(*d, format);
}

std::optional<uint64_t> ReadNarrow(const ShortDecimal& number, FloatFormat format) {
  // The named formats with their layout as constants, which folds it into
  // the code; any other eXmY as it comes.
  switch (format.GetKind()) {
    case FloatFormat::Kind::kBinary16:
      return ReadNarrowIn(number, FloatFormat::kBinary16);
    case FloatFormat::Kind::kBfloat16:
      return ReadNarrowIn(number, FloatFormat::kBfloat16);
    case FloatFormat::Kind::kTf32:
      return ReadNarrowIn(number, FloatFormat::kTf32);
    case FloatFormat::Kind::kE5M2:
      return ReadNarrowIn(number, FloatFormat::kE5M2);
    case FloatFormat::Kind::kE4M3:
      return ReadNarrowIn(number, FloatFormat::kE4M3);
    default:
      if (format.ExponentBits() > 8 || !ReadsThroughDouble(format)) return std::nullopt;
      return ReadNarrowIn(number, format);
  }
}

namespace {

constexpr FloatFormat NamedNarrow(FloatFormat::Kind kind) {
  switch (kind) {
    case FloatFormat::Kind::kBinary16:
      return FloatFormat::kBinary16;
    case FloatFormat::Kind::kBfloat16:
      return FloatFormat::kBfloat16;
    case FloatFormat::Kind::kTf32:
      return FloatFormat::kTf32;
    case FloatFormat::Kind::kE5M2:
      return FloatFormat::kE5M2;
    default:
      return FloatFormat::kE4M3;
  }
}

}  // namespace

template <FloatFormat::Kind kKind>
std::optional<uint64_t> ReadNamedNarrow(const DecimalNumber& number) {
  const std::optional<ShortDecimal> d = ShortDecimalOf(number);
  if (!d) return std::nullopt;
  return ReadNarrowIn(*d, NamedNarrow(kKind));
}
template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kBinary16>(
    const DecimalNumber&);
template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kBfloat16>(
    const DecimalNumber&);
template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kTf32>(const DecimalNumber&);
template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kE5M2>(const DecimalNumber&);
template std::optional<uint64_t> ReadNamedNarrow<FloatFormat::Kind::kE4M3>(const DecimalNumber&);

std::optional<StoredValue> ReadThroughDouble(const ShortDecimal& number, FloatFormat format) {
  const std::optional<FpResult<StoredValue>> r = ThroughDouble<false>(number, format);
  if (!r) return std::nullopt;
  return r->value;
}

}  // namespace duvrel::fast_reading
