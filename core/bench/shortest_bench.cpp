// The shortest texts side by side with the standard library's writers of the
// same texts, over the same fixed-seed random finite values: std::to_chars of
// float, double and (x86-64) long double, and libquadmath's
// quadmath_snprintf("%.36Qg") for binary128 where it is linked. The 8- and
// 16-bit formats have no library writer; double is their yardstick.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../src/shortest.h"
#include "../src/shortest_reference.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"

#if defined(__x86_64__) && defined(DUVREL_HAVE_QUADMATH)
#include <quadmath.h>
#endif

namespace {

using duvrel::FloatFormat;
using duvrel::StoredValue;
using duvrel::Uint128;

constexpr std::size_t kValues = 4096;  // a power of two

// Random finite values over the whole exponent range (NaNs and infinities
// drawn are redrawn).
std::vector<StoredValue> Values(FloatFormat format) {
  const duvrel::FormatInfo info = duvrel::Info(format);
  std::mt19937_64 rng(0x5407 + static_cast<uint64_t>(info.bits));
  std::vector<StoredValue> values;
  while (values.size() < kValues) {
    Uint128 bits = Uint128{rng()} << 64 | rng();
    if (info.bits < 128) bits &= (Uint128{1} << info.bits) - 1;
    StoredValue v = StoredValue::FromBits(format, bits);
    if (format == FloatFormat::kExtended) {  // canonical: the integer bit follows the exponent
      const duvrel::StoredFields f = duvrel::Fields(v);
      v = duvrel::FromFields(format, f.sign, f.exponent, f.fraction, f.exponent != 0);
    }
    const duvrel::ValueClass c = duvrel::Classify(v);
    if (c == duvrel::ValueClass::kNormal || c == duvrel::ValueClass::kSubnormal) {
      values.push_back(v);
    }
  }
  return values;
}

void BM_ShortestDecimal(benchmark::State& state, FloatFormat format) {
  const std::vector<StoredValue> values = Values(format);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(duvrel::ShortestDecimal(values[i++ % kValues]));
  }
}
BENCHMARK_CAPTURE(BM_ShortestDecimal, float, FloatFormat::kBinary32);
BENCHMARK_CAPTURE(BM_ShortestDecimal, double, FloatFormat::kBinary64);
BENCHMARK_CAPTURE(BM_ShortestDecimal, extended, FloatFormat::kExtended);
BENCHMARK_CAPTURE(BM_ShortestDecimal, quad, FloatFormat::kBinary128);
BENCHMARK_CAPTURE(BM_ShortestDecimal, half, FloatFormat::kBinary16);
BENCHMARK_CAPTURE(BM_ShortestDecimal, bfloat16, FloatFormat::kBfloat16);
BENCHMARK_CAPTURE(BM_ShortestDecimal, tf32, FloatFormat::kTf32);
BENCHMARK_CAPTURE(BM_ShortestDecimal, e5m2, FloatFormat::kE5M2);
BENCHMARK_CAPTURE(BM_ShortestDecimal, e4m3, FloatFormat::kE4M3);
BENCHMARK_CAPTURE(BM_ShortestDecimal, e15m1, *FloatFormat::Custom(15, 1));

