#include "exact_writer.h"

#include <bit>
#include <charconv>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace duvrel::exact {

namespace {

constexpr uint64_t kBase = 10'000'000'000'000'000'000u;  // 10^19 (above 2^63)

// floor((2^128 - 1) / 10^19) - 2^64: the reciprocal of the base that
// DivideByBase multiplies by.
constexpr uint64_t kReciprocal = 0xD83C94FB6D2AC34A;

struct Split {
  uint64_t quotient;
  uint64_t remainder;
};

// x / 10^19 and x % 10^19 for x below 10^19 x 2^64, so that the quotient
// fits in a word: two multiplications and two corrections instead of a call
// to the library's 128-bit division for every limb. This is Moller and
// Granlund's division of two words by a normalised one with a precomputed
// reciprocal ("Improved division by invariant integers", 2011, algorithm 4):
// the estimate high x reciprocal + x, with one added to its high word, is at
// most one too large, which the first correction undoes, and in rare cases
// one too small, which the second does.
inline Split DivideByBase(Uint128 x) {
  const auto high = static_cast<uint64_t>(x >> 64);
  const auto low = static_cast<uint64_t>(x);
  const Uint128 estimate = Uint128{kReciprocal} * high + x;
  uint64_t quotient = static_cast<uint64_t>(estimate >> 64) + 1;
  uint64_t remainder = low - quotient * kBase;  // mod 2^64
  // All ones where the estimate was one too large; without a branch, which
  // would go either way about as often.
  const uint64_t too_large = 0 - static_cast<uint64_t>(remainder > static_cast<uint64_t>(estimate));
  quotient += too_large;
  remainder += kBase & too_large;
  if (remainder >= kBase) [[unlikely]] {
    ++quotient;
    remainder -= kBase;
  }
  return {quotient, remainder};
}

// A number in base 10^19, least significant limb first, the top limb not 0.
struct Number {
  uint64_t* limbs;
  int size;
};

// The carry along a row of limb products. Each product is split by 10^19
// on its own, so that the divisions of neighbouring limbs overlap in the
// processor instead of waiting for each other's carry; what runs along the
// row is only the sum of a remainder, the quotient of the limb before and
// one bit. Every quotient and remainder is below 10^19 (the products are
// below 10^38), so the sum is below 2 x 10^19 and one subtraction of the
// base makes it a limb again.
class RowCarry {
 public:
  uint64_t Add(Split s) {
    // The sum wraps past 2^64 at most once; it is a limb again less 10^19
    // where it wrapped or where it reaches 10^19, and modulo 2^64 the
    // subtraction gives the right limb either way.
    const uint64_t partial = s.remainder + quotient_;
    const uint64_t sum = partial + bit_;
    const bool wrapped = partial < s.remainder || sum < partial;
    bit_ = static_cast<uint64_t>(wrapped || sum >= kBase);
    quotient_ = s.quotient;
    return sum - (kBase & (0 - bit_));
  }
  // What is left for the next limb up: below 10^19 where the whole row is
  // (its value is below 10^19 to the power of its limbs).
  uint64_t Last() const { return quotient_ + bit_; }

