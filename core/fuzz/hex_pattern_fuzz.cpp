// Hex pattern decoding over arbitrary byte strings: it never fails, it is the
// inverse of the hex view, and each pair of the padded or cut text gives its
// byte by the pair rule.
#include <cstddef>
#include <cstdint>
#include <string>

#include "duvrel/hex_pattern.h"
#include "duvrel/value_register.h"
#include "fuzz_check.h"

namespace {

using duvrel::Escaped;
using duvrel::Hex;
using duvrel::ValueRegister;
using duvrel::fuzz::Fail;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The pair rule, written out once more: two digits make the byte; a first
// digit alone is the byte's value unshifted; no first digit gives 0.
uint8_t PairByte(char first, char second) {
  const int hi = DigitValue(first), lo = DigitValue(second);
  if (hi < 0) return 0;
  if (lo < 0) return static_cast<uint8_t>(hi);
  return static_cast<uint8_t>(hi * 16 + lo);
}

uint64_t Decode(const std::string& text, uint64_t start) {
  ValueRegister reg(start);
  duvrel::DecodeHexPattern(text, reg);
  return reg.Bits();
}

void CheckViews(ValueRegister reg) {
  const std::string hex = duvrel::HexView(reg);
  if (hex.size() != 16) Fail("hex view of %s has %zu bytes", Hex(reg.Bits()).c_str(), hex.size());
  for (char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      Fail("hex view of %s is \"%s\"", Hex(reg.Bits()).c_str(), Escaped(hex).c_str());
    }
  }
  const std::string bin = duvrel::BinaryView(reg);
  if (bin.size() != 80)
    Fail("binary view of %s has %zu bytes", Hex(reg.Bits()).c_str(), bin.size());
  for (int bit = 63, at = 0; bit >= 0; --bit) {
    const char want = ((reg.Bits() >> bit) & 1) != 0 ? '1' : '0';
    if (bin[at] != want || (bit % 4 == 0 && bin[at + 1] != ' ')) {
      Fail("binary view of %s is \"%s\"", Hex(reg.Bits()).c_str(), Escaped(bin).c_str());
    }
    at += bit % 4 == 0 ? 2 : 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Every byte is written, whatever the register held before.
  const uint64_t bits = Decode(text, 0);
  if (Decode(text, ~uint64_t{0}) != bits) {
    Fail("\"%s\" leaves bytes of the old pattern", Escaped(text).c_str());
  }

  // Pair k of the text padded with "0" (or cut) to 16 bytes is byte 8 - k.
  std::string padded = text.substr(0, 16);
  padded.resize(16, '0');
  for (int k = 1; k <= 8; ++k) {
    const uint8_t want = PairByte(padded[2 * k - 2], padded[2 * k - 1]);
    const uint8_t got = static_cast<uint8_t>(bits >> (8 * (8 - k)));
    if (got != want) {
      Fail("\"%s\" gives %s: byte %d is %02X, expected %02X", Escaped(text).c_str(),
           Hex(bits).c_str(), 8 - k, got, want);
    }
  }
  if (Decode(padded, 0) != bits) {
    Fail("\"%s\" and its 16-byte form \"%s\" differ", Escaped(text).c_str(),
         Escaped(padded).c_str());
  }

  // The views of the decoded pattern, and the hex view decoding back to it,
  // in upper and in lower case.
  CheckViews(ValueRegister(bits));
  std::string hex = duvrel::HexView(ValueRegister(bits));
  if (Decode(hex, ~bits) != bits) Fail("hex view %s does not decode to itself", hex.c_str());
  for (char& c : hex) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  if (Decode(hex, ~bits) != bits)
    Fail("hex view %s in lower case decodes differently", hex.c_str());
  return 0;
}
