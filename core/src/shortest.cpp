#include "shortest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "big_integer.h"
#include "duvrel/float_format.h"
#include "duvrel/shortest_decimal.h"
#include "duvrel/uint128.h"
#include "fast_reading.h"
#include "shortest_reference.h"

#if DUVREL_HAVE_DRAGONBOX
#include <dragonbox/dragonbox.h>
#endif

namespace duvrel {

namespace detail {

namespace {

// --- Powers of five to 192 bits ----------------------------------------------
//
// Every scaling below multiplies by 5^n or 5^-n for |n| up to kMaxFive. A
// table holds 192-bit approximations of 5^(27 j) and 5^(-27 j), each a little
// below the exact value; 5^n is then one entry times 5^i (i < 27, exact in
// 64 bits): 5^(27 j + i) or 5^(-27 j + i). The whole table is computed by the
// compiler from the exact integers 5^(27 j).

constexpr int kStep = 27;
constexpr uint64_t kFiveToStep = 7450580596923828125u;  // 5^27 < 2^63
constexpr int kEntries = 187;
constexpr int kMaxFive = kStep * (kEntries - 1);  // 5022: beyond every format's range

// A 192-bit approximation: value ~ (limb[2] limb[1] limb[0]) x 2^exponent,
// the top bit of limb[2] set. The exact value lies in [a, a + kError) units
// of the last place (the derivations at MakePowers and PowerOfFive).
struct Approximation {
  std::array<uint64_t, 3> limb;
  int exponent;
};

struct PowerTable {
  std::array<Approximation, kEntries> up;    // 5^(27 j)
  std::array<Approximation, kEntries> down;  // 5^(-27 j)
};

constexpr int BitWidth64(uint64_t x) { return static_cast<int>(std::bit_width(x)); }

constexpr PowerTable MakePowers() {
  PowerTable table{};
  // 5^(27 j), least significant limb first: 5^5022 has 11,661 bits.
  constexpr int kLimbs = 184;
  std::array<uint64_t, kLimbs> exact{};
  exact[0] = 1;
  int size = 1;
  for (int j = 0; j < kEntries; ++j) {
    if (j > 0) {
      uint64_t carry = 0;
      for (int i = 0; i < size; ++i) {
        const Uint128 p = Uint128{exact[static_cast<std::size_t>(i)]} * kFiveToStep + carry;
        exact[static_cast<std::size_t>(i)] = static_cast<uint64_t>(p);
        carry = static_cast<uint64_t>(p >> 64);
      }
      if (carry != 0) exact[static_cast<std::size_t>(size++)] = carry;
    }
    const int bits = (size - 1) * 64 + BitWidth64(exact[static_cast<std::size_t>(size - 1)]);
    // 64 bits of the exact power from bit `from` up (zeros below bit 0).
    const auto word = [&](int from) {
      const auto limb = [&](int i) {
        return i >= 0 && i < size ? exact[static_cast<std::size_t>(i)] : uint64_t{0};
      };
      const int i = from >= 0 ? from / 64 : -((-from + 63) / 64);
      const int offset = from - 64 * i;
      return offset == 0 ? limb(i) : limb(i) >> offset | limb(i + 1) << (64 - offset);
    };
    // Up: the top 192 bits, cut: the rest is below one unit of the last place.
    table.up[static_cast<std::size_t>(j)] = {{word(bits - 192), word(bits - 128), word(bits - 64)},
                                             bits - 192};
    // Down: with D the top 256 bits, cut (D <= 5^n / 2^(bits - 256) < D + 1),
    // q = floor(2^447 / (D + 1)) lies in [2^191, 2^192), and the exact
    // 2^447 / (5^n / 2^(bits - 256)) lies in (2^447 / (D + 1), 2^447 / D],
    // less than q + 2 (the two differ by 2^447 / (D (D + 1)) < 2^-63).
    // So 5^-n = 2^447 / (5^n / 2^(bits - 256)) x 2^-(bits + 191) lies in
    // [q, q + 2) x 2^-(bits + 191).
    Uint128 d_low = Uint128{word(bits - 192)} << 64 | word(bits - 256);
    Uint128 d_high = Uint128{word(bits - 64)} << 64 | word(bits - 128);
    if (++d_low == 0 && ++d_high == 0) throw "D + 1 needs 257 bits";  // not so for any 5^n
    // Long division, one quotient bit at a time: the remainder of 2^255 by
    // D + 1 (> 2^255) is 2^255 itself; 192 more bits of the dividend follow,
    // all 0.
    Uint128 r_low = 0;
    Uint128 r_high = Uint128{1} << 127;
    std::array<uint64_t, 3> q{};
    for (int bit = 191; bit >= 0; --bit) {
      const bool carry = (r_high >> 127) != 0;
      r_high = r_high << 1 | r_low >> 127;
      r_low <<= 1;
      if (carry || r_high > d_high || (r_high == d_high && r_low >= d_low)) {
        const Uint128 borrow = r_low < d_low ? 1 : 0;
        r_low -= d_low;
        r_high -= d_high + borrow;
        q[static_cast<std::size_t>(bit / 64)] |= uint64_t{1} << (bit % 64);
      }
    }
    table.down[static_cast<std::size_t>(j)] = {q, -(bits + 191)};
  }
  return table;
}

constexpr PowerTable kPowers = MakePowers();

constexpr std::array<uint64_t, kStep> kSmallFives = [] {
  std::array<uint64_t, kStep> f{};
  f[0] = 1;
  for (std::size_t i = 1; i < f.size(); ++i) f[i] = f[i - 1] * 5;
  return f;
}();

// 5^n (n >= 0) or 5^-n (n < 0 given as negative): an entry times 5^i, cut
// back to 192 bits. With the entry's error below 1 (up) or 2 (down) units and
// the product shifted right by at least bit_width(5^i) - 1 places, the error
// carried over stays below 2 or 4 units, and the cut adds less than one: the
// exact power lies in [a, a + 5) units.
inline Approximation PowerOfFive(int n) {
  const bool up = n >= 0;
  const int magnitude = up ? n : -n;
  const int j = up ? magnitude / kStep : (magnitude + kStep - 1) / kStep;
  const int i = up ? magnitude % kStep : j * kStep - magnitude;
  const Approximation& entry =
      up ? kPowers.up[static_cast<std::size_t>(j)] : kPowers.down[static_cast<std::size_t>(j)];
  if (i == 0) return entry;
  const uint64_t factor = kSmallFives[static_cast<std::size_t>(i)];
  std::array<uint64_t, 4> p{};
  uint64_t carry = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const Uint128 x = Uint128{entry.limb[k]} * factor + carry;
    p[k] = static_cast<uint64_t>(x);
    carry = static_cast<uint64_t>(x >> 64);
  }
  p[3] = carry;  // not 0: factor >= 5
  const int shift = BitWidth64(p[3]);
  Approximation a{};
  for (std::size_t k = 0; k < 3; ++k) {
    a.limb[k] = shift == 64 ? p[k + 1] : p[k] >> shift | p[k + 1] << (64 - shift);
  }
  a.exponent = entry.exponent + shift;
  return a;
}

// --- Exact tests ---------------------------------------------------------------

constexpr int kMaxFiveDividing = 55;  // 5^56 > 2^128: no larger power divides

struct FiveDivisor {
  Uint128 inverse;  // of 5^n modulo 2^128
  Uint128 limit;    // (2^128 - 1) / 5^n
};

// x is a multiple of an odd d exactly when x times the inverse of d modulo
// 2^128 is at most (2^128 - 1) / d: multiplying by the inverse maps the
// multiples 0, d, 2d, ... onto 0, 1, 2, ... and nothing else below that.
constexpr std::array<FiveDivisor, kMaxFiveDividing + 1> kFiveDivisors = [] {
  Uint128 inverse_of_five = 5;  // correct to 3 bits: 5 x 5 = 25 = 1 mod 8
  for (int i = 0; i < 6; ++i) inverse_of_five *= 2 - 5 * inverse_of_five;  // Newton
  std::array<FiveDivisor, kMaxFiveDividing + 1> t{};
  Uint128 inverse = 1;
  Uint128 power = 1;
  for (std::size_t n = 0; n < t.size(); ++n) {
    t[n] = {inverse, ~Uint128{0} / power};
    inverse *= inverse_of_five;
    power *= 5;
  }
  return t;
}();

bool DividesByPowerOfFive(Uint128 x, int n) {
  if (n > kMaxFiveDividing) return false;  // x is not 0
  const FiveDivisor& d = kFiveDivisors[static_cast<std::size_t>(n)];
  return x * d.inverse <= d.limit;
}

int TrailingZeros(Uint128 x) {
  const auto low = static_cast<uint64_t>(x);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(x >> 64));
}

constexpr std::array<Uint128, 39> kPowersOfTen = [] {
  std::array<Uint128, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// --- Scaling -------------------------------------------------------------------

// x x 2^e x 10^-b taken apart into its integer part and how its fraction
// compares with one half, as big::ScaledValue.
struct Scaled {
  Uint128 integer;
  int fraction_vs_half;  // -1: below 1/2 (0 included), 0: exactly 1/2, 1: above
  bool exact;            // the fraction is 0
};

// x a: 320 bits, and zeros above them for BitsAt.
using Product = std::array<uint64_t, 10>;

// The 64 bits of p from bit `from` (0 to 512) up.
inline uint64_t BitsAt(const Product& p, int from) {
  const auto limb = static_cast<std::size_t>(from >> 6);
  const int offset = from & 63;
  return offset == 0 ? p[limb] : p[limb] >> offset | p[limb + 1] << (64 - offset);
}

// x a.
Product Multiply(Uint128 x, const Approximation& five) {
  Product p{};
  const std::array<uint64_t, 2> xs{static_cast<uint64_t>(x), static_cast<uint64_t>(x >> 64)};
  for (std::size_t i = 0; i < (xs[1] != 0 ? 2u : 1u); ++i) {
    uint64_t carry = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const Uint128 t = Uint128{xs[i]} * five.limb[k] + p[i + k] + carry;
      p[i + k] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    p[i + 3] = carry;
  }
  return p;
}

// p + a and p - a: the products of the neighbouring integers.
inline void Add(Product& p, const Approximation& five) {
  Uint128 carry = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    const Uint128 t = Uint128{p[k]} + (k < 3 ? five.limb[k] : 0) + carry;
    p[k] = static_cast<uint64_t>(t);
    carry = t >> 64;
  }
}
inline void Subtract(Product& p, const Approximation& five) {
  Uint128 borrow = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    const Uint128 t = Uint128{p[k]} - (k < 3 ? five.limb[k] : 0) - borrow;
    p[k] = static_cast<uint64_t>(t);
    borrow = t >> 127;  // wrapped below zero
  }
}