 private:
  uint64_t quotient_ = 0;
  uint64_t bit_ = 0;
};

// x *= word, word below 10^19; x has room for one more limb.
void MultiplyByWord(Number& x, uint64_t word) {
  RowCarry carry;
  for (int i = 0; i < x.size; ++i) x.limbs[i] = carry.Add(DivideByBase(Uint128{x.limbs[i]} * word));
  if (const uint64_t top = carry.Last(); top != 0) x.limbs[x.size++] = top;
}

// a x b written at out (room for a.size + b.size limbs; no overlap), the
// shorter number a taking the outer loop. The first row is written, the
// others added: a limb product, at most (10^19 - 1)^2, plus a limb of out,
// at most 10^19 - 1, stays below 10^38.
Number Multiply(Number a, const uint64_t* b, int b_size, uint64_t* out) {
  RowCarry first;
  for (int j = 0; j < b_size; ++j) out[j] = first.Add(DivideByBase(Uint128{a.limbs[0]} * b[j]));
  out[b_size] = first.Last();
  for (int i = 1; i < a.size; ++i) {
    const uint64_t factor = a.limbs[i];
    uint64_t* row = out + i;
    RowCarry carry;
    for (int j = 0; j < b_size; ++j) {
      row[j] = carry.Add(DivideByBase(Uint128{factor} * b[j] + row[j]));
    }
    row[b_size] = carry.Last();
  }
  int size = a.size + b_size;
  while (size > 1 && out[size - 1] == 0) --size;
  return {out, size};
}

// How one base's powers are taken apart: base^n = base^(coarse p) x
// base^(fine q) x base^r.
struct PowerTables {
  std::array<uint64_t, 16> small;  // base^r for r below fine_step
  int fine_step;
  const PowerSpan* fine;
  int fine_count;
  int coarse_step;
  const PowerSpan* coarse;
};

constexpr std::array<uint64_t, 16> SmallPowers(uint64_t base, int count) {
  std::array<uint64_t, 16> powers{};
  powers[0] = 1;
  for (int r = 1; r < count; ++r) powers[r] = powers[r - 1] * base;
  return powers;
}

constexpr PowerTables kTwos{SmallPowers(2, kTwoFineStep),          kTwoFineStep,   kTwoFine,
                            static_cast<int>(std::size(kTwoFine)), kTwoCoarseStep, kTwoCoarse};
constexpr PowerTables kFives{SmallPowers(5, kFiveFineStep),          kFiveFineStep,   kFiveFine,
                             static_cast<int>(std::size(kFiveFine)), kFiveCoarseStep, kFiveCoarse};
static_assert(kTwoFineStep <= 16 && kFiveFineStep <= 16);

// x x base^n, with `spare` as room for the products; the result is in one of
// the two. The small factors go first, so that the long table entry is the
// inner loop's operand.
Number MultiplyByPower(Number x, uint64_t* spare, const PowerTables& t, int n) {
  const int r = n % t.fine_step;
  const int q = (n / t.fine_step) % t.fine_count;
  const int p = n / t.coarse_step;
  const uint64_t word = t.small[static_cast<std::size_t>(r)];
  // A significand of one limb mostly stays one (always for binary64's).
  if (const Uint128 product = Uint128{x.limbs[0]} * word; x.size == 1 && product < kBase) {
    x.limbs[0] = static_cast<uint64_t>(product);
  } else {
    MultiplyByWord(x, word);
  }
  for (const PowerSpan* s : {q != 0 ? &t.fine[q] : nullptr, p != 0 ? &t.coarse[p] : nullptr}) {
    if (s == nullptr) continue;
    uint64_t* const free = spare;
    spare = x.limbs;
    x = Multiply(x, kPowerLimbs + s->first, static_cast<int>(s->size), free);
  }
  return x;
}

// Eight digits at once in the bytes of one word, each step a division of
// every lane by a constant as one multiplication (the lanes are far enough
// apart that no product reaches the next): the halves x / 10^4 and
// x % 10^4 in 32-bit lanes, then each split by 100 into 16-bit lanes
// (n * 10486 >> 20 is n / 100 for n below 10^4), then by 10 into bytes
// (n * 103 >> 10 is n / 10 for n below 100), the first digit lowest. The
// word is stored whole where the first byte in memory is its lowest, and
// byte by byte elsewhere.
inline void EightDigits(uint32_t x, char* out) {
  const uint64_t halves = (x / 10'000) | uint64_t{x % 10'000} << 32;
  const uint64_t high_pairs = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t pairs = ((halves - 100 * high_pairs) << 16) + high_pairs;
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  const uint64_t digits = tens + ((pairs - 10 * tens) << 8) + 0x3030303030303030;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &digits, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(digits >> (8 * i));
  }
}

