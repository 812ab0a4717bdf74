// duvrel-cli: the value core for terminals and scripts. Parses the command
// line, answers each VALUE (or each line of standard input) and reports
// errors; the answers themselves are made by the library beside this file.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "explanation.h"
#include "line_splitter.h"
#include "options.h"
#include "report.h"

namespace {

using duvrel::cli::LineSplitter;

// Writes all of data to fd, across partial writes and interruptions.
// Returns 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void Complain(std::string_view what, std::string_view why) {
  std::string line = "duvrel-cli: ";
  line += what;
  line += ": ";
  line += why;
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

// Standard output and the error lines, buffered alike: flushed after every
// answer when standard output is a terminal, so a person sees each at once,
// and in large blocks otherwise (and whenever the input pauses, see
// InputWouldWait), so that a batch of failing lines costs no write each. A
// flush writes the answers first, then their error lines, as a terminal
// shows them.
class Output {
 public:
  static constexpr std::size_t kBlock = 1 << 16;

  Output() : interactive_(::isatty(STDOUT_FILENO) == 1) { buffer_.reserve(2 * kBlock); }

  std::string& Buffer() { return buffer_; }
  std::string& Errors() { return errors_; }
  bool Interactive() const { return interactive_; }
  bool Empty() const { return buffer_.empty() && errors_.empty(); }

  // After an answer. False when standard output has failed.
  bool AnswerDone() {
    return (interactive_ || buffer_.size() >= kBlock || errors_.size() >= kBlock) ? Flush() : true;
  }

  bool Flush() {
    if (error_ == 0) error_ = WriteAll(STDOUT_FILENO, buffer_);
    buffer_.clear();
    // The error lines go out even after standard output has failed: they are
    // about answers that did not.
    WriteAll(STDERR_FILENO, errors_);
    errors_.clear();
    return error_ == 0;
  }

  // A failed write ends the program. A reader that has gone away (EPIPE, as
  // when piped into head) is no news to anyone; other failures are reported.
  int Error() const { return error_; }

 private:
  std::string buffer_;
  std::string errors_;
  bool interactive_;
  int error_ = 0;
};

// Whether a read of standard input would wait now. The answers so far go
// out before such a read, so that whoever reads them from a slow producer
// (tail -f, a person typing into a pipe) gets each one as its line arrives,
// while input that is ready still gives large blocks.
bool InputWouldWait() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

// The width to which the default output's lines are broken: the terminal's,
// else COLUMNS, else 80; 0 (no breaking) when standard output is not a
// terminal, so that a program reading it gets each field on one line.
std::size_t OutputWidth() {
  if (::isatty(STDOUT_FILENO) != 1) return 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const std::string_view text(columns);
    std::size_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && n > 0) return n;
  }
  return 80;
}

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int UsageError(std::string_view diagnosis) {
  std::string text = "duvrel-cli: ";
  text += diagnosis;
  text += '\n';
  text += duvrel::cli::UsageText();
  WriteAll(STDERR_FILENO, text);
  return kUsage;
}

int Run(const duvrel::cli::Options& options) {
  Output output;
  duvrel::cli::Reporter reporter(options, OutputWidth());
  duvrel::ShortestDecimalTable shortest_texts(options.format);
  bool all_succeeded = true;
  duvrel::cli::Where where;
  reporter.Begin(output.Buffer());

  const auto answer = [&](std::string_view input) {
    all_succeeded &= reporter.Write(duvrel::cli::Explanation(input, options, &shortest_texts),
                                    where, output.Buffer(), output.Errors());
    return output.AnswerDone();
  };

  bool completed = true;
  if (!options.values.empty()) {
    for (const duvrel::cli::ValueArgument& value : options.values) {
      where = {"argument", static_cast<uint64_t>(value.position)};
      if (!(completed = answer(value.text))) break;
    }
  } else {
    uint64_t line_number = 0;
    const auto answer_line = [&](std::string_view line) {
      where = {"line", ++line_number};
      return answer(line);
    };
    LineSplitter lines;
    std::vector<char> chunk(1 << 16);
    while (completed) {
      if (!output.Empty() && InputWouldWait() && !output.Flush()) {
        completed = false;
        break;
      }
      const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        output.Flush();
        Complain("standard input", std::strerror(errno));
        return kFailed;
      }
      if (n == 0) {
        completed = lines.Finish(answer_line);
        break;
      }
      completed =
          lines.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), answer_line);
    }
    if (lines.Overlong()) {
      output.Flush();
      Complain("standard input", "a line is longer than 64 MiB");
      return kFailed;
    }
  }
  output.Flush();  // after a failed write, only the error lines still go out
  if (output.Error() != 0) {
    if (output.Error() != EPIPE) Complain("standard output", std::strerror(output.Error()));
    return kFailed;
  }
  return all_succeeded ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is then a failed write, ended quietly, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const duvrel::cli::ParsedOptions parsed = duvrel::cli::ParseOptions(args);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const duvrel::cli::Options& options = parsed.options;
    if (options.help || options.version || options.list_fields) {
      const std::string text = options.help      ? duvrel::cli::HelpText()
                               : options.version ? std::string("duvrel-cli " DUVREL_VERSION "\n")
                                                 : duvrel::cli::FieldListText();
      if (const int error = WriteAll(STDOUT_FILENO, text); error != 0) {
        if (error != EPIPE) Complain("standard output", std::strerror(error));
        return kFailed;
      }
      return 0;
    }
    if (options.values.empty() && ::isatty(STDIN_FILENO) == 1) {
      return UsageError("no VALUE given, and standard input is a terminal");
    }
    return Run(options);
  } catch (const std::bad_alloc&) {
    Complain("error", "out of memory");
    return kFailed;
  }
}
