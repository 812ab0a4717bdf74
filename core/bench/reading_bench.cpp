// Correctly rounded reading (RoundDecimal: value and conditions;
// ReadCorrectlyRounded: the value) against the standard library's readers
// of the same texts, side by side: std::from_chars for float and double,
// glibc's strtold for the 80-bit format and libquadmath's strtoflt128 for
// binary128 (on x86-64 hosts), and the small formats against double.
// "Parsed" runs start from the DecimalNumber, as the command-line program
// holds it; "Text" runs include ParseDecimalText, as the C readers parse.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(DUVREL_HAVE_QUADMATH)
#include <quadmath.h>
#endif

#include "duvrel/decimal_input.h"
#include "duvrel/value_facts.h"

namespace duvrel {
namespace {

// Fixed-seed texts of 1 to max_digits significant digits with a decimal
// exponent anywhere in [low, high], written as "d.ddde-N" or plain digits.
std::vector<std::string> MakeTexts(int max_digits, int low, int high, uint64_t seed) {
  // The engine's output is fixed by the C++ standard, so a seed gives the same texts on each run.
  // Adding, dropping or reordering a draw below changes the texts that follow it.
  std::mt19937_64 rng(seed);
  std::vector<std::string> out;
  for (int i = 0; i < 10000; ++i) {
    // The remainder is taken unsigned, so n lies in 1 to max_digits; max_digits must be at least
    // 1.
    const int n = 1 + static_cast<int>(rng() % static_cast<uint64_t>(max_digits));
    std::string digits(static_cast<std::size_t>(n), '0');
    for (char& c : digits) c = static_cast<char>('0' + rng() % 10);
    // A first digit from 1 to 9 keeps the value from being zero and makes e below its true decimal
    // exponent. Later digits may be zeros, also at the end.
    digits[0] = static_cast<char>('1' + rng() % 9);
    // Both ends are included: -45 to 38 gives 84 possible exponents. low must not exceed high.
    const int e = low + static_cast<int>(rng() % static_cast<uint64_t>(high - low + 1));
    std::string text = rng() % 2 != 0 ? "-" : "";
    // The last draw happens only when e is in -6 to 15, because && stops early; outside that range
    // the text takes the other form without using up a random number.
    if (e >= -6 && e <= 15 && rng() % 2 == 0) {  // plain: the point inside the digits
      const int point = std::clamp(e + 1, 0, n);
      // The point goes after e + 1 digits as far as there are that many. "12345" with e = 2 gives
      // "123.45"; "12" with e = -3 gives "0.12", and with e = 5 it gives "12." with nothing after
      // the point.
      text += (point == 0 ? "0" : digits.substr(0, static_cast<std::size_t>(point))) + "." +
              digits.substr(static_cast<std::size_t>(point));
      // The exponent makes up for what the clamp cut off and is written even when it is 0: the
      // three examples end in "e0", "e-2" and "e4", so the last reads "12.e4", which is 1.2e5.
      text += "e" + std::to_string(e + 1 - point);
    } else {
      // A single digit gets no point, as in "7e-12".
      text += digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + "e" + std::to_string(e);
    }
    out.push_back(text);
  }
  return out;
}

// The list is built at the first call and then shared by every benchmark that asks for it. Its
// exponents reach double's subnormals at the low end, and at 308 a text such as 9e308 overflows.
const std::vector<std::string>& DoubleTexts() {
  static const std::vector<std::string> texts = MakeTexts(17, -320, 308, 0x5EAD'0001);
  return texts;
}
// Nine digits are enough to tell any two floats apart. The ends again touch the subnormals and,
// with texts above about 3.4e38, overflow.
const std::vector<std::string>& FloatTexts() {
  static const std::vector<std::string> texts = MakeTexts(9, -45, 38, 0x5EAD'0002);
  return texts;
}
const std::vector<std::string>& ExtendedTexts() {
  static const std::vector<std::string> texts = MakeTexts(21, -4950, 4932, 0x5EAD'0003);
  return texts;
}
const std::vector<std::string>& QuadTexts() {
  static const std::vector<std::string> texts = MakeTexts(36, -4960, 4932, 0x5EAD'0004);
  return texts;
}
// For binary16 both ends go past the range: 1e-8 is less than half its smallest subnormal, and 9e5
// is above its largest value, 65504.
const std::vector<std::string>& SmallTexts() {
  static const std::vector<std::string> texts = MakeTexts(5, -8, 5, 0x5EAD'0005);
  return texts;
}

// The parse result is dereferenced unchecked, so each text must be one that ParseDecimalText
// accepts.
std::vector<DecimalNumber> Parsed(const std::vector<std::string>& texts) {
  std::vector<DecimalNumber> out;
  for (const std::string& t : texts) out.push_back(*ParseDecimalText(t));
  return out;
}

// One iteration is a pass over the whole list, so the reported rate is in texts, not passes. It is
// called after the timed loop, when the iteration count is final.
void Items(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// The list comes as a function, called before the timed loop, so building it is not measured.
// std::from_chars leaves x untouched when the value is out of range, hence the initialised x; the
// error code is not looked at.
template <typename T>
void BM_FromChars(benchmark::State& state, const std::vector<std::string>* (*texts)()) {
  const std::vector<std::string>& ts = *texts();
  for (auto _ : state) {
    for (const std::string& t : ts) {
      T x{};
      std::from_chars(t.data(), t.data() + t.size(), x);
      benchmark::DoNotOptimize(x);
    }
  }
  Items(state, ts.size());
}

// Parsing is done before the loop, so the time covers rounding alone.
void BM_RoundDecimalParsed(benchmark::State& state, const std::vector<std::string>* (*texts)(),
                           FloatFormat format) {
  const std::vector<DecimalNumber> numbers = Parsed(*texts());
  for (auto _ : state) {
    for (const DecimalNumber& n : numbers) benchmark::DoNotOptimize(RoundDecimal(n, format));
  }
  Items(state, numbers.size());
}

void BM_ReadCorrectlyRoundedParsed(benchmark::State& state,
                                   const std::vector<std::string>* (*texts)(), FloatFormat format) {
  const std::vector<DecimalNumber> numbers = Parsed(*texts());
  for (auto _ : state) {
    for (const DecimalNumber& n : numbers) {
      benchmark::DoNotOptimize(ReadCorrectlyRounded(n, format));
    }
  }
  Items(state, numbers.size());
}

// Parsing is inside the loop here; the difference from the parsed run on the same list is roughly
// the cost of ParseDecimalText.
void BM_RoundDecimalText(benchmark::State& state, const std::vector<std::string>* (*texts)(),
                         FloatFormat format) {
  const std::vector<std::string>& ts = *texts();
  for (auto _ : state) {
    for (const std::string& t : ts) {
      benchmark::DoNotOptimize(RoundDecimal(*ParseDecimalText(t), format));
    }
  }
  Items(state, ts.size());
}

// The pointers stay valid for the whole run, since they point to function-local statics.
const std::vector<std::string>* Double() { return &DoubleTexts(); }
const std::vector<std::string>* Float() { return &FloatTexts(); }
const std::vector<std::string>* Ext() { return &ExtendedTexts(); }
const std::vector<std::string>* Quad() { return &QuadTexts(); }
const std::vector<std::string>* Small() { return &SmallTexts(); }

void BM_FromCharsDouble(benchmark::State& state) { BM_FromChars<double>(state, Double); }
BENCHMARK(BM_FromCharsDouble);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, double, Double, FloatFormat::kBinary64);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, double, Double, FloatFormat::kBinary64);
BENCHMARK_CAPTURE(BM_RoundDecimalText, double, Double, FloatFormat::kBinary64);
void BM_FromCharsFloat(benchmark::State& state) { BM_FromChars<float>(state, Float); }
BENCHMARK(BM_FromCharsFloat);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, float, Float, FloatFormat::kBinary32);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, float, Float, FloatFormat::kBinary32);
BENCHMARK_CAPTURE(BM_RoundDecimalText, float, Float, FloatFormat::kBinary32);

#if defined(__x86_64__)
// strtold needs the terminating null that c_str() supplies, whereas from_chars works from a
// pointer range.
void BM_Strtold(benchmark::State& state, const std::vector<std::string>* (*texts)()) {
  const std::vector<std::string>& ts = *texts();
  for (auto _ : state) {
    for (const std::string& t : ts) {
      long double x = std::strtold(t.c_str(), nullptr);
      benchmark::DoNotOptimize(x);
    }
  }
  Items(state, ts.size());
}
BENCHMARK_CAPTURE(BM_Strtold, extended, Ext);
// Double's texts have at most 17 digits and moderate exponents for this format; the counterpart is
// extended_double_texts below.
BENCHMARK_CAPTURE(BM_Strtold, double_texts, Double);
#endif
// These stand outside the x86-64 condition because they use no long double, so they run on other
// hosts too, without the strtold figures beside them.
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, extended, Ext, FloatFormat::kExtended);
BENCHMARK_CAPTURE(BM_RoundDecimalText, extended, Ext, FloatFormat::kExtended);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, extended_double_texts, Double, FloatFormat::kExtended);

#if defined(__x86_64__) && defined(DUVREL_HAVE_QUADMATH)
void BM_Strtoflt128(benchmark::State& state, const std::vector<std::string>* (*texts)()) {
  const std::vector<std::string>& ts = *texts();
  for (auto _ : state) {
    for (const std::string& t : ts) {
      __float128 x = strtoflt128(t.c_str(), nullptr);
      benchmark::DoNotOptimize(x);
    }
  }
  Items(state, ts.size());
}
BENCHMARK_CAPTURE(BM_Strtoflt128, quad, Quad);
BENCHMARK_CAPTURE(BM_Strtoflt128, double_texts, Double);
#endif
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, quad, Quad, FloatFormat::kBinary128);
BENCHMARK_CAPTURE(BM_RoundDecimalText, quad, Quad, FloatFormat::kBinary128);
// The counterpart of BM_Strtoflt128 on double_texts.
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, quad_double_texts, Double, FloatFormat::kBinary128);

// The small formats on short texts, against double on the same texts.
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, small_texts_double, Small, FloatFormat::kBinary64);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, small_texts_half, Small, FloatFormat::kBinary16);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, small_texts_bfloat16, Small, FloatFormat::kBfloat16);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, small_texts_e5m2, Small, FloatFormat::kE5M2);
BENCHMARK_CAPTURE(BM_RoundDecimalParsed, small_texts_e4m3, Small, FloatFormat::kE4M3);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, small_texts_double, Small, FloatFormat::kBinary64);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, small_texts_half, Small, FloatFormat::kBinary16);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, small_texts_bfloat16, Small,
                  FloatFormat::kBfloat16);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, small_texts_e5m2, Small, FloatFormat::kE5M2);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRoundedParsed, small_texts_e4m3, Small, FloatFormat::kE4M3);

}  // namespace
}  // namespace duvrel