// x x 2^e x 10^-b (x not 0) for an integer part below 10^37, with five^-b
// the 192-bit approximation of 5^-b, or nullopt where the approximation
// leaves the answer open.
//
// The value is x x 5^-b x 2^(e - b), which lies in [x a, x (a + 5)) x 2^s.
// Whether it is an integer or one half more than an integer follows from
// the factors exactly: the powers of two and five that x holds against
// 2^(e - b) and 5^-b. With the product x a cut to its integer part I and 64
// bits F of fraction, the value lies in [I + F / 2^64, I + (F + 2) / 2^64):
// the error x 5 x 2^s = 5 (x a 2^s) / a stays below 5 x 2^123 / 2^191.
//
// p = x a, computed by the caller (the three integers of an interval differ
// by one or two, and so do their products by a).
std::optional<Scaled> Scale(Uint128 x, const Product& p, int e, int b, const Approximation& five) {
  const int twos = e - b + TrailingZeros(x);
  const bool half_integer_or_integer = twos >= -1 && (b <= 0 || DividesByPowerOfFive(x, b));
  const int fraction_bits = -(five.exponent + e - b);
  if (fraction_bits < 64 || fraction_bits > 320) return std::nullopt;
  // The integer part must stay below 10^37 < 2^123: nothing above its 128
  // bits, up to the product's 320.
  if ((BitsAt(p, fraction_bits + 128) | BitsAt(p, fraction_bits + 192)) != 0) return std::nullopt;
  Uint128 integer = Uint128{BitsAt(p, fraction_bits + 64)} << 64 | BitsAt(p, fraction_bits);
  if (integer >= kPowersOfTen[37]) return std::nullopt;
  const uint64_t f = BitsAt(p, fraction_bits - 64);
  constexpr uint64_t kHalf = uint64_t{1} << 63;

  if (half_integer_or_integer && twos >= 0) {  // an integer: I or I + 1
    if (f == 0) return Scaled{integer, -1, true};
    if (f >= ~uint64_t{0} - 1) return Scaled{integer + 1, -1, true};
    return std::nullopt;  // cannot happen with the bounds above
  }
  if (half_integer_or_integer) {  // I + 1/2
    if (f >= kHalf - 2 && f <= kHalf) return Scaled{integer, 0, false};
    return std::nullopt;
  }
  // Neither: the fraction is not 0 and not 1/2; the bounds must agree on
  // the integer part and on the side of 1/2.
  if (f >= ~uint64_t{0} - 1) return std::nullopt;
  if (f + 2 <= kHalf) return Scaled{integer, -1, false};
  if (f >= kHalf) return Scaled{integer, 1, false};
  return std::nullopt;
}

