// Steps with any operand on exact patterns: where the x87's double rounding
// and a single rounding part, the faults and what the value holds after them,
// and the conditions collected beside the result; then the single rounding
// against the processor's own float and double arithmetic.
#include "duvrel/operand_steps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <string>

#include "duvrel/binary_bits.h"
#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/stored_value.h"
#include "hex_text.h"
#include "operand_source.h"
#include "stored_patterns.h"

namespace duvrel {
namespace {

constexpr FpConditions kNone{};
constexpr FpConditions kI = FpCondition::kInvalid;
constexpr FpConditions kD = FpCondition::kDenormal;
constexpr FpConditions kZ = FpCondition::kZeroDivide;
constexpr FpConditions kO = FpCondition::kOverflow;
constexpr FpConditions kU = FpCondition::kUnderflow;
constexpr FpConditions kP = FpCondition::kInexact;

using Apply = void (*)(const OperandStep&, StoredValue&, FpEnvironment, FpConditions*);

// The step's outcome under the program's environment: the stored pattern or
// the error's name (with the pattern, should a faulting step have written
// it), then the conditions collected.
std::string Outcome(Apply apply, StepOp op, StoredValue v, StoredValue operand) {
  const StoredValue before = v;
  FpConditions raised;
  std::string result;
  try {
    apply({op, operand}, v, kProgramEnvironment, &raised);
    result = Hex(v);
  } catch (const Exception& e) {
    result = v == before ? e.ClassName() : std::string(e.ClassName()) + " after writing " + Hex(v);
  }
  return result + " " + Flags(raised);
}

std::string Expected(const char* result, FpConditions raised) {
  return std::string(result) + " " + Flags(raised);
}

StoredValue D(uint64_t bits) { return StoredValue::Binary64(bits); }
StoredValue F(uint32_t bits) { return StoredValue::Binary32(bits); }

struct OperandCase {
  const char* what;
  StepOp op;
  StoredValue value;
  StoredValue operand;
  const char* x87;  // ApplyStep: the outcome, then its conditions
  FpConditions x87_raised;
  const char* once;  // ApplyStepRoundedOnce
  FpConditions once_raised;
};

TEST(ApplyStep, DoubleRoundingFaultsAndConditions) {
  const OperandCase cases[] = {
      // 1 + 2^-53 + 2^-64: a tie at 64 bits, rounded to even (down), then a
      // tie at 53 bits, down again; once, it is above the half and goes up.
      {"double rounding", StepOp::kAdd, D(0x3FF0000000000000), D(0x3CA0020000000000),
       "3FF0000000000000", kP, "3FF0000000000001", kP},
      {"both roundings agree", StepOp::kAdd, D(0x3FB999999999999A), D(0x3FC999999999999A),
       "3FD3333333333334", kP, "3FD3333333333334", kP},
      {"exact", StepOp::kSubtract, D(0x4008000000000000), D(0x3FF0000000000000), "4000000000000000",
       kNone, "4000000000000000", kNone},
      // 3 x 2^-1074 / 2: a denormal operand, and a result between two
      // denormals, rounded to even: silent under the program's traps, but
      // collected.
      {"tiny result", StepOp::kDivide, D(0x0000000000000003), D(0x4000000000000000),
       "0000000000000002", kD | kU | kP, "0000000000000002", kD | kU | kP},
      {"zero divide", StepOp::kDivide, D(0x3FF0000000000000), D(0x0000000000000000), "EZeroDivide",
       kZ, "EZeroDivide", kZ},
      {"inf - inf", StepOp::kSubtract, D(0x7FF0000000000000), D(0x7FF0000000000000), "EInvalidOp",
       kI, "EInvalidOp", kI},
      // Exact in the wide format: the x87 overflows at the store, the single
      // rounding in the operation; v keeps its pattern either way.
      {"overflow", StepOp::kMultiply, D(0x7FEFFFFFFFFFFFFF), D(0x4000000000000000), "EOverflow",
       kO | kP, "EOverflow", kO | kP},
      // A float or double signalling NaN faults at its load, the operand's
      // too, before anything is computed.
      {"signalling NaN operand", StepOp::kAdd, F(0x3F800000), F(0x7F800001), "EInvalidOp", kI,
       "EInvalidOp", kI},
      {"signalling NaN value", StepOp::kMultiply, D(0x7FF0000000000001), D(0x0000000000000001),
       "EInvalidOp", kI | kD, "EInvalidOp", kI | kD},
      // An 80-bit signalling NaN loads as it is and faults in the operation.
      {"80-bit signalling NaN", StepOp::kAdd, X80(0x3FFF, 0x8000000000000000),
       X80(0x7FFF, 0x8000000000000001), "EInvalidOp", kI, "EInvalidOp", kI},
      {"80-bit unnormal operand", StepOp::kMultiply, X80(0x3FFF, 0x8000000000000000),
       X80(0x3FFF, 0x4000000000000000), "EInvalidOp", kI, "EInvalidOp", kI},
      // -x ignores its operand, whatever it is; on the 80-bit format it is
      // fchs, which takes a signalling NaN without a fault.
      {"negate ignores the operand", StepOp::kNegate, D(0x3FF0000000000000), D(0x7FF0000000000001),
       "BFF0000000000000", kNone, "BFF0000000000000", kNone},
      {"negate a float signalling NaN", StepOp::kNegate, F(0x7F800001), F(0x3F800000), "EInvalidOp",
       kI, "EInvalidOp", kI},
      {"negate an 80-bit signalling NaN", StepOp::kNegate, X80(0x7FFF, 0x8000000000000001),
       X80(0x3FFF, 0x8000000000000000), "FFFF8000000000000001", kNone, "FFFF8000000000000001",
       kNone},
  };
  for (const OperandCase& c : cases) {
    EXPECT_EQ(Outcome(ApplyStep, c.op, c.value, c.operand), Expected(c.x87, c.x87_raised))
        << c.what << ": " << Hex(c.value) << " with " << Hex(c.operand);
    EXPECT_EQ(Outcome(ApplyStepRoundedOnce, c.op, c.value, c.operand),
              Expected(c.once, c.once_raised))
        << c.what << " rounded once: " << Hex(c.value) << " with " << Hex(c.operand);
  }
}

TEST(ApplyStep, MaskedFaultsGiveTheUnitsResponse) {
  StoredValue v = D(0x3FF0000000000000);
  FpConditions raised = kP;  // added to, not replaced
  ApplyStep({StepOp::kDivide, D(0x8000000000000000)}, v, kAllMaskedEnvironment, &raised);
  EXPECT_EQ(Hex(v), "FFF0000000000000");
  EXPECT_EQ(Flags(raised), Flags(kZ | kP));

  v = D(0x7FF0000000000000);
  raised = kNone;
  ApplyStep({StepOp::kSubtract, D(0x7FF0000000000000)}, v, kAllMaskedEnvironment, &raised);
  EXPECT_EQ(Hex(v), "FFF8000000000000");  // the real indefinite
  EXPECT_EQ(Flags(raised), Flags(kI));
}

// The step done once in the processor's own float or double arithmetic,
// which rounds every result straight to its format, with its flags: the
// outcome that ApplyStepRoundedOnce must give under the program's traps.
// Where both operands are NaNs the processor keeps the first, the x87 the one
// with the larger significand: only that the result is a NaN is compared.
template <typename T, typename B>
std::string NativeOutcome(StepOp op, typename B::Pattern a, typename B::Pattern b) {
  volatile T x = std::bit_cast<T>(a);
  volatile T y = std::bit_cast<T>(b);
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile T r;
  switch (op) {
    case StepOp::kAdd:
      r = x + y;
      break;
    case StepOp::kSubtract:
      r = x - y;
      break;
    case StepOp::kMultiply:
      r = x * y;
      break;
    default:
      r = x / y;
      break;
  }
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (flags & FE_INVALID) return "EInvalidOp";
  if (flags & FE_DIVBYZERO) return "EZeroDivide";
  if (flags & FE_OVERFLOW) return "EOverflow";
  const B result(std::bit_cast<typename B::Pattern>(T{r}));
  if (result.IsNaN() && B(a).IsNaN() && B(b).IsNaN()) return "NaN";
  if (sizeof(T) == 4) return Hex(StoredValue::Binary32(static_cast<uint32_t>(result.AsBits())));
  return Hex(StoredValue::Binary64(result.AsBits()));
}

template <typename B>
std::string ModelOutcome(StepOp op, StoredValue v, StoredValue operand) {
  const StoredValue before = v;
  try {
    ApplyStepRoundedOnce({op, operand}, v);
  } catch (const Exception& e) {
    return v == before ? e.ClassName() : std::string(e.ClassName()) + " after writing " + Hex(v);
  }
  if (B(static_cast<typename B::Pattern>(v.Low())).IsNaN() &&
      B(static_cast<typename B::Pattern>(before.Low())).IsNaN() &&
      B(static_cast<typename B::Pattern>(operand.Low())).IsNaN()) {
    return "NaN";
  }
  return Hex(v);
}

TEST(ApplyStepRoundedOnce, AgreesWithTheProcessorsOwnFloatAndDoubleArithmetic) {
  if (FLT_EVAL_METHOD != 0) GTEST_SKIP() << "float and double are computed in a wider format here";
  constexpr StepOp kOps[] = {StepOp::kAdd, StepOp::kSubtract, StepOp::kMultiply, StepOp::kDivide};
  constexpr const char* kNames[] = {"+", "-", "*", "/"};
  OperandSource source(0x0CE5);
  int mismatches = 0;
  for (int i = 0; i < 200'000 && mismatches < 5; ++i) {
    const int k = i % 4;
    const auto [f, f_operand] = source.ValuePair(FloatFormat::kBinary32);
    const auto [d, d_operand] = source.ValuePair(FloatFormat::kBinary64);
    const std::string got_f = ModelOutcome<Binary32Bits>(kOps[k], f, f_operand);
    const std::string want_f = NativeOutcome<float, Binary32Bits>(
        kOps[k], static_cast<uint32_t>(f.Low()), static_cast<uint32_t>(f_operand.Low()));
    const std::string got_d = ModelOutcome<Binary64Bits>(kOps[k], d, d_operand);
    const std::string want_d =
        NativeOutcome<double, Binary64Bits>(kOps[k], d.Low(), d_operand.Low());
    if (got_f != want_f) {
      ++mismatches;
      ADD_FAILURE() << "float " << Hex(f) << " " << kNames[k] << " " << Hex(f_operand) << ": got "
                    << got_f << " expected " << want_f;
    }
    if (got_d != want_d) {
      ++mismatches;
      ADD_FAILURE() << "double " << Hex(d) << " " << kNames[k] << " " << Hex(d_operand) << ": got "
                    << got_d << " expected " << want_d;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Formats the x87 unit cannot store compute in themselves: one rounding,
// IEEE's default results, the conditions reported and nothing thrown, the
// same from both functions.
TEST(ApplyStep, OtherFormatsRoundOnceAndNeverThrow) {
  struct Case {
    FloatFormat format;
    StepOp op;
    uint64_t value, operand, result;
    FpConditions raised;
  };
  const Case cases[] = {
      {FloatFormat::kBinary16, StepOp::kDivide, 0x3C00, 0x0000, 0x7C00, FpCondition::kZeroDivide},
      {FloatFormat::kBinary16, StepOp::kSubtract, 0x7C00, 0x7C00, 0x7E00, FpCondition::kInvalid},
      {FloatFormat::kBinary16, StepOp::kNegate, 0x3C00, 0x0000, 0xBC00, {}},
      // 0.1 + 0.2 in half: 2E66 + 3266 is a tie, to the even 34CC.
      {FloatFormat::kBinary16, StepOp::kAdd, 0x2E66, 0x3266, 0x34CC, FpCondition::kInexact},
      {FloatFormat::kE4M3, StepOp::kMultiply, 0x7E, 0x40, 0x7F,
       FpCondition::kOverflow | FpCondition::kInexact},
  };
  for (const Case& c : cases) {
    for (const auto apply : {ApplyStep, ApplyStepRoundedOnce}) {
      StoredValue v = StoredValue::FromBits(c.format, c.value);
      FpConditions raised;
      apply({c.op, StoredValue::FromBits(c.format, c.operand)}, v, kProgramEnvironment, &raised);
      EXPECT_EQ(HexView(v), HexView(StoredValue::FromBits(c.format, c.result)))
          << std::hex << c.value;
      EXPECT_EQ(raised.Bits(), c.raised.Bits()) << std::hex << c.value;
    }
  }
}

}  // namespace
}  // namespace duvrel
