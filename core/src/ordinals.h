// A stored value taken apart, and the places of the values of a format on
// the number line: ordinals in which neighbouring values are neighbouring
// integers, across binade edges and the denormals' edge alike. The units
// that step along the line, round onto it or write a value's texts all start
// here; this header includes none of them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "big_integer.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/uint128.h"

namespace duvrel::number_line {

enum class Kind { kFinite, kInfinity, kNaN, kNoValue };

// A stored value taken apart; a finite one is significand x 2^exponent.
struct Decoded {
  Kind kind;
  bool negative;
  Uint128 significand;
  int exponent;
};

// The 80-bit special encodings keep their stored exponent and integer bit
// here: a pseudo-denormal is 1.f x 2^(1 - bias), an unnormal 0.f x 2^(e - bias),
// the same arithmetic as for every other finite encoding.
inline Decoded Decode(StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const StoredFields f = Fields(v);
  switch (Classify(info, f)) {
    case ValueClass::kPseudoInfinity:
    case ValueClass::kPseudoNaN:
      return {Kind::kNoValue, f.sign, 0, 0};
    case ValueClass::kInfinity:
      return {Kind::kInfinity, f.sign, 0, 0};
    case ValueClass::kQuietNaN:
    case ValueClass::kSignallingNaN:
      return {Kind::kNaN, f.sign, 0, 0};
    default:
      break;
  }
  const Uint128 integer_bit = f.integer_bit ? info.integer_bit : 0;
  return {Kind::kFinite, f.sign, f.fraction | integer_bit,
          std::max<int>(static_cast<int>(f.exponent), 1) - info.bias - info.fraction_bits};
}

// The place of a magnitude among the format's values, 0 for zero: the biased
// exponent and the fraction of its canonical encoding, read as one integer
// (up to 127 bits). Neighbouring values have neighbouring ordinals across
// every binade edge, the denormals' one included, and the largest finite
// value's successor is the infinity (in E4M3, which has none, the NaN).
class Ordinals {
 public:
  explicit Ordinals(FloatFormat format)
      : format_(format),
        info_(InfoOf(format, scratch_)),
        lowest_exponent_(1 - info_.bias - info_.fraction_bits) {}
  // info_ may refer to this object's own scratch_.
  Ordinals(const Ordinals&) = delete;
  Ordinals& operator=(const Ordinals&) = delete;

  // One past the largest finite value: the infinity's ordinal, or in a format
  // whose top exponent holds finite values, that of its NaN.
  Uint128 Overflow() const {
    const Uint128 top = Uint128{info_.max_exponent} << info_.fraction_bits;
    return info_.top == TopExponent::kOneNaN ? top | info_.fraction_mask : top;
  }
  bool HasInfinity() const { return info_.top == TopExponent::kInfinitiesAndNaNs; }

  // significand x 2^exponent, a value of the format (canonical or not).
  Uint128 Of(Uint128 significand, int exponent) const {
    if (significand == 0) return 0;
    // Normalise: the leading bit goes up to the integer bit's place, as far
    // as the exponent allows; what stays below it is a denormal.
    const int shift =
        std::min(info_.precision - big::BitWidth(significand), exponent - lowest_exponent_);
    significand <<= shift;
    exponent -= shift;
    if (significand < info_.integer_bit) return significand;
    const Uint128 biased = static_cast<Uint128>(exponent - lowest_exponent_ + 1);
    return biased << info_.fraction_bits | (significand - info_.integer_bit);
  }

  // The value of an ordinal as significand x 2^exponent; the overflow
  // ordinal gives the value the next one would have (2^(emax + 1) in IEEE
  // formats).
  struct Value {
    Uint128 significand;
    int exponent;
  };
  Value ValueOf(Uint128 ordinal) const {
    const int biased = static_cast<int>(ordinal >> info_.fraction_bits);
    const Uint128 fraction = ordinal & info_.fraction_mask;
    return {fraction | (biased != 0 ? info_.integer_bit : 0),
            lowest_exponent_ + std::max(biased, 1) - 1};
  }

  StoredValue Encode(bool negative, Uint128 ordinal) const {
    const auto biased = static_cast<uint32_t>(ordinal >> info_.fraction_bits);
    return FromFields(format_, negative, biased, ordinal & info_.fraction_mask, biased != 0);
  }

  const FormatInfo& Info() const { return info_; }
  int LowestExponent() const { return lowest_exponent_; }

 private:
  FloatFormat format_;
  FormatInfo scratch_;  // the facts of a custom format, where info_ refers
  const FormatInfo& info_;
  int lowest_exponent_;  // of the last place of the denormals and the lowest binade
};

}  // namespace duvrel::number_line
