#include "duvrel/value_register.h"

#include "duvrel/stored_value.h"

namespace duvrel {

std::string ByteToBin(uint8_t b) {
  std::string out;
  out.reserve(9);
  for (int bit = 7; bit >= 0; --bit) {
    out.push_back(((b >> bit) & 1) ? '1' : '0');
    if (bit == 4) out.push_back(' ');
  }
  return out;
}

// The register's views are those of the binary64 it holds.
std::string HexView(ValueRegister reg) { return HexView(StoredValue::Binary64(reg.Bits())); }

std::string BinaryView(ValueRegister reg) { return BinaryView(StoredValue::Binary64(reg.Bits())); }

}  // namespace duvrel
