// One input to one answer: the value an x87 program holds after reading the
// input and applying the steps, and, computed only when a field asks for
// them, the comparisons with a correctly rounding reader and with one
// rounding per step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "duvrel/errors.h"
#include "duvrel/stored_value.h"
#include "options.h"

namespace duvrel::cli {

// An error of the value core: its kind's name and its message from the
// string table.
struct Failure {
  std::string kind;
  std::string message;
};

class Explanation {
 public:
  // Reads the input (a decimal text or, with --hex, a pattern) into the
  // format, then applies the steps. Errors of the value core do not escape:
  // they become Whole() failures.
  Explanation(std::string_view input, const Options& options);

  std::string_view Input() const { return input_; }
  const Options& Settings() const { return options_; }

  // Why the value could not be read or stepped; then nothing else applies.
  const std::optional<Failure>& WholeFailure() const { return failure_; }

  // The value after the steps.
  StoredValue Value() const { return value_; }

  // For a decimal input: the correctly rounded reading of the text in the
  // format (before any step), to compare with the x87 reading.
  bool HasReading() const { return !options_.hex_input && !failure_; }
  StoredValue X87Reading() const { return read_; }
  StoredValue CorrectReading() const;

  // After steps: the value the same steps give when each is rounded once,
  // straight to the format, or the error that doing so raised.
  bool HasSteps() const { return !options_.steps.empty() && !failure_; }
  const std::variant<StoredValue, Failure>& SingleRounding() const;

 private:
  std::string_view input_;
  const Options& options_;
  std::optional<Failure> failure_;
  StoredValue read_;
  StoredValue value_;
  mutable std::optional<StoredValue> correct_reading_;
  mutable std::optional<std::variant<StoredValue, Failure>> single_rounding_;
};

// The failure an exception of the value core stands for.
Failure ToFailure(const Exception& e);

}  // namespace duvrel::cli
