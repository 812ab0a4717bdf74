// Binary to hex-float text: the C literal of a value, written from its
// fields, which hold its hex digits already.
#include "duvrel/hex_float_writing.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>

#include "duvrel/float_format.h"
#include "duvrel/uint128.h"
#include "ordinals.h"
#include "text_layout.h"

namespace duvrel {

using number_line::Decode;
using number_line::Decoded;
using number_line::Kind;
using text_layout::SpecialText;

bool AppendHexFloat(std::string& out, StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const StoredFields f = Fields(v);
  // Below the top exponent every encoding is finite.
  if (f.exponent == info.max_exponent) {
    const Decoded d = Decode(v);
    if (d.kind != Kind::kFinite) {
      const char* special = SpecialText(d);
      if (special != nullptr) out += special;
      return special != nullptr;
    }
  }
  // At most "-0x1." and 28 hex digits (binary128's 112 fraction bits), then
  // "p-16494".
  char text[48];
  char* p = text;
  if (f.sign) *p++ = '-';
  *p++ = '0';
  *p++ = 'x';
  *p++ = f.integer_bit ? '1' : '0';
  // The fraction, padded with zero bits on the right to whole hex digits,
  // without the zero digits that end it.
  const int pad = (4 - info.fraction_bits % 4) % 4;
  Uint128 fraction = f.fraction << pad;
  if (fraction != 0) {
    const auto low = static_cast<uint64_t>(fraction);
    const int zero_bits = low != 0 ? std::countr_zero(low)
                                   : 64 + std::countr_zero(static_cast<uint64_t>(fraction >> 64));
    fraction >>= zero_bits / 4 * 4;
    const int hex_digits = (info.fraction_bits + pad - zero_bits / 4 * 4) / 4;
    *p++ = '.';
    char* const end = p + hex_digits;
    for (char* q = end; q > p; fraction >>= 64) {
      auto word = static_cast<uint64_t>(fraction);
      for (int i = 0; i < 16 && q > p; ++i, word >>= 4) *--q = "0123456789abcdef"[word & 0xF];
    }
    p = end;
  }
  const bool zero = f.exponent == 0 && !f.integer_bit && f.fraction == 0;
  const int exponent = zero ? 0 : std::max<int>(static_cast<int>(f.exponent), 1) - info.bias;
  *p++ = 'p';
  *p++ = exponent < 0 ? '-' : '+';
  p = std::to_chars(p, text + sizeof text, exponent < 0 ? -exponent : exponent).ptr;
  out.append(text, p);
  return true;
}

std::optional<std::string> HexFloat(StoredValue v) {
  std::string text;
  if (!AppendHexFloat(text, v)) return std::nullopt;
  return text;
}

}  // namespace duvrel
