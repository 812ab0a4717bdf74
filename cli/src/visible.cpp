#include "visible.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "utf8.h"

namespace duvrel::cli {

namespace {

// One character of the visible form: a run of bytes shown as they are (one
// character) or shown as \xNN escapes (four characters a byte).
struct Unit {
  std::size_t begin;
  std::size_t length;
  bool escaped;
  std::size_t Chars() const { return escaped ? 4 * length : 1; }
};

Unit UnitAt(std::string_view text, std::size_t i) {
  const auto b = static_cast<uint8_t>(text[i]);
  if (b < 0x80) return {i, 1, b < 0x20 || b == 0x7F};
  const std::size_t n = WellFormedLength(text.substr(i));
  if (n == 0) return {i, 1, true};
  // The C1 controls (U+0080 to U+009F) are all two bytes long.
  return {i, n, n == 2 && IsC1Control(DecodeUtf8(text.substr(i), n))};
}

void AppendUnit(std::string& out, std::string_view text, const Unit& u) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!u.escaped) {
    out.append(text, u.begin, u.length);
    return;
  }
  for (std::size_t k = u.begin; k < u.begin + u.length; ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    out += "\\x";
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
}

bool IsContinuationByte(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

std::size_t CodePointWidth(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kCombining[] = {
      {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
      {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  if (c < 0x300) return 1;
  for (const Range& r : kCombining) {
    if (c >= r.first && c <= r.last) return 0;
  }
  for (const Range& r : kWide) {
    if (c >= r.first && c <= r.last) return 2;
  }
  return 1;
}

// The code point at i of visible text (well-formed by construction; a
// stray byte counts as a character of its own) and its length.
std::size_t CharAt(std::string_view text, std::size_t i, std::size_t& width) {
  const std::size_t n = std::max<std::size_t>(WellFormedLength(text.substr(i)), 1);
  width = CodePointWidth(DecodeUtf8(text.substr(i), n));
  return n;
}

}  // namespace

void AppendVisible(std::string& out, std::string_view text) {
  // Whatever is shown as it is, printable ASCII and well-formed characters
  // alike, is copied a run at a time: most texts, the error messages'
  // Japanese among them, are one run.
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    const Unit u = UnitAt(text, i);
    if (u.escaped) {
      out.append(text, run, i - run);
      AppendUnit(out, text, u);
      run = i + u.length;
    }
    i += u.length;
  }
  out.append(text, run, i - run);
}

std::string VisibleQuote(std::string_view text, bool& shortened) {
  // Any text of more than 4 x kQuoteLimit bytes is longer than the limit:
  // no character takes more than four bytes, no escape less than four
  // characters a byte.
  std::size_t total = 0;
  if (text.size() <= 4 * kQuoteLimit) {
    for (std::size_t i = 0; i < text.size() && total <= kQuoteLimit;) {
      const Unit u = UnitAt(text, i);
      total += u.Chars();
      i += u.length;
    }
  }
  std::string out;
  shortened = text.size() > 4 * kQuoteLimit || total > kQuoteLimit;
  if (!shortened) {
    AppendVisible(out, text);
    return out;
  }
  const std::size_t head_limit = kQuoteLimit / 2;
  const std::size_t tail_limit = kQuoteLimit - head_limit - 1;  // the "…" is one
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const Unit u = UnitAt(text, i);
    if (chars + u.Chars() > head_limit) break;
    AppendUnit(out, text, u);
    chars += u.Chars();
    i += u.length;
  }
  out += "…";
  // The tail: the last units that fit, read from a character boundary far
  // enough back to hold them.
  std::size_t start = text.size() > 4 * tail_limit ? text.size() - 4 * tail_limit : 0;
  start = std::max(start, i);
  for (int back = 0; back < 3 && start > i && IsContinuationByte(text[start]); ++back) --start;
  std::vector<Unit> tail;
  for (std::size_t k = start; k < text.size();) {
    tail.push_back(UnitAt(text, k));
    k += tail.back().length;
  }
  std::size_t first = tail.size();
  chars = 0;
  while (first > 0 && chars + tail[first - 1].Chars() <= tail_limit) {
    chars += tail[first - 1].Chars();
    --first;
  }
  for (std::size_t k = first; k < tail.size(); ++k) AppendUnit(out, text, tail[k]);
  return out;
}

std::size_t DisplayWidth(std::string_view visible) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < visible.size();) {
    if (static_cast<uint8_t>(visible[i]) < 0x80) {
      ++columns;
      ++i;
      continue;
    }
    std::size_t w = 0;
    i += CharAt(visible, i, w);
    columns += w;
  }
  return columns;
}

void AppendWrapped(std::string& out, std::string_view value, std::size_t indent,
                   std::size_t width) {
  if (width == 0 || indent + DisplayWidth(value) <= width) {
    out += value;
    return;
  }
  // However narrow the terminal, a line holds a few characters of the value.
  const std::size_t space = std::max<std::size_t>(width > indent ? width - indent : 0, 8);
  std::size_t used = 0;
  const auto new_line = [&] {
    out += '\n';
    out.append(indent, ' ');
    used = 0;
  };
  bool first_word = true;
  while (true) {
    const std::size_t blank = value.find(' ');
    const std::string_view word = value.substr(0, blank);
    const std::size_t w = DisplayWidth(word);
    if (!first_word && used + 1 + w <= space) {
      out += ' ';
      out += word;
      used += 1 + w;
    } else {
      if (!first_word) new_line();
      if (w <= space) {
        out += word;
        used = w;
      } else {
        for (std::size_t i = 0; i < word.size();) {
          std::size_t cw = 0;
          const std::size_t n = CharAt(word, i, cw);
          if (used > 0 && used + cw > space) new_line();
          out.append(word, i, n);
          used += cw;
          i += n;
        }
      }
    }
    first_word = false;
    if (blank == std::string_view::npos) break;
    value.remove_prefix(blank + 1);
  }
}

}  // namespace duvrel::cli
