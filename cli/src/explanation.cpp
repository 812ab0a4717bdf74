#include "explanation.h"

#include <algorithm>

#include "duvrel/decimal_input.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/ieee_arithmetic.h"
#include "duvrel/operand_steps.h"
#include "duvrel/value_facts.h"
#include "pattern.h"

namespace duvrel::cli {

Failure ToFailure(const Exception& e, std::string_view input) {
  Failure f{e.ClassName(), e.Message()};
  // The conversion error's message is the string table's text with the input
  // in place of its "%s".
  const std::size_t at = LoadResString(string_id::kInvalidFloat).find("%s");
  if (dynamic_cast<const EConvertError*>(&e) != nullptr && at != std::string_view::npos &&
      f.message.size() >= at + input.size() && f.message.compare(at, input.size(), input) == 0) {
    f.quote_begin = at;
    f.quote_length = input.size();
  }
  return f;
}

namespace {

// Called while the x87 program's rejection is being handled: the texts that
// a correctly rounding reader (strtod) takes though the x87 program's reader
// does not, as this program prints them. Hex-floats, infinities and NaNs;
// and decimal texts of good syntax that the x87 reader refuses for its own
// limits (its digits overflow the wide format after some 4,933 of them, as
// in the exact text of many 80-bit values), as long as their value is in the
// format's range. Any other text keeps the x87 reader's rejection.
StoredValue ReadWhatTheX87Rejects(std::string_view input, FloatFormat format, char mark) {
  if (const std::optional<StoredValue> other = ReadHexFloatOrSpecial(input, format)) {
    return *other;
  }
  if (const std::optional<DecimalNumber> number = ParseDecimalText(input, mark)) {
    const StoredValue v = ReadCorrectlyRounded(*number, format);
    if (Classify(v) != ValueClass::kInfinity) return v;
  }
  throw;
}

// The conditions the program's control word leaves silent.
FpConditions Masked(FpConditions raised) {
  return FpConditions::FromBits(
      static_cast<uint8_t>(raised.Bits() & ~kProgramEnvironment.trapped.Bits()));
}

}  // namespace

namespace {

// ReadDecimal, into r: the kind of the store's fault returned rather than
// thrown. Inlined into the explanation, which reads straight into its own
// DecimalReading: a batch reads millions.
[[gnu::always_inline]] inline FaultKind ReadDecimalInto(std::string_view text, FloatFormat format,
                                                        char mark, DecimalReading& r) {
  if (!format.IsX87()) {
    // Any exponent, as strtod reads it: 1e5000 overflows, it is no error.
    r.number = ParseDecimalText(text, mark, ExponentDigits::kAll);
    const std::optional<FpResult<StoredValue>> read =
        r.number ? std::optional(RoundDecimal(*r.number, format))
                 : RoundHexFloatOrSpecial(text, format);
    if (!read) throw EConvertError(text);
    r.value = read->value;
    r.raised = read->conditions;
    return FaultKind::kNone;
  }
  try {
    const ExtendedReading read = ReadExtended(text, mark);
    const FpResult<StoredValue> stored = Store(read.value, format);
    r.value = stored.value;
    r.raised = stored.conditions;
    r.short_number = read.number;
    return TrappedFault(stored.conditions, kProgramEnvironment);
  } catch (const EConvertError&) {
    r.value = ReadWhatTheX87Rejects(text, format, mark);
    r.x87_rejects = true;
    return FaultKind::kNone;
  }
}

}  // namespace

DecimalReading ReadDecimal(std::string_view text, FloatFormat format, char mark) {
  DecimalReading r;
  if (ReadDecimalInto(text, format, mark, r) != FaultKind::kNone) {
    CheckFaults(r.raised, kProgramEnvironment);
  }
  return r;
}

Explanation::Explanation(std::string_view input, const Options& options,
                         ShortestDecimalTable* texts)
    : input_(input), options_(options), texts_(texts) {
  try {
    if (options.hex_input && options.lenient) {
      reading_.value = DecodeHexPattern(input, options.format);
      if (options.little_endian) reading_.value = ReversedBytes(reading_.value);
    } else if (options.hex_input) {
      ReadResult r = ReadPattern(input, options.format, options.little_endian);
      if (Failure* f = std::get_if<Failure>(&r)) {
        failure_ = std::move(*f);
        return;
      }
      reading_.value = std::get<StoredValue>(r);
    } else {
      // A fault is no throw here: a batch of lines that overflow the format
      // would otherwise spend most of its time unwinding.
      const FaultKind fault = ReadDecimalInto(input, options.format, options.mark, reading_);
      if (fault != FaultKind::kNone) {
        failure_ = Failure{FaultKindName(fault), std::string(LoadResString(FaultMessageId(fault)))};
        return;
      }
      flags_ = reading_.raised;
      // The x87's reading is not always the correct one: for its formats
      // that is known once CorrectReading() is asked.
      if (reading_.number) number_reading_ = reading_.value;
    }
    value_ = reading_.value;
    for (const StepOption& step : options.steps) {
      ApplyStep(OperandStep{step.op, step.operand}, value_, kProgramEnvironment, &flags_);
    }
    // The x87's status word shows what its control word masks; in the other
    // formats every condition is only reported.
    if (options.format.IsX87()) flags_ = Masked(flags_);
  } catch (const Exception& e) {
    failure_ = ToFailure(e, input);
  }
}

StoredValue ReadThroughDouble(std::string_view text, FloatFormat format, char mark) {
  const std::optional<DecimalNumber> number = ParseDecimalText(text, mark, ExponentDigits::kAll);
  const StoredValue as_double =
      number ? ReadCorrectlyRounded(*number, FloatFormat::kBinary64)
             : RoundHexFloatOrSpecial(text, FloatFormat::kBinary64).value().value;
  return IeeeConvert(as_double, format).value;
}

StoredValue Explanation::ProgramReading() const {
  if (options_.format.IsX87()) return reading_.value;
  if (!through_double_) through_double_ = ReadThroughDouble(input_, options_.format, options_.mark);
  return *through_double_;
}

StoredValue Explanation::CorrectReading() const {
  if (!options_.format.IsX87()) return reading_.value;  // read correctly rounded already
  if (!correct_reading_) {
    if (reading_.short_number) {
      correct_reading_ = ReadCorrectlyRounded(*reading_.short_number, options_.format);
    } else {
      // The text was read once already, so its syntax is known to be good.
      reading_.number = ParseDecimalText(input_, options_.mark);
      correct_reading_ = ReadCorrectlyRounded(*reading_.number, options_.format);
    }
    number_reading_ = correct_reading_;
  }
  return *correct_reading_;
}

bool Explanation::AppendShortest(std::string& out, StoredValue v) const {
  const auto append = [this, &out](StoredValue x) {
    if (texts_ != nullptr && texts_->Keeps(x)) return texts_->Append(out, x);
    if (number_reading_ && x == *number_reading_ &&
        (reading_.short_number
             ? AppendShortestOfShortReading(out, x, *reading_.short_number)
             : reading_.number && AppendShortestOfShortReading(out, x, *reading_.number))) {
      return true;
    }
    return AppendShortestDecimal(out, x);
  };
  if (!(v == value_)) return append(v);
  if (shortest_length_ == kNotYet) {
    // The 80-bit value read from a short text is mostly its correct reading
    // as well, whose text is then the input's digits: reading the text again
    // (kept for the fields that compare) costs less than scaling the value.
    if (options_.format.GetKind() == FloatFormat::Kind::kExtended && HasReading() &&
        options_.steps.empty()) {
      CorrectReading();
    }
    const std::size_t start = out.size();
    const bool exists = append(v);
    const std::size_t length = out.size() - start;
    if (!exists || length > shortest_.size()) {
      if (exists) return true;  // too long to keep: written each time
      shortest_length_ = kNone;
      return false;
    }
    std::copy_n(out.data() + start, length, shortest_.data());
    shortest_length_ = static_cast<int>(length);
    return true;
  }
  if (shortest_length_ == kNone) return false;
  out.append(shortest_.data(), static_cast<std::size_t>(shortest_length_));
  return true;
}

const std::variant<StoredValue, Failure>& Explanation::SingleRounding() const {
  if (!single_rounding_) {
    StoredValue v = reading_.value;
    try {
      for (const StepOption& step : options_.steps) {
        ApplyStepRoundedOnce(OperandStep{step.op, step.operand}, v);
      }
      single_rounding_ = v;
    } catch (const Exception& e) {
      single_rounding_ = ToFailure(e);
    }
  }
  return *single_rounding_;
}

}  // namespace duvrel::cli
