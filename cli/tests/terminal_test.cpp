// What reaches a terminal: bytes of the input that a terminal would act on
// are made visible wherever the input is echoed, and the default output fits
// the terminal's width without losing a character.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_cli.h"
#include "utf8.h"
#include "visible.h"

namespace duvrel::cli::testing {
namespace {

// Whether text could make a terminal do anything but print it: a C0 control
// other than the line feed and the tab, DEL, a C1 control raw or in UTF-8, or
// bytes that are not UTF-8.
std::string FirstUnsafe(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F)
      return "control byte at " + std::to_string(i);
    const std::size_t n = WellFormedLength(text.substr(i));
    if (n == 0) return "stray byte at " + std::to_string(i);
    if (IsC1Control(DecodeUtf8(text.substr(i), n))) return "C1 control at " + std::to_string(i);
    i += n;
  }
  return "";
}

struct UnsafeCase {
  const char* name;
  std::string line;
  std::string visible;  // how the aligned output and the message show it
};

const UnsafeCase kUnsafe[] = {
    {"OscTitle", "\x1B]0;t\x07x", "\\x1B]0;t\\x07x"},
    {"CsiColour", "abc\x1B[31mRED", "abc\\x1B[31mRED"},
    {"Delete", "1\x7F", "1\\x7F"},
    {"RawC1",
     "1\x9B"
     "31m",
     "1\\x9B31m"},
    {"Utf8C1",
     "1\xC2\x9B"
     "31m",
     "1\\xC2\\x9B31m"},
    {"NotUtf8", "\xFF\xC3", "\\xFF\\xC3"},
    {"Backspace", "12\b\b34", "12\\x08\\x0834"},
};

TEST(Terminal, InputIsMadeVisibleInEveryOutputForm) {
  for (const UnsafeCase& c : kUnsafe) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-f", "input,hex"}, {"-x", "-f", "hex"}, {"-j"}}) {
      const CliResult r = RunCli(args, c.line + "\n");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(FirstUnsafe(r.out), "") << r.out;
      EXPECT_EQ(FirstUnsafe(r.err), "") << r.err;
    }
    // The aligned output and the message show the same visible text.
    const CliResult r = RunCli({}, c.line + "\n");
    EXPECT_NE(r.out.find("input            " + c.visible + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("'" + c.visible + "'"), std::string::npos) << r.err;
    // So do the usage errors that quote an argument.
    const CliResult usage = RunCli({"-t", c.line, "1"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("'" + c.visible + "'"), std::string::npos) << usage.err;
  }
}

TEST(Terminal, QuotesAreShortenedInTheMiddle) {
  const struct {
    std::string text;
    std::string quote;
  } cases[] = {
      {std::string(200, 'a'), std::string(200, 'a')},
      {std::string(201, 'a'), std::string(100, 'a') + "…" + std::string(99, 'a')},
      // An escape counts four characters and is never cut.
      {std::string(99, 'a') + "\x1B" + std::string(200, 'b'),
       std::string(99, 'a') + "…" + std::string(99, 'b')},
      {std::string(150, 'a') + "\x01" + std::string(95, 'b'),
       std::string(100, 'a') + "…" + "\\x01" + std::string(95, 'b')},
      // Characters, not bytes.
      {std::string(200, 'x') + "éé", std::string(100, 'x') + "…" + std::string(97, 'x') + "éé"},
      {[] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "あ";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "あ";
         s += "…";
         for (int i = 0; i < 99; ++i) s += "あ";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    bool shortened = false;
    EXPECT_EQ(VisibleQuote(c.text, shortened), c.quote);
    EXPECT_EQ(shortened, c.text.size() > 200 && c.quote != c.text);
  }
}

// The program on a pseudo-terminal of the given width: what it writes there,
// carriage returns taken out.
std::string OnTerminal(const std::vector<std::string>& args, unsigned short columns) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "no terminal";
  fcntl(master, F_SETFD, FD_CLOEXEC);
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return "no pipe";
  const int pid = SpawnCli(args, in[0], slave, slave);
  close(in[0]);
  close(in[1]);
  close(slave);
  std::string got;
  char buf[4096];
  while (true) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has ended
    got.append(buf, static_cast<std::size_t>(n));
  }
  WaitCli(pid);
  close(master);
  got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
  return got;
}

std::string WithoutBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }),
          s.end());
  return s;
}

TEST(Terminal, DefaultOutputFitsTheWidth) {
  const std::vector<std::vector<std::string>> runs = {
      {"5e-324"},
      {"-t", "extended", "0.1"},
      {"-t", "extended", "-x", "0001FFFFFFFFFFFFFFFF", "-s", "+1"},
      {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"},
  };
  for (const auto& args : runs) {
    const std::string piped = RunCli(args).out;
    for (const unsigned short width :
         {static_cast<unsigned short>(80), static_cast<unsigned short>(40)}) {
      SCOPED_TRACE(args[0] + " at " + std::to_string(width) + " columns");
      std::string shown = OnTerminal(args, width);
      shown = shown.substr(0, shown.find("duvrel-cli:"));  // the error line is not broken
      std::size_t start = 0, widest = 0;
      while (start < shown.size()) {
        std::size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        const std::string line = shown.substr(start, end - start);
        widest = std::max(widest, DisplayWidth(line));
        // A continued value sits under the value column.
        if (!line.empty() && line[0] == ' ') {
          EXPECT_EQ(line.find_first_not_of(' '), 17u) << line;
        }
        start = end + 1;
      }
      EXPECT_LE(widest, width) << shown;
      // Nothing lost: only the breaks differ from the piped output, which
      // has every field on one line.
      EXPECT_EQ(WithoutBlanks(shown), WithoutBlanks(piped));
      EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'),
                std::count(piped.begin(), piped.end(), '\n'));
    }
  }
  // The binary field breaks between its groups of four.
  const std::string shown = OnTerminal({"-t", "extended", "0.1"}, 80);
  EXPECT_NE(shown.find("binary           0011 1111 1111 1011 1100 1100 1100 1100 1100 1100 1100 "
                       "1100\n                 1100 1100"),
            std::string::npos)
      << shown;
}

}  // namespace
}  // namespace duvrel::cli::testing
