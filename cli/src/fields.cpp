#include "fields.h"

#include <optional>
#include <variant>

#include "duvrel/errors.h"
#include "duvrel/value_facts.h"

namespace duvrel::cli {

namespace {

// A text of the core's written into the field's own buffer (kept from one
// value to the next): absent where the value has none.
// `append` writes the text and says whether there is one.
template <typename Append>
void OptionalText(FieldValue& value, Append append) {
  value.text.clear();
  value.kind = append(value.text) ? FieldValue::Kind::kText : FieldValue::Kind::kAbsent;
}

// The same as a part of a record: null where the value has none, or "" where
// or_empty says so.
template <typename Append>
void OptionalPart(FieldValue& value, std::string_view key, bool or_empty, Append append) {
  Part& part = value.AddPart(key, Part::Kind::kString);
  part.text.clear();
  if (!append(part.text) && !or_empty) part.kind = Part::Kind::kNull;
}

void AddHex(FieldValue& value, StoredValue v) {
  std::string& hex = value.AddPart("hex", Part::Kind::kString).text;
  hex.clear();
  AppendHexView(hex, v);
}

// A value of the format: its pattern and its shortest text (null where it
// has none).
void Neighbour(FieldValue& value, const Explanation& e, StoredValue v) {
  value.StartRecord();
  AddHex(value, v);
  OptionalPart(value, "shortest", false,
               [&](std::string& out) { return e.AppendShortest(out, v); });
}

void OptionalNeighbour(FieldValue& value, const Explanation& e,
                       const std::optional<StoredValue>& v) {
  if (v) {
    Neighbour(value, e, *v);
  } else {
    value.kind = FieldValue::Kind::kAbsent;
  }
}

void Fault(FieldValue& value, Failure failure) {
  value.kind = FieldValue::Kind::kFailure;
  value.failure = std::move(failure);
}

// The unbiased exponent is the power of two the significand's integer bit
// stands for: field - bias, and for the field 0 (zeros, subnormals,
// pseudo-denormals) that of the field 1, since those are scaled alike. The
// field of all ones has none.
void Exponent(FieldValue& value, StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const auto field = static_cast<int64_t>(Fields(v).exponent);
  const int64_t all_ones = (int64_t{1} << info.exponent_bits) - 1;
  value.StartRecord();
  value.AddInteger("field", field);
  value.AddInteger("bias", info.bias);
  // E4M3's top exponent holds finite values too, which have one.
  const bool finite_at_top =
      info.top == TopExponent::kOneNaN && Classify(v) != ValueClass::kQuietNaN;
  if (field == all_ones && !finite_at_top) {
    value.AddNull("unbiased");
  } else {
    value.AddInteger("unbiased", (field == 0 ? 1 : field) - info.bias);
  }
}

void Significand(FieldValue& value, StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const StoredFields f = Fields(v);
  value.StartRecord();
  value.AddInteger("integer_bit", f.integer_bit ? 1 : 0);
  value.AddBool("implicit", !info.explicit_integer_bit);
  std::string& bits = value.AddPart("fraction", Part::Kind::kString).text;
  bits.clear();
  AppendBitText(bits, f.fraction, info.fraction_bits);
}

void Ulp(FieldValue& value, const Explanation& e, StoredValue v) {
  const std::optional<StoredValue> ulp = duvrel::Ulp(v);
  if (!ulp) {
    value.kind = FieldValue::Kind::kAbsent;
    return;
  }
  value.StartRecord();
  AddHex(value, *ulp);
  OptionalPart(value, "hexfloat", true,
               [&](std::string& out) { return AppendHexFloat(out, *ulp); });
  OptionalPart(value, "shortest", true,
               [&](std::string& out) { return e.AppendShortest(out, *ulp); });
}

// x87 result minus the reference, in units in the last place: a count of
// any size (the 80-bit format's reach 2^80, binary128's 2^128).
void UlpsApart(FieldValue& value, StoredValue x87, StoredValue reference) {
  value.text.clear();
  value.kind = AppendUlpDistance(value.text, x87, reference) ? FieldValue::Kind::kNumber
                                                             : FieldValue::Kind::kAbsent;
}

// The x87 result against the reference: "same" when the patterns agree.
void SameOrDiffers(FieldValue& value, StoredValue x87, StoredValue reference) {
  value.SetText(x87 == reference ? "same" : "differs");
}

// The stored fields apart: sign, exponent, the explicit integer bit where
// the format stores one, fraction.
void AppendBits(std::string& out, StoredValue v) {
  FormatInfo scratch;
  const FormatInfo& info = InfoOf(v.Format(), scratch);
  const StoredFields f = Fields(v);
  out += f.sign ? '1' : '0';
  out += ' ';
  AppendBitText(out, f.exponent, info.exponent_bits);
  out += ' ';
  if (info.explicit_integer_bit) {
    out += f.integer_bit ? '1' : '0';
    out += ' ';
  }
  AppendBitText(out, f.fraction, info.fraction_bits);
}

// The bytes as memory holds them on a little-endian machine, lowest address
// first: "9A 99 99 99 99 99 B9 3F" for the double 0.1.
void AppendBytes(std::string& out, StoredValue v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const int bytes = (v.Format().Width() + 7) / 8;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(3 * bytes - 1), ' ');
  char* const p = out.data() + start;
  for (int i = 0; i < bytes; ++i) {
    const uint8_t byte = v.Byte(i);
    p[3 * i] = kDigits[byte >> 4];
    p[3 * i + 1] = kDigits[byte & 0xF];
  }
}

// The names of the conditions, in the order the flags field lists them.
struct FlagName {
  FpCondition condition;
  std::string_view name;
};
constexpr FlagName kFlagNames[] = {
    {FpCondition::kInvalid, "invalid"},   {FpCondition::kZeroDivide, "division_by_zero"},
    {FpCondition::kOverflow, "overflow"}, {FpCondition::kUnderflow, "underflow"},
    {FpCondition::kInexact, "inexact"},   {FpCondition::kDenormal, "denormal"},
};

// The text of a field that is one text of the program's own (type, hex,
// binary, bits, bytes, class, exact, shortest, hexfloat), appended to out:
// false, nothing written, where the value has none. Both ways a field is
// computed write these texts here, into a field's buffer or the TSV line;
// inlined into both, where its switch joins theirs.
[[gnu::always_inline]] inline bool AppendOwnText(Field field, const Explanation& e,
                                                 std::string& out) {
  const StoredValue v = e.Value();
  switch (field) {
    case Field::kType:
      out += Info(e.Settings().format).name;
      return true;
    case Field::kHex:
      AppendHexView(out, v);
      return true;
    case Field::kBinary:
      AppendBinaryView(out, v);
      out.pop_back();  // the blank after the last group
      return true;
    case Field::kBits:
      AppendBits(out, v);
      return true;
    case Field::kBytes:
      AppendBytes(out, v);
      return true;
    case Field::kClass:
      out += ClassName(Classify(v));
      return true;
    case Field::kExact:
      return AppendExactDecimal(out, v);
    case Field::kShortest:
      return e.AppendShortest(out, v);
    case Field::kHexFloat:
      return AppendHexFloat(out, v);
    default:
      return false;
  }
}

}  // namespace

