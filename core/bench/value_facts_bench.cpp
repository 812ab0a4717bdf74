// The exact facts about a value at their slowest: the 80-bit format's
// extremes (11,495 digits in its smallest denormal, 4,933 in its largest
// value), a text as long as any midpoint between two 80-bit neighbours, and a
// line of ten million digits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "duvrel/decimal_output.h"
#include "duvrel/value_facts.h"

namespace {

using duvrel::FloatFormat;
using duvrel::StoredValue;

// The arguments are the 64-bit significand, whose top bit is stored and not implied, and the sign
// and exponent word. Exponent field 0 scales by 2^-16445, so significand 1 is 2^-16445 itself.
const StoredValue kSmallestDenormal = StoredValue::Extended80({1, 0x0000});
// The stored top bit is clear and the 63 below it are set: (2^63 - 1) x 2^-16445.
const StoredValue kLargestDenormal = StoredValue::Extended80({0x7FFFFFFFFFFFFFFF, 0x0000});
// 0x7FFE is the highest exponent field of a finite value; 0x7FFF holds the infinities and NaNs.
const StoredValue kLargest = StoredValue::Extended80({0xFFFFFFFFFFFFFFFF, 0x7FFE});

void BM_ExactDecimal(benchmark::State& state, StoredValue v) {
  for (auto _ : state) benchmark::DoNotOptimize(duvrel::ExactDecimal(v));
}
BENCHMARK_CAPTURE(BM_ExactDecimal, extended_smallest_denormal, kSmallestDenormal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactDecimal, extended_largest, kLargest)->Unit(benchmark::kMillisecond);

void BM_ShortestDecimal(benchmark::State& state, StoredValue v) {
  for (auto _ : state) benchmark::DoNotOptimize(duvrel::ShortestDecimal(v));
}
BENCHMARK_CAPTURE(BM_ShortestDecimal, extended_smallest_denormal, kSmallestDenormal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShortestDecimal, extended_largest, kLargest)->Unit(benchmark::kMillisecond);
// An ordinary value to set against the extremes: 0x15555555555555 x 2^-54, the double nearest 1/3.
BENCHMARK_CAPTURE(BM_ShortestDecimal, double_one_third, StoredValue::Binary64(0x3FD5555555555555))
    ->Unit(benchmark::kMicrosecond);

void BM_ExtendedToDecimalText(benchmark::State& state, StoredValue v) {
  for (auto _ : state) benchmark::DoNotOptimize(duvrel::ExtendedToDecimalText(v.AsExtended()));
}
BENCHMARK_CAPTURE(BM_ExtendedToDecimalText, smallest_denormal, kSmallestDenormal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtendedToDecimalText, largest, kLargest)->Unit(benchmark::kMillisecond);
// 1/3 rounded up in its last bit: 0xAAAAAAAAAAAAAAAB x 2^-65.
BENCHMARK_CAPTURE(BM_ExtendedToDecimalText, one_third,
                  StoredValue::Extended80({0xAAAAAAAAAAAAAAAB, 0x3FFD}))
    ->Unit(benchmark::kMicrosecond);

// The largest denormal's 11,460 digits and one more: every digit counts.
std::string LongestText() {
  std::string text = *duvrel::ExactDecimal(kLargestDenormal);
  // The digit goes in just before the exponent, as "1.25e-7" would become "1.251e-7", so the scale
  // stays the same.
  text.insert(text.find('e'), "1");
  return text;
}

void BM_ReadCorrectlyRounded(benchmark::State& state, FloatFormat format, std::string text) {
  // Parsed once, outside the timed loop. The number's digit strings point into text, which must
  // therefore outlive the loop. The text must also pass the reader's syntax: "e-4000" does, since
  // 400 is still below 500 when the last digit is read.
  const duvrel::DecimalNumber number = *duvrel::ParseDecimalText(text);
  for (auto _ : state) benchmark::DoNotOptimize(duvrel::ReadCorrectlyRounded(number, format));
}
BENCHMARK_CAPTURE(BM_ReadCorrectlyRounded, extended_longest_midpoint, FloatFormat::kExtended,
                  LongestText())
    ->Unit(benchmark::kMillisecond);
// No digit is zero, so none can be dropped from the end.
BENCHMARK_CAPTURE(BM_ReadCorrectlyRounded, extended_ten_megabytes, FloatFormat::kExtended,
                  "1." + std::string(10'000'000, '3') + "e-4000")
    ->Unit(benchmark::kMillisecond);
// The zeros add nothing: the value is exactly 1.25e-300.
BENCHMARK_CAPTURE(BM_ReadCorrectlyRounded, double_ten_megabytes, FloatFormat::kBinary64,
                  "1.25" + std::string(10'000'000, '0') + "e-300")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCorrectlyRounded, double_short, FloatFormat::kBinary64,
                  std::string("6.4E127"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
