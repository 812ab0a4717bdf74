#include "duvrel/decimal_output.h"

#include <bit>
#include <charconv>
#include <cstdint>

#include "decimal_text.h"
#include "duvrel/binary_bits.h"
#include "duvrel/environment.h"
#include "duvrel/uint128.h"
#include "duvrel/value_register.h"

namespace duvrel {

namespace {

using decimal_text::kTenTo15;
using decimal_text::kTextDigits;
constexpr int kIntermediateDigits = 18;

// How the magnitude is rounded to 15 digits.
//
// The text is rounded in two steps: first exactly to an 18-digit integer N
// (nearest, ties to even), then N to its first 15 digits by its 16th digit
// alone, half up. With y = |x| x 10^(15 - E), so that 10^14 <= y < 10^15,
// the 15 kept digits are floor(y) plus one exactly when the fraction of y is
// at least 0.4995: then N's last three digits are 500 or more, or N was
// rounded up to the next multiple of 1000. Which way an exact tie of the first step goes never
// matters: that needs a fraction of exactly 0.4995, but a tie needs
// |x| = odd / 2^(19 - E) with 19 - E >= 3, whose exact digits 17 to 19 are
// then 125, 375, 625 or 875, never the 995 of 0.4995.
struct Rounded {
  uint64_t kept;  // 10^14 <= kept <= 10^15: the 15 kept digits, before carry
  int exponent;   // E, with 10^(E - 1) <= |x| < 10^E
};

// --- Exact rounding through the standard library --------------------------

// std::to_chars with a precision prints the exact value correctly rounded,
// ties to even: the first step as it stands. It is the slow path, taken only
// where the fast one below cannot decide.
Rounded RoundByToChars(double a) {
  // "d.ddddddddddddddddde-ddd" at most: 24 characters.
  char buf[32];
  const std::to_chars_result r = std::to_chars(
      buf, buf + sizeof buf, a, std::chars_format::scientific, kIntermediateDigits - 1);
  // buf[0] is the first digit of N and buf[2..18] are the others; a carry to
  // 10^18 has already moved into the exponent.
  uint64_t kept = static_cast<uint64_t>(buf[0] - '0');
  for (int i = 2; i <= kTextDigits; ++i) kept = kept * 10 + static_cast<uint64_t>(buf[i] - '0');
  if (buf[kTextDigits + 1] >= '5') ++kept;  // the 16th digit

  const char* p = buf + kIntermediateDigits + 2;  // the exponent's sign
  const bool negative_exponent = *p == '-';
  int power = 0;
  for (++p; p < r.ptr; ++p) power = power * 10 + (*p - '0');
  return {kept, (negative_exponent ? -power : power) + 1};
}

// --- Fast rounding with 128-bit powers of ten -----------------------------

// 10^q as a 128-bit significand and a power of two, the significand
// truncated: hi:lo x 2^exponent <= 10^q < (hi:lo + 1) x 2^exponent, and
// 2^127 <= hi:lo < 2^128.
struct Pow10 {
  uint64_t hi = 0;
  uint64_t lo = 0;
  int exponent = 0;
};

// y = |x| x 10^(14 - k) for the estimate k of the decimal exponent, or
// x 10^(13 - k) when k turns out one too low; k runs from -324 (the smallest
// subnormal) to 307.
constexpr int kMinPow10 = 13 - 307;
constexpr int kMaxPow10 = 14 + 324;

// A fixed-size unsigned integer, only for building the table at compile time.
class BigNumber {
 public:
  static constexpr int kLimbs = 40;  // 1280 bits: 10^338 and 2^1200 fit

  constexpr explicit BigNumber(int power_of_two) {
    limbs_[power_of_two / 32] = uint32_t{1} << (power_of_two % 32);
  }
  constexpr void MultiplyBy10() {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t v = uint64_t{limb} * 10 + carry;
      limb = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
  }
  constexpr void DivideBy10() {
    uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      const uint64_t v = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(v / 10);
      rest = v % 10;
    }
  }
  constexpr int BitLength() const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limbs_[i] != 0) return 32 * i + 32 - std::countl_zero(limbs_[i]);
    }
    return 0;
  }
  constexpr uint64_t Bit(int i) const { return i < 0 ? 0 : (limbs_[i / 32] >> (i % 32)) & 1; }

  // The top 128 bits of this number times 2^scale, truncated.
  constexpr Pow10 Top128(int scale) const {
    const int low = BitLength() - 128;  // negative: shifted up, exact
    Pow10 p;
    for (int i = 127; i >= 64; --i) p.hi = p.hi << 1 | Bit(low + i);
    for (int i = 63; i >= 0; --i) p.lo = p.lo << 1 | Bit(low + i);
    p.exponent = low + scale;
    return p;
  }

 private:
  uint32_t limbs_[kLimbs] = {};
};

