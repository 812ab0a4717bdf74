// One input to one answer: the value an x87 program holds after reading the
// input and applying the steps, and, computed only when a field asks for
// them, the comparisons with a correctly rounding reader and with one
// rounding per step.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "duvrel/decimal_input.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "options.h"

namespace duvrel::cli {

// An error: its kind's name ("EOverflow", ...) and its message, from the
// value core's string table or in its style. A message may quote the input:
// then message[quote_begin, quote_begin + quote_length) is the input as it
// was given, which a message for a terminal shows made visible and
// shortened.
struct Failure {
  std::string kind;
  std::string message;
  std::size_t quote_begin = 0;
  std::size_t quote_length = 0;
};

// A value read from its text, or why it could not be.
using ReadResult = std::variant<StoredValue, Failure>;

// A decimal text read into a format as the x87 program reads it: its own
// reader into the wide format, then the store, whose conditions are raised.
// A text that reader refuses but a correctly rounding reader takes (a
// hex-float, an infinity, a NaN, a decimal text beyond the reader's digit
// limit whose value is in the format's range) is read correctly rounded
// instead, with x87_rejects set and no conditions known. Throws the
// reader's error (EConvertError) or the store's fault (EOverflow).
//
// A format the x87 unit cannot store is read as IEEE 754 reads: the text
// (decimal, hex-float, inf, nan) rounded once, the default results of
// overflow and underflow, the conditions raised; only a text of no such
// syntax throws (EConvertError).
struct DecimalReading {
  StoredValue value;
  bool x87_rejects = false;
  FpConditions raised;
  // The decimal number the value is the correctly rounded reading of, for
  // the formats the x87 unit cannot store (none for a hex-float or special).
  std::optional<DecimalNumber> number;
  // For the x87's formats: the text's number as its reader took it in, where
  // the text is short (the correct reading starts from it).
  std::optional<ShortDecimal> short_number;
};

// The reading of a program that parses the text with strtod and converts
// the double to the format (for a text ReadDecimal has read).
StoredValue ReadThroughDouble(std::string_view text, FloatFormat format, char mark);
DecimalReading ReadDecimal(std::string_view text, FloatFormat format, char mark);

class Explanation {
 public:
  // Reads the input (a decimal text or, with --hex, a pattern) into the
  // format, then applies the steps. Errors of the value core do not escape:
  // they become Whole() failures.
  // The shortest texts go through `texts` where given: a table kept from
  // one value to the next.
  Explanation(std::string_view input, const Options& options,
              ShortestDecimalTable* texts = nullptr);

  std::string_view Input() const { return input_; }
  const Options& Settings() const { return options_; }

  // Why the value could not be read or stepped; then nothing else applies.
  const std::optional<Failure>& WholeFailure() const { return failure_; }

  // The value after the steps.
  StoredValue Value() const { return value_; }

  // The conditions that reading the value into the format and the steps
  // raised and the program's control word masks: what its status word
  // holds afterwards. Patterns raise none by being read.
  FpConditions Flags() const { return flags_; }

  // For a decimal input: the correctly rounded reading of the text in the
  // format (before any step), to compare with the program's reading: the
  // x87's or, for the other formats, the one through a double first
  // (ProgramReading). For the x87's formats, a hex-float,
  // an infinity, a NaN, or a decimal text beyond the x87 reader's own limits
  // (more digits than its wide accumulator holds) is read correctly rounded
  // alone, as the x87 program's reader takes no such text: then there is
  // nothing to compare.
  bool HasReading() const { return !options_.hex_input && !failure_ && !reading_.x87_rejects; }
  bool X87ReaderRejects() const { return reading_.x87_rejects; }
  StoredValue ProgramReading() const;
  StoredValue CorrectReading() const;

  // After steps: the value the same steps give when each is rounded once,
  // straight to the format, or the error that doing so raised.
  bool HasSteps() const { return !options_.steps.empty() && !failure_; }
  const std::variant<StoredValue, Failure>& SingleRounding() const;

  // The shortest text of v (ShortestDecimal) appended to out: false where v
  // has none. The value's own is kept once written: the readings and the
  // single rounding are mostly the value itself, shown by several fields.
  // The others come from the table where there is one.
  bool AppendShortest(std::string& out, StoredValue v) const;

 private:
  std::string_view input_;
  const Options& options_;
  ShortestDecimalTable* texts_;
  std::optional<Failure> failure_;
  // The value as read (a pattern's, or a decimal text's with what its
  // reading knows). Its decimal number, where the reading has none, is
  // parsed when the correct reading is asked for.
  mutable DecimalReading reading_;
  mutable std::optional<StoredValue> through_double_;  // computed when asked
  StoredValue value_;
  FpConditions flags_;
  mutable std::optional<StoredValue> correct_reading_;
  // The value the input's decimal number reads to correctly rounded, once
  // known: that value's shortest text is mostly the number's digits.
  mutable std::optional<StoredValue> number_reading_;
  mutable std::optional<std::variant<StoredValue, Failure>> single_rounding_;
  // The value's shortest text, once written: kNotYet, kNone, or its length.
  static constexpr int kNotYet = -1;
  static constexpr int kNone = -2;
  mutable int shortest_length_ = kNotYet;
  mutable std::array<char, 64> shortest_;
};

// The failure an exception of the value core stands for. A conversion error
// quotes input, the text it was raised for.
Failure ToFailure(const Exception& e, std::string_view input = {});

}  // namespace duvrel::cli