// Into a buffer kept from one value to the next, as the command-line program
// writes them: by AppendShortestDecimal, or (`table`) through a
// ShortestDecimalTable, which keeps the texts of the narrow formats (after
// the first round over the values, every one is a copy) and passes double's
// to AppendShortestDecimal.
void BM_AppendShortest(benchmark::State& state, FloatFormat format, bool table) {
  const std::vector<StoredValue> values = Values(format);
  duvrel::ShortestDecimalTable texts(format);
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    const StoredValue v = values[i++ % kValues];
    table ? texts.Append(out, v) : duvrel::AppendShortestDecimal(out, v);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK_CAPTURE(BM_AppendShortest, float, FloatFormat::kBinary32, false);
BENCHMARK_CAPTURE(BM_AppendShortest, double, FloatFormat::kBinary64, false);
BENCHMARK_CAPTURE(BM_AppendShortest, extended, FloatFormat::kExtended, false);
BENCHMARK_CAPTURE(BM_AppendShortest, half, FloatFormat::kBinary16, false);
BENCHMARK_CAPTURE(BM_AppendShortest, table_double, FloatFormat::kBinary64, true);
BENCHMARK_CAPTURE(BM_AppendShortest, table_half, FloatFormat::kBinary16, true);
BENCHMARK_CAPTURE(BM_AppendShortest, table_bfloat16, FloatFormat::kBfloat16, true);
BENCHMARK_CAPTURE(BM_AppendShortest, table_e5m2, FloatFormat::kE5M2, true);
BENCHMARK_CAPTURE(BM_AppendShortest, table_e4m3, FloatFormat::kE4M3, true);

// The big-integer path the fast ones replace, for scale.
void BM_ShortestDecimalReference(benchmark::State& state, FloatFormat format) {
  const std::vector<StoredValue> values = Values(format);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(duvrel::detail::ShortestDecimalReference(values[i++ % kValues]));
  }
}
BENCHMARK_CAPTURE(BM_ShortestDecimalReference, double, FloatFormat::kBinary64);
BENCHMARK_CAPTURE(BM_ShortestDecimalReference, extended, FloatFormat::kExtended);

template <typename F, typename Bits>
void BM_ToChars(benchmark::State& state, FloatFormat format) {
  const std::vector<StoredValue> values = Values(format);
  std::vector<F> xs;
  for (const StoredValue& v : values) xs.push_back(std::bit_cast<F>(static_cast<Bits>(v.Low())));
  std::size_t i = 0;
  char text[64];
  for (auto _ : state) {
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, xs[i++ % kValues]);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
}
void BM_ToCharsFloat(benchmark::State& state) {
  BM_ToChars<float, uint32_t>(state, FloatFormat::kBinary32);
}
void BM_ToCharsDouble(benchmark::State& state) {
  BM_ToChars<double, uint64_t>(state, FloatFormat::kBinary64);
}
BENCHMARK(BM_ToCharsFloat);
BENCHMARK(BM_ToCharsDouble);

// The same with the std::string that ShortestDecimal returns: texts of more
// than 15 characters cost an allocation.
void BM_ToCharsString(benchmark::State& state) {
  const std::vector<StoredValue> values = Values(FloatFormat::kBinary64);
  std::size_t i = 0;
  char text[64];
  for (auto _ : state) {
    const double x = std::bit_cast<double>(values[i++ % kValues].Low());
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
    benchmark::DoNotOptimize(std::string(text, r.ptr));
  }
}
BENCHMARK(BM_ToCharsString);

#if defined(__x86_64__)
void BM_ToCharsLongDouble(benchmark::State& state) {
  const std::vector<StoredValue> values = Values(FloatFormat::kExtended);
  std::vector<long double> xs(kValues);
  for (std::size_t k = 0; k < kValues; ++k) {
    const duvrel::Extended e = values[k].AsExtended();
    std::memcpy(&xs[k], &e.signif, 8);
    std::memcpy(reinterpret_cast<char*>(&xs[k]) + 8, &e.signExp, 2);
  }
  std::size_t i = 0;
  char text[64];
  for (auto _ : state) {
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, xs[i++ % kValues]);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToCharsLongDouble);
#endif

#if defined(__x86_64__) && defined(DUVREL_HAVE_QUADMATH)
void BM_QuadmathSnprintf(benchmark::State& state) {
  const std::vector<StoredValue> values = Values(FloatFormat::kBinary128);
  std::vector<__float128> xs(kValues);
  for (std::size_t k = 0; k < kValues; ++k) {
    const Uint128 bits = values[k].Bits();
    std::memcpy(&xs[k], &bits, 16);
  }
  std::size_t i = 0;
  char text[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(quadmath_snprintf(text, sizeof text, "%.36Qg", xs[i++ % kValues]));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_QuadmathSnprintf);
#endif

}  // namespace
