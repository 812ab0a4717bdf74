// The window's 15-digit text for the other two storage formats: the 80-bit
// format with its 18-digit intermediate computed exactly, and binary32 by way
// of binary64.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "big_integer.h"
#include "decimal_text.h"
#include "duvrel/decimal_output.h"
#include "duvrel/errors.h"
#include "duvrel/stored_value.h"
#include "shortest.h"

namespace duvrel {

namespace {

constexpr uint64_t kTenTo17 = 100000000000000000;
constexpr uint64_t kTenTo18 = 1000000000000000000;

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
  int e = static_cast<int>(big::FloorLog10Pow2(bits - 1)) + 1;
  big::ScaledValue y;
  for (;;) {
    // The 192-bit powers decide nearly every value; the big integers the rest.
    const std::optional<big::ScaledValue> quick =
        detail::ScaleQuickly(significand, exponent, 18 - e);
    y = quick ? *quick : big::Scaling(exponent, 18 - e).Apply(significand);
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

}  // namespace

char* decimal_text::WriteExtendedText(char* out, Extended x, char decimal_mark) {
  switch (Classify(StoredValue::Extended80(x))) {
    case ValueClass::kUnnormal:
    case ValueClass::kPseudoInfinity:
    case ValueClass::kPseudoNaN:
      throw EInvalidOp();
    case ValueClass::kQuietNaN:
    case ValueClass::kSignallingNaN:
      return decimal_text::Put(out, "NAN");
    case ValueClass::kInfinity:
      return decimal_text::Put(out, x.Sign() ? "-INF" : "INF");
    case ValueClass::kZero:
      return decimal_text::Put(out, "0");
    case ValueClass::kSubnormal:
    case ValueClass::kNormal:
    case ValueClass::kPseudoDenormal:
      break;
  }
  // A pseudo-denormal is read with exponent 1, as a denormal is.
  const int exponent = std::max(x.BiasedExponent(), 1) - Extended::kBias - 63;
  const Rounded r = RoundToTextDigits(x.signif, exponent);
  return decimal_text::Write(out, x.Sign(), r.kept, r.exponent, decimal_mark);
}

std::string ExtendedToDecimalText(Extended x, char decimal_mark) {
  char text[decimal_text::kMaxLength];
  return std::string(text, decimal_text::WriteExtendedText(text, x, decimal_mark));
}

void AppendDecimalText(std::string& out, StoredValue v, char decimal_mark) {
  char text[decimal_text::kMaxLength];
  const char* end;
  if (v.Format() == FloatFormat::kBinary32) {
    // Loaded as the unit loads a float, where a signalling NaN faults;
    // binary64 holds the loaded value exactly, so its text is the float's.
    const uint64_t widened = StoreBinary64(LoadValue(v)).value;
    end = decimal_text::WriteValueText(text, std::bit_cast<double>(widened), decimal_mark);
  } else if (v.Format() == FloatFormat::kBinary64) {
    end = decimal_text::WriteValueText(text, std::bit_cast<double>(v.Low()), decimal_mark);
  } else {
    end = decimal_text::WriteExtendedText(text, v.AsExtended(), decimal_mark);
  }
  out.append(text, static_cast<std::size_t>(end - text));
}

std::string DecimalText(StoredValue v, char decimal_mark) {
  std::string text;
  AppendDecimalText(text, v, decimal_mark);
  return text;
}

}  // namespace duvrel
