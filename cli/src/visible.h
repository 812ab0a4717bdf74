// Text from outside (input lines, arguments) on its way to a terminal: every
// byte that could make a terminal act rather than print is made visible, and
// a huge text is shortened where it is only quoted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duvrel::cli {

// Appends text with the C0 controls, DEL, the C1 controls (U+0080 to U+009F,
// as raw bytes or encoded in UTF-8) and every byte that is not part of
// well-formed UTF-8 written as \xNN, one escape per byte; everything else,
// other UTF-8 characters included, as it is:
//   "a\x1B[31m"   -> a\x1B[31m  (the four characters \ x 1 B)
//   U+009B        -> \xC2\x9B
//   bytes 31 FF   -> 1\xFF
void AppendVisible(std::string& out, std::string_view text);

// The visible form of text for quoting inside a message: as AppendVisible
// writes it and, when that is longer than kQuoteLimit characters, its first
// and last characters with "…" between, kQuoteLimit in all. Escapes are
// never cut. shortened tells whether anything was left out.
inline constexpr std::size_t kQuoteLimit = 200;
std::string VisibleQuote(std::string_view text, bool& shortened);

// The number of terminal columns that a text of AppendVisible's output
// takes: two for the wide characters of East Asian scripts, none for
// combining marks, one for the rest.
std::size_t DisplayWidth(std::string_view visible);

// Appends a value that starts at column `indent` of a line `width` columns
// wide (a value wider than the rest of the line continues on the lines
// below, each indented by `indent` blanks): broken at its blanks, which the
// break replaces, and anywhere inside a run without blanks that is wider
// than the space. width 0: no limit. The value is already visible text.
void AppendWrapped(std::string& out, std::string_view value, std::size_t indent, std::size_t width);

}  // namespace duvrel::cli
