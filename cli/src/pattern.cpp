#include "pattern.h"

#include <array>
#include <cstdint>
#include <string>

#include "utf8.h"

namespace duvrel::cli {

namespace {

// The value of each byte as a hexadecimal digit, or -1.
constexpr auto kHexValue = [] {
  std::array<int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[static_cast<std::size_t>(c)] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                                     : -1);
  }
  return values;
}();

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
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(format, scratch);
  // Most significant first, the pattern has as many digits as its width
  // needs (tf32: 5); as memory holds it, two a byte.
  const std::size_t max_digits = little_endian ? 2 * static_cast<std::size_t>(info.bytes)
                                               : static_cast<std::size_t>(info.hex_digits);
  // The digits go into the pattern as they are read, with no copy of them:
  // most significant first, sixteen at a time into a word that then shifts
  // the others up; in memory order, digit 2k is the high half of byte k and
  // digit 2k + 1 its low half.
  Uint128 bits = 0;
  uint64_t word = 0;
  std::size_t count = 0;
  std::size_t first_digit = std::string_view::npos;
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
    if (const int value = kHexValue[static_cast<uint8_t>(c)]; value >= 0) {
      if (count == 0) {
        if (pending_underscore != std::string_view::npos) break;
        first_digit = i;
      }
      last_digit = i;
      if (count == max_digits) {
        return BadCharacter(text, i, "で " + std::to_string(max_digits) + " 桁を超えます");
      }
      const auto d = static_cast<unsigned>(value);
      if (little_endian) {
        bits |= Uint128{d} << (8 * (count / 2) + (count % 2 == 0 ? 4 : 0));
      } else {
        word = word << 4 | d;
        if (count % 16 == 15) {
          bits = bits << 64 | word;
          word = 0;
        }
      }
      ++count;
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
  if (count == 0) return Quoting(text, "' には 16 進数字がありません");
  if (little_endian && count % 2 != 0) {
    return BadCharacter(text, last_digit, "は対になる桁がありません");
  }
  // Padded on the right with 0 (in memory order, the missing bytes are the
  // high ones, 0 already); the number must fit the format's width.
  if (!little_endian) {
    const std::size_t rest = count % 16;  // the digits still in the word
    if (rest != 0) bits = bits << (4 * rest) | word;
    bits <<= 4 * (max_digits - count);
  }
  if (info.bits < 128 && (bits >> info.bits) != 0) {
    return BadCharacter(text, little_endian ? last_digit : first_digit,
                        "で " + std::to_string(info.bits) + " ビットを超えます");
  }
  return StoredValue::FromBits(format, bits);
}

}  // namespace duvrel::cli
