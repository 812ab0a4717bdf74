// The program's fields for thousands of random values against independent
// references: the standard library's std::to_chars, std::from_chars and
// std::nextafter for double and float, and the hardware x87 unit for the
// reading of decimal text into a double.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"
#include "x87_decimal_reference.h"
#include "x87_reference.h"

namespace duvrel::cli::testing {
namespace {

// Also the base of the check in CheckReadings that more than half of the texts were read.
constexpr int kCases = 3000;

// The unsigned integer as wide as F, as std::bit_cast needs equal sizes. A 64-bit random number
// cast to it keeps its low 32 bits for float.
template <typename F>
using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;

// Goes through the bits, so the sign of a zero and a NaN's payload show. The width is fixed by the
// type: 1 is 3F800000 as a float and 3FF0000000000000 as a double.
template <typename F>
std::string Pattern(F x) {
  char buf[24];
  if constexpr (sizeof(F) == 4) {
    std::snprintf(buf, sizeof buf, "%08" PRIX32, std::bit_cast<uint32_t>(x));
  } else {
    std::snprintf(buf, sizeof buf, "%016" PRIX64, std::bit_cast<uint64_t>(x));
  }
  return buf;
}

// The fewest digits that read back in F itself, so the float nearest 0.1 gives 0.1 and not the
// longer digits of its double value. std::to_chars writes no terminator, hence the string built
// from its end pointer.
template <typename F>
std::string Shortest(F x) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
}

// std::to_chars writes hex digits without 0x, and a minus sign would come before the place for it,
// so the digits are those of the magnitude and the prefix is added here. signbit, unlike x < 0,
// also sees a negative zero: -0x0p+0.
template <typename F>
std::string HexFloat(F x) {
  if (!std::isfinite(x)) return Shortest(x);
  char buf[64];
  const std::string digits(
      buf, std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::hex).ptr);
  return (std::signbit(x) ? "-0x" : "0x") + digits;
}

// The layout of the next_up, next_down and correct_reading cells, such as 3FF0000000000000 (1).
template <typename F>
std::string Neighbour(F x) {
  return Pattern(x) + " (" + Shortest(x) + ")";
}

// Sign, significant digits without leading or trailing zeros, and the
// decimal exponent of the first digit, from a plain or scientific text.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  long exponent = 0;
  bool operator==(const DecimalDigits&) const = default;
};

// Makes texts of different layout comparable: 0.0015 and 1.5e-3 both become digits 15 with
// exponent -3. An inf has no e or digit 0 in it, so it passes through as its own digits and still
// compares equal only to inf.
DecimalDigits Normalize(std::string_view text) {
  DecimalDigits d;
  if (!text.empty() && text[0] == '-') {
    d.negative = true;
    text.remove_prefix(1);
  }
  long exponent = 0;
  if (const std::size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
    exponent = std::stol(std::string(text.substr(e + 1)));
    text = text.substr(0, e);
  }
  std::size_t point = text.find('.');
  if (point == std::string_view::npos) point = text.size();
  std::string all;
  for (const char c : text) {
    if (c != '.') all += c;
  }
  const std::size_t first = all.find_first_not_of('0');
  // A zero has no first significant digit, so its exponent is dropped: 0 and 0.000e+00 are equal,
  // while -0 stays different by its sign.
  if (first == std::string::npos) return {d.negative, "0", 0};
  // For 0.0015 the point is at 1 and the first nonzero digit at 3 of 00015, so the exponent is 0 +
  // 1 - 3 - 1 = -3. For 1500 it is 0 + 4 - 0 - 1 = 3.
  d.exponent = exponent + static_cast<long>(point) - static_cast<long>(first) - 1;
  all = all.substr(first);
  all.erase(all.find_last_not_of('0') + 1);
  d.digits = all;
  return d;
}

// No double has more than 767 significant digits, so 1100 after the point give the value without
// rounding. The zeros that pad the text are removed by Normalize, and the buffer has room for the
// sign, point and exponent too.
template <typename F>
std::string ExactReference(F x) {
  if (!std::isfinite(x)) return Shortest(x);
  static char buf[1200];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 1100);
  return std::string(buf, r.ptr);
}