// "000" to "999", for the three digits at the top of a limb.
constexpr auto kThreeDigits = [] {
  std::array<char, 3000> digits{};
  for (std::size_t i = 0; i < 1000; ++i) {
    digits[3 * i] = static_cast<char>('0' + i / 100);
    digits[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
    digits[3 * i + 2] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

// x's sixteen digits (x below 10^16) at out, zeros in front included. With
// SSE2 (every x86-64 processor) both halves of eight digits go through one
// register at once: each half is split by 10^4, each quarter repeated in
// four 16-bit lanes and divided there by 1000, 100, 10 and 1 (multiplied by
// a reciprocal of 16 bits, then shifted by another multiplication), and a
// lane less ten times the lane before it is one digit. Elsewhere the words
// of EightDigits do the same.
inline void SixteenDigits(uint64_t x, char* out) {
  const auto high = static_cast<uint32_t>(x / 100'000'000);
  const auto low = static_cast<uint32_t>(x % 100'000'000);
#ifdef __SSE2__
  const auto digits = [](uint32_t eight) {
    const __m128i value = _mm_cvtsi32_si128(static_cast<int>(eight));
    const __m128i upper = _mm_srli_epi64(_mm_mul_epu32(value, _mm_set1_epi32(0x68DB8BAD)), 44);
    const __m128i lower = _mm_sub_epi32(value, _mm_mul_epu32(upper, _mm_set1_epi32(10'000)));
    const __m128i quarters = _mm_slli_epi64(_mm_unpacklo_epi16(upper, lower), 2);
    const __m128i pairs = _mm_unpacklo_epi16(quarters, quarters);
    const __m128i spread = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i prefixes = _mm_mulhi_epu16(
        _mm_mulhi_epu16(spread,
                        _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768)),
        _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768));
    return _mm_sub_epi16(prefixes,
                         _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16));
  };
  const __m128i bytes =
      _mm_add_epi8(_mm_packus_epi16(digits(high), digits(low)), _mm_set1_epi8('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
#else
  EightDigits(high, out);
  EightDigits(low, out + 8);
#endif
}

// A limb's 19 digits, zeros in front included: 3 + 16.
inline void WriteLimb(uint64_t limb, char* out) {
  const uint64_t top = limb / 10'000'000'000'000'000;
  std::memcpy(out, &kThreeDigits[3 * top], 3);
  SixteenDigits(limb % 10'000'000'000'000'000, out + 3);
}

// The number of digits of x, not 0: floor(log10(x)) + 1, from the bit
// length (1233 / 4096 is just above log10(2)) and one comparison.
inline int DecimalLength(uint64_t x) {
  constexpr auto kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
  }();
  const int estimate = static_cast<int>(std::bit_width(x)) * 1233 >> 12;
  return estimate + (x >= kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// The digits from first to end x 10^exponent without the zeros at the end.
Digits WithoutTrailingZeros(const char* first, const char* end, int64_t exponent) {
  while (end[-1] == '0') {
    --end;
    ++exponent;
  }
  return {std::string_view(first, static_cast<std::size_t>(end - first)), exponent};
}

// Where the integer part is below 2^64 and the fraction has at most 128
// bits, as most values people ask about have (binary128's between 2^-16
// and 2^64, the 80-bit format's from 2^-65), one product per 19 digits is
// cheaper than the tables: each step multiplies the fraction by 10^19, and
// the 19 digits are the bits of the product above the fraction's. A
// fraction of up to 64 bits keeps its product below 2^64 x 10^19 < 2^128; a
// longer one takes a 192-bit product, as two 64 x 64-bit multiplications.
// The last step may give fewer digits than 19 followed by zeros: the
// fraction's last digit is its bits-th, and the product is still exact.
// The significand is odd here.
Digits SmallFractionDigits(Uint128 significand, int bits, char* text) {
  const Uint128 whole = bits == 128 ? 0 : significand >> bits;
  const auto integer = static_cast<uint64_t>(whole);
  const Uint128 mask = bits == 128 ? ~Uint128{0} : (Uint128{1} << bits) - 1;
  Uint128 fraction = significand & mask;
  char* end = integer != 0 ? std::to_chars(text, text + 20, integer).ptr : text;
  const char* const point = end;
  const char* first = integer != 0 ? text : nullptr;  // the first digit not 0
  while (fraction != 0) {
    uint64_t chunk;
    if (bits <= 64) {
      const Uint128 x = Uint128{static_cast<uint64_t>(fraction)} * kBase;
      chunk = static_cast<uint64_t>(x >> bits);
      fraction = x & mask;
    } else {
      // The product is high x 2^64 + low64: the digits are high >> (bits - 64).
      const Uint128 low = Uint128{static_cast<uint64_t>(fraction)} * kBase;
      const Uint128 high = Uint128{static_cast<uint64_t>(fraction >> 64)} * kBase + (low >> 64);
      chunk = static_cast<uint64_t>(high >> (bits - 64));
      fraction = (high << 64 | static_cast<uint64_t>(low)) & mask;
    }
    WriteLimb(chunk, end);
    if (first == nullptr && chunk != 0) first = end + (19 - DecimalLength(chunk));
    end += 19;
  }
  // The significand is odd: the fraction's last digit, a 5, is its bits-th.
  return {std::string_view(first, static_cast<std::size_t>(point + bits - first)), -bits};
}

}  // namespace

void WriteEightDigits(uint32_t x, char* out) { EightDigits(x, out); }
void WriteSixteenDigits(uint64_t x, char* out) { SixteenDigits(x, out); }

Digits ExactDigits(Uint128 significand, int exponent, DigitsBuffer& buffer) {
  // The trailing zero bits go to the exponent: an odd significand times a
  // power of five ends in a 5, and one times a power of two is smaller.
  const auto low_bits = static_cast<uint64_t>(significand);
  const int zeros = low_bits != 0 ? std::countr_zero(low_bits)
                                  : 64 + std::countr_zero(static_cast<uint64_t>(significand >> 64));
  significand >>= zeros;
  exponent += zeros;
  if (exponent < 0 && exponent >= -128 &&
      (exponent == -128 || (significand >> -exponent) >> 64 == 0)) {
    return SmallFractionDigits(significand, -exponent, buffer.text.data());
  }

  Number x{buffer.limbs[0].data(), 0};
  const auto high = static_cast<uint64_t>(significand >> 64);
  if (high == 0) {
    const auto m = static_cast<uint64_t>(significand);
    x.limbs[x.size++] = m % kBase;
    if (m >= kBase) x.limbs[x.size++] = 1;
  } else {
    const Split s = DivideByBase(significand);  // high < 10^19 by the contract
    x.limbs[x.size++] = s.remainder;
    x.limbs[x.size++] = s.quotient % kBase;
    if (s.quotient >= kBase) x.limbs[x.size++] = 1;
  }
  // m x 2^e is the integer m x 2^e for e >= 0, and m x 5^-e x 10^e below.
  x = exponent >= 0 ? MultiplyByPower(x, buffer.limbs[1].data(), kTwos, exponent)
                    : MultiplyByPower(x, buffer.limbs[1].data(), kFives, -exponent);

  // Every limb is written whole; the digits start after the top limb's
  // zeros in front.
  char* const text = buffer.text.data();
  char* end = text;
  for (int i = x.size - 1; i >= 0; --i) {
    WriteLimb(x.limbs[i], end);
    end += 19;
  }
  const char* const first = text + (19 - DecimalLength(x.limbs[x.size - 1]));
  // An odd significand times a power of five ends in a 5; times a power of
  // two it may end in zeros (5 x 2^1 = 10).
  if (exponent < 0)
    return {std::string_view(first, static_cast<std::size_t>(end - first)), exponent};
  return WithoutTrailingZeros(first, end, 0);
}

}  // namespace duvrel::exact
