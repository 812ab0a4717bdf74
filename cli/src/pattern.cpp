#include "pattern.h"

#include <string>

#include "utf8.h"

namespace duvrel::cli {

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The 1-based place of the character at byte offset `at`, counting each
// UTF-8 character, and each byte that is not part of one, as one.
std::size_t CharacterPlace(std::string_view text, std::size_t at) {
  std::size_t place = 1;
  for (std::size_t i = 0; i < at;) {
    const std::size_t n = WellFormedLength(text.substr(i));
    i += n == 0 ? 1 : n;
    ++place;
  }
  return place;
}

// A failure whose message quotes the text: before + text + after.
Failure Quoting(std::string_view text, std::string_view after) {
  Failure f;
  f.kind = "EConvertError";
  f.message = "'";
  f.quote_begin = f.message.size();
  f.quote_length = text.size();
  f.message += text;
  f.message += after;
  return f;
}

Failure BadCharacter(std::string_view text, std::size_t at, std::string_view why) {
  const std::size_t n = WellFormedLength(text.substr(at));
  std::string after = "' の ";
  after += std::to_string(CharacterPlace(text, at));
  after += " 文字目 '";
  after += text.substr(at, n == 0 ? 1 : n);
  after += "' ";
  after += why;
  return Quoting(text, after);
}

}  // namespace

StoredValue ReversedBytes(StoredValue v) {
  // The lowest byte first: read most significant first, it becomes the
  // highest.
  Uint128 bits = 0;
  for (int i = 0; i < Info(v.Format()).bytes; ++i) bits = bits << 8 | v.Byte(i);
  return StoredValue::FromBits(v.Format(), bits);
}

ReadResult ReadPattern(std::string_view text, FloatFormat format, bool little_endian) {
  const FormatInfo info = Info(format);
  // Most significant first, the pattern has as many digits as its width
  // needs (tf32: 5); as memory holds it, two a byte.
  const std::size_t max_digits = little_endian ? 2 * static_cast<std::size_t>(info.bytes)
                                               : static_cast<std::size_t>(info.hex_digits);
  std::size_t first_digit = std::string_view::npos;
  std::string digits;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
  }
  // The first underscore of the separators since the last digit: it must be
  // followed by a digit.
  std::size_t pending_underscore = std::string_view::npos;
  std::size_t last_digit = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsHexDigit(c)) {
      if (pending_underscore != std::string_view::npos && digits.empty()) break;
      last_digit = i;
      if (first_digit == std::string_view::npos) first_digit = i;
      if (digits.size() == max_digits) {
        return BadCharacter(text, i, "で " + std::to_string(max_digits) + " 桁を超えます");
      }
      digits += c;
      pending_underscore = std::string_view::npos;
    } else if (c == '_' || IsBlank(c)) {
      if (c == '_' && pending_underscore == std::string_view::npos) pending_underscore = i;
    } else {
      return BadCharacter(text, i, "は 16 進数字ではありません");
    }
  }
  if (pending_underscore != std::string_view::npos) {
    return BadCharacter(text, pending_underscore, "は数字の間にありません");
  }
  if (digits.empty()) return Quoting(text, "' には 16 進数字がありません");
  if (little_endian && digits.size() % 2 != 0) {
    return BadCharacter(text, last_digit, "は対になる桁がありません");
  }
  // Padded on the right (in memory order, the missing bytes are the high
  // ones), then read as one number, which must fit the format's width.
  digits.resize(max_digits, '0');
  if (little_endian) {
    std::string turned;
    for (std::size_t k = digits.size(); k >= 2; k -= 2) turned.append(digits, k - 2, 2);
    digits = turned;
  }
  Uint128 bits = 0;
  for (const char c : digits) {
    const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    bits = bits << 4 | static_cast<unsigned>(d);
  }
  if (info.bits < 128 && (bits >> info.bits) != 0) {
    return BadCharacter(text, little_endian ? last_digit : first_digit,
                        "で " + std::to_string(info.bits) + " ビットを超えます");
  }
  return StoredValue::FromBits(format, bits);
}

}  // namespace duvrel::cli
