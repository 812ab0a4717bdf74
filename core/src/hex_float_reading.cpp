// Hex-float text to binary: the literals, infinities and NaNs that strtod
// reads besides decimal numbers, their significand kept to 120 bits and a
// sticky bit and rounded once by round_binary.cpp.
#include "duvrel/hex_float_reading.h"

#include <algorithm>
#include <cstdint>

#include "duvrel/errors.h"
#include "duvrel/uint128.h"
#include "ordinals.h"
#include "round_binary.h"

namespace duvrel {

namespace {

using number_line::Ordinals;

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
