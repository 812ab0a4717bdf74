// The decimal reader against a second reader that does each arithmetic step
// on the hardware x87 unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "compare_cases.h"
#include "duvrel/binary_bits.h"
#include "duvrel/decimal_input.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_register.h"
#include "hex_text.h"
#include "x87_decimal_reference.h"
#include "x87_reference.h"

namespace duvrel {
namespace {

// Leading digits of numbers at the edges of the two formats, so that many
// texts land right next to a boundary instead of somewhere in between.
constexpr const char* kEdgeDigits[] = {
    "17976931348623157",          // largest binary64
    "179769313486231580793728",   // its overflow threshold at the store
    "22250738585072014",          // smallest normal binary64
    "4940656458412465441765687",  // smallest denormal binary64
    "24703282292062327208828",    // half of it
    "118973149535723176502",      // largest wide value
    "36451995318824746025",       // smallest wide denormal
    "9007199254740993",           // 2^53 + 1
    "18446744073709551615",       // 2^64 - 1
    "5",
    "25",
    "9999999999999999999999999",
    "34028234663852886",  // largest binary32
    "34028235677973366",  // its overflow threshold at the store
    "11754943508222875",  // smallest normal binary32
    "1401298464324817",   // smallest denormal binary32
    "7006492321624085",   // half of it
    "16777217",           // 2^24 + 1
};

// Decimal magnitudes near which the formats overflow or run out of bits.
constexpr int kEdgeMagnitudes[] = {308, -308, -324,  -323, -310,  4932, 4931, -4951, -4932, -4966,
                                   19,  0,    -5000, 4999, -4999, 38,   39,   -38,   -45,   -46};

class TextMaker {
 public:
  explicit TextMaker(uint64_t seed) : rng_(seed) {}

