// The software model against the hardware x87 unit, on fixed-seed random
// operands drawn class by class: every value and every one of the six flags
// must agree.
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/steps.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_register.h"
#include "hex_text.h"
#include "operand_source.h"
#include "step_outcome.h"
#include "x87_reference.h"

namespace duvrel {
namespace {

// DUVREL_COMPARE_CASES lowers the count where every case is slow (sanitizer
// builds).
int CasesPerOperation(int full = 1'000'000) {
  const char* env = std::getenv("DUVREL_COMPARE_CASES");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 && n < full ? n : full;
}

constexpr int kReportedMismatches = 5;

#define SKIP_WITHOUT_X87() \
  if (!x87::X87Available()) GTEST_SKIP() << "no x87 unit on this processor to compare with"

std::string Flags(FpConditions c) {
  static constexpr std::array<const char*, 6> kNames = {"I", "D", "Z", "O", "U", "P"};
  std::string s = "{";
  for (int i = 0; i < 6; ++i) {
    if ((c.Bits() >> i) & 1) s += kNames[i];
  }
  return s + "}";
}

// Counts mismatches and reports the first few in full.
class MismatchLog {
 public:
  void Add(const std::string& what) {
    if (++count_ <= kReportedMismatches) ADD_FAILURE() << what;
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

TEST(X87Compare, LoadMatchesFld) {
  SKIP_WITHOUT_X87();
  OperandSource source(0x10AD);
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const uint64_t bits = source.Binary64();
    const FpResult<Extended> got = LoadBinary64(bits);
    const FpResult<Extended> want = x87::Load(bits);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("load " + Hex(bits) + ": got " + Hex(got.value) + Flags(got.conditions) +
              " expected " + Hex(want.value) + Flags(want.conditions));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

TEST(X87Compare, StoreMatchesFstp) {
  SKIP_WITHOUT_X87();
  OperandSource source(0x5708E);
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const Extended x = source.Wide();
    const FpResult<uint64_t> got = StoreBinary64(x);
    const FpResult<uint64_t> want = x87::Store(x);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("store " + Hex(x) + ": got " + Hex(got.value) + Flags(got.conditions) + " expected " +
              Hex(want.value) + Flags(want.conditions));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

struct ArithOp {
  const char* name;
  x87::Op op;
  FpResult<Extended> (*model)(Extended, Extended);
};

class X87CompareArith : public testing::TestWithParam<ArithOp> {};

TEST_P(X87CompareArith, MatchesTheUnit) {
  SKIP_WITHOUT_X87();
  const ArithOp& op = GetParam();
  OperandSource source(0xA817 + static_cast<uint64_t>(op.op));
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const auto [a, b] = source.WidePair();
    const FpResult<Extended> got = op.model(a, b);
    const FpResult<Extended> want = x87::Arith(op.op, a, b);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add(std::string(op.name) + " " + Hex(a) + ", " + Hex(b) + ": got " + Hex(got.value) +
              Flags(got.conditions) + " expected " + Hex(want.value) + Flags(want.conditions));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, X87CompareArith,
                         testing::Values(ArithOp{"add", x87::Op::kAdd, Add},
                                         ArithOp{"subtract", x87::Op::kSubtract, Subtract},
                                         ArithOp{"multiply", x87::Op::kMultiply, Multiply},
                                         ArithOp{"divide", x87::Op::kDivide, Divide}),
                         [](const testing::TestParamInfo<ArithOp>& info) {
                           return std::string(info.param.name);
                         });

// A step's outcome: the stored bits, or the name of the error it raised.
std::string StepOutcome(int32_t code, uint64_t bits) {
  ValueRegister reg(bits);
  try {
    StepValue(code, reg);
  } catch (const EInvalidOp&) {
    return reg.Bits() == bits ? "EInvalidOp" : "EInvalidOp after writing " + Hex(reg.Bits());
  } catch (const EOverflow&) {
    return reg.Bits() == bits ? "EOverflow" : "EOverflow after writing " + Hex(reg.Bits());
  }
  return Hex(reg.Bits());
}

// The same outcome from the unit's masked run: a flag that the program's
// environment traps is that error, reported in the unit's order.
std::string ExpectedStepOutcome(int32_t code, uint64_t bits) {
  const FpResult<uint64_t> r = x87::Step(code, bits);
  if (r.conditions.Has(FpCondition::kInvalid)) return "EInvalidOp";
  if (r.conditions.Has(FpCondition::kZeroDivide)) return "EZeroDivide";
  if (r.conditions.Has(FpCondition::kOverflow)) return "EOverflow";
  return Hex(r.value);
}

class X87CompareStep : public testing::TestWithParam<int32_t> {};

TEST_P(X87CompareStep, MatchesTheUnitEndToEnd) {
  SKIP_WITHOUT_X87();
  const int32_t code = GetParam();
  OperandSource source(0x57E9 + static_cast<uint64_t>(code));
  MismatchLog log;
  for (int i = 0, n = CasesPerOperation(); i < n; ++i) {
    const uint64_t bits = source.Binary64();
    const std::string got = StepOutcome(code, bits);
    const std::string want = ExpectedStepOutcome(code, bits);
    if (got != want) {
      log.Add("step " + std::to_string(code) + " on " + Hex(bits) + ": got " + got + " expected " +
              want);
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

std::string StepName(int32_t code) {
  static constexpr std::array<const char*, 5> kNames = {"Increment", "Decrement", "Double", "Halve",
                                                        "Negate"};
  return kNames[code - 1];
}

INSTANTIATE_TEST_SUITE_P(Codes, X87CompareStep,
                         testing::Values(kStepIncrement, kStepDecrement, kStepDouble, kStepHalve,
                                         kStepNegate),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return StepName(info.param);
                         });

// --- binary32 and the 80-bit format as stored values ------------------------

// Random cases per format and operation for the stored-value comparisons.
constexpr int kFormatCases = 1'000'000;

std::string Describe(const FpResult<StoredValue>& r) {
  return HexView(r.value) + Flags(r.conditions);
}

}  // namespace

// Parameters print by name in failure messages.
void PrintTo(FloatFormat format, std::ostream* os) { *os << Info(format).name; }

namespace {

class X87CompareFormat : public testing::TestWithParam<FloatFormat> {};

TEST_P(X87CompareFormat, LoadMatchesFld) {
  SKIP_WITHOUT_X87();
  const FloatFormat format = GetParam();
  OperandSource source(0x10AD32 + static_cast<uint64_t>(format));
  MismatchLog log;
  const int n = CasesPerOperation(kFormatCases);
  for (int i = 0; i < n; ++i) {
    const StoredValue v = source.Value(format);
    const FpResult<Extended> got = Load(v);
    const FpResult<Extended> want = x87::Load(v);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("load " + HexView(v) + ": got " + Hex(got.value) + Flags(got.conditions) +
              " expected " + Hex(want.value) + Flags(want.conditions));
    }
  }
  std::printf("[ compared ] %d %s loads, %d mismatches\n", n, Info(format).name.data(),
              log.Count());
  EXPECT_EQ(log.Count(), 0);
}

TEST_P(X87CompareFormat, StoreMatchesFstp) {
  SKIP_WITHOUT_X87();
  const FloatFormat format = GetParam();
  OperandSource source(0x5708E32 + static_cast<uint64_t>(format));
  MismatchLog log;
  const int n = CasesPerOperation(kFormatCases);
  for (int i = 0; i < n; ++i) {
    const Extended x = source.Wide();
    const FpResult<StoredValue> got = Store(x, format);
    const FpResult<StoredValue> want = x87::Store(x, format);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("store " + Hex(x) + ": got " + Describe(got) + " expected " + Describe(want));
    }
  }
  std::printf("[ compared ] %d %s stores, %d mismatches\n", n, Info(format).name.data(),
              log.Count());
  EXPECT_EQ(log.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, X87CompareFormat,
                         testing::Values(FloatFormat::kBinary32, FloatFormat::kExtended),
                         [](const testing::TestParamInfo<FloatFormat>& info) {
                           return std::string(Info(info.param).name);
                         });

// The step with every condition masked, and all six flags as the unit's
// status word collects them over the load, the operation and the store.
FpResult<StoredValue> MaskedStep(int32_t code, StoredValue v) {
  const FloatFormat format = v.Format();
  StoredValue after = v;
  StepValue(code, after, kAllMaskedEnvironment);
  if (code == kStepNegate && format == FloatFormat::kExtended) return {after, {}};
  if (code < kStepIncrement || code > kStepNegate) return {after, {}};
  constexpr Extended kOne{Extended::kIntegerBit, Extended::kBias};
  constexpr Extended kTwo{Extended::kIntegerBit, Extended::kBias + 1};
  const FpResult<Extended> loaded = Load(v);
  FpResult<Extended> r{loaded.value.Negated(), {}};
  switch (code) {
    case kStepIncrement:
      r = Add(loaded.value, kOne);
      break;
    case kStepDecrement:
      r = Subtract(loaded.value, kOne);
      break;
    case kStepDouble:
      r = Multiply(loaded.value, kTwo);
      break;
    case kStepHalve:
      r = Divide(loaded.value, kTwo);
      break;
  }
  return {after, loaded.conditions | r.conditions | Store(r.value, format).conditions};
}

// The outcome under the program's environment from the unit's masked run: a
// flag that the environment traps is that error, in the unit's order.
std::string ExpectedOutcome(const FpResult<StoredValue>& r) {
  if (r.conditions.Has(FpCondition::kInvalid)) return "EInvalidOp";
  if (r.conditions.Has(FpCondition::kZeroDivide)) return "EZeroDivide";
  if (r.conditions.Has(FpCondition::kOverflow)) return "EOverflow";
  return HexView(r.value);
}

struct FormatStep {
  FloatFormat format;
  int32_t code;
};

void PrintTo(const FormatStep& s, std::ostream* os) {
  *os << Info(s.format).name << " step " << s.code;
}

class X87CompareFormatStep : public testing::TestWithParam<FormatStep> {};

TEST_P(X87CompareFormatStep, MatchesTheUnitEndToEnd) {
  SKIP_WITHOUT_X87();
  const auto [format, code] = GetParam();
  OperandSource source(0x57E932 + 8 * static_cast<uint64_t>(format) + static_cast<uint64_t>(code));
  MismatchLog log;
  const int n = CasesPerOperation(kFormatCases);
  for (int i = 0; i < n; ++i) {
    const StoredValue v = source.Value(format);
    const FpResult<StoredValue> want = x87::Step(code, v);
    const FpResult<StoredValue> masked = MaskedStep(code, v);
    const std::string got = StepOutcome(StepValue, code, v);
    const std::string expected = ExpectedOutcome(want);
    if (masked.value != want.value || masked.conditions != want.conditions || got != expected) {
      log.Add("step " + std::to_string(code) + " on " + HexView(v) + ": got " + Describe(masked) +
              ", " + got + " expected " + Describe(want) + ", " + expected);
    }
  }
  std::printf("[ compared ] %d %s steps, %d mismatches\n", n, Info(format).name.data(),
              log.Count());
  EXPECT_EQ(log.Count(), 0);
}

std::vector<FormatStep> FormatSteps() {
  std::vector<FormatStep> steps;
  for (const FloatFormat format : {FloatFormat::kBinary32, FloatFormat::kExtended}) {
    for (const int32_t code :
         {kStepIncrement, kStepDecrement, kStepDouble, kStepHalve, kStepNegate}) {
      steps.push_back({format, code});
    }
  }
  return steps;
}

INSTANTIATE_TEST_SUITE_P(Codes, X87CompareFormatStep, testing::ValuesIn(FormatSteps()),
                         [](const testing::TestParamInfo<FormatStep>& info) {
                           return std::string(Info(info.param.format).name) +
                                  StepName(info.param.code);
                         });

// Every class of 80-bit encoding as either operand of the four operations,
// against every other class: a few members of each, all pairs.
TEST(X87Compare, EveryEightyBitClassAgainstEveryOther) {
  SKIP_WITHOUT_X87();
  constexpr int kPerClass = 6;
  OperandSource source(0xC1A55);
  std::vector<Extended> members[10];
  while (true) {
    const Extended x = source.Wide();
    auto& bucket = members[static_cast<int>(Classify(StoredValue::Extended80(x)))];
    if (bucket.size() < kPerClass) bucket.push_back(x);
    bool full = true;
    for (const auto& m : members) full = full && m.size() == kPerClass;
    if (full) break;
  }
  const ArithOp ops[] = {{"add", x87::Op::kAdd, Add},
                         {"subtract", x87::Op::kSubtract, Subtract},
                         {"multiply", x87::Op::kMultiply, Multiply},
                         {"divide", x87::Op::kDivide, Divide}};
  MismatchLog log;
  int n = 0;
  for (const auto& class_a : members) {
    for (const Extended a : class_a) {
      for (const auto& class_b : members) {
        for (const Extended b : class_b) {
          for (const ArithOp& op : ops) {
            ++n;
            const FpResult<Extended> got = op.model(a, b);
            const FpResult<Extended> want = x87::Arith(op.op, a, b);
            if (got.value != want.value || got.conditions != want.conditions) {
              log.Add(std::string(op.name) + " " + Hex(a) + ", " + Hex(b) + ": got " +
                      Hex(got.value) + Flags(got.conditions) + " expected " + Hex(want.value) +
                      Flags(want.conditions));
            }
          }
        }
      }
    }
  }
  std::printf("[ compared ] %d operations on every pair of classes, %d mismatches\n", n,
              log.Count());
  EXPECT_EQ(log.Count(), 0);
}

}  // namespace
}  // namespace duvrel
