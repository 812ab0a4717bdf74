// The command line: what to read, how to step it and what to print.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duvrel/float_format.h"
#include "duvrel/operand_steps.h"
#include "duvrel/stored_value.h"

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
  kBytes,           // the bytes as a little-endian machine's memory holds them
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
  kFlags,           // the masked IEEE conditions that reading and stepping raised
};

inline constexpr int kFieldCount = 25;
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

// One --step: x + V, x - V, x * V, x / V or -x, V being a number of the
// VALUEs' type. The type may be given after the step, so the operand is read
// once every option is (ReadStepOperands).
struct StepOption {
  StepOp op = StepOp::kNegate;
  std::string_view argument;      // the argument as given: "+0.2", "×2"
  std::string_view operand_text;  // what follows the operation; empty for -x
  std::string name;               // the operation's ASCII character and the operand: "x2"
  std::string option;             // how the option was written, "-s" or "--step", for messages
  StoredValue operand;            // read by ReadStepOperands; a zero for -x
};

struct Options {
  FloatFormat format = FloatFormat::kBinary64;
  bool hex_input = false;         // --hex: VALUEs are bit patterns
  bool lenient = false;           // --lenient: patterns decoded as the window decodes them
  bool little_endian = false;     // --little-endian: patterns are bytes in address order
  std::vector<StepOption> steps;  // in order
  char mark = '.';                // the decimal mark, read and written
  OutputForm form = OutputForm::kHuman;
  std::vector<Field> fields;          // --fields, else every field after the header ones
  bool header = false;                // --header: a first TSV line of field names
  std::vector<ValueArgument> values;  // the VALUEs; none: read standard input
  bool help = false;
  bool version = false;
  bool list_fields = false;
};

// A --step argument taken apart: "+V", "-V", "xV" (also "*V", "×V"), "/V"
// (also "÷V"), or exactly "-x"; nullopt for any other. The operand is not
// read yet. The views point into argument.
//   "×0.5" -> multiply, operand text "0.5", name "x0.5"
std::optional<StepOption> ParseStep(std::string_view argument);

// Reads the operand of every step into options.format with options.mark, as
// a decimal VALUE is read (the x87 program's reader, or the reading of
// hex-floats, infinities, NaNs and overlong texts that it does not take).
// Returns the diagnosis of the first operand that cannot be read, quoting
// the step and the reader's message (visible); empty when all are read.
std::string ReadStepOperands(Options& options);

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
