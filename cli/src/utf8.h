// The well-formed UTF-8 sequences, shared by every writer that must tell
// text from stray bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace duvrel::cli {

// The length of the well-formed UTF-8 sequence at the start of s (not
// empty), or 0 when its first byte does not begin one (the table of
// well-formed byte sequences of the Unicode Standard, section 3.9): stray
// continuation bytes, truncated or overlong sequences, encoded surrogates,
// anything above U+10FFFF, the bytes C0, C1 and F5 to FF.
inline std::size_t WellFormedLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b0 = byte(0);
  std::size_t length = 0;
  uint8_t low = 0x80;  // the range of the second byte
  uint8_t high = 0xBF;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // no overlong forms
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The code point of a well-formed sequence of the given length.
inline char32_t DecodeUtf8(std::string_view s, std::size_t length) {
  const auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<uint8_t>(s[i]));
  };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// The C1 control characters, U+0080 to U+009F: terminals may act on them as
// they act on ESC sequences.
inline bool IsC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

}  // namespace duvrel::cli
