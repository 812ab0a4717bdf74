/*
 * Turns the command line into an Options record or one diagnosis, and holds the usage, help and
 * field list texts. Parser walks the arguments from left to right, finds options in a table, hands
 * them to Apply and collects the rest as values; the first error ends the walk. Checks across
 * several options, the default fields and the reading of step operands wait until the walk is
 * over, as a type or mark may come after the steps it governs. One table of fields serves parsing
 * and help alike.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <optional>

#include "duvrel/errors.h"
#include "explanation.h"
#include "report.h"
#include "visible.h"

namespace duvrel::cli {

namespace {

struct FieldInfo {
  std::string_view name;
  std::string_view help;
};

// Indexed by the Field enumerator's number: FieldByName casts a row's index to Field, and
// FieldName and FieldHelp index with the enumerator. Each row has to stand at its enumerator's
// place; two swapped rows would still compile, but trade names.
constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {"input", "the VALUE as given"},
    {"type", "the format: float, double, extended, half, ..., eXmY"},
    {"steps", "the steps applied, in order, separated by blanks"},
    {"decimal", "the window's text, with 15 significant digits"},
    {"hex", "the pattern, most significant byte first"},
    {"binary", "the bits in groups of four"},
    {"bits", "the sign, exponent, integer (extended) and fraction bits"},
    {"bytes", "the bytes as little-endian memory holds them, lowest first"},
    {"class", "zero, subnormal, normal, infinity, quiet NaN, ..."},
    {"sign", "the sign bit"},
    {"exponent", "the stored field, its bias and the unbiased exponent"},
    {"significand", "the integer bit (implicit or explicit), the fraction"},
    {"exact", "the exact decimal value, every digit"},
    {"shortest", "the shortest text that reads back to the value"},
    {"hexfloat", "a C hex-float literal"},
    {"ulp", "the unit in the last place"},
    {"next_up", "the next value towards +infinity"},
    {"next_down", "the next value towards -infinity"},
    {"reading", "decimal VALUE: same or differs from strtod, or rejected"},
    {"correct_reading", "decimal VALUE: the correctly rounded reading"},
    {"reading_ulps", "decimal VALUE: x87 reading minus that one, in ulps"},
    {"double_rounding", "steps: 'same' unless rounding twice changed the result"},
    {"single_rounding", "steps: the result of one rounding per step"},
    {"rounding_ulps", "steps: x87 result minus that one, in ulps"},
    {"flags", "the conditions reading and steps raised (x87: masked ones)"},
}};

// The array has kFieldCount elements however many rows are written, so this ties that count to the
// last enumerator. It does not check the order of the rows.
static_assert(static_cast<int>(Field::kFlags) == kFieldCount - 1,
              "every field has its name and help line");

// short_name is also the code by which Apply tells the options apart, so it has to be unique in
// the table even for an option that has no short form.
struct LongOption {
  std::string_view name;
  bool takes_argument;
  char short_name;
};

// Long options without a short one have a code above the ASCII letters.
constexpr char kLenient = 1;
constexpr char kHeader = 2;
constexpr char kListFields = 3;
constexpr char kLittleEndian = 4;

// The order matters only for listing the candidates of an ambiguous abbreviation. A new entry
// needs its own case in Apply, whose default ignores a code it does not know.
constexpr std::array<LongOption, 12> kLongOptions = {{
    {"hex", false, 'x'},
    {"lenient", false, kLenient},
    {"little-endian", false, kLittleEndian},
    {"header", false, kHeader},
    {"list-fields", false, kListFields},
    {"type", true, 't'},
    {"step", true, 's'},
    {"mark", true, 'm'},
    {"fields", true, 'f'},
    {"json", false, 'j'},
    {"help", false, 'h'},
    {"version", false, 'V'},
}};

const LongOption* FindShort(char c) {
  // The codes of the long-only options; as unsigned, as char is on ARM, so
  // that no compiler finds a comparison always true.
  if (static_cast<unsigned char>(c) < ' ') return nullptr;
  for (const LongOption& o : kLongOptions) {
    if (o.short_name == c) return &o;
  }
  return nullptr;
}

// An argument quoted in a diagnosis: visible and, when huge, shortened.
std::string Quoted(std::string_view s) {
  bool shortened = false;
  return "'" + VisibleQuote(s, shortened) + "'";
}

// A decimal number of one to three digits, or -1.
int SmallNumber(std::string_view s) {
  // Three digits keep n at 999 or below, so the sum cannot overflow. Leading zeros count towards
  // the length: "008" gives 8, "0008" gives -1.
  if (s.empty() || s.size() > 3) return -1;
  int n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The names are compared exactly and before the eXmY form is tried, so "e5m2" and "e4m3" give the
// named formats.
std::optional<FloatFormat> ParseType(std::string_view s) {
  struct Name {
    std::string_view name;
    FloatFormat format;
  };
  static constexpr Name kNames[] = {
      {"double", FloatFormat::kBinary64},   {"binary64", FloatFormat::kBinary64},
      {"float", FloatFormat::kBinary32},    {"binary32", FloatFormat::kBinary32},
      {"extended", FloatFormat::kExtended}, {"half", FloatFormat::kBinary16},
      {"binary16", FloatFormat::kBinary16}, {"bfloat16", FloatFormat::kBfloat16},
      {"bf16", FloatFormat::kBfloat16},     {"tf32", FloatFormat::kTf32},
      {"e5m2", FloatFormat::kE5M2},         {"e4m3", FloatFormat::kE4M3},
      {"quad", FloatFormat::kBinary128},    {"binary128", FloatFormat::kBinary128},
  };
  for (const Name& n : kNames) {
    if (n.name == s) return n.format;
  }
  // eXmY: X exponent bits, Y fraction bits.
  const std::size_t m = s.find('m');
  // Once s[0] is 'e', an 'm' can only stand at index 1 or later, so m - 1 below does not wrap. For
  // "e8m23" m is 2, which yields "8" and "23". A part that is not a small number reaches Custom as
  // -1; no range is checked here.
  if (s.size() < 4 || s[0] != 'e' || m == std::string_view::npos) return std::nullopt;
  return FloatFormat::Custom(SmallNumber(s.substr(1, m - 1)), SmallNumber(s.substr(m + 1)));
}

// A mark must leave the reader's syntax unambiguous and the output readable:
// one printable ASCII byte that is neither a letter, a digit, a sign nor a
// blank, as "." and "," are.
bool IsValidMark(std::string_view s) {
  if (s.size() != 1) return false;
  const char c = s[0];
  // These are the gaps ASCII leaves between the blank, the digits and the letters: '.' and ',' lie
  // in the first, '_' in the third. A byte from 0x80 up fails all four, whether char is signed
  // (then it is negative) or unsigned (then it is beyond 0x7F).
  const bool punctuation =
      (c > ' ' && c < '0') || (c > '9' && c < 'A') || (c > 'Z' && c < 'a') || (c > 'z' && c < 0x7F);
  return punctuation && c != '+' && c != '-';
}

std::optional<Field> FieldByName(std::string_view name) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (kFields[i].name == name) return static_cast<Field>(i);
  }
  return std::nullopt;
}

// Good for a single Run, which moves the result out. next_ is the index of the next unread
// argument and is shared by the methods: an option that takes the following word as its argument
// advances it, so that Run does not meet the word again. Once error_ is set, the walk and the
// checks after it are skipped.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}

  ParsedOptions Run() {
    bool options_ended = false;
    for (next_ = 0; next_ < args_.size() && error_.empty();) {
      const std::string_view arg = args_[next_++];
      if (options_ended || !IsOptionLike(arg)) {
        // next_ has already moved past arg, so the number stored is the position counted from 1:
        // for the arguments "-x", "3F" the value "3F" gets 2.
        options_.values.push_back({arg, static_cast<int>(next_)});
      } else if (arg == "--") {
        options_ended = true;
      } else if (arg.starts_with("--")) {
        LongArgument(arg.substr(2));
      } else {
        ShortArguments(arg.substr(1));
      }
    }
    // A successful ParseFields leaves at least one field, so an empty list means that --fields was
    // not given. The default leaves out the first kHeaderFieldCount fields of the table.
    if (error_.empty() && options_.fields.empty()) {
      for (int i = kHeaderFieldCount; i < kFieldCount; ++i) {
        options_.fields.push_back(static_cast<Field>(i));
      }
    }
    // --json wins over --fields in either order, so this one comparison refuses --header both
    // without --fields and together with --json.
    if (error_.empty() && options_.header && options_.form != OutputForm::kFields) {
      error_ = "option '--header' needs '--fields' (and not '--json')";
    }
    // Decimal VALUEs have no byte order: the option would go unnoticed.
    if (error_.empty() && options_.little_endian && !options_.hex_input) {
      error_ = "option '--little-endian' needs '--hex'";
    }
    // This comes last because the operands are read with the final type and mark: in "-s +0,5 -m ,
    // -t float" both follow the step they apply to.
    if (error_.empty()) error_ = ReadStepOperands(options_);
    return {std::move(options_), std::move(error_)};
  }

 private:
  // A dash before a digit or a mark, or on its own, begins a value: "-1.5", "-.5", "-". "-inf"
  // looks like an option and needs "--" before it. "--" itself passes here, and Run tests for it
  // before the long options.
  static bool IsOptionLike(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    const char c = arg[1];
    return c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }

  // Takes "--name", "--name=argument" and any prefix that fits one option only: "--head" finds
  // header, while "--he" fits hex, header and help and is refused. An empty name, as in "--=x", is
  // a prefix of every option and so is ambiguous.
  void LongArgument(std::string_view body) {
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const LongOption* found = nullptr;
    std::string candidates;
    int matches = 0;
    for (const LongOption& o : kLongOptions) {
      if (o.name == name) {
        // An exact name wins even if it also begins a longer one: the count goes back to 1 and the
        // candidates collected so far are ignored.
        found = &o;
        matches = 1;
        break;
      }
      if (o.name.starts_with(name)) {
        found = &o;
        ++matches;
        candidates += " '--" + std::string(o.name) + "'";
      }
    }
    if (matches == 0) {
      error_ = "unrecognized option " + Quoted("--" + std::string(name));
      return;
    }
    if (matches > 1) {
      error_ = "option " + Quoted("--" + std::string(name)) +
               " is ambiguous; possibilities:" + candidates;
      return;
    }
    const std::string display = "--" + std::string(found->name);
    if (!found->takes_argument) {
      if (equals != std::string_view::npos) {
        error_ = "option " + Quoted(display) + " doesn't allow an argument";
        return;
      }
      Apply(found->short_name, {}, display);
      return;
    }
    // The '=' alone decides: "--mark=" passes an empty argument on to Apply and does not take the
    // next word.
    if (equals != std::string_view::npos) {
      Apply(found->short_name, body.substr(equals + 1), display);
    } else if (next_ < args_.size()) {
      // The next word is taken whatever it looks like, so that "--step -1" and "--step -x" work
      // although their operands begin with a dash.
      Apply(found->short_name, args_[next_++], display);
    } else {
      error_ = "option " + Quoted(display) + " requires an argument";
    }
  }

  // Letters without an argument are applied in turn. The first that needs one takes the rest of
  // the word or, if nothing is left, the next word: "-xtfloat" and "-xt float" are the same. An
  // '=' has no special meaning here, so "-t=float" passes "=float" as the type.
  void ShortArguments(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size() && error_.empty(); ++i) {
      const LongOption* o = FindShort(letters[i]);
      // The braces make a string of these two characters; parentheses would select the constructor
      // that takes a count and a character.
      const std::string display{'-', letters[i]};
      if (o == nullptr) {
        error_ = "invalid option -- " + Quoted(letters.substr(i, 1));
        return;
      }
      if (!o->takes_argument) {
        Apply(o->short_name, {}, display);
        continue;
      }
      if (i + 1 < letters.size()) {
        Apply(o->short_name, letters.substr(i + 1), display);
      } else if (next_ < args_.size()) {
        Apply(o->short_name, args_[next_++], display);
      } else {
        error_ = "option requires an argument -- " + Quoted(letters.substr(i, 1));
      }
      return;
    }
  }

  // Records one option; display is its spelling for messages. A later type or mark replaces the
  // earlier one, while steps add up in order. Help, version and list-fields only set a flag, so
  // the walk goes on and can still find an error after them.
  void Apply(char option, std::string_view argument, const std::string& display) {
    switch (option) {
      case 'x':
        options_.hex_input = true;
        return;
      case kLenient:
        options_.lenient = true;
        return;
      case kHeader:
        options_.header = true;
        return;
      case kListFields:
        options_.list_fields = true;
        return;
      case kLittleEndian:
        options_.little_endian = true;
        return;
      case 'j':
        options_.form = OutputForm::kJson;
        return;
      case 'h':
        options_.help = true;
        return;
      case 'V':
        options_.version = true;
        return;
      case 't':
        if (const auto format = ParseType(argument)) {
          options_.format = *format;
        } else {
          error_ = "invalid type " + Quoted(argument) + " for " + display +
                   ": choose double, float, extended, half, bfloat16, tf32, e5m2, e4m3, quad "
                   "or eXmY (X 2 to 15 exponent bits, Y 1 to 112 fraction bits)";
        }
        return;
      case 's':
        if (auto step = ParseStep(argument)) {
          // Kept for ReadStepOperands, which runs after the walk and names the option if the
          // operand cannot be read.
          step->option = display;
          options_.steps.push_back(std::move(*step));
        } else {
          error_ = "invalid step " + Quoted(argument) + " for " + display +
                   ": choose +V, -V, xV (*V, ×V) or /V (÷V) with a number V, or -x";
        }
        return;
      case 'm':
        if (IsValidMark(argument)) {
          options_.mark = argument[0];
        } else {
          error_ = "invalid decimal mark " + Quoted(argument) + " for " + display +
                   ": one ASCII punctuation character other than + and -";
        }
        return;
      case 'f':
        ParseFields(argument, display);
        return;
      default:
        return;
    }
  }

  void ParseFields(std::string_view list, const std::string& display) {
    // A later --fields replaces an earlier one, as later options win.
    if (options_.form != OutputForm::kJson) options_.form = OutputForm::kFields;
    options_.fields.clear();
    while (true) {
      const std::size_t comma = list.find(',');
      // At the last name comma is npos and substr takes all that is left. An empty name, as in
      // "hex,,ulp" or after a trailing comma, is looked up like the others and refused as unknown.
      const std::string_view name = list.substr(0, comma);
      const auto field = FieldByName(name);
      if (!field) {
        error_ =
            "unknown field " + Quoted(name) + " in " + display + " (see duvrel-cli --list-fields)";
        return;
      }
      // Only repeats within one list are refused, since the list was cleared above: "-f hex -f
      // hex" passes.
      if (std::find(options_.fields.begin(), options_.fields.end(), *field) !=
          options_.fields.end()) {
        error_ = "field " + Quoted(name) + " named twice in " + display;
        return;
      }
      options_.fields.push_back(*field);
      if (comma == std::string_view::npos) return;
      list.remove_prefix(comma + 1);
    }
  }

  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  Options options_;
  std::string error_;
};

}  // namespace

std::string_view FieldName(Field f) { return kFields[static_cast<std::size_t>(f)].name; }

std::string_view FieldHelp(Field f) { return kFields[static_cast<std::size_t>(f)].help; }

// Splits a step into its operation and operand text but does not read the operand: a lone "+"
// passes here and is left to ReadStepOperands. A text that begins with no known operation, such as
// "2", gives nullopt.
std::optional<StepOption> ParseStep(std::string_view argument) {
  StepOption step;
  step.argument = argument;
  // Tested before the table, where "-" would match and leave "x" as the operand. op keeps the
  // value StepOption starts with, which ReadStepOperands compares with kNegate.
  if (argument == "-x") {
    // Through a temporary: GCC 12 takes the direct copy's bytes for
    // uninitialized (-Wmaybe-uninitialized, a false alarm).
    step.name = std::string(argument);
    return step;
  }
  struct Spelling {
    std::string_view operation;
    StepOp op;
    char ascii;
  };
  // "*", "×" and "÷" as multiplication and division are written elsewhere.
  static constexpr std::array<Spelling, 7> kSpellings = {{
      {"+", StepOp::kAdd, '+'},
      {"-", StepOp::kSubtract, '-'},
      {"x", StepOp::kMultiply, 'x'},
      {"*", StepOp::kMultiply, 'x'},
      {"×", StepOp::kMultiply, 'x'},
      {"/", StepOp::kDivide, '/'},
      {"÷", StepOp::kDivide, '/'},
  }};
  // No spelling is the beginning of another, so the order of the rows does not affect the match.
  for (const Spelling& s : kSpellings) {
    if (!argument.starts_with(s.operation)) continue;
    step.op = s.op;
    // The size is in bytes: in UTF-8 "×" and "÷" take two each.
    step.operand_text = argument.substr(s.operation.size());
    // The name gets one spelling per operation: "*2" and "×2" both become "x2", and "÷0.1" becomes
    // "/0.1". argument keeps the text as typed, for messages.
    step.name = s.ascii;
    step.name += step.operand_text;
    return step;
  }
  return std::nullopt;
}

// Fills in the operands in place and returns an empty string, or the message for the first step
// that fails, leaving the later ones unread. It starts from operand_text each time, so a changed
// format or mark needs another call.
std::string ReadStepOperands(Options& options) {
  for (StepOption& step : options.steps) {
    if (step.op == StepOp::kNegate) {
      step.operand = StoredValue::FromBits(options.format, 0);  // negation takes none
      continue;
    }
    try {
      // The operand is a constant of the program, read before it runs (as
      // a compiler would): the conditions of its reading are not the
      // steps'.
      step.operand = ReadDecimal(step.operand_text, options.format, options.mark).value;
    } catch (const Exception& e) {
      // Correct syntax is not enough: in the x87's formats an operand beyond the range, such as
      // "1e999" for double, throws as well.
      std::string error = "invalid step " + Quoted(step.argument) + " for " + step.option + ": ";
      AppendMessage(error, ToFailure(e, step.operand_text));
      return error;
    }
  }
  return {};
}

ParsedOptions ParseOptions(std::span<const std::string_view> args) { return Parser(args).Run(); }

std::string_view UsageText() {
  return "Usage: duvrel-cli [-x [--lenient] [--little-endian]] [-t TYPE] [-s OP]... [-m C]\n"
         "                  [-f LIST [--header] | -j] [VALUE]...\n"
         "Try 'duvrel-cli --help' for more information.\n";
}

// The field list comes from the table, so a new field shows up here by itself. The options and
// types are written out by hand and have to be kept in step with kLongOptions and ParseType.
std::string HelpText() {
  std::string text =
      "Usage: duvrel-cli [OPTION]... [VALUE]...\n"
      "Show how each VALUE is stored in a binary floating-point format, and how the\n"
      "x87 unit reads and steps it in its float, double and 80-bit formats.\n"
      "With no VALUE, read one VALUE per line from standard input.\n"
      "\n"
      "A VALUE is a decimal text, a C hex-float literal (0x1.8p+1), inf, infinity\n"
      "or nan with an optional sign, or with --hex a bit pattern.\n"
      "\n"
      "  -x, --hex          VALUEs are bit patterns in hexadecimal, most significant\n"
      "                     digit first, with an optional 0x and blanks or '_'\n"
      "                     between digits (padded with 0 on the right)\n"
      "      --lenient      with --hex: decode any text as the window does (pairs of\n"
      "                     digits, anything else read as 0, cut when longer)\n"
      "      --little-endian\n"
      "                     with --hex: the digits are bytes in address order, as a\n"
      "                     little-endian machine's memory dump shows them, least\n"
      "                     significant first ('9A 99 99 99 99 99 B9 3F' is 0.1)\n"
      "  -t, --type=TYPE    the x87's double (binary64, the default), float\n"
      "                     (binary32) or extended (its 80-bit format); or half\n"
      "                     (binary16), bfloat16 (bf16), tf32, e5m2, e4m3, quad\n"
      "                     (binary128) or eXmY (X exponent, Y fraction bits),\n"
      "                     read and stepped with one rounding, as IEEE 754 has it\n"
      "  -s, --step=OP      after reading, apply OP: +V, -V, xV (also *V, ×V), /V\n"
      "                     (also ÷V) or -x (the sign changed), V a decimal number\n"
      "                     read into the type as a VALUE is (+1, x2, /0.1, -1e-9);\n"
      "                     repeat the option for several steps, applied in order\n"
      "  -m, --mark=C       the decimal mark of decimal VALUEs and of the decimal\n"
      "                     field (default '.'; never taken from the locale)\n"
      "  -f, --fields=LIST  print only the fields of the comma-separated LIST,\n"
      "                     tab-separated, one line per VALUE\n"
      "      --header       with --fields: first a line of the field names\n"
      "  -j, --json         print one JSON object per VALUE (JSON Lines)\n"
      "      --list-fields  list the fields and exit\n"
      "  -h, --help         show this help and exit\n"
      "  -V, --version      show the version and exit\n"
      "\n"
      "A VALUE such as -1.5 may follow the options directly; put -- before any\n"
      "other VALUE that begins with '-'.\n"
      "\n"
      "Fields ('-' where a field does not apply):\n";
  text += FieldListText("  ");
  text +=
      "\n"
      "Errors are reported on standard error as 'duvrel-cli: WHERE: KIND: message',\n"
      "WHERE being the VALUE's argument or line.\n"
      "Exit status: 0 if every VALUE succeeded, 1 if any failed, 2 for a usage error.\n";
  return text;
}

std::string FieldListText(std::string_view indent) {
  std::string text;
  for (const FieldInfo& f : kFields) {
    text += indent;
    text += f.name;
    // The help text starts 17 columns after the indent. The longest names, such as
    // "correct_reading", have 15 characters and get 2 blanks. A name must not exceed 17, or the
    // unsigned subtraction wraps to a huge count.
    text.append(17 - f.name.size(), ' ');
    text += f.help;
    text += '\n';
  }
  return text;
}

}  // namespace duvrel::cli