// The gap from the magnitude to the next value above. The largest finite value has only infinity
// above it, so there the gap below is taken. Zero gives the smallest subnormal, and an infinity or
// NaN gives a dash.
template <typename F>
std::string UlpReference(F x) {
  if (!std::isfinite(x)) return "-";
  const F a = std::fabs(x);
  const F up = std::nextafter(a, std::numeric_limits<F>::infinity());
  const F ulp = std::isinf(up) ? a - std::nextafter(a, F(0)) : up - a;
  return HexFloat(ulp) + " (" + Shortest(ulp) + ")";
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

template <typename F>
void CheckPatterns(const char* type) {
  std::mt19937_64 random(20261216);
  // The special values come first, then random bit patterns fill up to kCases. The fixed seed
  // gives the same values on every run.
  std::vector<F> values = {F(0),
                           -F(0),
                           std::numeric_limits<F>::denorm_min(),
                           std::numeric_limits<F>::min(),
                           std::numeric_limits<F>::max(),
                           -std::numeric_limits<F>::max(),
                           std::numeric_limits<F>::infinity(),
                           std::numeric_limits<F>::quiet_NaN(),
                           F(1),
                           F(0.1)};
  while (values.size() < kCases) values.push_back(std::bit_cast<F>(static_cast<Bits<F>>(random())));
  std::string input;
  for (const F x : values) input += Pattern(x) + "\n";
  const CliResult r = RunCli(
      {"--hex", "--type", type, "--fields", "hex,shortest,hexfloat,exact,next_up,next_down,ulp"},
      input);
  const std::vector<std::string> lines = SplitLines(r.out);
  // Line i answers value i, so the counts must agree before cells are compared.
  ASSERT_EQ(lines.size(), values.size()) << r.err;
  int failures = 0;
  for (std::size_t i = 0; i < values.size() && failures < 10; ++i) {
    const F x = values[i];
    if (std::isnan(x)) continue;  // a NaN's payload has no reference here
    const std::vector<std::string> cells = SplitTabs(lines[i]);
    ASSERT_EQ(cells.size(), 7u) << lines[i];
    const F inf = std::numeric_limits<F>::infinity();
    const std::string want[] = {Pattern(x),
                                Shortest(x),
                                HexFloat(x),
                                "",
                                Neighbour(std::nextafter(x, inf)),
                                Neighbour(std::nextafter(x, -inf)),
                                UlpReference(x)};
    // Field 3, exact, is left out because its layout may differ from the reference's. It is
    // compared through Normalize below.
    for (int k : {0, 1, 2, 4, 5, 6}) {
      if (cells[k] != want[k]) {
        ++failures;
        ADD_FAILURE() << Pattern(x) << " field " << k << ": got " << cells[k] << " expected "
                      << want[k];
      }
    }
    if (Normalize(cells[3]) != Normalize(ExactReference(x))) {
      ++failures;
      ADD_FAILURE() << Pattern(x) << " exact: got " << cells[3] << " expected "
                    << ExactReference(x);
    }
  }
}

TEST(Reference, DoublePatterns) { CheckPatterns<double>("double"); }
TEST(Reference, FloatPatterns) { CheckPatterns<float>("float"); }

// Random decimal texts of 1 to 17 significant digits over the whole range.
std::vector<std::string> RandomDecimalTexts(int max_exponent) {
  std::mt19937_64 random(4932);
  std::vector<std::string> texts;
  while (texts.size() < kCases) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string t = (random() % 2) ? "-" : "";
    // The first digit is never 0, so the text has no leading zeros.
    t += static_cast<char>('1' + random() % 9);
    for (int i = 1; i < digits; ++i) t += static_cast<char>('0' + random() % 10);
    // From -max_exponent to max_exponent - 1: for 330, from -330 to 329.
    const int exponent = static_cast<int>(random() % (2 * max_exponent)) - max_exponent;
    t += "e" + std::to_string(exponent);
    texts.push_back(t);
  }
  return texts;
}

