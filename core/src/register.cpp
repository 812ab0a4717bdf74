#include "duvrel/value_register.h"

namespace duvrel {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendByteBits(std::string& out, uint8_t b) {
  for (int bit = 7; bit >= 0; --bit) {
    out.push_back(((b >> bit) & 1) ? '1' : '0');
    if (bit == 4) out.push_back(' ');
  }
}
}  // namespace

std::string ByteToBin(uint8_t b) {
  std::string out;
  out.reserve(9);
  AppendByteBits(out, b);
  return out;
}

std::string HexView(ValueRegister reg) {
  std::string out;
  out.reserve(16);
  for (int i = 7; i >= 0; --i) {
    const uint8_t b = reg.Byte(i);
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0xF]);
  }
  return out;
}

std::string BinaryView(ValueRegister reg) {
  std::string out;
  out.reserve(80);
  for (int i = 7; i >= 0; --i) {
    AppendByteBits(out, reg.Byte(i));
    out.push_back(' ');
  }
  return out;
}

}  // namespace duvrel
