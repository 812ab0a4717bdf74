// Binary floating-point formats, each one described once: the widths of its
// fields, its bias and how its largest exponent is used. Masks, classes,
// widths, rounding, neighbours and texts all follow from the description.
// The x87 unit stores three of them to memory (float, double and its own
// 80-bit format); the others are the formats people use beside them today.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "duvrel/uint128.h"

namespace duvrel {

// What the exponent field of all ones holds.
enum class TopExponent : uint8_t {
  kInfinitiesAndNaNs,  // IEEE 754: infinity with a zero fraction, NaNs otherwise
  kOneNaN,             // finite values, but for one NaN per sign with every
                       // fraction bit set (the OCP 8-bit E4M3): no infinities
};

class FloatFormat {
 public:
  // The formats by name. kCustom: any IEEE 754-style format eXmY. (A word
  // wide, so that a FloatFormat fills eight bytes and travels whole in one
  // register, not rebuilt byte by byte at every call.)
  enum class Kind : uint32_t {
    kBinary32,   // float: e8m23
    kBinary64,   // double: e11m52
    kExtended,   // the x87's 80-bit format: e15m63 with an explicit integer bit
    kBinary16,   // half: e5m10
    kBfloat16,   // e8m7
    kTf32,       // e8m10 in 19 bits
    kE5M2,       // OCP FP8 E5M2, IEEE 754-style
    kE4M3,       // OCP FP8 E4M3: no infinities, one NaN per sign, largest finite 448
    kBinary128,  // quad: e15m112
    kCustom,
  };

  static const FloatFormat kBinary32;
  static const FloatFormat kBinary64;
  static const FloatFormat kExtended;
  static const FloatFormat kBinary16;
  static const FloatFormat kBfloat16;
  static const FloatFormat kTf32;
  static const FloatFormat kE5M2;
  static const FloatFormat kE4M3;
  static const FloatFormat kBinary128;

  // The limits of eXmY.
  static constexpr int kMinExponentBits = 2;
  static constexpr int kMaxExponentBits = 15;
  static constexpr int kMinFractionBits = 1;
  static constexpr int kMaxFractionBits = 112;

  // eXmY: an IEEE 754-style format with X exponent bits and Y fraction bits,
  // bias 2^(X-1) - 1; nullopt outside the limits.
  static constexpr std::optional<FloatFormat> Custom(int exponent_bits, int fraction_bits) {
    if (exponent_bits < kMinExponentBits || exponent_bits > kMaxExponentBits ||
        fraction_bits < kMinFractionBits || fraction_bits > kMaxFractionBits) {
      return std::nullopt;
    }
    return FloatFormat(Kind::kCustom, exponent_bits, fraction_bits, false,
                       TopExponent::kInfinitiesAndNaNs);
  }

  constexpr Kind GetKind() const { return kind_; }
  constexpr int ExponentBits() const { return exponent_bits_; }
  // The significand's bits after its integer bit.
  constexpr int FractionBits() const { return fraction_bits_; }
  constexpr bool ExplicitIntegerBit() const { return explicit_integer_bit_; }
  constexpr TopExponent Top() const { return top_; }
  constexpr int Bias() const { return (1 << (exponent_bits_ - 1)) - 1; }
  // The width of a pattern: sign, exponent, (explicit integer bit,) fraction.
  constexpr int Width() const {
    return 1 + exponent_bits_ + (explicit_integer_bit_ ? 1 : 0) + fraction_bits_;
  }
  // One of the three formats the x87 unit loads and stores; its programs
  // read, step and round through the unit's 64-bit significand.
  constexpr bool IsX87() const {
    return kind_ == Kind::kBinary32 || kind_ == Kind::kBinary64 || kind_ == Kind::kExtended;
  }

  // The same fields as another format's, whatever the names: e11m52 has
  // binary64's layout, so the standard library's binary64 readers and
  // writers serve it.
  constexpr bool HasLayoutOf(FloatFormat of) const {
    return exponent_bits_ == of.exponent_bits_ && fraction_bits_ == of.fraction_bits_ &&
           explicit_integer_bit_ == of.explicit_integer_bit_ && top_ == of.top_;
  }

