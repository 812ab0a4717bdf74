#include "duvrel/hex_pattern.h"

#include "duvrel/stored_value.h"

namespace duvrel {

namespace {

// The value of a hexadecimal digit byte, or -1 for every other byte value
// (bytes from 0x80 up included: no lead or trail byte of a multi-byte
// character outside ASCII is a digit).
constexpr int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint8_t HexPairToByte(char first, char second) {
  // Reads like a "$"-prefixed hexadecimal number: digits from the left until
  // the first non-digit, whatever was read so far is the value. A leading
  // blank, sign or "x" is therefore just a non-digit that ends the number.
  const int high = DigitValue(static_cast<unsigned char>(first));
  if (high < 0) return 0;
  const int low = DigitValue(static_cast<unsigned char>(second));
  if (low < 0) return static_cast<uint8_t>(high);
  return static_cast<uint8_t>(high * 16 + low);
}

void DecodeHexPattern(std::string_view text, ValueRegister& reg) {
  // One write: the register is never seen half decoded.
  reg.SetBits(DecodeHexPattern(text, FloatFormat::kBinary64).Low());
}

}  // namespace duvrel
