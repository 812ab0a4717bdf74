#include "json.h"

#include <cstddef>
#include <cstdint>

#include "utf8.h"

namespace duvrel::cli {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      // The common case: a run of plain ASCII, copied at once.
      std::size_t end = i + 1;
      while (end < text.size()) {
        const auto d = static_cast<uint8_t>(text[end]);
        if (d < 0x20 || d >= 0x7F || d == '"' || d == '\\') break;
        ++end;
      }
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
