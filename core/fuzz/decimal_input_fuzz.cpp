// The decimal reader and the store over arbitrary byte strings. The first
// byte picks the decimal mark ("," when it is a comma, else "."); the rest is
// the text.
//
// Properties: a rejected text gives the conversion error quoting the whole
// text; moving blanks and signs around as the syntax allows changes nothing
// (and "-" negates exactly); on x86 the wide value, the rejections and the
// stored bits agree with the hardware x87 unit. The hex-float reader takes the
// same text in the 80-bit format, where blanks around it decide nothing either.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "duvrel/decimal_input.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/value_facts.h"
#include "duvrel/value_register.h"
#include "fuzz_check.h"
#include "x87_decimal_reference.h"
#include "x87_reference.h"

namespace {

using duvrel::Escaped;
using duvrel::Extended;
using duvrel::Hex;
using duvrel::HexOrRejected;
using duvrel::fuzz::Fail;

std::optional<Extended> Read(const std::string& text, char mark) {
  try {
    return duvrel::TextToExtended(text, mark);
  } catch (const duvrel::EConvertError& error) {
    const std::string want = "'" + text + "' は浮動小数点数ではありません";
    if (error.Message() != want) {
      Fail("\"%s\": message \"%s\"", Escaped(text).c_str(), Escaped(error.Message()).c_str());
    }
    return std::nullopt;
  }
}

// The 80-bit pattern that the hex-float reader makes of a text, "nullopt" or
// "EOverflow".
std::string HexFloatOutcome(const std::string& text) {
  try {
    const std::optional<duvrel::StoredValue> v =
        duvrel::ReadHexFloatOrSpecial(text, duvrel::FloatFormat::kExtended);
    return v ? duvrel::HexView(*v) : "nullopt";
  } catch (const duvrel::EOverflow&) {
    return "EOverflow";
  }
}

void ExpectSame(const std::string& text, const std::string& variant,
                const std::optional<Extended>& want, char mark) {
  const std::optional<Extended> got = Read(variant, mark);
  if (got != want) {
    Fail("\"%s\" gives %s but \"%s\" gives %s", Escaped(text).c_str(), HexOrRejected(want).c_str(),
         Escaped(variant).c_str(), HexOrRejected(got).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char mark = data[0] == ',' ? ',' : '.';
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::optional<Extended> value = Read(text, mark);

  // Blanks around the text never decide anything.
  ExpectSame(text, "  " + text + " ", value, mark);
  const std::string hex_float = HexFloatOutcome(text);
  if (HexFloatOutcome("  " + text + " ") != hex_float) {
    Fail("\"%s\" reads as hex-float %s but not with blanks around it", Escaped(text).c_str(),
         hex_float.c_str());
  }

  if (value) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    const std::string trimmed = text.substr(first, last - first + 1);
    ExpectSame(text, trimmed, value, mark);
    const char sign = trimmed[0];
    const std::string unsigned_part = sign == '+' || sign == '-' ? trimmed.substr(1) : trimmed;
    const std::optional<Extended> plus = sign == '-' ? value->Negated() : *value;
    ExpectSame(text, unsigned_part, plus, mark);
    ExpectSame(text, " +" + unsigned_part, plus, mark);
    ExpectSame(text, "-" + unsigned_part + "   ", plus->Negated(), mark);
  }

  if (!duvrel::x87::X87Available()) return 0;

  const std::optional<Extended> hardware = duvrel::x87::ReadDecimal(text, mark);
  if (value != hardware) {
    Fail("\"%s\" mark '%c': got %s expected %s", Escaped(text).c_str(), mark,
         HexOrRejected(value).c_str(), HexOrRejected(hardware).c_str());
  }
  if (!value) return 0;

  constexpr uint64_t kOld = 0x0123456789ABCDEF;
  duvrel::ValueRegister reg(kOld);
  bool overflow = false;
  try {
    duvrel::StoreRegister(*value, reg);
  } catch (const duvrel::EOverflow&) {
    overflow = true;
  }
  const duvrel::FpResult<uint64_t> stored = duvrel::x87::Store(*value);
  const bool want_overflow = stored.conditions.Has(duvrel::FpCondition::kOverflow);
  const uint64_t want_bits = want_overflow ? kOld : stored.value;
  if (overflow != want_overflow || reg.Bits() != want_bits) {
    Fail("\"%s\" = %s stored %s%s, expected %s%s", Escaped(text).c_str(), Hex(*value).c_str(),
         Hex(reg.Bits()).c_str(), overflow ? " with EOverflow" : "", Hex(want_bits).c_str(),
         want_overflow ? " with EOverflow" : "");
  }
  return 0;
}
