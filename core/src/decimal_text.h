// Writing the window's decimal text once its 15 digits are known: shared by
// the binary64 writer and the 80-bit one, which differ only in how they round
// the value to those digits. Inline, for the binary64 writer's speed.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "duvrel/extended.h"

namespace duvrel::decimal_text {

inline constexpr int kTextDigits = 15;
inline constexpr uint64_t kTenTo14 = 100000000000000;
inline constexpr uint64_t kTenTo15 = 1000000000000000;
// Plain notation for 10^(kPlainMinE - 1) <= rounded magnitude < 10^kPlainMaxE.
inline constexpr int kPlainMinE = -3;
inline constexpr int kPlainMaxE = 15;
// "-" + 1 digit + mark + 14 digits + "E-" + 4 digits (80-bit exponents reach
// -4951) = 23 characters.
inline constexpr int kMaxLength = 24;

// The decimal decomposition 0.D x 10^E of the rounded magnitude.
struct Decomposition {
  char digits[kTextDigits];  // D, first and last digit not '0'
  int length;                // 1 to 15
  int exponent;              // E
};

inline constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The count decimal digits of v < 10^count, leading zeros included. Inlined,
// so that each call's loop unrolls for its constant count.
[[gnu::always_inline]] inline void WriteDigitPairs(char* out, uint32_t v, int count) {
  for (; count >= 2; count -= 2) {
    const uint32_t pair = v % 100;
    v /= 100;
    out[count - 2] = kDigitPairs[2 * pair];
    out[count - 1] = kDigitPairs[2 * pair + 1];
  }
  if (count == 1) out[0] = static_cast<char>('0' + v);
}

// kept: the 15 kept digits, 10^14 <= kept <= 10^15 (10^15 after a carry
// out of the top digit); exponent: E of the value before that carry.
inline Decomposition Decompose(uint64_t kept, int exponent) {
  if (kept == kTenTo15) {  // 999999999999999 + 1: one digit fewer, one place higher
    kept = kTenTo14;
    ++exponent;
  }
  Decomposition d;
  // Seven digits and eight, each in 32-bit arithmetic, two digits a step.
  WriteDigitPairs(d.digits + 7, static_cast<uint32_t>(kept % 100000000), 8);
  WriteDigitPairs(d.digits, static_cast<uint32_t>(kept / 100000000), 7);
  d.length = kTextDigits;
  while (d.digits[d.length - 1] == '0') --d.length;
  d.exponent = exponent;
  return d;
}

inline char* WriteDigits(char* out, const char* digits, int count) {
  for (int i = 0; i < count; ++i) *out++ = digits[i];
  return out;
}

inline char* WritePlain(char* out, const Decomposition& d, char decimal_mark) {
  const int e = d.exponent;
  if (e >= 1) {
    // Integer part: the first E digits of D, padded with zeros.
    for (int i = 0; i < e; ++i) *out++ = i < d.length ? d.digits[i] : '0';
    if (d.length > e) {
      *out++ = decimal_mark;
      out = WriteDigits(out, d.digits + e, d.length - e);
    }
  } else {
    *out++ = '0';
    *out++ = decimal_mark;
    for (int i = 0; i < -e; ++i) *out++ = '0';
    out = WriteDigits(out, d.digits, d.length);
  }
  return out;
}

inline char* WriteScientific(char* out, const Decomposition& d, char decimal_mark) {
  *out++ = d.digits[0];
  if (d.length > 1) {
    *out++ = decimal_mark;
    out = WriteDigits(out, d.digits + 1, d.length - 1);
  }
  *out++ = 'E';
  int k = d.exponent - 1;
  if (k < 0) {
    *out++ = '-';
    k = -k;
  }
  // |k| <= 4951: at most four digits, no leading zeros.
  if (k >= 1000) *out++ = static_cast<char>('0' + k / 1000);
  if (k >= 100) *out++ = static_cast<char>('0' + k / 100 % 10);
  if (k >= 10) *out++ = static_cast<char>('0' + k / 10 % 10);
  *out++ = static_cast<char>('0' + k % 10);
  return out;
}

// Writes the text of a finite non-zero value whose magnitude rounds to
// kept x 10^(exponent - 15) into out (kMaxLength bytes) and returns its end.
[[gnu::always_inline]] inline char* Write(char* out, bool negative, uint64_t kept, int exponent,
                                          char decimal_mark) {
  const Decomposition d = Decompose(kept, exponent);
  if (negative) *out++ = '-';
  if (d.exponent >= kPlainMinE && d.exponent <= kPlainMaxE) {
    return WritePlain(out, d, decimal_mark);
  }
  return WriteScientific(out, d, decimal_mark);
}

// A fixed text (a special's) at out; returns its end.
inline char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The whole texts, specials included, written into out (kMaxLength bytes):
// ValueToDecimalText and ExtendedToDecimalText without a string of their
// own, for callers that append the text to one they hold. The same faults.
char* WriteValueText(char* out, double x, char decimal_mark);
char* WriteExtendedText(char* out, Extended x, char decimal_mark);

}  // namespace duvrel::decimal_text