// --- Text ----------------------------------------------------------------------

// 1 for 0 to 9. A number of b bits has floor(b log10 2) digits or one more
// (1233 / 4096 is log10 2 closely enough for every b up to 128).
int DecimalLength(Uint128 c) {
  const Uint128 x = c | 1;
  const int t = big::BitWidth(x) * 1233 >> 12;
  return t + (x >= kPowersOfTen[static_cast<std::size_t>(t)] ? 1 : 0);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(uint32_t x, char* out) {
  std::memcpy(out, kDigitPairs + static_cast<std::size_t>(x) * 2, 2);
}

}  // namespace

// Eight digits at a time split off in 64 bits, then taken apart in 32-bit
// arithmetic, whose divisions by constants cost a short multiplication each,
// and written two at a time from a table.
void WriteDigits64(uint64_t x, char* end, int count) {
  while (count >= 8) {
    const auto eight = static_cast<uint32_t>(x % 100000000);
    x /= 100000000;
    const uint32_t high = eight / 10000;
    const uint32_t low = eight % 10000;
    end -= 8;
    WritePair(high / 100, end);
    WritePair(high % 100, end + 2);
    WritePair(low / 100, end + 4);
    WritePair(low % 100, end + 6);
    count -= 8;
  }
  auto rest = static_cast<uint32_t>(x);
  while (count >= 2) {
    end -= 2;
    WritePair(rest % 100, end);
    rest /= 100;
    count -= 2;
  }
  if (count == 1) *--end = static_cast<char>('0' + rest);
}

