// The decimal text of arbitrary 8-byte patterns (the first 8 bytes of the
// input, least significant first; a ninth byte "," makes it the decimal mark).
//
// Properties: a signalling NaN throws EInvalidOp and nothing else does; the
// text is 1 to 22 bytes of the allowed characters; a finite value's text reads
// back (reader and store) to a value with the same text, or overflows at the
// store when it is the text of the largest doubles, "1.79769313486232E308";
// on x86 the load agrees with the hardware x87 unit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "duvrel/binary_bits.h"
#include "duvrel/decimal_input.h"
#include "duvrel/decimal_output.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/value_register.h"
#include "fuzz_check.h"
#include "x87_reference.h"

namespace {

using duvrel::Describe;
using duvrel::Escaped;
using duvrel::Hex;
using duvrel::fuzz::Fail;

bool Allowed(char c, char mark) {
  return (c >= '0' && c <= '9') || c == '-' || c == 'E' || c == mark ||
         std::strchr("INFA", c) != nullptr;
}

std::string Text(uint64_t bits, char mark, bool& invalid) {
  invalid = false;
  try {
    return duvrel::ValueToDecimalText(duvrel::ValueRegister(bits).Number(), mark);
  } catch (const duvrel::EInvalidOp&) {
    invalid = true;
    return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint64_t bits = duvrel::fuzz::ReadLe(data, 8);
  const char mark = size > 8 && data[8] == ',' ? ',' : '.';

  bool invalid = false;
  const std::string text = Text(bits, mark, invalid);
  if (invalid != duvrel::Binary64Bits(bits).IsSignallingNaN()) {
    Fail("%s: EInvalidOp %s", Hex(bits).c_str(), invalid ? "thrown" : "not thrown");
  }

  if (duvrel::x87::X87Available()) {
    const duvrel::FpResult<duvrel::Extended> got = duvrel::LoadBinary64(bits);
    const duvrel::FpResult<duvrel::Extended> want = duvrel::x87::Load(bits);
    if (got.value != want.value || got.conditions != want.conditions) {
      Fail("load %s: got %s expected %s", Hex(bits).c_str(), Describe(got).c_str(),
           Describe(want).c_str());
    }
  }
  if (invalid) return 0;

  if (text.empty() || text.size() > 22) {
    Fail("%s: text \"%s\" of %zu bytes", Hex(bits).c_str(), Escaped(text).c_str(), text.size());
  }
  for (char c : text) {
    if (!Allowed(c, mark)) {
      Fail("%s: text \"%s\" holds '%s'", Hex(bits).c_str(), Escaped(text).c_str(),
           Escaped(std::string(1, c)).c_str());
    }
  }
  const bool special = duvrel::Binary64Bits(bits).IsSpecial();
  if (special) return 0;

  // Read back: 15 digits hold the value to far better than the gap between
  // two 15-digit texts, so the value read has the same text.
  duvrel::ValueRegister back(0x0123456789ABCDEF);
  try {
    duvrel::StoreRegister(duvrel::TextToExtended(text, mark), back);
  } catch (const duvrel::EOverflow&) {
    // Only the text of the largest doubles lies above the largest double.
    const std::string top = std::string("1") + mark + "79769313486232E308";
    if (text != top && text != "-" + top) {
      Fail("%s: text \"%s\" overflows at the store", Hex(bits).c_str(), Escaped(text).c_str());
    }
    return 0;
  } catch (const duvrel::EConvertError&) {
    Fail("%s: text \"%s\" is rejected by the reader", Hex(bits).c_str(), Escaped(text).c_str());
  }
  bool again_invalid = false;
  const std::string again = Text(back.Bits(), mark, again_invalid);
  if (again != text) {
    Fail("%s: text \"%s\" reads back as %s, whose text is \"%s\"", Hex(bits).c_str(),
         Escaped(text).c_str(), Hex(back.Bits()).c_str(), Escaped(again).c_str());
  }
  return 0;
}
