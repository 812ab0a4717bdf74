#include "duvrel/stored_value.h"

#include <array>
#include <cstring>

#include "duvrel/hex_pattern.h"

namespace duvrel {

namespace {

constexpr uint64_t LowMask(int bits) {
  return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

}  // namespace

StoredFields Fields(StoredValue v) {
  const FormatInfo info = Info(v.Format());
  if (info.explicit_integer_bit) {
    const Extended x = v.AsExtended();
    return {x.Sign(), static_cast<uint32_t>(x.BiasedExponent()), x.signif & ~Extended::kIntegerBit,
            (x.signif & Extended::kIntegerBit) != 0};
  }
  const uint64_t bits = v.Low();
  const int width = 8 * info.bytes;
  const uint32_t exponent =
      static_cast<uint32_t>((bits >> info.fraction_bits) & LowMask(info.exponent_bits));
  return {((bits >> (width - 1)) & 1) != 0, exponent, bits & LowMask(info.fraction_bits),
          exponent != 0};
}

ValueClass Classify(StoredValue v) {
  const FormatInfo info = Info(v.Format());
  const StoredFields f = Fields(v);
  const uint32_t max_exponent = static_cast<uint32_t>(LowMask(info.exponent_bits));
  // The quiet bit is the highest fraction bit in every format.
  const uint64_t quiet_bit = uint64_t{1} << (info.fraction_bits - 1);
  if (f.exponent == max_exponent) {
    if (info.explicit_integer_bit && !f.integer_bit) {
      return f.fraction == 0 ? ValueClass::kPseudoInfinity : ValueClass::kPseudoNaN;
    }
    if (f.fraction == 0) return ValueClass::kInfinity;
    return (f.fraction & quiet_bit) != 0 ? ValueClass::kQuietNaN : ValueClass::kSignallingNaN;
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

void AppendHexView(std::string& out, StoredValue v) {
  // Two digits a byte, looked up at once: a batch writes millions.
  static constexpr auto kPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (int b = 0; b < 256; ++b) {
      pairs[2 * b] = kDigits[b >> 4];
      pairs[2 * b + 1] = kDigits[b & 0xF];
    }
    return pairs;
  }();
  const int bytes = Info(v.Format()).bytes;
  char text[20];
  for (int i = 0; i < bytes; ++i) {
    std::memcpy(text + 2 * (bytes - 1 - i), &kPairs[2 * v.Byte(i)], 2);
  }
  out.append(text, 2 * static_cast<std::size_t>(bytes));
}

std::string HexView(StoredValue v) {
  std::string out;
  AppendHexView(out, v);
  return out;
}

std::string BinaryView(StoredValue v) {
  const int bytes = Info(v.Format()).bytes;
  std::string out;
  out.reserve(10 * static_cast<std::size_t>(bytes));
  for (int i = bytes - 1; i >= 0; --i) {
    out += ByteToBin(v.Byte(i));
    out.push_back(' ');
  }
  return out;
}

StoredValue DecodeHexPattern(std::string_view text, FloatFormat format) {
  // The working text: the first 2 x bytes of text, padded with "0".
  const int bytes = Info(format).bytes;
  std::array<char, 20> work;
  work.fill('0');
  text.copy(work.data(), 2 * static_cast<std::size_t>(bytes));

  uint64_t low = 0;
  uint16_t high = 0;
  for (int i = 0; i < bytes; ++i) {
    const int pos = 2 * (bytes - 1 - i);  // byte 0 from the last pair
    const uint8_t b = HexPairToByte(work[pos], work[pos + 1]);
    if (i < 8) {
      low |= uint64_t{b} << (8 * i);
    } else {
      high = static_cast<uint16_t>(high | (b << (8 * (i - 8))));
    }
  }
  switch (format) {
    case FloatFormat::kBinary32:
      return StoredValue::Binary32(static_cast<uint32_t>(low));
    case FloatFormat::kBinary64:
      return StoredValue::Binary64(low);
    case FloatFormat::kExtended:
      break;
  }
  return StoredValue::Extended80({low, high});
}

FpResult<Extended> Load(StoredValue v) {
  switch (v.Format()) {
    case FloatFormat::kBinary32:
      return LoadBinary32(static_cast<uint32_t>(v.Low()));
    case FloatFormat::kBinary64:
      return LoadBinary64(v.Low());
    case FloatFormat::kExtended:
      break;
  }
  // fldt copies the register's 80 bits as they are, whatever they encode.
  return {v.AsExtended(), {}};
}

FpResult<StoredValue> Store(Extended x, FloatFormat format) {
  switch (format) {
    case FloatFormat::kBinary32: {
      const FpResult<uint32_t> r = StoreBinary32(x);
      return {StoredValue::Binary32(r.value), r.conditions};
    }
    case FloatFormat::kBinary64: {
      const FpResult<uint64_t> r = StoreBinary64(x);
      return {StoredValue::Binary64(r.value), r.conditions};
    }
    case FloatFormat::kExtended:
      break;
  }
  return {StoredValue::Extended80(x), {}};  // fstpt: a copy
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