namespace {

int DecimalLength(uint64_t c) {
  const uint64_t x = c | 1;
  const int t = static_cast<int>(std::bit_width(x)) * 1233 >> 12;
  return t + (x >= static_cast<uint64_t>(kPowersOfTen[static_cast<std::size_t>(t)]) ? 1 : 0);
}

// c's `count` decimal digits (count = DecimalLength(c)) at out.
void WriteDigits(uint64_t c, char* out, int count) { WriteDigits64(c, out + count, count); }
void WriteDigits(Uint128 c, char* out, int count) {
  constexpr uint64_t kTen19 = 10000000000000000000u;
  char* end = out + count;
  while (count > 19) {
    const auto low = static_cast<uint64_t>(c % kTen19);
    c /= kTen19;
    WriteDigits64(low, end, 19);
    end -= 19;
    count -= 19;
  }
  WriteDigits64(static_cast<uint64_t>(c), end, count);
}

// The integer m x 2^e (no bit of m below 2^-e set), every digit of it, at
// out; nullptr beyond 76 digits. Plain notation holds at most 45 of them
// (binary128's integers near 10^40 need more than 128 bits).
char* WriteInteger(Uint128 m, int e, char* out) {
  if (e <= -128 || big::BitWidth(m) + e > 256) return nullptr;
  if (e < 0) m >>= -e;
  if (big::BitWidth(m) + std::max(e, 0) <= 128) {  // most integers: no long division
    const Uint128 integer = m << std::max(e, 0);
    const int length = DecimalLength(integer);
    WriteDigits(integer, out, length);
    return out + length;
  }
  std::array<uint64_t, 4> limbs{};  // least significant first
  const int word = e > 0 ? e / 64 : 0;
  const int bit = e > 0 ? e % 64 : 0;
  const auto low = static_cast<uint64_t>(m);
  const auto high = static_cast<uint64_t>(m >> 64);
  limbs[static_cast<std::size_t>(word)] = low << bit;
  if (word + 1 < 4) {
    limbs[static_cast<std::size_t>(word + 1)] = (bit == 0 ? 0 : low >> (64 - bit)) | high << bit;
  }
  if (word + 2 < 4 && bit != 0) limbs[static_cast<std::size_t>(word + 2)] = high >> (64 - bit);
  // Nineteen digits at a time from the bottom, by long division.
  constexpr uint64_t kTen19 = 10000000000000000000u;
  std::array<uint64_t, 4> chunks{};
  int count = 0;
  const auto is_zero = [&limbs] { return (limbs[0] | limbs[1] | limbs[2] | limbs[3]) == 0; };
  do {
    if (count == 4) return nullptr;
    Uint128 rest = 0;
    for (std::size_t i = 4; i-- > 0;) {
      const Uint128 x = rest << 64 | limbs[i];
      limbs[i] = static_cast<uint64_t>(x / kTen19);
      rest = x % kTen19;
    }
    chunks[static_cast<std::size_t>(count++)] = static_cast<uint64_t>(rest);
  } while (!is_zero());
  const uint64_t first = chunks[static_cast<std::size_t>(count - 1)];
  const int first_length = DecimalLength(first);
  WriteDigits64(first, out + first_length, first_length);
  out += first_length;
  for (int i = count - 2; i >= 0; --i) {
    WriteDigits64(chunks[static_cast<std::size_t>(i)], out + 19, 19);
    out += 19;
  }
  return out;
}

// The exponent as std::to_chars writes it: "e+22", "e-05", "e+4932".
char* WriteExponent(char* out, int64_t k) {
  *out++ = 'e';
  *out++ = k < 0 ? '-' : '+';
  const auto magnitude = static_cast<uint64_t>(k < 0 ? -k : k);
  if (magnitude < 100) {  // every float's; a double's within 10^-99 to 10^99
    WritePair(static_cast<uint32_t>(magnitude), out);
    return out + 2;
  }
  if (magnitude < 1000) {
    *out = static_cast<char>('0' + magnitude / 100);
    WritePair(static_cast<uint32_t>(magnitude % 100), out + 1);
    return out + 3;
  }
  const int count = magnitude < 10000 ? 4 : 5;
  WriteDigits64(magnitude, out + count, count);
  return out + count;
}

// The digits c x 10^k of the value m x 2^e (its canonical significand and
// exponent) written as std::to_chars writes a double: the shorter of the two
// notations, positional on a tie, and a positional integer with all its
// digits: the value itself (see ShortestDecimal in duvrel/shortest_decimal.h). The end
// of the text, or nullptr for an integer beyond WriteInteger's reach.
template <typename U>
char* WriteDecimal(char* out, bool negative, U c, int k, Uint128 m, int e) {
  const int n = DecimalLength(c);
  const int point = n + k;
  const int exponent = point - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const int scientific_length = n + (n > 1 ? 1 : 0) + 2 +
                                (magnitude < 100     ? 2
                                 : magnitude < 1000  ? 3
                                 : magnitude < 10000 ? 4
                                                     : 5);
  const int plain_length = point <= 0 ? 2 - point + n : point >= n ? point : n + 1;

  if (negative) *out++ = '-';
  if (plain_length > scientific_length) {
    // The digits one place on, then the first moved in front of the point.
    WriteDigits(c, out + 1, n);
    out[0] = out[1];
    if (n > 1) out[1] = '.';
    out += n > 1 ? n + 1 : 1;
    out = WriteExponent(out, exponent);
  } else if (k > 0) {
    out = WriteInteger(m, e, out);
    if (out == nullptr) return nullptr;
  } else if (point <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -point, '0');
    WriteDigits(c, out, n);
    out += n;
  } else if (k == 0) {
    WriteDigits(c, out, n);
    out += n;
  } else {  // the point among the digits: those after it move one place on
    WriteDigits(c, out, n);
    std::memmove(out + point + 1, out + point, static_cast<std::size_t>(n - point));
    out[point] = '.';
    out += n + 1;
  }
  return out;
}

// --- The shortest digits -------------------------------------------------------

// x / 10 and x % 10. For 128 bits by the multiplication with
// M = (2^131 + 2) / 10 = 0xCCCC...CCCD, whose excess over 2^131 / 10 adds
// less than x 2^-132 < 1/10 to x / 10: never enough to reach the next
// integer.
struct QuotientAndDigit64 {
  uint64_t quotient;
  int digit;
};
struct QuotientAndDigit128 {
  Uint128 quotient;
  int digit;
};
inline QuotientAndDigit64 DivideByTen(uint64_t x) { return {x / 10, static_cast<int>(x % 10)}; }
inline QuotientAndDigit128 DivideByTen(Uint128 x) {
  constexpr uint64_t kM = 0xCCCCCCCCCCCCCCCCu;  // M = kM:kM|1, high and low halves
  const auto a = static_cast<uint64_t>(x >> 64);
  const auto b = static_cast<uint64_t>(x);
  const Uint128 bd = Uint128{b} * (kM | 1);
  const Uint128 ad = Uint128{a} * (kM | 1);
  const Uint128 bc = Uint128{b} * kM;
  const Uint128 ac = Uint128{a} * kM;
  const Uint128 middle = (bd >> 64) + static_cast<uint64_t>(ad) + static_cast<uint64_t>(bc);
  const Uint128 high = ac + (ad >> 64) + (bc >> 64) + (middle >> 64);
  const Uint128 q = high >> 3;
  return {q, static_cast<int>(x - q * 10)};
}

struct Shortest {
  Uint128 c;  // the digits: c x 10^k
  int k;
};

