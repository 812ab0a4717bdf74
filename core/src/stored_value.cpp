#include "duvrel/stored_value.h"

#include <array>
#include <bit>
#include <cstring>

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

StoredFields Fields(StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const Uint128 bits = v.Bits();
  const auto exponent = static_cast<uint32_t>((bits & info.exponent_mask) >>
                                              (info.fraction_bits + info.explicit_integer_bit));
  const bool integer_bit =
      info.explicit_integer_bit ? (bits & info.integer_bit) != 0 : exponent != 0;
  return {(bits & info.sign_mask) != 0, exponent, bits & info.fraction_mask, integer_bit};
}

StoredValue FromFields(FloatFormat format, bool sign, uint32_t exponent, Uint128 fraction,
                       bool integer_bit) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(format, scratch);
  const int shift = info.fraction_bits + (info.explicit_integer_bit ? 1 : 0);
  Uint128 bits =
      (Uint128{exponent} << shift & info.exponent_mask) | (fraction & info.fraction_mask);
  if (sign) bits |= info.sign_mask;
  if (info.explicit_integer_bit && integer_bit) bits |= info.integer_bit;
  return StoredValue::FromBits(format, bits);
}

ValueClass Classify(StoredValue v) {
  FormatInfo scratch;
  return Classify(InfoOf(v.Format(), scratch), Fields(v));
}

ValueClass Classify(const FormatInfo& info, const StoredFields& f) {
  if (f.exponent == info.max_exponent) {
    if (info.top == TopExponent::kOneNaN) {
      // Finite but for the one encoding with every fraction bit set.
      if (f.fraction != info.fraction_mask) return ValueClass::kNormal;
      return ValueClass::kQuietNaN;
    }
    if (info.explicit_integer_bit && !f.integer_bit) {
      return f.fraction == 0 ? ValueClass::kPseudoInfinity : ValueClass::kPseudoNaN;
    }
    if (f.fraction == 0) return ValueClass::kInfinity;
    // The quiet bit is the highest fraction bit in every format.
    return (f.fraction & info.quiet_bit) != 0 ? ValueClass::kQuietNaN : ValueClass::kSignallingNaN;
  }
  if (f.exponent == 0) {
    if (f.integer_bit) return ValueClass::kPseudoDenormal;
    return f.fraction == 0 ? ValueClass::kZero : ValueClass::kSubnormal;
  }
  return f.integer_bit ? ValueClass::kNormal : ValueClass::kUnnormal;
}

std::string_view ClassName(ValueClass c) {
  switch (c) {
    case ValueClass::kZero:
      return "zero";
    case ValueClass::kSubnormal:
      return "subnormal";
    case ValueClass::kNormal:
      return "normal";
    case ValueClass::kInfinity:
      return "infinity";
    case ValueClass::kQuietNaN:
      return "quiet NaN";
    case ValueClass::kSignallingNaN:
      return "signalling NaN";
    case ValueClass::kPseudoDenormal:
      return "pseudo-denormal";
    case ValueClass::kUnnormal:
      return "unnormal";
    case ValueClass::kPseudoInfinity:
      return "pseudo-infinity";
    case ValueClass::kPseudoNaN:
      break;
  }
  return "pseudo-NaN";
}

