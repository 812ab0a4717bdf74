// One value in any binary format, and what an x87 program with the window's
// control word does with a value of the three formats the x87 unit stores:
// read it from a decimal text or a hexadecimal pattern, step it, show it. The
// window's binary64 ValueRegister is built on this; nothing here knows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "duvrel/environment.h"
#include "duvrel/extended.h"
#include "duvrel/float_format.h"
#include "duvrel/uint128.h"

namespace duvrel {

// The bits of one stored value: its pattern as one number of Info(Format()).bits
// bits, Low() the lower 64 and High() the rest (for the 80-bit format Low()
// is the significand, integer bit at bit 63, and High() the sign and exponent,
// as in Extended). Any pattern may be held, every 80-bit encoding included.
class StoredValue {
 public:
  constexpr StoredValue() = default;  // binary64 +0
  static constexpr StoredValue Binary32(uint32_t bits) {
    return StoredValue(FloatFormat::kBinary32, bits, 0);
  }
  static constexpr StoredValue Binary64(uint64_t bits) {
    return StoredValue(FloatFormat::kBinary64, bits, 0);
  }
  static constexpr StoredValue Extended80(Extended x) {
    return StoredValue(FloatFormat::kExtended, x.signif, x.signExp);
  }
  // The pattern's bits above the format's width are dropped.
  static constexpr StoredValue FromBits(FloatFormat format, Uint128 bits) {
    const int width = format.Width();
    if (width < 128) bits &= (Uint128{1} << width) - 1;
    return StoredValue(format, static_cast<uint64_t>(bits), static_cast<uint64_t>(bits >> 64));
  }

  constexpr FloatFormat Format() const { return format_; }
  constexpr uint64_t Low() const { return low_; }
  constexpr uint64_t High() const { return high_; }
  constexpr Uint128 Bits() const { return Uint128{high_} << 64 | low_; }
  // The 80-bit format only.
  constexpr Extended AsExtended() const { return {low_, static_cast<uint16_t>(high_)}; }

  // Byte i, 0 the least significant, up to Info(Format()).bytes - 1.
  constexpr uint8_t Byte(int i) const {
    return static_cast<uint8_t>(i < 8 ? low_ >> (8 * i) : high_ >> (8 * (i - 8)));
  }

  friend constexpr bool operator==(StoredValue, StoredValue) = default;

 private:
  constexpr StoredValue(FloatFormat format, uint64_t low, uint64_t high)
      : format_(format), low_(low), high_(high) {}

