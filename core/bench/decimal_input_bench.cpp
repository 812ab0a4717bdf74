// Reading decimal text into the register, against the C library's strtod on
// the same texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "duvrel/binary_bits.h"
#include "duvrel/decimal_input.h"
#include "duvrel/environment.h"
#include "duvrel/value_register.h"

namespace duvrel {
namespace {

// Fixed-seed texts of 1 to 17 significant digits: doubles from the whole
// range and from around 1, written as "%.*e" or "%.*g" (plain digits for
// moderate exponents).
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 rng(0xBE7C'4D0C'1A57'0001);
    std::vector<std::string> out;
    char buf[64];
    for (int i = 0; i < 10000; ++i) {
      double x;
      if (i % 2 == 0) {
        uint64_t bits;
        do {
          bits = rng() & 0x7FFFFFFFFFFFFFFF;
        } while (Binary64Bits(bits).IsSpecial());
        std::memcpy(&x, &bits, sizeof x);
      } else {
        x = std::uniform_real_distribution<double>(1e-6, 1e12)(rng);
      }
      if (rng() % 2 != 0) x = -x;
      const int digits = static_cast<int>(rng() % 17) + 1;
      if (rng() % 2 == 0) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
      } else {
        std::snprintf(buf, sizeof buf, "%.*g", digits, x);
      }
      out.emplace_back(buf);
    }
    return out;
  }();
  return texts;
}

void BM_TextToExtendedAndStore(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  ValueRegister reg;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      StoreRegister(TextToExtended(t), reg);
      benchmark::DoNotOptimize(reg);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_TextToExtendedAndStore);

void BM_Strtod(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state) {
    for (const std::string& t : texts) {
      double x = std::strtod(t.c_str(), nullptr);
      benchmark::DoNotOptimize(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_Strtod);

}  // namespace
}  // namespace duvrel
