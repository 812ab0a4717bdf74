// The program's line handling over arbitrary bytes: option sets, and input
// lines cut from a stream in chunks of any size, through reading, steps and
// all three output forms.
//
// Input: byte 0 chooses the mode. Odd: an argument list follows, byte 1
// giving the number of arguments (0 to 7), each ended by a NUL; they go to
// the option parser, and what is left is the standard input. Even: bytes 1
// to 5 choose the format, the pattern flag, its leniency and byte order, the
// output form, the number of steps (up to three), the decimal mark and a set
// of fields; then come the steps, each a --step argument ended by a NUL (an
// operation and an operand of any text), and the rest is the standard input
// (decimal texts, hex-floats, infinities and NaNs, or patterns with their
// prefix and separators). Steps that the option parser would refuse are left
// out. The stream is fed in chunks of 1 + byte 0 / 2 bytes.
//
// Properties: no crash, hang or undefined behaviour; one answer per line, in
// order; a JSON answer is one line of valid JSON (RFC 8259, strings in
// well-formed UTF-8, as nlohmann/json accepts it); a --fields answer has one
// cell per field; an answer reports failure exactly when it writes error
// lines, each of the form "duvrel-cli: line 1: KIND: message"; no answer
// and no error line holds a byte that a terminal would act on (a C0 control
// other than the line feed and the tab, DEL, a C1 control raw or in UTF-8)
// or a byte that is not UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "explanation.h"
#include "line_splitter.h"
#include "options.h"
#include "report.h"
#include "utf8.h"

namespace {

using duvrel::cli::Field;
using duvrel::cli::Options;
using duvrel::cli::OutputForm;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what,
               static_cast<int>(std::min<std::size_t>(detail.size(), 400)), detail.data());
  std::abort();
}

// The options chosen by b[0] to b[4]; the steps are taken from the front of
// stream.
Options ChosenOptions(const uint8_t* b, std::string_view& stream) {
  Options o;
  constexpr duvrel::FloatFormat kFormats[] = {duvrel::FloatFormat::kBinary64,
                                              duvrel::FloatFormat::kBinary32,
                                              duvrel::FloatFormat::kExtended};
  o.format = kFormats[(b[0] & 3) % 3];
  o.hex_input = (b[0] & 4) != 0;
  o.lenient = (b[0] & 0x20) != 0;
  o.little_endian = (b[0] & 0x40) != 0;
  constexpr OutputForm kForms[] = {OutputForm::kHuman, OutputForm::kFields, OutputForm::kJson};
  o.form = kForms[((b[0] >> 3) & 3) % 3];
  constexpr char kMarks[] = {'.', ',', '\'', '_', '/', '#', '~', ':'};
  o.mark = kMarks[b[2] & 7];
  for (int i = 0; i < (b[1] & 3); ++i) {
    const std::size_t end = stream.find('\0');
    if (end == std::string_view::npos) break;
    if (auto step = duvrel::cli::ParseStep(stream.substr(0, end))) {
      step->option = "--step";
      o.steps.push_back(std::move(*step));
    }
    stream.remove_prefix(end + 1);
  }
  // An operand that cannot be read is a usage error: the program would not
  // start.
  if (!duvrel::cli::ReadStepOperands(o).empty()) o.steps.clear();
  const uint32_t mask = uint32_t{b[3]} << 8 | uint32_t{b[4]} | uint32_t(b[2] >> 3) << 16 |
                        uint32_t(b[1] >> 2) << 21 | uint32_t(b[0] >> 7) << 27;
  for (int f = 0; f < duvrel::cli::kFieldCount; ++f) {
    if (mask & (1u << f)) o.fields.push_back(static_cast<Field>(f));
  }
  if (o.fields.empty()) o.fields.push_back(Field::kHex);
  return o;
}

void CheckVisible(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) Fail("control byte in the output", text);
    const std::size_t n = duvrel::cli::WellFormedLength(text.substr(i));
    if (n == 0) Fail("byte that is not UTF-8 in the output", text);
    if (duvrel::cli::IsC1Control(duvrel::cli::DecodeUtf8(text.substr(i), n))) {
      Fail("C1 control in the output", text);
    }
    i += n;
  }
}

void CheckErrors(std::string_view errors) {
  CheckVisible(errors);
  while (!errors.empty()) {
    const std::size_t end = errors.find('\n');
    if (end == std::string_view::npos) Fail("error text without a line end", errors);
    const std::string_view line = errors.substr(0, end);
    if (!line.starts_with("duvrel-cli: line 1: E") ||
        line.find(": ", 20) == std::string_view::npos) {
      Fail("malformed error line", line);
    }
    errors.remove_prefix(end + 1);
  }
}

void CheckAnswer(const Options& o, std::string_view answer) {
  CheckVisible(answer);
  switch (o.form) {
    case OutputForm::kJson:
      if (answer.empty() || answer.back() != '\n' || answer.find('\n') != answer.size() - 1) {
        Fail("JSON answer is not one line", answer);
      }
      if (!nlohmann::json::accept(answer) || !answer.starts_with("{\"input\":")) {
        Fail("invalid JSON", answer);
      }
      return;
    case OutputForm::kFields:
      if (answer.find('\n') != answer.size() - 1) Fail("fields answer is not one line", answer);
      if (static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '\t')) !=
          o.fields.size() - 1) {
        Fail("wrong number of cells", answer);
      }
      return;
    case OutputForm::kHuman:
      if (!answer.starts_with("input ") && !answer.starts_with("\ninput ")) {
        Fail("block without its input line", answer);
      }
      return;
  }
}

void RunLines(const Options& o, std::string_view stream, std::size_t chunk) {
  duvrel::cli::Reporter reporter(o);
  std::string out, errors;
  std::size_t answered = 0;
  const auto answer = [&](std::string_view line) {
    out.clear();
    errors.clear();
    const bool succeeded =
        reporter.Write(duvrel::cli::Explanation(line, o), {"line", 1}, out, errors);
    if (succeeded != errors.empty()) Fail("success and error lines disagree", out);
    CheckErrors(errors);
    CheckAnswer(o, out);
    ++answered;
    return true;
  };
  duvrel::cli::LineSplitter lines;
  for (std::size_t i = 0; i < stream.size(); i += chunk)
    lines.Feed(stream.substr(i, chunk), answer);
  lines.Finish(answer);
  const std::size_t want =
      static_cast<std::size_t>(std::count(stream.begin(), stream.end(), '\n')) +
      (!stream.empty() && stream.back() != '\n' ? 1 : 0);
  if (answered != want) Fail("answers and lines differ in number", stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t chunk = 1 + data[0] / 2;
  if ((data[0] & 1) == 0) {
    std::string_view stream = bytes.substr(6);
    const Options o = ChosenOptions(data + 1, stream);
    RunLines(o, stream, chunk);
    return 0;
  }
  std::vector<std::string_view> args;
  std::size_t at = 2;
  for (int i = 0; i < (data[1] & 7) && at <= size; ++i) {
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos) return 0;
    args.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  const duvrel::cli::ParsedOptions parsed = duvrel::cli::ParseOptions(args);
  if (!parsed.error.empty()) return 0;
  const Options& o = parsed.options;
  if (o.help || o.version) return 0;
  for (const auto& value : o.values) RunLines(o, value.text, value.text.size() + 1);
  if (o.values.empty()) RunLines(o, bytes.substr(std::min(at, size)), chunk);
  return 0;
}