  std::string Make(char mark) {
    std::string text;
    if (OneIn(8)) text.append(Below(3) + 1, ' ');
    if (OneIn(3)) text += OneIn(2) ? '-' : '+';

    const std::string digits = Digits();
    // The mark goes anywhere from before the first digit to after the last,
    // or nowhere.
    const int mark_at = OneIn(4) ? -1 : Below(static_cast<int>(digits.size()) + 1);
    int integer_digits = mark_at < 0 ? static_cast<int>(digits.size()) : mark_at;
    for (size_t i = 0; i < digits.size() && digits[i] == '0' && integer_digits > 0; ++i) {
      --integer_digits;  // leading zeros do not make the number larger
    }
    for (int i = 0; i <= static_cast<int>(digits.size()); ++i) {
      if (i == mark_at) text += mark;
      if (i < static_cast<int>(digits.size())) text += digits[i];
    }

    if (!OneIn(10)) {
      text += OneIn(2) ? 'e' : 'E';
      int exponent;
      if (OneIn(3)) {
        exponent = Below(10401) - 5200;
      } else {
        const int magnitude = kEdgeMagnitudes[Below(std::size(kEdgeMagnitudes))];
        exponent = magnitude - integer_digits + 1 + Below(7) - 3;
      }
      if (exponent < 0) {
        text += '-';
      } else if (OneIn(2)) {
        text += '+';
      }
      if (OneIn(8)) text.append(Below(3) + 1, '0');
      if (exponent != 0 || !OneIn(4)) text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    if (OneIn(8)) text.append(Below(3) + 1, ' ');
    if (OneIn(32)) Mutate(text, mark);
    return text;
  }

 private:
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

  // 1 to 40 digits (now and then none), uniform, in long runs of 0 or 9, or
  // after the leading digits of an edge value; sometimes with leading zeros.
  std::string Digits() {
    if (OneIn(200)) return {};
    const int count = Below(40) + 1;
    std::string d;
    if (OneIn(4)) d.append(Below(5) + 1, '0');
    switch (Below(4)) {
      case 0:
        d += kEdgeDigits[Below(std::size(kEdgeDigits))];
        break;
      case 1: {
        const char run = OneIn(2) ? '0' : '9';
        const int prefix = Below(count) + 1;
        for (int i = 0; i < prefix; ++i) d += static_cast<char>('0' + Below(10));
        d.append(count - prefix, run);
        if (OneIn(2)) d += static_cast<char>('0' + Below(10));
        break;
      }
      default:
        for (int i = 0; i < count; ++i) d += static_cast<char>('0' + Below(10));
    }
    if (OneIn(4)) d.append(Below(5) + 1, '0');
    if (d.size() > 40) d.resize(40);
    return d;
  }

  // A byte replaced, inserted or dropped, mostly one that means something
  // to the syntax.
  void Mutate(std::string& text, char mark) {
    static constexpr char kBytes[] = " +-.,eE0159x\t\x82";
    char b = kBytes[Below(sizeof kBytes - 1)];
    if (OneIn(8)) b = mark;
    const int at = Below(static_cast<int>(text.size()) + 1);
    switch (Below(3)) {
      case 0:
        if (at < static_cast<int>(text.size())) {
          text[at] = b;
          break;
        }
        [[fallthrough]];
      case 1:
        text.insert(text.begin() + at, b);
        break;
      default:
        if (at < static_cast<int>(text.size())) text.erase(text.begin() + at);
    }
  }

  std::mt19937_64 rng_;
};

// What the store made of a text's wide value, once it matched the unit's.
enum class Stored { kOverflow, kBelowNormal, kNormal, kMismatch };

// Reads CompareCases() fixed-seed texts with TextToExtended and on the unit,
// hands each wide value the two agree on to store (which compares the store
// into one format with the unit's and reports any mismatch itself), and
// prints what became of the texts.
template <typename Store>
void CompareReadings(uint64_t seed, const char* format_name, Store store) {
  const int texts = CompareCases();
  TextMaker maker(seed);
  int rejected = 0, store_overflow = 0, below_normal = 0, normal = 0, mismatches = 0;

  for (int i = 0; i < texts && mismatches < 20; ++i) {
    const char mark = i % 16 == 0 ? ',' : '.';
    const std::string text = maker.Make(mark);

    const std::optional<Extended> expected = x87::ReadDecimal(text, mark);
    std::optional<Extended> got;
    try {
      got = TextToExtended(text, mark);
    } catch (const EConvertError&) {
    }
    if (got != expected) {
      ++mismatches;
      ADD_FAILURE() << "text \"" << Escaped(text) << "\" mark '" << mark << "' got "
                    << HexOrRejected(got) << " expected " << HexOrRejected(expected);
      continue;
    }
    if (!expected) {
      ++rejected;
      continue;
    }
    switch (store(text, *got)) {
      case Stored::kOverflow:
        ++store_overflow;
        break;
      case Stored::kBelowNormal:
        ++below_normal;
        break;
      case Stored::kNormal:
        ++normal;
        break;
      case Stored::kMismatch:
        ++mismatches;
        break;
    }
  }
  std::printf(
      "[ texts    ] %d rejected, %d overflow at the %s store, %d denormal or zero, %d normal\n",
      rejected, store_overflow, format_name, below_normal, normal);
  EXPECT_EQ(mismatches, 0);
}

TEST(TextToExtendedOnX87, AgreesWithTheHardwareOnRandomTexts) {
  if (!x87::X87Available()) GTEST_SKIP() << "no x87 unit on this processor";
  // The window's "↓": the register keeps its old bytes when the store overflows.
  CompareReadings(0x5EED'DEC1'3A15'0001, "double", [](const std::string& text, Extended wide) {
    constexpr uint64_t kOldPattern = 0x0123456789ABCDEF;
    const FpResult<uint64_t> hardware = x87::Store(wide);
    const bool expect_overflow = hardware.conditions.Has(FpCondition::kOverflow);
    ValueRegister reg(kOldPattern);
    bool overflowed = false;
    try {
      StoreRegister(wide, reg);
    } catch (const EOverflow&) {
      overflowed = true;
    }
    const uint64_t expected_bits = expect_overflow ? kOldPattern : hardware.value;
    if (overflowed != expect_overflow || reg.Bits() != expected_bits) {
      ADD_FAILURE() << "text \"" << Escaped(text) << "\" wide " << Hex(wide) << " stored "
                    << (overflowed ? "EOverflow" : Hex(reg.Bits())) << " expected "
                    << (expect_overflow ? "EOverflow" : Hex(hardware.value));
      return Stored::kMismatch;
    }
    if (overflowed) return Stored::kOverflow;
    return Binary64Bits(reg.Bits()).BiasedExponent() == 0 ? Stored::kBelowNormal : Stored::kNormal;
  });
}

// The same kind of texts read as an x87 program reads a float: the wide
// value, then fstps, with its value and all six flags.
TEST(TextToExtendedOnX87, StoredToFloatAgreesWithTheHardware) {
  if (!x87::X87Available()) GTEST_SKIP() << "no x87 unit on this processor";
  CompareReadings(0x5EED'DEC1'3A15'0032, "float", [](const std::string& text, Extended wide) {
    const FpResult<StoredValue> hardware = x87::Store(wide, FloatFormat::kBinary32);
    const FpResult<StoredValue> stored = Store(wide, FloatFormat::kBinary32);
    if (stored.value != hardware.value || stored.conditions != hardware.conditions) {
      ADD_FAILURE() << "text \"" << Escaped(text) << "\" wide " << Hex(wide) << " stored "
                    << Describe(stored) << " expected " << Describe(hardware);
      return Stored::kMismatch;
    }
    if (hardware.conditions.Has(FpCondition::kOverflow)) return Stored::kOverflow;
    return Fields(hardware.value).exponent == 0 ? Stored::kBelowNormal : Stored::kNormal;
  });
}

}  // namespace
}  // namespace duvrel