// c (not 0) without the decimal zeros that end it, and how many there were:
// as many as both 2 and 5 divide c that often, the division by 10^zeros
// then exact, a shift and a multiplication by the inverse of 5^zeros.
template <typename U>
std::pair<U, int> StripDecimalZeros(U c) {
  const Uint128 x = c;
  int zeros = std::min(TrailingZeros(x), 38);
  while (zeros > 0 && !DividesByPowerOfFive(x, zeros)) --zeros;
  return {static_cast<U>((x >> zeros) * kFiveDivisors[static_cast<std::size_t>(zeros)].inverse),
          zeros};
}

// The search over the grids 10^k from k = b up (see ShortestDecimalFast),
// in 64-bit arithmetic where the interval's integers allow (below 10^18,
// so that the powers of ten reached stay below 2^64).
template <typename U>
std::optional<Shortest> SearchGrids(const Scaled& lo_scaled, const Scaled& mid_scaled,
                                    const Scaled& hi_scaled, int b, bool edges_included) {
  const auto lo = static_cast<U>(lo_scaled.integer);
  const auto mid = static_cast<U>(mid_scaled.integer);
  const auto hi = static_cast<U>(hi_scaled.integer);
  struct Candidate {
    U c;
    int k;
    U power;
  };
  std::array<Candidate, 40> nearest;  // the nearest candidate of each k
  std::size_t count = 0;
  // From one grid to the next the integers lose their last digit; what the
  // removed digits were decides whether an end lies on the grid and on
  // which side of the half step the value lies.
  U lo_floor = lo, hi_floor = hi, c = mid;
  bool lo_rest_zero = true, hi_rest_zero = true, mid_rest_zero = true;
  U power = 1;  // 10^(k - b)
  for (int k = b;; ++k) {
    bool above_half = mid_scaled.fraction_vs_half > 0;
    bool at_half = mid_scaled.fraction_vs_half == 0;
    if (k > b) {
      if (k - b > 37) return std::nullopt;  // not reached: hi < 10^37
      const auto [lo_q, lo_digit] = DivideByTen(lo_floor);
      const auto [hi_q, hi_digit] = DivideByTen(hi_floor);
      const auto [mid_q, mid_digit] = DivideByTen(c);
      lo_floor = lo_q;
      hi_floor = hi_q;
      c = mid_q;
      lo_rest_zero = lo_rest_zero && lo_digit == 0;
      hi_rest_zero = hi_rest_zero && hi_digit == 0;
      // The rest below the grid against half a step (5 then zeros): its
      // first digit, then whether anything follows.
      const bool below_zero = mid_rest_zero && mid_scaled.exact;
      above_half = mid_digit > 5 || (mid_digit == 5 && !below_zero);
      at_half = mid_digit == 5 && below_zero;
      mid_rest_zero = mid_rest_zero && mid_digit == 0;
      power *= 10;
    }
    // The multiples of 10^k inside the interval: c_min .. c_max.
    const bool lo_on_grid = lo_scaled.exact && lo_rest_zero;
    const U c_min = lo_floor + (lo_on_grid && edges_included ? 0 : 1);
    const bool hi_on_grid = hi_scaled.exact && hi_rest_zero;
    if (hi_on_grid && !edges_included ? hi_floor <= c_min : hi_floor < c_min) break;
    const U c_max = hi_on_grid && !edges_included ? hi_floor - 1 : hi_floor;
    if (c_min == c_max) {
      // One multiple alone: the coarser grids hold it or nothing, so it is
      // their candidate as long as its last digits are zeros, and the search
      // ends on the grid of its last nonzero digit. (The values read from
      // short decimals meet this after two or three grids, with up to 30
      // grids to go.)
      const auto [digits, zeros] = StripDecimalZeros(c_min);
      nearest[count++] = {digits, k + zeros,
                          power * static_cast<U>(kPowersOfTen[static_cast<std::size_t>(zeros)])};
      break;
    }
    // The multiple nearest the value, ties to even.
    const U rounded = above_half || (at_half && c % 2 == 1) ? c + 1 : c;
    nearest[count++] = {std::clamp(rounded, c_min, c_max), k, power};
  }
  if (count < 2) return std::nullopt;  // not reached: 10^(b + 1) fits

  // Of the fewest digits, the nearest (see ShortestDigits). A candidate
  // equal to the coarser grid's is the same number: neither fewer digits
  // nor nearer.
  const auto digit_count = [](U x) { return DecimalLength(StripDecimalZeros(x).first); };
  const auto distance = [mid](const Candidate& x) {
    const U at = x.c * x.power;
    return at > mid ? at - mid : mid - at;
  };
  std::size_t best = count - 1;
  int best_n = digit_count(nearest[best].c);
  for (std::size_t i = count - 1; i-- > 0;) {
    if (nearest[i].c * nearest[i].power == nearest[i + 1].c * nearest[i + 1].power) continue;
    const int n = digit_count(nearest[i].c);
    if (n > best_n) break;
    if (n < best_n || distance(nearest[i]) < distance(nearest[best])) {
      best = i;
      best_n = n;
    }
  }
  // Below 10^b the choice stands. With n >= 2 digits no finer grid holds a
  // candidate of n digits or fewer that is not on the grid 10^K of the
  // largest k (else the power of ten between it and the candidate on 10^K
  // would lie in the interval, on a coarser grid still); on 10^K the
  // candidate is already the nearest. With one digit, a one-digit candidate
  // y below 10^b on a grid finer than 10^b, and within half a step of the
  // value, would put the value below 2 x 10^b, while the interval reaches
  // at least a third of its width, 10^(b + 1) / 3, below the value: below
  // zero. So what finer grids offer lies on the grid 10^b, no nearer than
  // what it gave.

  return Shortest{nearest[best].c, nearest[best].k};
}

