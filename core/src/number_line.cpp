// Stepping along the number line: NextUp, NextDown and Ulp, and the ulp
// distances, all by the ordinals of ordinals.h. The common cases (a normal
// value inside its binade, two equal values) are answered from the encoding
// before any value is taken apart.
#include "duvrel/number_line.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "duvrel/float_format.h"
#include "duvrel/uint128.h"
#include "ordinals.h"

namespace duvrel {

namespace {

using number_line::Decode;
using number_line::Decoded;
using number_line::Kind;
using number_line::Ordinals;

// The signed ordinal of a value that is a number (finite or infinite).
std::optional<Int128> SignedOrdinal(StoredValue v) {
  const Decoded d = Decode(v);
  const Ordinals ordinals(v.Format());
  if (d.kind == Kind::kNaN || d.kind == Kind::kNoValue) return std::nullopt;
  const Uint128 ordinal =
      d.kind == Kind::kInfinity ? ordinals.Overflow() : ordinals.Of(d.significand, d.exponent);
  return d.negative ? -static_cast<Int128>(ordinal) : static_cast<Int128>(ordinal);
}

StoredValue Negated(StoredValue v) {
  // The sign is the pattern's top bit in every format.
  return StoredValue::FromBits(v.Format(), v.Bits() ^ Uint128{1} << (v.Format().Width() - 1));
}

// The biased exponent of a normal encoding (for the 80-bit format, with its
// integer bit set), or 0 for any other: the values whose neighbours and ulp
// follow from the exponent field alone.
uint32_t NormalExponent(const FormatInfo& info, Uint128 bits) {
  const auto biased = static_cast<uint32_t>((bits & info.exponent_mask) >>
                                            (info.fraction_bits + info.explicit_integer_bit));
  const bool integer_bit = !info.explicit_integer_bit || (bits & info.integer_bit) != 0;
  return biased != info.max_exponent && integer_bit ? biased : 0;
}

}  // namespace

std::optional<StoredValue> NextUp(StoredValue v) {
  // Most values: normal, with a fraction neither 0 nor all ones, so that the
  // neighbours on both sides share the binade and lie one pattern away.
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const Uint128 bits = v.Bits();
  const Uint128 fraction = bits & info.fraction_mask;
  if (NormalExponent(info, bits) != 0 && fraction != 0 && fraction != info.fraction_mask) {
    return StoredValue::FromBits(v.Format(), (bits & info.sign_mask) != 0 ? bits - 1 : bits + 1);
  }
  const Decoded d = Decode(v);
  const Ordinals ordinals(v.Format());
  switch (d.kind) {
    case Kind::kNaN:
    case Kind::kNoValue:
      return std::nullopt;
    case Kind::kInfinity:
      return d.negative ? ordinals.Encode(true, ordinals.Overflow() - 1)
                        : ordinals.Encode(false, ordinals.Overflow());
    case Kind::kFinite:
      break;
  }
  const Uint128 ordinal = ordinals.Of(d.significand, d.exponent);
  if (ordinal == 0) return ordinals.Encode(false, 1);
  // Towards zero a negative value ends at -0, as IEEE nextUp has it.
  if (d.negative) return ordinals.Encode(true, ordinal - 1);
  // Without infinities the largest finite value has nothing above it.
  if (ordinal + 1 == ordinals.Overflow() && !ordinals.HasInfinity()) return std::nullopt;
  return ordinals.Encode(false, ordinal + 1);
}

std::optional<StoredValue> NextDown(StoredValue v) {
  const std::optional<StoredValue> up = NextUp(Negated(v));
  if (!up) return std::nullopt;
  return Negated(*up);
}

std::optional<StoredValue> Ulp(StoredValue v) {
  const Ordinals ordinals(v.Format());
  const FormatInfo& info = ordinals.Info();
  // A normal encoding is its canonical one; the others are placed on the
  // number line first.
  int biased = static_cast<int>(NormalExponent(info, v.Bits()));
  if (biased == 0) {
    const Decoded d = Decode(v);
    if (d.kind != Kind::kFinite) return std::nullopt;
    biased = static_cast<int>(ordinals.Of(d.significand, d.exponent) >> info.fraction_bits);
  }
  // The spacing in the binade of the canonical encoding, whose last place
  // the denormals share with the lowest binade: 2^(max(biased, 1) - 1) in
  // units of the smallest denormal.
  const int place = std::max(biased, 1) - 1;
  if (place < info.fraction_bits) return ordinals.Encode(false, Uint128{1} << place);
  return ordinals.Encode(false, Uint128(place - info.fraction_bits + 1) << info.fraction_bits);
}

bool AppendUlpDistance(std::string& out, StoredValue a, StoredValue b) {
  if (a.Format() != b.Format()) return false;
  if (a == b) {  // the usual answer, where a reading or a rounding agrees
    const Kind kind = Decode(a).kind;
    if (kind == Kind::kNaN || kind == Kind::kNoValue) return false;
    out += '0';
    return true;
  }
  const std::optional<Int128> oa = SignedOrdinal(a);
  const std::optional<Int128> ob = SignedOrdinal(b);
  if (!oa || !ob) return false;
  // Each ordinal is below 2^127, so the magnitude of their difference fits
  // an unsigned 128-bit number, though the difference may not fit a signed one.
  const bool negative = *oa < *ob;
  const auto magnitude = [](Int128 x) { return x < 0 ? Uint128(-x) : Uint128(x); };
  const bool same_side = (*oa < 0) == (*ob < 0);
  Uint128 d = same_side ? (magnitude(*oa) > magnitude(*ob) ? magnitude(*oa) - magnitude(*ob)
                                                           : magnitude(*ob) - magnitude(*oa))
                        : magnitude(*oa) + magnitude(*ob);
  if (negative) out += '-';
  // The last digits nineteen at a time while the count needs more than 64
  // bits (twice at most: 2^128 < 10^39), the first ones in 64 bits. The
  // division leaves at least 1 in front: more than 2^64 > 10^19 was divided.
  char digits[40];
  char* end = digits + sizeof digits;
  char* at = end;
  constexpr uint64_t kTen19 = 10000000000000000000u;
  while ((d >> 64) != 0) {
    auto low = static_cast<uint64_t>(d % kTen19);
    d /= kTen19;
    for (int i = 0; i < 19; ++i, low /= 10) *--at = static_cast<char>('0' + low % 10);
  }
  char first[20];
  out.append(first, std::to_chars(first, first + sizeof first, static_cast<uint64_t>(d)).ptr);
  out.append(at, end);
  return true;
}

std::optional<std::string> UlpDistanceText(StoredValue a, StoredValue b) {
  std::string text;
  if (!AppendUlpDistance(text, a, b)) return std::nullopt;
  return text;
}

std::optional<int64_t> UlpDistance(StoredValue a, StoredValue b) {
  if (a.Format() != b.Format()) return std::nullopt;
  const std::optional<Int128> oa = SignedOrdinal(a);
  const std::optional<Int128> ob = SignedOrdinal(b);
  if (!oa || !ob) return std::nullopt;
  const Int128 distance = *oa - *ob;
  if (distance < std::numeric_limits<int64_t>::min() ||
      distance > std::numeric_limits<int64_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int64_t>(distance);
}

}  // namespace duvrel
