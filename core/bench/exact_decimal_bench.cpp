// Every digit of a value (AppendExactDecimal) against the libraries that
// print every digit: std::to_chars in scientific notation with as many
// digits as the value has (libstdc++'s Ryu printf) for float and double,
// and (x86-64) libquadmath's quadmath_snprintf("%.*Qe") for binary128 and
// the 80-bit format, whose values it takes exactly as __float128. Each pair
// walks the same values: random decimal lines like the batch benchmark's
// (1 to 17 significant digits, half with an exponent from -300 to 290; from
// -45 to 38 for float), and random finite bit patterns.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(DUVREL_HAVE_QUADMATH)
#include <quadmath.h>
#define DUVREL_BENCH_QUADMATH 1
#endif

#include "duvrel/decimal_input.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"

namespace {

using duvrel::FloatFormat;
using duvrel::StoredValue;
using duvrel::Uint128;

constexpr std::size_t kValues = 4096;

// A decimal line as the batch benchmark's make_lines writes it.
std::string DecimalLine(std::mt19937_64& random, int min_exponent, int max_exponent) {
  std::string line;
  if (random() % 2) line += '-';
  const int digits = 1 + static_cast<int>(random() % 17);
  const int point = static_cast<int>(random() % static_cast<uint64_t>(digits + 1));
  for (int d = 0; d < digits; ++d) {
    if (d == point) line += '.';
    line += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
  }
  if (random() % 2) {
    const auto range = static_cast<uint64_t>(max_exponent - min_exponent + 1);
    line += 'e' + std::to_string(static_cast<int>(random() % range) + min_exponent);
  }
  return line;
}

// Finite values not 0 (a zero or an infinity tells nothing about the digit
// writers), from decimal lines or from bit patterns.
std::vector<StoredValue> Values(FloatFormat format, bool from_lines) {
  std::mt19937_64 random(20261218);
  const bool narrow = format == FloatFormat::kBinary32;
  std::vector<StoredValue> values;
  while (values.size() < kValues) {
    StoredValue v;
    if (from_lines) {
      const std::string line = DecimalLine(random, narrow ? -45 : -300, narrow ? 38 : 290);
      v = duvrel::ReadCorrectlyRounded(*duvrel::ParseDecimalText(line), format);
    } else {
      Uint128 bits = Uint128{random()} << 64 | random();
      // The 80-bit format's integer bit follows its exponent, as in the
      // values the unit stores.
      if (format == FloatFormat::kExtended) {
        const bool normal = ((bits >> 64) & 0x7FFF) != 0;
        bits = normal ? bits | uint64_t{1} << 63 : bits & ~(Uint128{1} << 63);
      }
      v = StoredValue::FromBits(format, bits);
    }
    const duvrel::ValueClass c = duvrel::Classify(v);
    if (c == duvrel::ValueClass::kNormal || c == duvrel::ValueClass::kSubnormal)
      values.push_back(v);
  }
  return values;
}

// The number of significant digits, for the libraries' precision argument.
int SignificantDigits(StoredValue v) {
  const std::string text = *duvrel::ExactDecimal(v);
  const std::size_t end = std::min(text.find('e'), text.size());
  std::string digits;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t last = digits.find_last_not_of('0');
  return static_cast<int>(last - first + 1);
}

void BM_Ours(benchmark::State& state, FloatFormat format, bool from_lines) {
  const std::vector<StoredValue> values = Values(format, from_lines);
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    duvrel::AppendExactDecimal(out, values[i++ % kValues]);
    benchmark::DoNotOptimize(out.data());
  }
  double digits = 0;
  for (const StoredValue v : values) digits += SignificantDigits(v);
  state.counters["digits"] = digits / kValues;  // per value, on average
}

template <typename T>
void BM_ToChars(benchmark::State& state, FloatFormat format, bool from_lines) {
  const std::vector<StoredValue> values = Values(format, from_lines);
  std::vector<T> xs;
  std::vector<int> precision;
  for (const StoredValue v : values) {
    T x;
    const auto bits = static_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(v.Low());
    std::memcpy(&x, &bits, sizeof x);
    xs.push_back(x);
    precision.push_back(SignificantDigits(v) - 1);
  }
  char text[1200];
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kValues;
    benchmark::DoNotOptimize(
        std::to_chars(text, text + sizeof text, xs[k], std::chars_format::scientific, precision[k])
            .ptr);
  }
}

// (BENCHMARK_CAPTURE takes no template arguments.)
void BM_ToChars_double(benchmark::State& state, FloatFormat format, bool from_lines) {
  BM_ToChars<double>(state, format, from_lines);
}
void BM_ToChars_float(benchmark::State& state, FloatFormat format, bool from_lines) {
  BM_ToChars<float>(state, format, from_lines);
}

#define DUVREL_PAIR(name, type, format)                             \
  BENCHMARK_CAPTURE(BM_Ours, name##_lines, format, true);           \
  BENCHMARK_CAPTURE(BM_ToChars_##type, name##_lines, format, true); \
  BENCHMARK_CAPTURE(BM_Ours, name##_patterns, format, false);       \
  BENCHMARK_CAPTURE(BM_ToChars_##type, name##_patterns, format, false)

DUVREL_PAIR(double, double, FloatFormat::kBinary64);
DUVREL_PAIR(float, float, FloatFormat::kBinary32);

#ifdef DUVREL_BENCH_QUADMATH
__extension__ typedef __float128 Quad;

// The value exactly as __float128: binary128's own pattern, or the 80-bit
// significand (64 bits) scaled by its exponent, inside binary128's range.
Quad ToQuad(StoredValue v) {
  if (v.Format() == FloatFormat::kBinary128) {
    Quad q;
    const Uint128 bits = v.Bits();
    std::memcpy(&q, &bits, sizeof q);
    return q;
  }
  const auto exponent_field = static_cast<int>(v.High() & 0x7FFF);
  const Quad magnitude =
      scalbnq(static_cast<Quad>(v.Low()), std::max(exponent_field, 1) - 16383 - 63);
  return (v.High() & 0x8000) != 0 ? -magnitude : magnitude;
}

void BM_Quadmath(benchmark::State& state, FloatFormat format, bool from_lines) {
  const std::vector<StoredValue> values = Values(format, from_lines);
  std::vector<Quad> xs;
  std::vector<int> precision;
  for (const StoredValue v : values) {
    xs.push_back(ToQuad(v));
    precision.push_back(SignificantDigits(v) - 1);
  }
  std::vector<char> text(12000);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kValues;
    benchmark::DoNotOptimize(
        quadmath_snprintf(text.data(), text.size(), "%.*Qe", precision[k], xs[k]));
  }
}

#define DUVREL_QUAD_PAIR(name, format)                        \
  BENCHMARK_CAPTURE(BM_Ours, name##_lines, format, true);     \
  BENCHMARK_CAPTURE(BM_Quadmath, name##_lines, format, true); \
  BENCHMARK_CAPTURE(BM_Ours, name##_patterns, format, false); \
  BENCHMARK_CAPTURE(BM_Quadmath, name##_patterns, format, false)

DUVREL_QUAD_PAIR(binary128, FloatFormat::kBinary128);
DUVREL_QUAD_PAIR(extended, FloatFormat::kExtended);
#endif

}  // namespace
