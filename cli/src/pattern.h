// Bit patterns as people paste them: from C code (0x400921FB54442D18), from
// documentation (3FF0_0000_0000_0000) or from a hex dump (3FF0 0000 0000 0000).
#pragma once

#include <string_view>
#include <variant>

#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "explanation.h"

namespace duvrel::cli {

// Reads [blanks][0x|0X]digits[blanks], where the hexadecimal digits may be
// separated by blanks (space, tab) or underscores; the digits give the
// pattern most significant first, padded on the right with 0 ("3ff" is
// 3FF0000000000000, as the window pads). Any other character, an underscore
// that is not between digits, more digits than the format has (8, 16, 20) or
// no digit at all fail with kind EConvertError and a message that quotes the
// text and names the first character at fault by its place:
//   "'0x3g' の 4 文字目 'g' は 16 進数字ではありません"
//
// little_endian: the digits are the bytes in address order, as a
// little-endian machine's memory dump shows them, the least significant
// first; the bytes not given are the high ones, 00. The digits must then
// make whole bytes; an odd count fails naming the last digit:
//   "9A 99 99 99 99 99 B9 3F" -> 3FB999999999999A, "9A" -> 000000000000009A
//   "'9A 9' の 4 文字目 '9' は対になる桁がありません"
ReadResult ReadPattern(std::string_view text, FloatFormat format, bool little_endian = false);

// The value whose bytes are those of v in the opposite order.
//   3FB999999999999A -> 9A9999999999B93F
StoredValue ReversedBytes(StoredValue v);

}  // namespace duvrel::cli