// The choice among the multiples of 10^k in the interval, where
// 10^k <= width < 10^(k + 1) (lo, mid and hi scaled by 10^-k), as Schubfach
// makes it: the interval holds at least one multiple of 10^k and at most one
// of 10^(k + 1). That one, where there is one, has the fewest digits (a
// multiple of 10^k with as few would be a single digit times 10^k beside
// 10^(k + 1), which needs a value below 19 widths: a significand below 19),
// and every coarser grid holds it or nothing. Otherwise the nearer of the
// two multiples of 10^k around the value, ties to even; neither ends in a
// zero. nullopt for a value whose significand is too small for that.
std::optional<Shortest> ChooseOnTwoGrids(const Scaled& lo, const Scaled& mid, const Scaled& hi,
                                         int k, bool edges_included) {
  const auto at_or_above_low = [&](Uint128 x) {
    return x > lo.integer || (x == lo.integer && lo.exact && edges_included);
  };
  const auto at_or_below_high = [&](Uint128 x) {
    return x < hi.integer || (x == hi.integer && (edges_included || !hi.exact));
  };
  const auto [tens, digit] = DivideByTen(mid.integer);
  const Uint128 below = mid.integer - static_cast<unsigned>(digit);  // on the grid 10^(k + 1)
  const bool below_in = at_or_above_low(below);
  if (below_in || at_or_below_high(below + 10)) {
    const Uint128 c = tens + (below_in ? 0 : 1);
    if (c >> 64 == 0) {
      const auto [digits, zeros] = StripDecimalZeros(static_cast<uint64_t>(c));
      return Shortest{digits, k + 1 + zeros};
    }
    const auto [digits, zeros] = StripDecimalZeros(c);
    return Shortest{digits, k + 1 + zeros};
  }
  const Uint128 s = mid.integer;
  const bool low_in = at_or_above_low(s);
  const bool high_in = at_or_below_high(s + 1);
  if (low_in && high_in) {
    const bool up = mid.fraction_vs_half > 0 || (mid.fraction_vs_half == 0 && s % 2 == 1);
    return Shortest{up ? s + 1 : s, k};
  }
  if (low_in || high_in) return Shortest{high_in ? s + 1 : s, k};
  return std::nullopt;  // not reached: the interval holds a multiple of 10^k
}

// A stored value taken apart as the writers need it: its sign, and what it
// is, with a finite value's canonical form m x 2^e (m = 0 for the zeros; an
// 80-bit unnormal moves its leading bit up to the integer bit's place as far
// as the exponent allows). The fields are read here from the format's
// description (the same reading as Fields and Classify, without the rest of
// FormatInfo).
struct Unpacked {
  enum class Kind { kFinite, kInfinity, kNaN, kNoValue };
  Kind kind;
  bool negative;
  Uint128 m;
  int e;
  Uint128 integer_bit;  // the place of a normal m's leading bit
  int lowest_exponent;  // of the last place of the denormals and the lowest binade
};

Unpacked Unpack(StoredValue v) {
  const FloatFormat format = v.Format();
  const int fraction_bits = format.FractionBits();
  const int exponent_bits = format.ExponentBits();
  const bool explicit_integer_bit = format.ExplicitIntegerBit();
  const int exponent_shift = fraction_bits + (explicit_integer_bit ? 1 : 0);
  const Uint128 bits = v.Bits();
  const Uint128 integer_bit = Uint128{1} << fraction_bits;
  const Uint128 fraction = bits & (integer_bit - 1);
  const auto max_exponent = static_cast<uint32_t>((uint32_t{1} << exponent_bits) - 1);
  const auto biased = static_cast<uint32_t>(bits >> exponent_shift) & max_exponent;
  const bool negative = (bits >> (exponent_shift + exponent_bits) & 1) != 0;
  const bool has_integer_bit =
      explicit_integer_bit ? (bits >> fraction_bits & 1) != 0 : biased != 0;
  const int bias = format.Bias();
  const int lowest_exponent = 1 - bias - fraction_bits;
  Unpacked u{Unpacked::Kind::kFinite, negative, 0, 0, integer_bit, lowest_exponent};
  if (biased == max_exponent) {
    if (format.Top() == TopExponent::kInfinitiesAndNaNs) {
      // An 80-bit pseudo-infinity or pseudo-NaN has no value.
      u.kind = !has_integer_bit ? Unpacked::Kind::kNoValue
               : fraction == 0  ? Unpacked::Kind::kInfinity
                                : Unpacked::Kind::kNaN;
      return u;
    }
    if (fraction == integer_bit - 1) {  // E4M3's one NaN
      u.kind = Unpacked::Kind::kNaN;
      return u;
    }
  }
  const Uint128 significand = fraction | (has_integer_bit ? integer_bit : 0);
  if (significand == 0) return u;
  const int stored_exponent = std::max<int>(static_cast<int>(biased), 1) - bias - fraction_bits;
  const int shift =
      std::min(fraction_bits + 1 - big::BitWidth(significand), stored_exponent - lowest_exponent);
  u.m = significand << shift;
  u.e = stored_exponent - shift;
  return u;
}

}  // namespace

