// The software model against the hardware x87 unit, on fixed-seed random
// operands drawn class by class: every value and every one of the six flags
// must agree.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "compare_cases.h"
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

// Caps the failures printed per log, not the mismatches counted.
constexpr int kReportedMismatches = 5;

// A macro because GTEST_SKIP() returns from the function it expands in, so it has to stand
// directly in the test body, ahead of the first operation on the unit.
#define SKIP_WITHOUT_X87() \
  if (!x87::X87Available()) GTEST_SKIP() << "no x87 unit on this processor to compare with"

// Counts mismatches and reports the first few in full.
class MismatchLog {
 public:
  // The count goes up before the test, so mismatches 1 to 5 are printed in full and the sixth
  // onwards only raise the total that the closing EXPECT_EQ shows.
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
  for (int i = 0, n = CompareCases(); i < n; ++i) {
    const uint64_t bits = source.Binary64();
    // Widening binary64 to 80 bits never rounds, so what can go wrong here is mostly in the
    // special cases: a denormal raises the denormal flag, and a signalling NaN raises invalid and
    // comes out quiet.
    const FpResult<Extended> got = LoadBinary64(bits);
    const FpResult<Extended> want = x87::Load(bits);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("load " + Hex(bits) + ": got " + Describe(got) + " expected " + Describe(want));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

TEST(X87Compare, StoreMatchesFstp) {
  SKIP_WITHOUT_X87();
  OperandSource source(0x5708E);
  MismatchLog log;
  for (int i = 0, n = CompareCases(); i < n; ++i) {
    const Extended x = source.Wide();
    // A wide value can carry 64 significant bits and a far larger exponent than binary64 holds, so
    // this direction has to round, overflow and underflow just as the unit does.
    const FpResult<uint64_t> got = StoreBinary64(x);
    const FpResult<uint64_t> want = x87::Store(x);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("store " + Hex(x) + ": got " + Describe(got) + " expected " + Describe(want));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

// Ties a model function to the unit's operation it must match. The name labels mismatches and also
// becomes the test's suffix, so it may hold only letters and digits.
struct ArithOp {
  const char* name;
  x87::Op op;
  FpResult<Extended> (*model)(Extended, Extended);
};

void PrintTo(const ArithOp& op, std::ostream* os) { *os << op.name; }

class X87CompareArith : public testing::TestWithParam<ArithOp> {};

TEST_P(X87CompareArith, MatchesTheUnit) {
  SKIP_WITHOUT_X87();
  const ArithOp& op = GetParam();
  // Adding the operation to the seed gives each one its own operand sequence, which stays the same
  // from run to run.
  OperandSource source(0xA817 + static_cast<uint64_t>(op.op));
  MismatchLog log;
  for (int i = 0, n = CompareCases(); i < n; ++i) {
    const auto [a, b] = source.WidePair();
    const FpResult<Extended> got = op.model(a, b);
    const FpResult<Extended> want = x87::Arith(op.op, a, b);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add(std::string(op.name) + " " + Hex(a) + ", " + Hex(b) + ": got " + Describe(got) +
              " expected " + Describe(want));
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, X87CompareArith,
                         testing::Values(ArithOp{"add", x87::Op::kAdd, Add},
                                         ArithOp{"subtract", x87::Op::kSubtract, Subtract},
                                         ArithOp{"multiply", x87::Op::kMultiply, Multiply},
                                         ArithOp{"divide", x87::Op::kDivide, Divide}),
                         [](const testing::TestParamInfo<ArithOp>& p) {
                           return std::string(p.param.name);
                         });

class X87CompareStep : public testing::TestWithParam<int32_t> {};

TEST_P(X87CompareStep, MatchesTheUnitEndToEnd) {
  SKIP_WITHOUT_X87();
  const int32_t code = GetParam();
  OperandSource source(0x57E9 + static_cast<uint64_t>(code));
  MismatchLog log;
  for (int i = 0, n = CompareCases(); i < n; ++i) {
    const uint64_t bits = source.Binary64();
    // Both sides are turned into text first, so a step that ends in an error and one that ends in
    // a value can be compared in the same way.
    const std::string got = StepOutcome(StepValue, code, ValueRegister(bits));
    const std::string want = TrappedOutcome(x87::Step(code, bits));
    if (got != want) {
      log.Add("step " + std::to_string(code) + " on " + Hex(bits) + ": got " + got + " expected " +
              want);
    }
  }
  EXPECT_EQ(log.Count(), 0);
}

// Relies on the step codes running from 1 to 5 in the order of kNames: code 1 gives "Increment",
// code 5 "Negate". There is no range check, so a code outside that range must not be passed.
std::string StepName(int32_t code) {
  static constexpr std::array<const char*, 5> kNames = {"Increment", "Decrement", "Double", "Halve",
                                                        "Negate"};
  return kNames[code - 1];
}

INSTANTIATE_TEST_SUITE_P(Codes, X87CompareStep,
                         testing::Values(kStepIncrement, kStepDecrement, kStepDouble, kStepHalve,
                                         kStepNegate),
                         [](const testing::TestParamInfo<int32_t>& p) {
                           return StepName(p.param);
                         });

// --- binary32 and the 80-bit format as stored values ------------------------

}  // namespace

// Parameters print by name in failure messages.
void PrintTo(FloatFormat format, std::ostream* os) { *os << Info(format).name; }

namespace {

class X87CompareFormat : public testing::TestWithParam<FloatFormat> {};

TEST_P(X87CompareFormat, LoadMatchesFld) {
  SKIP_WITHOUT_X87();
  const FloatFormat format = GetParam();
  OperandSource source(0x10AD32 + static_cast<uint64_t>(format.GetKind()));
  MismatchLog log;
  const int n = CompareCases();
  for (int i = 0; i < n; ++i) {
    const StoredValue v = source.Value(format);
    const FpResult<Extended> got = Load(v);
    const FpResult<Extended> want = x87::Load(v);
    if (got.value != want.value || got.conditions != want.conditions) {
      log.Add("load " + HexView(v) + ": got " + Describe(got) + " expected " + Describe(want));
    }
  }
  // %s reads up to a null character and data() carries no length, so the format names must be
  // null-terminated.
  std::printf("[ compared ] %d %s loads, %d mismatches\n", n, Info(format).name.data(),
              log.Count());
  EXPECT_EQ(log.Count(), 0);
}

TEST_P(X87CompareFormat, StoreMatchesFstp) {
  SKIP_WITHOUT_X87();
  const FloatFormat format = GetParam();
  OperandSource source(0x5708E32 + static_cast<uint64_t>(format.GetKind()));
  MismatchLog log;
  const int n = CompareCases();
  for (int i = 0; i < n; ++i) {
    const Extended x = source.Wide();
    const FpResult<StoredValue> got = Store(x, format);
    // The same wide operands serve both formats' rules: binary32 keeps 24 significant bits, while
    // an 80-bit store has the full significand and exponent to write.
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
                         [](const testing::TestParamInfo<FloatFormat>& p) {
                           return std::string(Info(p.param).name);
                         });

// The step with every condition masked, and all six flags as the unit's
// status word collects them over the load, the operation and the store.
FpResult<StoredValue> MaskedStep(int32_t code, StoredValue v) {
  const FloatFormat format = v.Format();
  StoredValue after = v;
  // The step changes its argument, so it runs on a copy and v stays intact for the second pass
  // below. That pass repeats the load, the operation and the store one by one only to gather their
  // flags; the value returned is the one StepValue left.
  StepValue(code, after, kAllMaskedEnvironment);
  // Loading an 80-bit operand, flipping its sign and storing it back in 80 bits raises no flag on
  // the unit, even for a signalling NaN or a denormal.
  if (code == kStepNegate && format == FloatFormat::kExtended) return {after, {}};
  // A code that names no step has no operation to collect flags from, so it yields whatever
  // StepValue left in the copy and an empty set.
  if (code < kStepIncrement || code > kStepNegate) return {after, {}};
  // The 80-bit format stores its leading 1 explicitly. The integer bit alone with a biased
  // exponent of kBias is 1.0, and one exponent higher is 2.0.
  constexpr Extended kOne{Extended::kIntegerBit, Extended::kBias};
  constexpr Extended kTwo{Extended::kIntegerBit, Extended::kBias + 1};
  const FpResult<Extended> loaded = Load(v);
  // Starts out as the negated operand with no flags, which is already the answer for kStepNegate;
  // the four arithmetic codes overwrite it in the switch.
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
  // Status flags are sticky, so the three stages are joined by OR. Doubling the largest binary32
  // value raises nothing in the load or the multiplication, as the product fits the wide range;
  // overflow and inexact come from the store alone.
  return {after, loaded.conditions | r.conditions | Store(r.value, format).conditions};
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
  // Codes run from 1 to 5, so a stride of 8 per format keeps the seeds of all format and step
  // pairs apart.
  OperandSource source(0x57E932 + 8 * static_cast<uint64_t>(format.GetKind()) +
                       static_cast<uint64_t>(code));
  MismatchLog log;
  const int n = CompareCases();
  for (int i = 0; i < n; ++i) {
    const StoredValue v = source.Value(format);
    const FpResult<StoredValue> want = x87::Step(code, v);
    const FpResult<StoredValue> masked = MaskedStep(code, v);
    const std::string got = StepOutcome(StepValue, code, v);
    const std::string expected = TrappedOutcome(want);
    // Two runs of the model are checked against one result from the unit: the masked run for value
    // and flags, and the outcome text for how the step ends when conditions are trapped. Either
    // one differing counts as a single mismatch.
    if (masked.value != want.value || masked.conditions != want.conditions || got != expected) {
      log.Add("step " + std::to_string(code) + " on " + HexView(v) + ": got " + Describe(masked) +
              ", " + got + " expected " + Describe(want) + ", " + expected);
    }
  }
  std::printf("[ compared ] %d %s steps, %d mismatches\n", n, Info(format).name.data(),
              log.Count());
  EXPECT_EQ(log.Count(), 0);
}

// Two formats times five steps make ten parameters. Their test names join format and step name,
// which keeps them unique as the test library requires.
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
                         [](const testing::TestParamInfo<FormatStep>& p) {
                           return std::string(Info(p.param.format).name) + StepName(p.param.code);
                         });

// Every class of 80-bit encoding as either operand of the four operations,
// against every other class: a few members of each, all pairs.
TEST(X87Compare, EveryEightyBitClassAgainstEveryOther) {
  SKIP_WITHOUT_X87();
  constexpr int kPerClass = 6;
  OperandSource source(0xC1A55);
  // One bucket per class, indexed by the number Classify returns, so the array size must cover
  // every class value.
  std::vector<Extended> members[10];
  while (true) {
    const Extended x = source.Wide();
    auto& bucket = members[static_cast<int>(Classify(StoredValue::Extended80(x)))];
    // Surplus members of a full class are dropped. The loop ends only once all ten buckets hold
    // six values, so the operand source has to be able to produce every class.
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
      // The inner loops go over all classes again, so each pair is tried in both orders and each
      // value also meets itself. Order matters for subtract and divide. With 60 values that makes
      // 60 * 60 * 4 = 14400 operations, whatever CompareCases() returns.
      for (const auto& class_b : members) {
        for (const Extended b : class_b) {
          for (const ArithOp& op : ops) {
            ++n;
            const FpResult<Extended> got = op.model(a, b);
            const FpResult<Extended> want = x87::Arith(op.op, a, b);
            if (got.value != want.value || got.conditions != want.conditions) {
              log.Add(std::string(op.name) + " " + Hex(a) + ", " + Hex(b) + ": got " +
                      Describe(got) + " expected " + Describe(want));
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
