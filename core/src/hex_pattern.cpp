#include "duvrel/hex_pattern.h"

#include <array>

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
  // The working text: the first 16 bytes of text + "0000000000000000".
  std::array<char, 16> work;
  work.fill('0');
  text.copy(work.data(), work.size());

  ValueRegister decoded;
  for (int i = 0; i < 8; ++i) {
    const int pos = 14 - 2 * i;  // byte 0 from the last pair, byte 7 from the first
    decoded.SetByte(i, HexPairToByte(work[pos], work[pos + 1]));
  }
  reg = decoded;  // one write: the register is never seen half decoded
}

}  // namespace duvrel
