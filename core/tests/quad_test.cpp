// binary128 against GCC's __float128, whose arithmetic libgcc emulates with
// one correct rounding and the IEEE conditions raised in the unit's flags,
// and against libquadmath's strtoflt128 and quadmath_snprintf, which read and
// write every digit exactly. Built where CMake finds them (x86-64 hosts,
// DUVREL_HAVE_QUADMATH); elsewhere this file holds no tests.
#if defined(DUVREL_HAVE_QUADMATH) && defined(__x86_64__)

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <quadmath.h>
}

#include "compare_cases.h"
#include "duvrel/decimal_input.h"
#include "duvrel/ieee_arithmetic.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "exact_digits.h"
#include "hex_text.h"

namespace duvrel {
namespace {

__extension__ typedef __float128 Quad;

constexpr FloatFormat kQuad = FloatFormat::kBinary128;

Quad ToQuad(StoredValue v) {
  Quad q;
  const Uint128 bits = v.Bits();
  std::memcpy(&q, &bits, sizeof q);
  return q;
}

StoredValue FromQuad(Quad q) {
  Uint128 bits;
  std::memcpy(&bits, &q, sizeof bits);
  return StoredValue::FromBits(kQuad, bits);
}

bool IsNaN(StoredValue v) {
  const ValueClass c = Classify(v);
  return c == ValueClass::kQuietNaN || c == ValueClass::kSignallingNaN;
}

StoredValue Read(const std::string& text) {
  const std::optional<DecimalNumber> number = ParseDecimalText(text);
  if (!number) {
    ADD_FAILURE() << "not a decimal text: " << text.substr(0, 100);
    return {};
  }
  return ReadCorrectlyRounded(*number, kQuad);
}

StoredValue ReadByQuadmath(const std::string& text) {
  char* end = nullptr;
  const Quad q = strtoflt128(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << "strtoflt128 stopped reading " << text.substr(0, 100);
  return FromQuad(q);
}

// Patterns heavy on the edges: the denormals and the first binade, the top
// binades, the binades around 1, fractions of few bits or all ones, and
// now and then infinities and NaNs.
class QuadPatterns {
 public:
  explicit QuadPatterns(uint64_t seed) : rng_(seed) {}

  StoredValue Any() {
    const FormatInfo info = Info(kQuad);
    uint32_t exponent = static_cast<uint32_t>(rng_() % (info.max_exponent + 1));
    Uint128 fraction = (Uint128{rng_()} << 64 | rng_()) & info.fraction_mask;
    switch (rng_() % 8) {
      case 0:
        exponent = static_cast<uint32_t>(rng_() % 3);
        break;
      case 1:
        exponent = info.max_exponent - 1 - static_cast<uint32_t>(rng_() % 2);
        break;
      case 2:
      case 3:
        exponent = static_cast<uint32_t>(info.bias) - 60 + static_cast<uint32_t>(rng_() % 120);
        break;
      case 4:
        fraction &= ~(info.fraction_mask >> (1 + rng_() % 8));  // a few leading bits
        break;
      case 5:
        fraction = info.fraction_mask - (rng_() % 2);
        break;
      default:
        break;
    }
    if (exponent == info.max_exponent && rng_() % 4 != 0) exponent = info.max_exponent - 1;
    return FromFields(kQuad, (rng_() & 1) != 0, exponent, fraction, exponent != 0);
  }

  StoredValue Finite() {
    for (;;) {
      const StoredValue v = Any();
      if (!IsNaN(v) && Classify(v) != ValueClass::kInfinity) return v;
    }
  }

  // A second operand, often a close neighbour of the first, of either sign.
  StoredValue Near(StoredValue a) {
    if (rng_() % 3 != 0) return Any();
    const Uint128 step = rng_() % 4;
    const Uint128 bits = rng_() & 1 ? a.Bits() + step : a.Bits() - step;
    return StoredValue::FromBits(kQuad, bits ^ (rng_() & 1 ? Info(kQuad).sign_mask : 0));
  }

 private:
  std::mt19937_64 rng_;
};

// --- Arithmetic ---------------------------------------------------------------------

// The result and the flags that libgcc raised computing it.
FpResult<StoredValue> ByLibgcc(IeeeOp op, StoredValue a, StoredValue b) {
  volatile Quad x = ToQuad(a), y = ToQuad(b);
  std::feclearexcept(FE_ALL_EXCEPT);
  Quad r;
  switch (op) {
    case IeeeOp::kAdd:
      r = x + y;
      break;
    case IeeeOp::kSubtract:
      r = x - y;
      break;
    case IeeeOp::kMultiply:
      r = x * y;
      break;
    case IeeeOp::kDivide:
    default:
      r = x / y;
      break;
  }
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  FpConditions c;
  if (raised & FE_INVALID) c |= FpCondition::kInvalid;
  if (raised & FE_DIVBYZERO) c |= FpCondition::kZeroDivide;
  if (raised & FE_OVERFLOW) c |= FpCondition::kOverflow;
  if (raised & FE_UNDERFLOW) c |= FpCondition::kUnderflow;
  if (raised & FE_INEXACT) c |= FpCondition::kInexact;
  return {FromQuad(r), c};
}

TEST(Binary128, IeeeArithmeticAgreesWithLibgcc) {
  constexpr IeeeOp kOps[] = {IeeeOp::kAdd, IeeeOp::kSubtract, IeeeOp::kMultiply, IeeeOp::kDivide};
  constexpr const char* kOpNames[] = {"+", "-", "*", "/"};
  QuadPatterns patterns(0x128);
  const int cases = CompareCases() / 2;
  int mismatches = 0;
  for (int i = 0; i < cases; ++i) {
    const StoredValue a = patterns.Any();
    const StoredValue b = patterns.Near(a);
    for (std::size_t k = 0; k < std::size(kOps); ++k) {
      const FpResult<StoredValue> got = IeeeArithmetic(kOps[k], a, b);
      const FpResult<StoredValue> expected = ByLibgcc(kOps[k], a, b);
      // NaNs by their class: which operand's payload a NaN result carries
      // is the unit's choice.
      const bool same_value =
          IsNaN(expected.value) ? IsNaN(got.value) : got.value == expected.value;
      if ((!same_value || got.conditions != expected.conditions) && ++mismatches <= 10) {
        ADD_FAILURE() << HexView(a) << " " << kOpNames[k] << " " << HexView(b) << "\n got "
                      << Describe(got) << " expected " << Describe(expected);
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << 4 * cases;
}

// --- Reading ----------------------------------------------------------------------

// Random digit strings from below the smallest denormal (6.5e-4966) to beyond
// the largest value (1.19e4932), in scientific and in plain notation.
std::string RandomText(std::mt19937_64& rng) {
  const std::size_t count = rng() % 8 == 0 ? 36 + rng() % 100 : 1 + rng() % 40;
  ExactDigits d;
  d.digits = std::to_string(1 + rng() % 9);
  while (d.digits.size() < count) d.digits += static_cast<char>('0' + rng() % 10);
  const int64_t leading = rng() % 4 == 0 ? static_cast<int64_t>(rng() % 80) - 40
                                         : static_cast<int64_t>(rng() % 9906) - 4970;
  d.exponent = leading - static_cast<int64_t>(count) + 1;
  const bool negative = rng() % 2 != 0;
  if (leading < -30 || leading > 30 || rng() % 2 == 0) return ScientificText(negative, d);
  return ExactText(negative, d);  // plain here, point and leading zeros as they fall
}

TEST(Binary128, ReadCorrectlyRoundedAgreesWithStrtoflt128) {
  std::mt19937_64 rng(0x5EAD);
  const int cases = CompareCases() / 10;
  int mismatches = 0;
  for (int i = 0; i < cases; ++i) {
    const std::string text = RandomText(rng);
    const StoredValue got = Read(text);
    const StoredValue expected = ReadByQuadmath(text);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << text << "\n got " << HexView(got) << " expected " << HexView(expected);
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << cases;
}

// The exact midpoints between neighbours, and a little above and below them
// forty digits further down: texts of up to 11,500 significant digits.
TEST(Binary128, MidpointsReadAsStrtoflt128ReadsThem) {
  QuadPatterns patterns(0x3117);
  const FormatInfo info = Info(kQuad);
  const int cases = CompareCases() / 200;
  int mismatches = 0;
  for (int i = 0; i < cases; ++i) {
    const StoredFields f = Fields(patterns.Finite());
    const Uint128 m = f.exponent != 0 ? f.fraction | info.integer_bit : f.fraction;
    const int64_t power =
        static_cast<int64_t>(f.exponent != 0 ? f.exponent : 1) - info.bias - info.fraction_bits;
    const ExactDigits mid = DigitsOf(2 * m + 1, power - 1);
    ExactDigits above = mid, below = mid;
    above.digits += std::string(39, '0') + "1";
    above.exponent -= 40;
    --below.digits.back();  // the last digit of a midpoint is 5
    below.digits += std::string(40, '9');
    below.exponent -= 40;
    for (const ExactDigits& d : {mid, above, below}) {
      const std::string text = ScientificText(f.sign, d);
      const StoredValue got = Read(text);
      const StoredValue expected = ReadByQuadmath(text);
      if (got != expected && ++mismatches <= 10) {
        ADD_FAILURE() << text.substr(0, 60) << "... (" << text.size() << " bytes)\n got "
                      << HexView(got) << " expected " << HexView(expected);
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << 3 * cases;
}

// --- Writing ----------------------------------------------------------------------

// Every digit by quadmath_snprintf: 11,600 digits after the point are more
// than any binary128 value has (the smallest denormal has some 11,500).
ExactDigits DigitsByQuadmath(Quad q) {
  constexpr int kDigits = 11600;
  std::vector<char> buf(kDigits + 32);
  quadmath_snprintf(buf.data(), buf.size(), "%.*Qe", kDigits, q);
  const std::string s(buf.data());
  const std::size_t e = s.find('e');
  ExactDigits d;
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] >= '0' && s[i] <= '9') d.digits += s[i];
  }
  d.exponent = std::stoll(s.substr(e + 1)) - static_cast<int64_t>(d.digits.size()) + 1;
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  EXPECT_LE(d.digits.size(), static_cast<std::size_t>(kDigits)) << "more digits than printed";
  return d;
}

// Each side of the edges of the exact digits' quick path: a fraction of
// more than 128 bits, of 128, of more than 64 and of 64; an integer part
// just below 2^64 and at it.
TEST(Binary128, ExactDigitsAtTheQuickPathsEdgesAgreeWithQuadmath) {
  std::mt19937_64 rng(0x128);
  const FormatInfo info = Info(kQuad);
  for (const int e : {-17, -16, -15, 47, 48, 49, 63, 64}) {
    for (const Uint128 fraction : {Uint128{0}, Uint128{1}, info.fraction_mask,
                                   (Uint128{rng()} << 64 | rng()) & info.fraction_mask}) {
      const StoredValue v =
          FromFields(kQuad, e < 0, static_cast<uint32_t>(info.bias + e), fraction, true);
      EXPECT_EQ(ExactDecimal(v), ExactText(e < 0, DigitsByQuadmath(ToQuad(v)))) << HexView(v);
    }
  }
}

// The significant digits of a decimal text, as ExactDigits.
ExactDigits DigitsOfText(const std::string& text) {
  const std::optional<DecimalNumber> n = ParseDecimalText(text);
  EXPECT_TRUE(n.has_value()) << text;
  ExactDigits d;
  d.digits = std::string(n->integer_digits) + std::string(n->fraction_digits);
  d.exponent = n->exponent - static_cast<int64_t>(n->fraction_digits.size());
  d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size() - 1));
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// The digits rounded to n of them, half to even (n below their count).
ExactDigits RoundedTo(const ExactDigits& d, std::size_t n) {
  const ExactDigits cut = CutTo(d, n);
  const std::string rest = d.digits.substr(n);
  const bool odd = (cut.digits.back() - '0') % 2 != 0;
  if (rest > "5" || (rest == "5" && odd)) return PlusOneInTheLastPlace(cut);
  return cut;
}

TEST(Binary128, ExactAndShortestDecimalsAgreeWithQuadmath) {
  QuadPatterns patterns(0x5407);
  const int cases = CompareCases() / 50;
  int mismatches = 0;
  const auto fail = [&](StoredValue v, const std::string& what) {
    if (++mismatches <= 10) ADD_FAILURE() << HexView(v) << ": " << what;
  };
  for (int i = 0; i < cases; ++i) {
    const StoredValue v = patterns.Finite();
    const bool negative = Fields(v).sign;
    const ExactDigits exact = DigitsByQuadmath(ToQuad(v));
    const std::string exact_text = ExactText(negative, exact);
    const std::optional<std::string> got_exact = ExactDecimal(v);
    if (got_exact != exact_text) {
      fail(v, "exact " + got_exact.value_or("nullopt").substr(0, 80) + " expected " +
                  exact_text.substr(0, 80));
    }

    const std::optional<std::string> shortest = ShortestDecimal(v);
    if (!shortest || ReadByQuadmath(*shortest) != v) {
      fail(v, "shortest " + shortest.value_or("nullopt") + " does not read back");
      continue;
    }
    if (exact.digits == "0") continue;
    // No text of one digit fewer reads back: not the two nearest, one on
    // each side, so no other either. Of the texts of its length that read
    // back, it is the nearest: the value rounded to that length, where that
    // reads back.
    const ExactDigits d = DigitsOfText(*shortest);
    const std::size_t n = d.digits.size();
    // An integer written in plain notation keeps all its digits, as
    // std::to_chars writes it, though fewer would read back in scientific.
    const bool whole_integer = shortest->find_first_of(".e") == std::string::npos &&
                               d.digits == exact.digits && d.exponent == exact.exponent;
    if (whole_integer) continue;
    if (n > 1 && n <= exact.digits.size()) {
      const ExactDigits cut = CutTo(exact, n - 1);
      for (const ExactDigits& shorter : {cut, PlusOneInTheLastPlace(cut)}) {
        if (ReadByQuadmath(ScientificText(negative, shorter)) == v) {
          fail(v, "shortest " + *shortest + " but " + ScientificText(negative, shorter) +
                      " reads back too");
        }
      }
    }
    if (n < exact.digits.size()) {
      const ExactDigits nearest = RoundedTo(exact, n);
      if (ReadByQuadmath(ScientificText(negative, nearest)) == v &&
          (nearest.digits != d.digits || nearest.exponent != d.exponent)) {
        fail(v,
             "shortest " + *shortest + " but " + ScientificText(negative, nearest) + " is nearer");
      }
    } else if (d.digits != exact.digits || d.exponent != exact.exponent) {
      fail(v, "shortest " + *shortest + " is not the value itself");
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << cases;
}

}  // namespace
}  // namespace duvrel

#endif
