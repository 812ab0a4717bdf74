// Decoding the text of the hexadecimal field into the register's eight bytes.
// Lenient by design: every byte string, empty or 10 MB long, gives a pattern.
#pragma once

#include <cstdint>
#include <string_view>

#include "duvrel/stored_value.h"
#include "duvrel/value_register.h"

namespace duvrel {

// HexPairToByte, the pair rule, is the stored value's (stored_value.h).

// Pads the text on the right with "0" to 16 bytes (or cuts it after 16 bytes),
// then writes pair k (bytes 2k-1 and 2k) into byte 8-k of the register:
//   "3ff"   -> 3FF0000000000000
//   "0x3FF" -> 003FF00000000000   ("0x" is just the pair 0x00)
// Bytes are counted, not characters: a multi-byte character is two or three
// separate bytes here. All eight bytes are always written; nothing can fail.
void DecodeHexPattern(std::string_view text, ValueRegister& reg);

}  // namespace duvrel
