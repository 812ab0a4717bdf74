#include "explanation.h"

#include "duvrel/decimal_input.h"
#include "duvrel/errors.h"
#include "duvrel/value_facts.h"

namespace duvrel::cli {

Failure ToFailure(const Exception& e) { return {e.ClassName(), e.Message()}; }

Explanation::Explanation(std::string_view input, const Options& options)
    : input_(input), options_(options) {
  try {
    if (options.hex_input) {
      read_ = DecodeHexPattern(input, options.format);
    } else {
      read_ = StoreValue(TextToExtended(input, options.mark), options.format);
    }
    value_ = read_;
    for (const int32_t code : options.steps) StepValue(code, value_);
  } catch (const Exception& e) {
    failure_ = ToFailure(e);
  }
}

StoredValue Explanation::CorrectReading() const {
  if (!correct_reading_) {
    // The text was read once already, so its syntax is known to be good.
    const std::optional<DecimalNumber> number = ParseDecimalText(input_, options_.mark);
    correct_reading_ = ReadCorrectlyRounded(*number, options_.format);
  }
  return *correct_reading_;
}

const std::variant<StoredValue, Failure>& Explanation::SingleRounding() const {
  if (!single_rounding_) {
    StoredValue v = read_;
    try {
      for (const int32_t code : options_.steps) StepValueRoundedOnce(code, v);
      single_rounding_ = v;
    } catch (const Exception& e) {
      single_rounding_ = ToFailure(e);
    }
  }
  return *single_rounding_;
}

}  // namespace duvrel::cli