// The value's interval and the search over the grids 10^k follow the exact
// path (ShortestDigits in shortest_reference.cpp) step by step, with one change:
// the grids start at the 10^b just below a tenth of the interval's width
// instead of 31 or 37 digits below the value, which leaves integers small
// enough for 128 bits and the power of five within one table look-up. The
// grid 10^(b + 1) fits ten times in the interval, so the search never stops
// below it; should the choice among equally short candidates want to look
// below 10^b, this path declines.
char* WriteShortestFast(StoredValue v, char* out) {
  const auto put = [out](std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
  };
  const Unpacked u = Unpack(v);
  switch (u.kind) {
    case Unpacked::Kind::kNoValue:
      return nullptr;
    case Unpacked::Kind::kInfinity:
      return put(u.negative ? "-inf" : "inf");
    case Unpacked::Kind::kNaN:
      return put(u.negative ? "-nan" : "nan");
    case Unpacked::Kind::kFinite:
      break;
  }
  const bool negative = u.negative;
  if (u.m == 0) return put(negative ? "-0" : "0");
  const Uint128 m = u.m;
  const int e = u.e;
  const Uint128 integer_bit = u.integer_bit;
  const int lowest_exponent = u.lowest_exponent;

  // The value and the midpoints towards its neighbours as integers times
  // 2^unit; at the bottom of a binade (not the lowest) the lower neighbour
  // is half as far.
  const bool closer_below = m == integer_bit && e > lowest_exponent;
  const int unit = closer_below ? e - 2 : e - 1;
  const Uint128 value = closer_below ? 4 * m : 2 * m;
  const Uint128 low_mid = value - 1;
  const Uint128 high_mid = closer_below ? value + 2 : value + 1;
  const bool edges_included = m % 2 == 0;

  // The interval is 2 or 3 units wide, at least 2^(1 + unit) >= 10^(b + 1).
  // Two units wide, and with a significand of at least 32 bits, as the wider
  // formats' values have, two grids decide (ChooseOnTwoGrids) from 10^(b + 1),
  // the interval's own order of magnitude.
  const bool two_grids = !closer_below && m >> 32 != 0;
  const int b = static_cast<int>(big::FloorLog10Pow2(1 + unit)) - (two_grids ? 0 : 1);
  if (b > kMaxFive || -b > kMaxFive) return nullptr;
  const Approximation five = PowerOfFive(-b);
  const Product value_product = Multiply(value, five);
  Product low_product = value_product;
  Subtract(low_product, five);
  Product high_product = value_product;
  Add(high_product, five);
  if (closer_below) Add(high_product, five);
  const std::optional<Scaled> lo = Scale(low_mid, low_product, unit, b, five);
  const std::optional<Scaled> mid = Scale(value, value_product, unit, b, five);
  const std::optional<Scaled> hi = Scale(high_mid, high_product, unit, b, five);
  if (!lo || !mid || !hi) return nullptr;

  const std::optional<Shortest> shortest =
      two_grids                        ? ChooseOnTwoGrids(*lo, *mid, *hi, b, edges_included)
      : hi->integer < kPowersOfTen[18] ? SearchGrids<uint64_t>(*lo, *mid, *hi, b, edges_included)
                                       : SearchGrids<Uint128>(*lo, *mid, *hi, b, edges_included);
  if (!shortest) return nullptr;
  if (shortest->c >> 64 == 0) {
    return WriteDecimal(out, negative, static_cast<uint64_t>(shortest->c), shortest->k, m, e);
  }
  return WriteDecimal(out, negative, shortest->c, shortest->k, m, e);
}

// A number read into v (correctly rounded) lies in v's interval, the reals
// that read back to v. When the number has n significant digits, c x 10^k,
// and the interval is narrower than 10^(k - 1), no other number of n digits
// or fewer lies in it: near c x 10^k >= 10^(n + k - 1) those are multiples of
// 10^(k - 1), and the interval holds one at most. The number's own digits
// are then the fewest, and alone. The interval is at most 2^e wide (v = m x
// 2^e), so 2^e < 10^(k - 1), that is floor(e log10 2) < k - 1, suffices.
char* WriteShortestOfReading(StoredValue v, ShortDecimal number, char* out) {
  // Its significant digits: trailing zeros belong to the power of ten.
  uint64_t c = number.digits;
  int64_t k = number.exponent;
  if (c == 0) return nullptr;
  while (c % 10 == 0) {
    c /= 10;
    ++k;
  }
  // (Beyond every format's range, k could be no finite value's reading.)
  if (k > 100000) return nullptr;
  bool negative;
  Uint128 m;
  int e;
  const unsigned biased = v.High() & Extended::kExponentMask;
  if (v.Format().GetKind() == FloatFormat::Kind::kExtended && biased != 0 &&
      biased != Extended::kExponentMask && (v.Low() & Extended::kIntegerBit) != 0) {
    // An 80-bit normal value, the commonest here, read off its two words.
    negative = (v.High() & Extended::kSignBit) != 0;
    m = v.Low();
    e = static_cast<int>(biased) - Extended::kBias - 63;
  } else {
    const Unpacked u = Unpack(v);
    if (u.kind != Unpacked::Kind::kFinite || u.m == 0) return nullptr;
    negative = u.negative;
    m = u.m;
    e = u.e;
  }
  if (big::FloorLog10Pow2(e) >= k - 1) return nullptr;
  return WriteDecimal(out, negative, c, static_cast<int>(k), m, e);
}

std::optional<big::ScaledValue> ScaleQuickly(Uint128 x, int binary_exponent, int decimal_exponent) {
  const int b = -decimal_exponent;
  if (x == 0 || b > kMaxFive || -b > kMaxFive) return std::nullopt;
  const Approximation five = PowerOfFive(-b);
  const std::optional<Scaled> s = Scale(x, Multiply(x, five), binary_exponent, b, five);
  if (!s) return std::nullopt;
  return big::ScaledValue{s->integer, s->fraction_vs_half, s->exact};
}

std::optional<std::string> ShortestDecimalFast(StoredValue v) {
  char text[kShortestFastLength];
  const char* end = WriteShortestFast(v, text);
  if (end == nullptr) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(end - text));
}

}  // namespace detail

namespace {

template <typename F, typename Bits>
void AppendByToChars(std::string& out, Bits bits) {
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, std::bit_cast<F>(bits));
  out.append(text, r.ptr);
}

