// What the program prints, it reads: the hexfloat text of a value reads back
// to the value itself, its shortest and exact texts read correctly rounded
// back to it, and its bytes, as a little-endian memory dump, to its pattern,
// for random patterns of each type, specials included.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace duvrel::cli::testing {
namespace {

constexpr int kCases = 2000;

struct TypeCase {
  const char* type;
  int digits;  // of its pattern
};

// Random patterns: random bits, which are mostly far from zero, and random
// fractions at the exponent extremes, with every special encoding among them.
std::vector<std::string> RandomPatterns(const TypeCase& t, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::string> patterns = {std::string(t.digits, '0'),
                                       "8" + std::string(t.digits - 1, '0')};
  char buf[32];
  for (int i = 0; i < kCases; ++i) {
    const uint64_t low = random();
    const uint64_t high = random();
    std::string p;
    if (t.digits == 20) {
      std::snprintf(buf, sizeof buf, "%04" PRIX64 "%016" PRIX64, high & 0xFFFF, low);
    } else {
      std::snprintf(buf, sizeof buf, "%016" PRIX64, low);
    }
    p = std::string(buf).substr(std::string(buf).size() - static_cast<std::size_t>(t.digits));
    switch (i % 4) {
      case 1:  // the lowest exponents: zeros, subnormals, the first binade
        p[0] = (p[0] >= '8') ? '8' : '0';
        p[1] = p[2] = '0';
        break;
      case 2:  // the highest: the last binade, infinities and NaNs
        p[0] = (p[0] >= '8') ? 'F' : '7';
        p[1] = p[2] = 'F';
        break;
      default:
        break;
    }
    patterns.push_back(p);
  }
  return patterns;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

class ReadBack : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ReadBack, PrintedTextsReadBackToTheValue) {
  const TypeCase& t = GetParam();
  const std::vector<std::string> patterns = RandomPatterns(t, 0x5EED + t.digits);
  const CliResult shown =
      RunCli({"-x", "-t", t.type, "-f", "exact,hexfloat,shortest"}, Joined(patterns));
  ASSERT_EQ(shown.err, "");
  const std::vector<std::string> rows = Lines(shown.out);
  ASSERT_EQ(rows.size(), patterns.size());
  std::vector<std::string> exact, texts[3];
  for (const std::string& row : rows) {
    std::vector<std::string> cells;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 3u) << row;
    if (cells[0] == "-") continue;  // an 80-bit encoding without a value
    exact.push_back(cells[0]);
    for (int k = 0; k < 3; ++k) texts[k].push_back(cells[static_cast<std::size_t>(k)]);
  }
  // Read back: the value and, where the x87 reading differs, the correct one.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k == 0 ? "exact" : k == 1 ? "hexfloat" : "shortest");
    const CliResult read =
        RunCli({"-t", t.type, "-f", "input,hex,correct_reading"}, Joined(texts[k]));
    EXPECT_EQ(read.err.substr(0, 200), "");
    std::vector<std::string> correct;
    for (const std::string& row : Lines(read.out)) {
      const std::size_t a = row.find('\t'), b = row.find('\t', a + 1);
      const std::string hex = row.substr(a + 1, b - a - 1);
      const std::string reading = row.substr(b + 1);
      correct.push_back(reading == "-" ? hex
                                       : reading.substr(0, static_cast<std::size_t>(t.digits)));
    }
    ASSERT_EQ(correct.size(), exact.size());
    // Compared by value: the exact texts of what was read.
    const CliResult again = RunCli({"-x", "-t", t.type, "-f", "exact"}, Joined(correct));
    const std::vector<std::string> values = Lines(again.out);
    ASSERT_EQ(values.size(), exact.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
      const bool nan = exact[i] == "nan" || exact[i] == "-nan";
      if (values[i] != exact[i] && ++mismatches <= 5) {
        ADD_FAILURE() << texts[k][i].substr(0, 80) << " read back as " << correct[i]
                      << (nan ? " (a NaN must keep its sign)" : "");
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_P(ReadBack, BytesReadBackAsALittleEndianDump) {
  const TypeCase& t = GetParam();
  const std::string patterns = Joined(RandomPatterns(t, 0xB17E + t.digits));
  const CliResult shown = RunCli({"-x", "-t", t.type, "-f", "bytes"}, patterns);
  ASSERT_EQ(shown.err, "");
  const CliResult read = RunCli({"-x", "--little-endian", "-t", t.type, "-f", "hex"}, shown.out);
  EXPECT_EQ(read.err.substr(0, 200), "");
  EXPECT_TRUE(read.out == patterns) << "the first lines:\n"
                                    << read.out.substr(0, 200) << "\nexpected:\n"
                                    << patterns.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Types, ReadBack,
                         ::testing::Values(TypeCase{"float", 8}, TypeCase{"double", 16},
                                           TypeCase{"extended", 20}),
                         [](const auto& param_info) { return std::string(param_info.param.type); });

}  // namespace
}  // namespace duvrel::cli::testing
