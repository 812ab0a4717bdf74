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

Extended LoadRegister(ValueRegister reg, FpEnvironment env) {
  const FpResult<Extended> r = LoadBinary64(reg.Bits());
  CheckFaults(r.conditions, env);
  return r.value;
}

void StoreRegister(Extended x, ValueRegister& reg, FpEnvironment env) {
  const FpResult<uint64_t> r = StoreBinary64(x);
  CheckFaults(r.conditions, env);  // throws before the register is touched
  reg.SetBits(r.value);
}

}  // namespace duvrel