void ComputeField(Field field, const Explanation& e, FieldValue& value) {
  const StoredValue v = e.Value();
  switch (field) {
    case Field::kInput:
      value.SetText(e.Input());
      return;
    case Field::kType:
    case Field::kHex:
    case Field::kBinary:
    case Field::kBits:
    case Field::kBytes:
    case Field::kClass:
    case Field::kExact:
    case Field::kShortest:
    case Field::kHexFloat:
      OptionalText(value, [&](std::string& out) { return AppendOwnText(field, e, out); });
      return;
    case Field::kSteps:
      value.kind = FieldValue::Kind::kList;
      value.items.clear();
      for (const StepOption& step : e.Settings().steps) value.items.push_back(step.name);
      return;
    case Field::kFlags:
      value.kind = FieldValue::Kind::kList;
      value.items.clear();
      for (const FlagName& f : kFlagNames) {
        if (e.Flags().Has(f.condition)) value.items.push_back(f.name);
      }
      return;
    case Field::kDecimal:
      // The window's text is the x87's: for its three formats only.
      if (!v.Format().IsX87()) {
        value.kind = FieldValue::Kind::kAbsent;
        return;
      }
      try {
        value.text.clear();
        AppendDecimalText(value.text, v, e.Settings().mark);
        value.kind = FieldValue::Kind::kText;
      } catch (const Exception& x) {
        Fault(value, ToFailure(x));
      }
      return;
    case Field::kSign:
      value.kind = FieldValue::Kind::kInteger;
      value.integer = Fields(v).sign ? 1 : 0;
      return;
    case Field::kExponent:
      Exponent(value, v);
      return;
    case Field::kSignificand:
      Significand(value, v);
      return;
    case Field::kUlp:
      Ulp(value, e, v);
      return;
    case Field::kNextUp:
      OptionalNeighbour(value, e, NextUp(v));
      return;
    case Field::kNextDown:
      OptionalNeighbour(value, e, NextDown(v));
      return;
    case Field::kReading:
    case Field::kCorrectReading:
    case Field::kReadingUlps:
      if (field == Field::kReading && e.X87ReaderRejects()) {
        value.SetText("rejected");
      } else if (!e.HasReading()) {
        value.kind = FieldValue::Kind::kAbsent;
      } else if (field == Field::kReading) {
        SameOrDiffers(value, e.ProgramReading(), e.CorrectReading());
      } else if (field == Field::kCorrectReading) {
        Neighbour(value, e, e.CorrectReading());
      } else {
        UlpsApart(value, e.ProgramReading(), e.CorrectReading());
      }
      return;
    case Field::kDoubleRounding:
    case Field::kSingleRounding:
    case Field::kRoundingUlps: {
      if (!e.HasSteps()) {
        value.kind = FieldValue::Kind::kAbsent;
        return;
      }
      const auto& single = e.SingleRounding();
      if (const Failure* failure = std::get_if<Failure>(&single)) {
        Fault(value, *failure);
      } else if (field == Field::kDoubleRounding) {
        SameOrDiffers(value, v, std::get<StoredValue>(single));
      } else if (field == Field::kSingleRounding) {
        Neighbour(value, e, std::get<StoredValue>(single));
      } else {
        UlpsApart(value, v, std::get<StoredValue>(single));
      }
      return;
    }
  }
}

