#include "json.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace duvrel::cli {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The bytes that a JSON string holds as they are: printable ASCII but the
// quote and the backslash. Looked up, not tested, as every answer's strings
// pass through here.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Whether one of the eight bytes of w is not plain: below 0x20, the quote,
// the backslash, 0x7F, or 0x80 and above. A byte below n is found by
// (w - n per byte) & ~w & 0x80 per byte (for n up to 0x80, exact as to
// whether there is one), a byte equal to c as one below 1 in w ^ c.
constexpr bool AnyNotPlain(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = kOnes * 0x80;
  const auto below = [](uint64_t x, uint64_t n) { return (x - kOnes * n) & ~x & kHigh; };
  return ((w & kHigh) | below(w, 0x20) | below(w ^ (kOnes * '"'), 1) |
          below(w ^ (kOnes * '\\'), 1) | below(w ^ (kOnes * 0x7F), 1)) != 0;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t i = 0;
  // The common case: all plain, copied at once with its quotes. Every
  // answer's strings pass through here: eight bytes are tested at a time.
  for (uint64_t w; i + 8 <= text.size(); i += 8) {
    std::memcpy(&w, text.data() + i, 8);
    if (AnyNotPlain(w)) break;
  }
  while (i < text.size() && kPlain[static_cast<uint8_t>(text[i])]) ++i;
  if (i == text.size()) {
    const std::size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* p = out.data() + at;
    *p = '"';
    text.copy(p + 1, text.size());
    p[text.size() + 1] = '"';
    return;
  }
  out.push_back('"');
  out.append(text, 0, i);
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (kPlain[c]) {
      // A run of plain ASCII, copied at once.
      std::size_t end = i + 1;
      while (end < text.size() && kPlain[static_cast<uint8_t>(text[end])]) ++end;
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          break;
        }
        if (c == 0x7F) {
          out += "\\u007f";
          break;
        }
        if (const std::size_t n = WellFormedLength(text.substr(i)); n != 0) {
          // C1 controls are valid JSON as they are, but a terminal showing
          // the line could act on them: they are escaped, as DEL is.
          if (const char32_t cp = DecodeUtf8(text.substr(i), n); IsC1Control(cp)) {
            out += "\\u00";
            out.push_back(kHex[cp >> 4]);
            out.push_back(kHex[cp & 0xF]);
          } else {
            out.append(text, i, n);
          }
          i += n;
          continue;
        }
        out += kReplacement;
        break;
    }
    ++i;
  }
  out.push_back('"');
}

}  // namespace duvrel::cli
