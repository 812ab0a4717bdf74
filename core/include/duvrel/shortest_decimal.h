// The shortest decimal text that reads back to a stored value, and the
// quicker ways to it for the values read from decimal input and for long
// runs of one format's values. Integer arithmetic only, the same for all
// formats.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "duvrel/decimal_input.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/uint128.h"

namespace duvrel {

// The shortest decimal text that a correctly rounding reader (strtod, a C
// compiler; ReadCorrectlyRounded of duvrel/decimal_reading.h) reads back to
// the same value, written as std::to_chars writes a double or float without
// a format: the fewest digits, the one nearest the value among those, then
// the shorter of plain and scientific notation. binary64 0.1 -> "0.1", 1e22 -> "1e+22",
// 5e-324 -> "5e-324". An integer in plain notation keeps all its digits, as
// to_chars writes it: 2^70 -> "1180591620717411303424", not ...1300000.
// Specials as for ExactDecimal (duvrel/exact_decimal.h); nullopt likewise.
std::optional<std::string> ShortestDecimal(StoredValue v);

// The same appended to out, with no string of its own (a batch writes
// millions): false, and out as it was, where the value has none.
bool AppendShortestDecimal(std::string& out, StoredValue v);

// AppendShortestDecimal's text for a value that is known to be the correctly
// rounded reading of `number` (ReadCorrectlyRounded(number, v.Format())), as
// the values read from input are: where the number has at most 19
// significant digits and v's format is fine enough that no other number of
// as few digits reads back to v, those digits are the text, found without
// scaling v ("0.1" read into the 80-bit format -> "0.1", "2.50e3" ->
// "2500"). false, out as it was, where that does not decide (zeros and
// specials included) and for float's and double's layouts, whose own path
// is quicker; AppendShortestDecimal answers then. A v that is not the
// number's reading gets a wrong text. The number may come as a ShortDecimal,
// its digits already one integer.
namespace detail {
bool AppendShortestOfReading(std::string& out, StoredValue v, const DecimalNumber& number);
bool AppendShortestOfReading(std::string& out, StoredValue v, const ShortDecimal& number);
// Dragonbox (or to_chars) finds float's and double's texts in less time
// than the digits take to check (and this test is inline, as the callers
// of those formats ask for every value).
inline bool HasQuickerShortestPath(FloatFormat f) {
  return f.HasLayoutOf(FloatFormat::kBinary64) || f.HasLayoutOf(FloatFormat::kBinary32);
}
}  // namespace detail
inline bool AppendShortestOfShortReading(std::string& out, StoredValue v,
                                         const DecimalNumber& number) {
  return !detail::HasQuickerShortestPath(v.Format()) &&
         detail::AppendShortestOfReading(out, v, number);
}
inline bool AppendShortestOfShortReading(std::string& out, StoredValue v,
                                         const ShortDecimal& number) {
  return !detail::HasQuickerShortestPath(v.Format()) &&
         detail::AppendShortestOfReading(out, v, number);
}

// AppendShortestDecimal for the values of one format, each text kept once
// written where the format has at most 19 bits (tf32): a long run of values
// meets the format's patterns again and again (65,536 for the 16-bit
// formats, 256 for the 8-bit ones), and a kept text costs a copy. In wider
// formats (but float's and double's layouts, whose texts cost little) the
// normal powers of two, one a binade, are kept: they are the values' ulps,
// which a run meets as often as the binades, and whose texts, at the bottom
// of a binade, cost the most to find. Other values of wider
// formats, and values of another format, are written each time. The tables,
// 24 bytes a pattern and 48 a binade and sign, are taken at the first value
// kept as zeroed memory that the system provides page by page as entries
// come; the owner decides how long they live.
class ShortestDecimalTable {
 public:
  explicit ShortestDecimalTable(FloatFormat format);
  bool Append(std::string& out, StoredValue v);
  // Whether v's text is kept (or would be, once written). Asked for every
  // text, so the commonest answer, a significand that is no power of two's,
  // comes first.
  bool Keeps(StoredValue v) const {
    if (patterns_kept_) return v.Format() == format_;
    return powers_kept_ && PowerOfTwoIndex(v) != 0 && v.Format() == format_;
  }

 private:
  template <std::size_t kLength>
  struct Entry {
    uint8_t length;  // kNotYet, kNone, or the text's length
    std::array<char, kLength> text;
  };
  using PatternEntry = Entry<23>;
  using PowerEntry = Entry<47>;  // binary128's longest text has 42 characters
  struct Free {
    void operator()(void* p) const;
  };
  static constexpr uint8_t kNotYet = 0;
  static constexpr uint8_t kNone = 0xFF;
  static constexpr int kMaxBits = 19;
  // For a normal power of two of the table's format (a fraction of zeros;
  // the 80-bit format's integer bit set), its sign and biased exponent as
  // one index, which is never 0; for any other value 0, most of them told by
  // the first comparison.
  uint32_t PowerOfTwoIndex(StoredValue v) const {
    const Uint128 bits = v.Bits();
    if ((bits & significand_mask_) != power_significand_) return 0;
    const uint32_t top = (uint32_t{1} << format_.ExponentBits()) - 1;
    const auto biased = static_cast<uint32_t>(bits >> exponent_shift_) & top;
    if (biased == 0 || biased == top) return 0;
    const bool negative = (bits >> (exponent_shift_ + format_.ExponentBits()) & 1) != 0;
    return negative ? biased + top + 1 : biased;
  }
  template <std::size_t kLength>
  bool AppendKept(std::string& out, StoredValue v, Entry<kLength>& entry);
  FloatFormat format_;
  bool patterns_kept_;
  bool powers_kept_;
  int exponent_shift_;         // the exponent field's lowest bit
  Uint128 significand_mask_;   // the bits below it
  Uint128 power_significand_;  // those bits in a power of two
  std::unique_ptr<PatternEntry[], Free> patterns_;
  std::unique_ptr<PowerEntry[], Free> powers_;
};

}  // namespace duvrel
