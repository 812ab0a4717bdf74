// Writing JSON strings from arbitrary bytes. Inputs arrive as raw lines and
// may hold anything; the output must stay valid JSON (RFC 8259) in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace duvrel::cli {

// Appends text as a JSON string, quotes included. Well-formed UTF-8 passes
// through unchanged; '"' and '\' are escaped, the control characters
// U+0000 to U+001F are written as \b \f \n \r \t or \u00XX, and so are DEL
// and the C1 controls U+0080 to U+009F (\u007f, \u009b), which JSON allows raw
// but a terminal could act on. Every byte that
// is not part of a well-formed UTF-8 sequence (a stray continuation byte, a
// truncated or overlong sequence, an encoded surrogate, anything above
// U+10FFFF, the bytes C0, C1 and F5 to FF) becomes one U+FFFD:
//   "a\tb"        -> "a\tb" (escaped tab)
//   bytes 31 FF   -> "1\uFFFD" (written as the three UTF-8 bytes of U+FFFD)
//   bytes E2 82   -> two U+FFFD (a truncated euro sign)
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace duvrel::cli