// Numbers the values of F in order, so that a difference counts the steps between two of them.
// Both zeros are 0, the smallest subnormals are 1 and -1, and infinity is one past the largest
// finite value.
template <typename F>
int64_t Ordinal(F x) {
  const uint64_t bits = std::bit_cast<Bits<F>>(x);
  const uint64_t sign = uint64_t{1} << (8 * sizeof(F) - 1);
  const auto magnitude = static_cast<int64_t>(bits & (sign - 1));
  return (bits & sign) ? -magnitude : magnitude;
}

// Takes the hex cell as the program's reading and checks the other three cells against it and
// std::from_chars. For double, the hex cell itself is also compared with the x87 unit where there
// is one.
template <typename F>
void CheckReadings(const char* type, int max_exponent) {
  const std::vector<std::string> texts = RandomDecimalTexts(max_exponent);
  std::string input;
  for (const std::string& t : texts) input += t + "\n";
  const CliResult r =
      RunCli({"--type", type, "--fields", "hex,reading,correct_reading,reading_ulps"}, input);
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), texts.size());
  int failures = 0, differing = 0, read = 0;
  for (std::size_t i = 0; i < texts.size() && failures < 10; ++i) {
    const std::vector<std::string> cells = SplitTabs(lines[i]);
    ASSERT_EQ(cells.size(), 4u);
    if (cells[0] == "EOverflow") continue;  // beyond the format: no reading to compare
    ++read;
    F want = 0;
    const std::string& t = texts[i];
    if (std::from_chars(t.data(), t.data() + t.size(), want).ec == std::errc::result_out_of_range) {
      // Left unset: the correct reading is a zero or an infinity.
      const bool huge = t.find("e-") == std::string::npos;
      // The sign is kept even for zero: -5e-330 must give 8000000000000000 as a double.
      want = std::copysign(huge ? std::numeric_limits<F>::infinity() : F(0),
                           t[0] == '-' ? F(-1) : F(1));
    }
    // Compares patterns, not values, so zeros of opposite sign count as different.
    const bool same = cells[0] == Pattern(want);
    const F x87 = std::bit_cast<F>(static_cast<Bits<F>>(std::stoull(cells[0], nullptr, 16)));
    // Entry 0 only keeps the indices in line with cells, and the loop starts at 1.
    const std::string want_cells[] = {cells[0], same ? "same" : "differs", Neighbour(want),
                                      std::to_string(Ordinal(x87) - Ordinal(want))};
    for (int k = 1; k < 4; ++k) {
      if (cells[k] != want_cells[k]) {
        ++failures;
        ADD_FAILURE() << texts[i] << " field " << k << ": got " << cells[k] << " expected "
                      << want_cells[k];
      }
    }
    // A reading that differs from the correctly rounded one is counted, not failed, as long as the
    // program reports it as such.
    differing += !same;
    if constexpr (sizeof(F) == 8) {
      if (x87::X87Available()) {
        const auto wide = x87::ReadDecimal(texts[i]);
        const std::string hardware = Pattern(std::bit_cast<double>(x87::Store(*wide).value));
        if (cells[0] != hardware) {
          ++failures;
          ADD_FAILURE() << texts[i] << ": got " << cells[0] << " the x87 unit gives " << hardware;
        }
      }
    }
  }
  // Overflowing texts are skipped, so this keeps the test from passing with hardly anything
  // compared: more than 1500 of the 3000 must have been read.
  EXPECT_GT(read, kCases / 2);
  std::printf("%s: %d of %d readings differ from the correctly rounded one\n", type, differing,
              read);
}

// The limits reach past both ends of each format, about 5e-324 to 1.8e308 for double and 1.4e-45
// to 3.4e38 for float, so overflow and underflow occur too.
TEST(Reference, DoubleReadings) { CheckReadings<double>("double", 330); }
TEST(Reference, FloatReadings) { CheckReadings<float>("float", 50); }

}  // namespace
}  // namespace duvrel::cli::testing
