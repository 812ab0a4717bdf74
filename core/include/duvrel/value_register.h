// The value register: one IEEE 754 binary64 value, read and written either as
// a number or as its eight bytes, and the two pattern texts made from it.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "duvrel/environment.h"
#include "duvrel/extended.h"

namespace duvrel {

// Eight bytes holding one binary64. Byte 0 is the least significant byte of the
// 64-bit pattern, byte 7 the most significant (sign and the upper exponent
// bits). Any pattern may be stored: the register never normalises or checks.
class ValueRegister {
 public:
  constexpr ValueRegister() = default;
  constexpr explicit ValueRegister(uint64_t bits) : bits_(bits) {}

  constexpr uint64_t Bits() const { return bits_; }
  constexpr void SetBits(uint64_t bits) { bits_ = bits; }

  // As a number. The bits pass unchanged, signalling NaNs included.
  constexpr double Number() const { return std::bit_cast<double>(bits_); }
  constexpr void SetNumber(double x) { bits_ = std::bit_cast<uint64_t>(x); }

  // Byte i, 0 <= i <= 7, 0 the least significant.
  constexpr uint8_t Byte(int i) const { return static_cast<uint8_t>(bits_ >> (8 * i)); }
  constexpr void SetByte(int i, uint8_t b) {
    const int shift = 8 * i;
    bits_ = (bits_ & ~(uint64_t{0xFF} << shift)) | (uint64_t{b} << shift);
  }

  friend constexpr bool operator==(ValueRegister, ValueRegister) = default;

 private:
  uint64_t bits_ = 0;
};

// The byte's bits from bit 7 down to bit 0, a blank between bit 4 and bit 3:
// ByteToBin(0x1C) -> "0001 1100", ByteToBin(0xA5) -> "1010 0101".
std::string ByteToBin(uint8_t b);

// The 16 upper-case hexadecimal digits of the pattern, byte 7 first:
// 7.0 -> "401C000000000000".
std::string HexView(ValueRegister reg);

// ByteToBin of bytes 7 down to 0, each followed by one blank: 80 characters,
// sixteen groups of four digits and a trailing blank.
// 7.0 -> "0100 0000 0001 1100 0000 ... 0000 ".
std::string BinaryView(ValueRegister reg);

// Load rule: the register's binary64 in the wide format. A signalling NaN
// throws EInvalidOp under env.
Extended LoadRegister(ValueRegister reg, FpEnvironment env = kProgramEnvironment);

// Store rule: rounds x to binary64 and writes it. A finite value beyond the
// binary64 range throws EOverflow under env, and the register keeps its old
// bytes.
void StoreRegister(Extended x, ValueRegister& reg, FpEnvironment env = kProgramEnvironment);

}  // namespace duvrel
