// Steps with any operand against the hardware x87 unit, on fixed-seed random
// pairs of stored values of each format: the masked step must give the unit's
// bits and all six of its flags; the program's step must throw where the
// unit's flags hold a trapped condition, and then leave the value as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "compare_cases.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/operand_steps.h"
#include "duvrel/stored_value.h"
#include "hex_text.h"
#include "operand_source.h"
#include "step_outcome.h"
#include "x87_reference.h"

namespace duvrel {
namespace {

constexpr int kReportedMismatches = 5;

struct StepKind {
  const char* name;
  StepOp op;
  x87::Op unit_op;
};

constexpr StepKind kKinds[] = {{"Add", StepOp::kAdd, x87::Op::kAdd},
                               {"Subtract", StepOp::kSubtract, x87::Op::kSubtract},
                               {"Multiply", StepOp::kMultiply, x87::Op::kMultiply},
                               {"Divide", StepOp::kDivide, x87::Op::kDivide}};

constexpr FloatFormat kFormats[] = {FloatFormat::kBinary32, FloatFormat::kBinary64,
                                    FloatFormat::kExtended};

struct FormatAndKind {
  int format;  // index into kFormats
  int kind;    // index into kKinds
};

void PrintTo(const FormatAndKind& p, std::ostream* os) {
  *os << Info(kFormats[p.format]).name << " " << kKinds[p.kind].name;
}

class X87OperandStep : public testing::TestWithParam<FormatAndKind> {};

// The program's step as the tests compare it: the stored result, or the name
// of the error it threw (with the pattern it left behind, should a faulting
// step have written it), and the conditions it collected before returning or
// throwing.
std::string ProgramOutcome(const OperandStep& step, StoredValue v, FpConditions& raised,
                           bool& threw) {
  const StoredValue before = v;
  threw = false;
  try {
    ApplyStep(step, v, kProgramEnvironment, &raised);
  } catch (const Exception& e) {
    threw = true;
    return v == before ? e.ClassName() : std::string(e.ClassName()) + " after writing " + Hex(v);
  }
  return Hex(v);
}

TEST_P(X87OperandStep, MatchesTheUnit) {
  if (!x87::X87Available()) GTEST_SKIP() << "no x87 unit on this processor to compare with";
  const FloatFormat format = kFormats[GetParam().format];
  const StepKind& kind = kKinds[GetParam().kind];
  OperandSource source(0x0DE2A4D + 16 * static_cast<uint64_t>(GetParam().format) +
                       static_cast<uint64_t>(GetParam().kind));
  int mismatches = 0;
  const int n = CompareCases();
  for (int i = 0; i < n; ++i) {
    const auto [v, operand] = source.ValuePair(format);
    const OperandStep step{kind.op, operand};
    const FpResult<StoredValue> want = x87::Step(kind.unit_op, operand, v);

    FpResult<StoredValue> masked{v, {}};
    ApplyStep(step, masked.value, kAllMaskedEnvironment, &masked.conditions);

    // With the traps on, a step that throws has stopped at the first check
    // that failed, so it has collected part of the unit's flags, the trapped
    // one among them; a step that returns has collected all of them.
    FpConditions raised;
    bool threw = false;
    const std::string got = ProgramOutcome(step, v, raised, threw);
    const std::string expected = TrappedOutcome(want);
    const bool raised_ok = threw ? (raised & want.conditions) == raised &&
                                       !(raised & kProgramEnvironment.trapped).Empty()
                                 : raised == want.conditions;

    if (masked.value != want.value || masked.conditions != want.conditions || got != expected ||
        !raised_ok) {
      if (++mismatches <= kReportedMismatches) {
        ADD_FAILURE() << Hex(v) << " " << kind.name << " " << Hex(operand) << ": got "
                      << Describe(masked) << ", " << got << " " << Flags(raised) << " expected "
                      << Describe(want) << ", " << expected;
      }
    }
  }
  std::printf("[ compared ] %d %s %s steps, %d mismatches\n", n, Info(format).name.data(),
              kind.name, mismatches);
  EXPECT_EQ(mismatches, 0);
}

std::vector<FormatAndKind> AllFormatsAndKinds() {
  std::vector<FormatAndKind> all;
  for (int f = 0; f < static_cast<int>(std::size(kFormats)); ++f) {
    for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k) all.push_back({f, k});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Formats, X87OperandStep, testing::ValuesIn(AllFormatsAndKinds()),
                         [](const testing::TestParamInfo<FormatAndKind>& p) {
                           return std::string(Info(kFormats[p.param.format]).name) +
                                  kKinds[p.param.kind].name;
                         });

}  // namespace
}  // namespace duvrel