  FloatFormat format_ = FloatFormat::kBinary64;
  uint64_t low_ = 0;
  uint64_t high_ = 0;
};

// What an encoding is. The last four occur in the 80-bit format only, whose
// integer bit is stored and can disagree with the exponent. In a format whose
// top exponent holds one NaN (E4M3) the other encodings there are normal.
enum class ValueClass {
  kZero,
  kSubnormal,
  kNormal,
  kInfinity,
  kQuietNaN,
  kSignallingNaN,
  kPseudoDenormal,  // exponent 0, integer bit 1: read as exponent 1 (denormal operand)
  kUnnormal,        // exponent 1 to 7FFE, integer bit 0 (significand 0 included): invalid operand
  kPseudoInfinity,  // exponent 7FFF, integer bit 0, fraction 0: invalid operand
  kPseudoNaN,       // exponent 7FFF, integer bit 0, fraction not 0: invalid operand
};

ValueClass Classify(StoredValue v);

// "zero", "subnormal", "normal", "infinity", "quiet NaN", "signalling NaN",
// "pseudo-denormal", "unnormal", "pseudo-infinity", "pseudo-NaN".
std::string_view ClassName(ValueClass c);

// The stored fields, as they are in the pattern.
struct StoredFields {
  bool sign;
  uint32_t exponent;  // the biased exponent field
  Uint128 fraction;   // the significand's bits after the integer bit
  // Stored in the 80-bit format; implied in the others, where it is 1
  // exactly when the exponent field is not 0.
  bool integer_bit;
};

// The class from fields already taken apart, with the format's facts.
ValueClass Classify(const FormatInfo& info, const StoredFields& f);

StoredFields Fields(StoredValue v);

// StoredFields put together again: the one packer of every format. Fields
// wider than their place are cut; the integer bit counts where it is stored.
StoredValue FromFields(FloatFormat format, bool sign, uint32_t exponent, Uint128 fraction,
                       bool integer_bit);

// The pattern as upper-case hexadecimal digits, most significant first, as
// many as the format's width needs (Info().hex_digits): binary64 7.0 ->
// "401C000000000000", tf32 1.0 -> "1FC00".
std::string HexView(StoredValue v);
// The same digits appended to out, without a string of their own: for
// writers of many values.
void AppendHexView(std::string& out, StoredValue v);

// The bits in groups of four, each group followed by one blank, as the
// window's binary field shows them: 40, 80 or 100 characters. The groups are
// those of the hexadecimal digits: a width that is no multiple of four
// begins with a shorter group (tf32: "101 1111 ...").
std::string BinaryView(StoredValue v);
void AppendBinaryView(std::string& out, StoredValue v);

// The lowest `count` bits of bits as "0" and "1", the highest first:
// (0b1011, 6) -> "001011".
void AppendBitText(std::string& out, Uint128 bits, int count);

// One pair of text bytes to one byte. Only 0-9, A-F and a-f are digits.
//   "3F" -> 0x3F, "aB" -> 0xAB     two digits
//   "F " -> 0x0F, "1G" -> 0x01     first digit alone, not shifted
//   " 1" -> 0x00, "-1" -> 0x00     first byte not a digit
uint8_t HexPairToByte(char first, char second);

// The window's lenient decoding for a format of any width: the text is padded
// on the right with "0" (or cut) to two digits per byte, and pair k of it
// gives byte bytes - k by the pair rule of HexPairToByte; bits above the
// format's width are dropped. Never fails.
//   ("3ff", kBinary32) -> 3FF00000, ("3fff8", kExtended) -> 3FFF8000000000000000
StoredValue DecodeHexPattern(std::string_view text, FloatFormat format);

// The rest is the x87 unit's: for float, double and the 80-bit format only.

// The x87 load (fld) of a stored value, exact. A binary32 or binary64
// signalling NaN raises kInvalid and loads quieted; a denormal raises
// kDenormal. An 80-bit pattern loads as it is, whatever its encoding, and
// raises nothing (the unit checks 80-bit operands when it computes with them).
FpResult<Extended> Load(StoredValue v);

// The x87 store (fstp) into a format: rounded to nearest-even on the format's
// grid, denormals included, overflow giving the infinity with kOverflow, a
// signalling NaN stored quieted with kInvalid (binary32 and binary64). An
// unnormal, pseudo-infinity or pseudo-NaN stores the format's indefinite
// (FFC00000, FFF8000000000000) with kInvalid. Into the 80-bit format the
// store is exact and raises nothing.
FpResult<StoredValue> Store(Extended x, FloatFormat format);

// Load and Store with the conditions checked against the environment: a
// trapped condition throws its error kind (EInvalidOp, EOverflow, ...) and
// nothing is returned.
Extended LoadValue(StoredValue v, FpEnvironment env = kProgramEnvironment);
StoredValue StoreValue(Extended x, FloatFormat format, FpEnvironment env = kProgramEnvironment);

// The window's step operation (codes 1 to 5, see steps.h) on a value of any
// format: load, combine with 1 or 2 in the wide format (64-bit significand),
// store back into the value's own format. Throws as the x87 unit would trap
// under env, and then leaves v unchanged; any other code does nothing. On the
// 80-bit format: a signalling NaN faults in the arithmetic, not at the load,
// so "-x" (fchs) changes its sign without a fault; unnormals, pseudo-infinities
// and pseudo-NaNs are invalid operands of +1, -1, x2 and /2.
void StepValue(int32_t code, StoredValue& v, FpEnvironment env = kProgramEnvironment);

// The same step with its exact result rounded once, straight to the value's
// format (what a unit rounding to the format's own precision gives), for
// comparison with the double rounding of StepValue. Faults as StepValue.
void StepValueRoundedOnce(int32_t code, StoredValue& v, FpEnvironment env = kProgramEnvironment);

// The window's 15-digit decimal text of the value (ValueToDecimalText and
// ExtendedToDecimalText). Throws EInvalidOp where loading or computing with
// the value faults: a binary32 or binary64 signalling NaN, an 80-bit
// unnormal, pseudo-infinity or pseudo-NaN.
std::string DecimalText(StoredValue v, char decimal_mark = '.');
// The same text appended to out (the same fault, out then untouched).
void AppendDecimalText(std::string& out, StoredValue v, char decimal_mark = '.');

}  // namespace duvrel
