#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "duvrel/binary_bits.h"
#include "duvrel/decimal_output.h"

namespace {

// Finite doubles from random bit patterns: every exponent equally likely, so
// most values are far outside the range of plain notation.
const std::vector<double>& RandomFiniteDoubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(12345);
    std::vector<double> v;
    v.reserve(4096);
    while (v.size() < 4096) {
      const uint64_t bits = rng();
      if (!duvrel::Binary64Bits(bits).IsSpecial()) v.push_back(std::bit_cast<double>(bits));
    }
    return v;
  }();
  return values;
}

void BM_ValueToDecimalText(benchmark::State& state) {
  const std::vector<double>& values = RandomFiniteDoubles();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(duvrel::ValueToDecimalText(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_ValueToDecimalText);

// The C library's own general format with 15 digits, for comparison.
void BM_SnprintfG15(benchmark::State& state) {
  const std::vector<double>& values = RandomFiniteDoubles();
  std::size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15G", values[i]));
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_SnprintfG15);

}  // namespace