constexpr auto kPow10 = [] {
  std::array<Pow10, kMaxPow10 - kMinPow10 + 1> table;
  BigNumber n(0);
  for (int q = 0; q <= kMaxPow10; ++q) {
    table[q - kMinPow10] = n.Top128(0);
    n.MultiplyBy10();
  }
  // floor(floor(2^s / 10) / 10) = floor(2^s / 100), so repeated division of
  // 2^1200 keeps every truncated 10^-q exact to its 128 bits; 10^-294 x 2^1200
  // still has more than 128 bits.
  constexpr int kScale = 1200;
  BigNumber r(kScale);
  for (int q = -1; q >= kMinPow10; --q) {
    r.DivideBy10();
    table[q - kMinPow10] = r.Top128(-kScale);
  }
  return table;
}();

static_assert(kPow10[0 - kMinPow10].hi == uint64_t{1} << 63 && kPow10[0 - kMinPow10].lo == 0 &&
              kPow10[0 - kMinPow10].exponent == -127);
static_assert(kPow10[-1 - kMinPow10].hi == 0xCCCCCCCCCCCCCCCC &&
              kPow10[-1 - kMinPow10].lo == 0xCCCCCCCCCCCCCCCC &&
              kPow10[-1 - kMinPow10].exponent == -131);

// floor(0.4995 x 2^64); 0.4995 x 2^64 is not an integer.
constexpr uint64_t kRoundUpFrom = static_cast<uint64_t>((Uint128{999} << 64) / 2000);

// Fractions this close to 0.4995 go to the exact path. The product below is
// within 2^-63 of y, so 2 units of 2^-64 would do; the wider band is still
// rare (about one double in 2^31) and lets the tests reach the exact path
// with doubles that land in it.
constexpr uint64_t kUnsureBand = uint64_t{1} << 32;

// Rounds m x 2^e2 (m with its top bit set) from y = m x 2^e2 x 10^q computed
// with a truncated power of ten. The computed y is at most the true one and
// less than 2^-63 below it (the power's truncation costs less than
// m x 2^(e2 + exponent) < 2^-75, dropping the product's low bits less than
// 2^-64). Being low by that little never changes floor(y) + [fraction >=
// 0.4995] except for a fraction just at or above 0.4995: a true y just above
// an integer gives a computed fraction near 1, which rounds up to the same
// integer. Returns false for the fractions it leaves to the exact path.
bool RoundFast(uint64_t m, int e2, Rounded& out) {
  const int b = e2 + 63;                           // 2^b <= |x| < 2^(b + 1)
  int k = (b * 78913) >> 18;                       // floor(b log10 2), exact for |b| <= 1650
  for (int attempt = 0; attempt < 2; ++attempt) {  // |x| < 2 x 10^(k + 1)
    const Pow10& p = kPow10[14 - k - kMinPow10];
    const Uint128 low = Uint128{m} * p.lo;
    const Uint128 high = Uint128{m} * p.hi + (low >> 64);  // top 128 of 192 bits
    // 10^14 <= y < 2 x 10^15 < 2^51 and the product is at least 2^190, so
    // the binary point lies 12 to 17 bits below the top word's top bit.
    const int shift = -(e2 + p.exponent) - 128;
    const uint64_t top = static_cast<uint64_t>(high >> 64);
    const uint64_t integer = top >> shift;
    const uint64_t fraction = (top << (64 - shift)) | (static_cast<uint64_t>(high) >> shift);
    if (integer >= kTenTo15) {
      ++k;  // 10^(k + 1) <= |x|
      continue;
    }
    if (fraction - (kRoundUpFrom - kUnsureBand) < 2 * kUnsureBand) return false;
    out = {integer + (fraction > kRoundUpFrom ? 1 : 0), k + 1};
    return true;
  }
  return false;  // not reached: the second power of ten fits
}

Rounded RoundToTextDigits(Binary64Bits magnitude) {
  const uint64_t m = magnitude.Significand();
  const int normalize = std::countl_zero(m);
  Rounded r;
  if (RoundFast(m << normalize, magnitude.Exponent() - normalize, r)) return r;
  return RoundByToChars(std::bit_cast<double>(magnitude.AsBits()));
}

}  // namespace

char* decimal_text::WriteValueText(char* out, double x, char decimal_mark) {
  const Binary64Bits bits(std::bit_cast<uint64_t>(x));
  // The value is loaded into the wide format before anything else, which is
  // where a signalling NaN faults. The loaded value itself is not needed: it
  // is x exactly, and the digits are taken from x. So the load is done only
  // where it can fault, in the common case not at all.
  if (bits.IsSignallingNaN()) static_cast<void>(LoadRegister(ValueRegister(bits.AsBits())));

  const bool negative = bits.Sign();
  if (bits.IsNaN()) return decimal_text::Put(out, "NAN");
  if (bits.IsInfinite()) return decimal_text::Put(out, negative ? "-INF" : "INF");
  if (bits.IsZero()) return decimal_text::Put(out, "0");

  const Rounded r = RoundToTextDigits(Binary64Bits(bits.AsBits() & ~Binary64Bits::kSignMask));
  return decimal_text::Write(out, negative, r.kept, r.exponent, decimal_mark);
}

std::string ValueToDecimalText(double x, char decimal_mark) {
  char text[decimal_text::kMaxLength];
  return std::string(text, decimal_text::WriteValueText(text, x, decimal_mark));
}

}  // namespace duvrel