namespace {

// The 16 hex digits of a 64-bit word, most significant first, as eight
// bytes each: every nibble spread into a byte of its own, then turned into
// its digit by arithmetic on all of them at once. A batch writes millions
// of patterns, and this costs a few dozen instructions where a digit at a
// time costs a hundred or more.
uint64_t HexDigitsOfHalf(uint32_t half) {
  uint64_t v = half;
  v = (v | v << 16) & 0x0000FFFF0000FFFF;
  v = (v | v << 8) & 0x00FF00FF00FF00FF;
  v = (v | v << 4) & 0x0F0F0F0F0F0F0F0F;  // nibble i in byte i, from the lowest
  // 1 in each byte whose nibble is 10 or more: 'A' is 7 places after '9' + 1.
  const uint64_t letters = ((v + 0x0606060606060606) >> 4) & 0x0101010101010101;
  v += 0x3030303030303030 + letters * 7;
  // The most significant digit goes first in memory.
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

void WriteHexWord(char* at, uint64_t word) {
  const uint64_t high = HexDigitsOfHalf(static_cast<uint32_t>(word >> 32));
  const uint64_t low = HexDigitsOfHalf(static_cast<uint32_t>(word));
  std::memcpy(at, &high, 8);
  std::memcpy(at + 8, &low, 8);
}

}  // namespace

void AppendHexView(std::string& out, StoredValue v) {
  // The digits of both words, of which the last (width + 3) / 4 are the
  // pattern's: the bits above the width are 0. tf32's five digits are the
  // 19 bits with a 0 in front.
  const int hex_digits = (v.Format().Width() + 3) / 4;
  char text[32];
  WriteHexWord(text + 16, v.Low());
  if (hex_digits > 16) WriteHexWord(text, v.High());
  out.append(text + 32 - hex_digits, static_cast<std::size_t>(hex_digits));
}

std::string HexView(StoredValue v) {
  std::string out;
  AppendHexView(out, v);
  return out;
}

namespace {

// "0000" to "1111": bit texts are written four bits at a time, from the
// lowest, in place from the end (a batch writes millions).
constexpr auto kNibbleTexts = [] {
  std::array<std::array<char, 4>, 16> t{};
  for (std::size_t n = 0; n < 16; ++n) {
    for (std::size_t b = 0; b < 4; ++b) t[n][b] = static_cast<char>('0' + (n >> (3 - b) & 1));
  }
  return t;
}();

// The lowest `count` bits of bits ending at end, each group of four
// followed by `gap` blanks; returns where the text begins.
char* WriteBitsBackwards(char* end, Uint128 bits, int count, int gap) {
  auto low = static_cast<uint64_t>(bits);
  auto high = static_cast<uint64_t>(bits >> 64);
  int left = count;
  for (; left >= 4; left -= 4) {
    end -= gap + 4;
    std::memcpy(end, kNibbleTexts[low & 0xF].data(), 4);
    low = low >> 4 | high << 60;
    high >>= 4;
  }
  if (left > 0) end -= gap;
  for (; left > 0; --left, low >>= 1) *--end = static_cast<char>('0' + (low & 1));
  return end;
}

}  // namespace

void AppendBitText(std::string& out, Uint128 bits, int count) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(count));
  WriteBitsBackwards(out.data() + out.size(), bits, count, 0);
}

void AppendBinaryView(std::string& out, StoredValue v) {
  const int width = v.Format().Width();
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width + (width + 3) / 4), ' ');
  WriteBitsBackwards(out.data() + out.size(), v.Bits(), width, 1);
}

std::string BinaryView(StoredValue v) {
  std::string out;
  AppendBinaryView(out, v);
  return out;
}

StoredValue DecodeHexPattern(std::string_view text, FloatFormat format) {
  // The working text: the first 2 x bytes of text, padded with "0".
  const int bytes = Info(format).bytes;
  std::array<char, 32> work;
  work.fill('0');
  text.copy(work.data(), 2 * static_cast<std::size_t>(bytes));

  Uint128 bits = 0;
  for (int i = 0; i < bytes; ++i) {
    const int pos = 2 * (bytes - 1 - i);  // byte 0 from the last pair
    bits |= Uint128{HexPairToByte(work[static_cast<std::size_t>(pos)],
                                  work[static_cast<std::size_t>(pos + 1)])}
            << (8 * i);
  }
  return StoredValue::FromBits(format, bits);
}

FpResult<Extended> Load(StoredValue v) {
  if (v.Format() == FloatFormat::kBinary32) return LoadBinary32(static_cast<uint32_t>(v.Low()));
  if (v.Format() == FloatFormat::kBinary64) return LoadBinary64(v.Low());
  // fldt copies the register's 80 bits as they are, whatever they encode.
  return {v.AsExtended(), {}};
}

FpResult<StoredValue> Store(Extended x, FloatFormat format) {
  // The kind alone tells the x87's formats apart (every field of a format
  // compared would cost more than the store's own work on a short path).
  switch (format.GetKind()) {
    case FloatFormat::Kind::kBinary32: {
      const FpResult<uint32_t> r = StoreBinary32(x);
      return {StoredValue::Binary32(r.value), r.conditions};
    }
    case FloatFormat::Kind::kBinary64: {
      const FpResult<uint64_t> r = StoreBinary64(x);
      return {StoredValue::Binary64(r.value), r.conditions};
    }
    default:
      return {StoredValue::Extended80(x), {}};  // fstpt: a copy
  }
}

Extended LoadValue(StoredValue v, FpEnvironment env) {
  const FpResult<Extended> r = Load(v);
  CheckFaults(r.conditions, env);
  return r.value;
}

StoredValue StoreValue(Extended x, FloatFormat format, FpEnvironment env) {
  const FpResult<StoredValue> r = Store(x, format);
  CheckFaults(r.conditions, env);
  return r.value;
}

}  // namespace duvrel