namespace {

// A value of the format as TSV shows it: "3FB999999999999B (0.10000000000000002)",
// its pattern alone where it has no shortest text, "-" where there is none.
void AppendNeighbour(std::string& out, const Explanation& e, const std::optional<StoredValue>& v) {
  if (!v) {
    out += '-';
    return;
  }
  AppendHexView(out, *v);
  const std::size_t before = out.size();
  out += " (";
  if (e.AppendShortest(out, *v)) {
    out += ')';
  } else {
    out.resize(before);
  }
}

}  // namespace

bool AppendPlainField(Field field, const Explanation& e, std::string& out) {
  const StoredValue v = e.Value();
  switch (field) {
    case Field::kType:
    case Field::kHex:
    case Field::kBinary:
    case Field::kBits:
    case Field::kBytes:
    case Field::kClass:
    case Field::kExact:
    case Field::kShortest:
    case Field::kHexFloat:
      if (!AppendOwnText(field, e, out)) out += '-';
      return true;
    case Field::kDecimal:
      // The window's text is the x87's: for its three formats only. One that
      // faults (a signalling NaN's load) goes through ComputeField, which
      // reports it.
      if (!v.Format().IsX87()) {
        out += '-';
        return true;
      }
      try {
        AppendDecimalText(out, v, e.Settings().mark);
        return true;
      } catch (const Exception&) {
        return false;
      }
    case Field::kUlp:
      if (const std::optional<StoredValue> ulp = duvrel::Ulp(v)) {
        AppendHexFloat(out, *ulp);
        out += " (";
        e.AppendShortest(out, *ulp);
        out += ')';
      } else {
        out += '-';
      }
      return true;
    case Field::kNextUp:
      AppendNeighbour(out, e, NextUp(v));
      return true;
    case Field::kNextDown:
      AppendNeighbour(out, e, NextDown(v));
      return true;
    case Field::kCorrectReading:
      AppendNeighbour(out, e, e.HasReading() ? std::optional(e.CorrectReading()) : std::nullopt);
      return true;
    default:
      return false;
  }
}

}  // namespace duvrel::cli
