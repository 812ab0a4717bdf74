// Batch use: many lines and huge ones, answers that stream out while the
// input is still coming, a terminal on either side, and failing input or
// output.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run_cli.h"

namespace duvrel::cli::testing {
namespace {

std::string Hex16(uint64_t bits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIX64 "\n", bits);
  return buf;
}

// Reads from fd until want is among what arrived, or until timeout_ms.
bool AwaitText(int fd, const std::string& want, int timeout_ms, std::string& got) {
  char buf[4096];
  while (got.find(want) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// The program between two pipes: the test writes its input to in and reads
// its answers from out, its errors going to the test's own.
struct PipedCli {
  int in = -1;
  int out = -1;
  int pid = -1;
};

bool StartPiped(const std::vector<std::string>& args, PipedCli& cli) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  cli = {in[1], out[0], SpawnCli(args, in[0], out[1], 2)};
  close(in[0]);
  close(out[1]);
  return true;
}

// Ends the input, reads the rest of the answers into got, and returns the
// exit status.
int FinishPiped(PipedCli& cli, std::string& got) {
  close(cli.in);
  while (AwaitText(cli.out, "never", 10000, got)) {
  }
  close(cli.out);
  return WaitCli(cli.pid);
}

TEST(Batch, ManyLinesAnsweredInOrder) {
  std::string input, want;
  for (int i = -50000; i < 50000; ++i) {
    input += std::to_string(i) + "\n";
    want += Hex16(std::bit_cast<uint64_t>(static_cast<double>(i)));
  }
  const CliResult r = RunCli({"--fields", "hex"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == want) << "the answers differ from the patterns of the integers";
}

// 10 MB lines: decimal digits that underflow to zero, digits that overflow
// the wide format, a pattern whose first 16 bytes count.
TEST(Batch, HugeLines) {
  const std::string tiny = "0." + std::string(10'000'000, '0') + "1";
  const std::string huge = "1" + std::string(10'000'000, '0');
  const std::string pattern = "3ff0" + std::string(10'000'000, 'z');
  CliResult r = RunCli({"--fields", "hex"}, tiny + "\n" + huge + "\n");
  EXPECT_EQ(r.out, "0000000000000000\nEConvertError\n");
  // The message quotes the line shortened in the middle, and says how long
  // it was.
  EXPECT_EQ(r.err, "duvrel-cli: line 2: EConvertError: '1" + std::string(99, '0') + "…" +
                       std::string(99, '0') + "' は浮動小数点数ではありません (10000001 bytes)\n");
  EXPECT_EQ(r.status, 1);
  // JSON keeps the whole input.
  r = RunCli({"--hex", "--lenient", "--json", "--fields", "hex"}, pattern);
  EXPECT_TRUE(r.out == "{\"input\":\"" + pattern +
                           "\",\"type\":\"double\",\"steps\":[],\"hex\":\"3FF0000000000000\"}\n")
      << r.out.substr(0, 20) << "..." << r.out.substr(r.out.size() - 40);
  EXPECT_EQ(r.status, 0);
}

// Answers leave in blocks while the input is still open.
TEST(Batch, StreamsIntoAPipe) {
  PipedCli cli;
  ASSERT_TRUE(StartPiped({"--fields", "hex"}, cli));
  // More answers than one block, from less input than a pipe holds, so that
  // neither side waits for the other.
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "1.5\n";
  ASSERT_EQ(write(cli.in, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::string got;
  EXPECT_TRUE(AwaitText(cli.out, "3FF8000000000000\n", 10000, got))
      << "no answer before the end of the input";
  EXPECT_EQ(FinishPiped(cli, got), 0);
  EXPECT_EQ(got.size(), 5000 * 17u);
}

// A line that arrives on its own is answered at once, though the output is
// a pipe: the answers wait for a full block only while more input is ready.
TEST(Batch, AnswersAPausedInputAtOnce) {
  PipedCli cli;
  ASSERT_TRUE(StartPiped({"--fields", "hex"}, cli));
  std::string got;
  ASSERT_EQ(write(cli.in, "0.1\n", 4), 4);
  EXPECT_TRUE(AwaitText(cli.out, "3FB999999999999A\n", 10000, got))
      << "the answer waited for more input";
  ASSERT_EQ(write(cli.in, "2\n", 2), 2);
  EXPECT_TRUE(AwaitText(cli.out, "4000000000000000\n", 10000, got));
  EXPECT_EQ(FinishPiped(cli, got), 0);
  EXPECT_EQ(got, "3FB999999999999A\n4000000000000000\n");
}

// Error lines are buffered with the answers: into one pipe for both
// (2>&1), each answer comes before its error line, and a paused input gets
// both at once.
TEST(Batch, ErrorLinesFollowTheirAnswersIntoOnePipe) {
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const int pid = SpawnCli({"--fields", "hex"}, in[0], out[1], out[1]);
  close(in[0]);
  close(out[1]);
  std::string got;
  ASSERT_EQ(write(in[1], "1\nabc\n", 6), 6);
  EXPECT_TRUE(AwaitText(out[0], "ません\n", 10000, got)) << "the error line waited: " << got;
  EXPECT_EQ(got,
            "3FF0000000000000\nEConvertError\n"
            "duvrel-cli: line 2: EConvertError: 'abc' は浮動小数点数ではありません\n");
  got.clear();
  ASSERT_EQ(write(in[1], "1e400\n", 6), 6);
  EXPECT_TRUE(AwaitText(out[0], "バーフロー\n", 10000, got)) << got;
  EXPECT_EQ(got, "EOverflow\nduvrel-cli: line 3: EOverflow: 浮動小数点数のオーバーフロー\n");
  close(in[1]);
  EXPECT_EQ(WaitCli(pid), 1);
  close(out[0]);
}

// On a terminal each answer shows at once.
TEST(Batch, FlushesEachAnswerOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  const int pid = SpawnCli({"--fields", "hex"}, in[0], slave, slave);
  close(in[0]);
  close(slave);
  std::string got;
  ASSERT_EQ(write(in[1], "0.1\n", 4), 4);
  EXPECT_TRUE(AwaitText(master, "3FB999999999999A", 10000, got));
  ASSERT_EQ(write(in[1], "abc\n", 4), 4);
  EXPECT_TRUE(AwaitText(master, "EConvertError: 'abc'", 10000, got));
  // The answer comes before its error line.
  EXPECT_LT(got.find("EConvertError\r\n"), got.find("duvrel-cli: line 2: EConvertError"));
  close(in[1]);
  EXPECT_EQ(WaitCli(pid), 1);
  close(master);
}

TEST(Batch, NoValueAndATerminalIsAUsageError) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const int pid = SpawnCli({"-f", "hex"}, slave, slave, err[1]);
  close(err[1]);
  std::string got;
  AwaitText(err[0], "\n\n", 10000, got);  // everything, up to the end
  EXPECT_EQ(WaitCli(pid), 2);
  EXPECT_EQ(got.substr(0, got.find('\n')),
            "duvrel-cli: no VALUE given, and standard input is a terminal");
  close(err[0]);
  close(slave);
  close(master);
}

// A reader that goes away (head) ends the program quietly, and soon.
TEST(Batch, ClosedOutputEndsQuietly) {
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const int pid = SpawnCli({"--fields", "hex"}, in[0], out[1], err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::string block;
  for (int i = 0; i < 10000; ++i) block += "0.1\n";
  std::string got;
  ASSERT_EQ(write(in[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
  ASSERT_TRUE(AwaitText(out[0], "\n", 10000, got));
  close(out[0]);
  // Keep feeding until the program has gone.
  while (write(in[1], block.data(), block.size()) > 0) {
  }
  close(in[1]);
  EXPECT_EQ(WaitCli(pid), 1);
  std::string errors;
  AwaitText(err[0], "never", 10000, errors);
  EXPECT_EQ(errors, "");
  close(err[0]);
}

// Other failures of standard input and output are reported once.
TEST(Batch, FailedReadAndWriteAreReported) {
  const int dir = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  int pid = SpawnCli({"-f", "hex"}, dir, 1, err[1]);
  close(err[1]);
  std::string got;
  AwaitText(err[0], "never", 10000, got);
  EXPECT_EQ(WaitCli(pid), 1);
  EXPECT_EQ(got, "duvrel-cli: standard input: Is a directory\n");
  close(err[0]);
  close(dir);

  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  pid = SpawnCli({"-f", "hex", "1"}, 0, full, err[1]);
  close(err[1]);
  got.clear();
  AwaitText(err[0], "never", 10000, got);
  EXPECT_EQ(WaitCli(pid), 1);
  EXPECT_EQ(got, "duvrel-cli: standard output: No space left on device\n");
  close(err[0]);
  close(full);
}

TEST(Help, NamesEveryOptionAndField) {
  const CliResult r = RunCli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* option : {"-x, --hex", "-t, --type", "-s, --step", "-m, --mark", "-f, --fields",
                             "-j, --json", "-h, --help", "-V, --version"}) {
    EXPECT_NE(r.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  for (const char* option : {"--lenient", "--little-endian", "--header", "--list-fields"}) {
    EXPECT_NE(r.out.find(std::string("\n      ") + option), std::string::npos) << option;
  }
  for (const char* field : {"decimal",
                            "hex",
                            "binary",
                            "bits",
                            "bytes",
                            "class",
                            "sign",
                            "exponent",
                            "significand",
                            "exact",
                            "shortest",
                            "hexfloat",
                            "ulp",
                            "next_up",
                            "next_down",
                            "reading",
                            "correct_reading",
                            "reading_ulps",
                            "double_rounding",
                            "single_rounding",
                            "rounding_ulps",
                            "flags"}) {
    EXPECT_NE(r.out.find(std::string("\n  ") + field + " "), std::string::npos) << field;
  }
}

}  // namespace
}  // namespace duvrel::cli::testing