  friend constexpr bool operator==(FloatFormat, FloatFormat) = default;

 private:
  constexpr FloatFormat(Kind kind, int exponent_bits, int fraction_bits, bool explicit_integer_bit,
                        TopExponent top)
      : kind_(kind),
        exponent_bits_(static_cast<uint8_t>(exponent_bits)),
        fraction_bits_(static_cast<uint8_t>(fraction_bits)),
        explicit_integer_bit_(explicit_integer_bit),
        top_(top) {}

  Kind kind_;
  uint8_t exponent_bits_;
  uint8_t fraction_bits_;
  bool explicit_integer_bit_;
  TopExponent top_;
};

inline constexpr FloatFormat FloatFormat::kBinary32{Kind::kBinary32, 8, 23, false,
                                                    TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kBinary64{Kind::kBinary64, 11, 52, false,
                                                    TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kExtended{Kind::kExtended, 15, 63, true,
                                                    TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kBinary16{Kind::kBinary16, 5, 10, false,
                                                    TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kBfloat16{Kind::kBfloat16, 8, 7, false,
                                                    TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kTf32{Kind::kTf32, 8, 10, false,
                                                TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kE5M2{Kind::kE5M2, 5, 2, false,
                                                TopExponent::kInfinitiesAndNaNs};
inline constexpr FloatFormat FloatFormat::kE4M3{Kind::kE4M3, 4, 3, false, TopExponent::kOneNaN};
inline constexpr FloatFormat FloatFormat::kBinary128{Kind::kBinary128, 15, 112, false,
                                                     TopExponent::kInfinitiesAndNaNs};

// What follows from a format's description: its name, widths and masks. The
// pattern of a value is one number of `bits` bits: sign, exponent field,
// (explicit integer bit,) fraction, from the most significant bit down.
struct FormatInfo {
  std::string_view name;  // "float", "double", "extended", "half", ..., "e5m10"
  int bits;               // 32, 64, 80, 16, 16, 19, 8, 8, 128
  int bytes;              // the bytes that hold them: 4, 8, 10, 2, 2, 3, 1, 1, 16
  int hex_digits;         // the digits of the pattern: 8, 16, 20, 4, 4, 5, 2, 2, 32
  int exponent_bits;      // 8, 11, 15, ...
  int fraction_bits;      // 23, 52, 63, ...: the significand's bits after its integer bit
  int precision;          // fraction_bits + 1
  int bias;               // 127, 1023, 16383, ...
  bool explicit_integer_bit;
  TopExponent top;
  uint32_t max_exponent;  // the exponent field of all ones
  Uint128 sign_mask;
  Uint128 exponent_mask;
  Uint128 integer_bit;    // of the significand: 1 << fraction_bits (stored in
                          // the pattern only where explicit_integer_bit)
  Uint128 fraction_mask;  // integer_bit - 1
  Uint128 quiet_bit;      // the highest fraction bit
};

namespace format_detail {

// "eXmY" for every custom format, kept as constants so that a name never
// outlives its text.
inline constexpr int kNameSize = 8;
using CustomName = std::array<char, kNameSize>;
constexpr CustomName MakeCustomName(int x, int y) {
  CustomName n{};
  int i = 0;
  n[static_cast<std::size_t>(i++)] = 'e';
  if (x >= 10) n[static_cast<std::size_t>(i++)] = static_cast<char>('0' + x / 10);
  n[static_cast<std::size_t>(i++)] = static_cast<char>('0' + x % 10);
  n[static_cast<std::size_t>(i++)] = 'm';
  if (y >= 100) n[static_cast<std::size_t>(i++)] = static_cast<char>('0' + y / 100);
  if (y >= 10) n[static_cast<std::size_t>(i++)] = static_cast<char>('0' + y / 10 % 10);
  n[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
  return n;
}
inline constexpr int kCustomCount =
    (FloatFormat::kMaxExponentBits - FloatFormat::kMinExponentBits + 1) *
    (FloatFormat::kMaxFractionBits - FloatFormat::kMinFractionBits + 1);
inline constexpr auto kCustomNames = [] {
  std::array<CustomName, kCustomCount> names{};
  for (int x = FloatFormat::kMinExponentBits; x <= FloatFormat::kMaxExponentBits; ++x) {
    for (int y = FloatFormat::kMinFractionBits; y <= FloatFormat::kMaxFractionBits; ++y) {
      names[static_cast<std::size_t>((x - FloatFormat::kMinExponentBits) *
                                         FloatFormat::kMaxFractionBits +
                                     (y - FloatFormat::kMinFractionBits))] = MakeCustomName(x, y);
    }
  }
  return names;
}();

constexpr std::string_view Name(FloatFormat f) {
  switch (f.GetKind()) {
    case FloatFormat::Kind::kBinary32:
      return "float";
    case FloatFormat::Kind::kBinary64:
      return "double";
    case FloatFormat::Kind::kExtended:
      return "extended";
    case FloatFormat::Kind::kBinary16:
      return "half";
    case FloatFormat::Kind::kBfloat16:
      return "bfloat16";
    case FloatFormat::Kind::kTf32:
      return "tf32";
    case FloatFormat::Kind::kE5M2:
      return "e5m2";
    case FloatFormat::Kind::kE4M3:
      return "e4m3";
    case FloatFormat::Kind::kBinary128:
      return "quad";
    case FloatFormat::Kind::kCustom:
      break;
  }
  const CustomName& n = kCustomNames[static_cast<std::size_t>(
      (f.ExponentBits() - FloatFormat::kMinExponentBits) * FloatFormat::kMaxFractionBits +
      (f.FractionBits() - FloatFormat::kMinFractionBits))];
  std::size_t length = 0;
  while (length < n.size() && n[length] != '\0') ++length;
  return std::string_view(n.data(), length);
}

}  // namespace format_detail

namespace format_detail {

constexpr FormatInfo Compute(FloatFormat f) {
  FormatInfo i{};
  i.name = format_detail::Name(f);
  i.exponent_bits = f.ExponentBits();
  i.fraction_bits = f.FractionBits();
  i.precision = i.fraction_bits + 1;
  i.bias = f.Bias();
  i.explicit_integer_bit = f.ExplicitIntegerBit();
  i.top = f.Top();
  i.bits = 1 + i.exponent_bits + (i.explicit_integer_bit ? 1 : 0) + i.fraction_bits;
  i.bytes = (i.bits + 7) / 8;
  i.hex_digits = (i.bits + 3) / 4;
  i.max_exponent = (uint32_t{1} << i.exponent_bits) - 1;
  i.integer_bit = Uint128{1} << i.fraction_bits;
  i.fraction_mask = i.integer_bit - 1;
  i.quiet_bit = Uint128{1} << (i.fraction_bits - 1);
  const int exponent_shift = i.fraction_bits + (i.explicit_integer_bit ? 1 : 0);
  i.exponent_mask = Uint128{i.max_exponent} << exponent_shift;
  i.sign_mask = Uint128{1} << (i.bits - 1);
  return i;
}

// The named formats' facts, worked out once by the compiler: a value's every
// view asks for them, millions of times in a batch.
inline constexpr FormatInfo kNamedInfo[] = {
    Compute(FloatFormat::kBinary32),  Compute(FloatFormat::kBinary64),
    Compute(FloatFormat::kExtended),  Compute(FloatFormat::kBinary16),
    Compute(FloatFormat::kBfloat16),  Compute(FloatFormat::kTf32),
    Compute(FloatFormat::kE5M2),      Compute(FloatFormat::kE4M3),
    Compute(FloatFormat::kBinary128),
};

}  // namespace format_detail

constexpr FormatInfo Info(FloatFormat f) {
  if (f.GetKind() == FloatFormat::Kind::kCustom) return format_detail::Compute(f);
  return format_detail::kNamedInfo[static_cast<std::size_t>(f.GetKind())];
}

// The same without a copy where the facts are constants: a reference into
// the named formats' table, or to scratch, filled for a custom format.
inline const FormatInfo& InfoOf(FloatFormat f, FormatInfo& scratch) {
  if (f.GetKind() != FloatFormat::Kind::kCustom) {
    return format_detail::kNamedInfo[static_cast<std::size_t>(f.GetKind())];
  }
  scratch = format_detail::Compute(f);
  return scratch;
}

}  // namespace duvrel
