#include "duvrel/hex_pattern.h"

#include "duvrel/stored_value.h"

namespace duvrel {

void DecodeHexPattern(std::string_view text, ValueRegister& reg) {
  // One write: the register is never seen half decoded.
  reg.SetBits(DecodeHexPattern(text, FloatFormat::kBinary64).Low());
}

}  // namespace duvrel
