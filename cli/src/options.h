// The command line: what to read, how to step it and what to print.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duvrel/float_format.h"

namespace duvrel::cli {

// What the program can say about a value, in the order of the default output.
enum class Field {
  kInput,           // the VALUE as given
  kType,            // the format: float, double or extended
  kSteps,           // the steps applied, in order
  kDecimal,         // the window's 15-digit text
  kHex,             // the pattern, most significant byte first
  kBinary,          // the bits in groups of four
  kBits,            // the sign, exponent, integer and fraction bits apart
  kClass,           // zero, subnormal, normal, ...
  kSign,            // the sign bit
  kExponent,        // the stored exponent field, the bias and the unbiased value
  kSignificand,     // the integer bit and the fraction bits
  kExact,           // every digit of the value
  kShortest,        // the shortest text that reads back to it
  kHexFloat,        // a C hex-float literal
  kUlp,             // the unit in the last place
  kNextUp,          // the next value towards +infinity
  kNextDown,        // the next value towards -infinity
  kReading,         // decimal input: does the x87 read it as strtod does?
  kCorrectReading,  // decimal input: the correctly rounded reading
  kReadingUlps,     // decimal input: x87 reading minus correct reading, in ulps
  kDoubleRounding,  // after steps: did rounding twice change the result?
  kSingleRounding,  // after steps: the result with each step rounded once
  kRoundingUlps,    // after steps: x87 result minus that one, in ulps
};

inline constexpr int kFieldCount = 23;
// The fields that every answer of the default output and of JSON begins
// with, whether chosen or not: input, type and steps.
inline constexpr int kHeaderFieldCount = 3;

std::string_view FieldName(Field f);
// One line on what the field holds, for --help and --list-fields.
std::string_view FieldHelp(Field f);

enum class OutputForm { kHuman, kFields, kJson };

// A VALUE given as an argument, and its place among the arguments (1 for the
// first after the program name), by which messages name it.
struct ValueArgument {
  std::string_view text;
  int position;
};

struct Options {
  FloatFormat format = FloatFormat::kBinary64;
  bool hex_input = false;      // --hex: VALUEs are bit patterns
  bool lenient = false;        // --lenient: patterns decoded as the window decodes them
  std::vector<int32_t> steps;  // step codes of steps.h, in order
  char mark = '.';             // the decimal mark, read and written
  OutputForm form = OutputForm::kHuman;
  std::vector<Field> fields;          // --fields, else every field after the header ones
  bool header = false;                // --header: a first TSV line of field names
  std::vector<ValueArgument> values;  // the VALUEs; none: read standard input
  bool help = false;
  bool version = false;
  bool list_fields = false;
};

// The name of a step code as the options take it: "+1", "-1", "x2", "/2", "-x"
// (the options also take "×2" and "*2" for "x2", "÷2" for "/2").
std::string_view StepName(int32_t code);

struct ParsedOptions {
  Options options;
  std::string error;  // a one-line diagnosis; empty when the command line is good
};

// Reads the arguments (without the program name) in the manner of GNU
// getopt_long: options and VALUEs in any order, long options by any
// unambiguous prefix with "=ARG" or ARG in the next argument, short options
// bundled ("-xj") with their argument attached or next ("-tfloat", "-t float"),
// and "--" ending the options. An option's argument may begin with "-"
// ("--step -1"). An argument of "-" followed by anything but a letter or "-"
// ("-1.5", "-.5", "-") is a VALUE, as no short option is such a character.
// The views in the result point into args.
ParsedOptions ParseOptions(std::span<const std::string_view> args);

// The short usage shown after a usage error, the full --help text and the
// --list-fields text.
std::string_view UsageText();
std::string HelpText();
// --list-fields: a line for each field, its name and what it holds, each
// line beginning with indent.
std::string FieldListText(std::string_view indent = "");

}  // namespace duvrel::cli