#if DUVREL_HAVE_DRAGONBOX
// The same text, its digits found by Dragonbox (the fewest digits, the
// nearest of those, ties to even: the choice to_chars makes) and written by
// the generic path's writer. Zeros, infinities and NaNs go to to_chars.
template <typename F, typename Bits>
void AppendByDragonbox(std::string& out, Bits bits, int fraction_bits, int bias) {
  const F x = std::bit_cast<F>(bits);
  if (!std::isfinite(x) || x == 0) {
    AppendByToChars<F>(out, bits);
    return;
  }
  const auto decimal = jkj::dragonbox::to_decimal(x, jkj::dragonbox::policy::sign::ignore);
  const Bits integer_bit = Bits{1} << fraction_bits;
  const auto biased = static_cast<int>(bits >> fraction_bits & (sizeof(Bits) == 8 ? 0x7FF : 0xFF));
  const Bits m = (bits & (integer_bit - 1)) | (biased != 0 ? integer_bit : 0);
  const int e = std::max(biased, 1) - bias - fraction_bits;
  char text[32];
  const char* end = detail::WriteDecimal(text, std::signbit(x), uint64_t{decimal.significand},
                                         decimal.exponent, m, e);
  out.append(text, static_cast<std::size_t>(end - text));
}
#endif

}  // namespace

bool AppendShortestDecimal(std::string& out, StoredValue v) {
  const FloatFormat format = v.Format();
  if (format.HasLayoutOf(FloatFormat::kBinary64)) {
#if DUVREL_HAVE_DRAGONBOX
    AppendByDragonbox<double>(out, v.Low(), 52, 1023);
#else
    AppendByToChars<double>(out, v.Low());
#endif
  } else if (format.HasLayoutOf(FloatFormat::kBinary32)) {
#if DUVREL_HAVE_DRAGONBOX
    AppendByDragonbox<float>(out, static_cast<uint32_t>(v.Low()), 23, 127);
#else
    AppendByToChars<float>(out, static_cast<uint32_t>(v.Low()));
#endif
  } else if (char text[detail::kShortestFastLength];
             const char* end = detail::WriteShortestFast(v, text)) {
    out.append(text, static_cast<std::size_t>(end - text));
  } else if (const std::optional<std::string> exact = detail::ShortestDecimalReference(v)) {
    out += *exact;
  } else {
    return false;
  }
  return true;
}

bool detail::AppendShortestOfReading(std::string& out, StoredValue v, const ShortDecimal& number) {
  char text[detail::kShortestFastLength];
  const char* end = detail::WriteShortestOfReading(v, number, text);
  if (end == nullptr) return false;
  out.append(text, static_cast<std::size_t>(end - text));
  return true;
}

bool detail::AppendShortestOfReading(std::string& out, StoredValue v, const DecimalNumber& number) {
  const std::optional<ShortDecimal> d = fast_reading::ShortDecimalOf(number);
  return d && AppendShortestOfReading(out, v, *d);
}

ShortestDecimalTable::ShortestDecimalTable(FloatFormat format)
    : format_(format),
      patterns_kept_(format.Width() <= kMaxBits),
      // float's and double's texts are found about as fast as looked up.
      powers_kept_(!patterns_kept_ && !detail::HasQuickerShortestPath(format)),
      exponent_shift_(format.FractionBits() + (format.ExplicitIntegerBit() ? 1 : 0)),
      significand_mask_((Uint128{1} << exponent_shift_) - 1),
      power_significand_(format.ExplicitIntegerBit() ? Uint128{1} << format.FractionBits() : 0) {}

void ShortestDecimalTable::Free::operator()(void* p) const { std::free(p); }

namespace {

// calloc, not a vector: a large block comes zeroed from the system without
// being written, so a short run touches only the pages it uses. All zeros is
// every entry kNotYet (an entry is an implicit-lifetime type).
template <typename Entry, typename Owner>
Entry* Zeroed(Owner& owner, std::size_t count) {
  if (!owner) {
    owner.reset(static_cast<Entry*>(std::calloc(count, sizeof(Entry))));
    if (!owner) throw std::bad_alloc();
  }
  return owner.get();
}

}  // namespace

template <std::size_t kLength>
bool ShortestDecimalTable::AppendKept(std::string& out, StoredValue v, Entry<kLength>& entry) {
  if (entry.length == kNotYet) {
    const std::size_t start = out.size();
    const bool exists = AppendShortestDecimal(out, v);
    const std::size_t length = out.size() - start;
    if (!exists) {
      entry.length = kNone;
    } else if (length <= entry.text.size()) {  // longer ones: written each time
      std::copy_n(out.data() + start, length, entry.text.data());
      entry.length = static_cast<uint8_t>(length);
    }
    return exists;
  }
  if (entry.length == kNone) return false;
  out.append(entry.text.data(), entry.length);
  return true;
}

bool ShortestDecimalTable::Append(std::string& out, StoredValue v) {
  if (v.Format() != format_) return AppendShortestDecimal(out, v);
  if (patterns_kept_) {
    PatternEntry* entries = Zeroed<PatternEntry>(patterns_, std::size_t{1} << format_.Width());
    return AppendKept(out, v, entries[static_cast<std::size_t>(v.Bits())]);
  }
  const uint32_t index = powers_kept_ ? PowerOfTwoIndex(v) : 0;
  if (index == 0) return AppendShortestDecimal(out, v);
  PowerEntry* entries = Zeroed<PowerEntry>(powers_, std::size_t{2} << format_.ExponentBits());
  return AppendKept(out, v, entries[index]);
}

std::optional<std::string> ShortestDecimal(StoredValue v) {
  std::string text;
  if (!AppendShortestDecimal(text, v)) return std::nullopt;
  return text;
}

}  // namespace duvrel
