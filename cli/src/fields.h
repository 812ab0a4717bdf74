// What each field of one value comes to, as data: computed once, then handed
// to whichever writer the output form needs (aligned text, TSV or JSON).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "explanation.h"
#include "options.h"

namespace duvrel::cli {

// One named part of a record, as JSON names it.
struct Part {
  enum class Kind { kNull, kBool, kInteger, kString };
  std::string_view key;
  Kind kind = Kind::kNull;
  int64_t integer = 0;  // kInteger; kBool as 0 or 1
  std::string text;     // kString
};

// The content of one field. Its objects are meant to be reused from one value
// to the next, so that their strings keep their buffers.
struct FieldValue {
  enum class Kind {
    kAbsent,   // the field does not apply: "-" in TSV, null in JSON, no line
    kFailure,  // computing it raised an error of its own: failure
    kText,     // text
    kInteger,  // integer
    kNumber,   // text: the decimal digits of an integer of any size
    kRecord,   // parts[0 .. part_count)
    kList,     // items: the program's own texts, or steps as given (made visible)
  };
  Kind kind = Kind::kAbsent;
  std::string text;
  int64_t integer = 0;
  Failure failure;
  std::array<Part, 3> parts;
  int part_count = 0;
  std::vector<std::string_view> items;

  void SetText(std::string_view t) {
    kind = Kind::kText;
    text.assign(t);
  }
  // Starts a record; Add* then append its parts in order.
  void StartRecord() {
    kind = Kind::kRecord;
    part_count = 0;
  }
  Part& AddPart(std::string_view key, Part::Kind part_kind) {
    Part& p = parts[static_cast<std::size_t>(part_count++)];
    p.key = key;
    p.kind = part_kind;
    return p;
  }
  void AddString(std::string_view key, std::string_view s) {
    AddPart(key, Part::Kind::kString).text.assign(s);
  }
  void AddInteger(std::string_view key, int64_t n) {
    AddPart(key, Part::Kind::kInteger).integer = n;
  }
  void AddBool(std::string_view key, bool b) { AddPart(key, Part::Kind::kBool).integer = b; }
  void AddNull(std::string_view key) { AddPart(key, Part::Kind::kNull); }
};

// Computes the field of a value. Only input, type and steps apply to a value
// that failed whole (WholeFailure()); the others need a value. For binary64
// 0.1 read from "0.1":
//   input        text "0.1", as given (the writers make it visible)
//   type         text "double"
//   steps        list "+1", "x2" (empty without steps), the operands as given
//   decimal      text "0.1"
//   hex          text "3FB999999999999A"
//   binary       text "0011 1111 1011 1001 ... 1010" (no blank at the end)
//   bits         text "0 01111111011 1001...1010": sign, exponent, (the
//                80-bit format's integer bit,) fraction
//   bytes        text "9A 99 99 99 99 99 B9 3F", the lowest address first
//   class        text "normal"
//   sign         integer 0
//   exponent     record field 1019, bias 1023, unbiased -4 (null: the field
//                of all ones)
//   significand  record integer_bit 1, implicit true, fraction "1001...1010"
//   exact        text "0.1000000000000000055511151231257827021181583404541015625"
//   shortest     text "0.1"
//   hexfloat     text "0x1.999999999999ap-4"
//   ulp          record hex "3C70000000000000", hexfloat "0x1p-56",
//                shortest "1.3877787807814457e-17"
//   next_up      record hex "3FB999999999999B", shortest "0.10000000000000002"
//                (null where the value has no shortest text)
//   reading      text "same" or "differs"; "rejected" for a text that only
//                the correctly rounding reader takes (a hex-float, inf, nan)
//   reading_ulps number "0" ("1", "-54039325968736773533", ...)
//   flags        list "inexact" (empty: none raised)
// and the other comparison fields alike.
void ComputeField(Field field, const Explanation& e, FieldValue& value);

// The field's text written straight into out, as the TSV form shows it ("-"
// where it does not apply), for the fields whose texts are the program's own
// and that never fault: type, hex, binary, bits, bytes, class, exact,
// shortest, hexfloat, ulp, next_up, next_down and correct_reading; and
// decimal where it does not fault. Those are most of what a batch asks for,
// and written this way their text is made once, in place. False, out
// untouched, for the other fields, which go through ComputeField.
bool AppendPlainField(Field field, const Explanation& e, std::string& out);

// Whether every text the field holds (its text, its parts' and its list's
// strings) is the program's own, made of digits, letters, "+", "-", ".",
// "_" and blanks, which every output form shows as it is. The others carry
// the user's bytes: the input, the steps as given, and the decimal field
// with its chosen mark.
constexpr bool IsOwnText(Field f) {
  return f != Field::kInput && f != Field::kSteps && f != Field::kDecimal;
}

}  // namespace duvrel::cli
