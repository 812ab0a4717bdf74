// Which trapped condition becomes which error: the kind named without a
// throw (for batches) must be the one CheckFaults throws, with its message.
#include <gtest/gtest.h>

#include <string>

#include "duvrel/environment.h"
#include "duvrel/errors.h"

namespace duvrel {
namespace {

TEST(TrappedFault, NamesTheErrorCheckFaultsThrows) {
  const FpEnvironment environments[] = {
      kProgramEnvironment, kAllMaskedEnvironment, {FpConditions::FromBits(0x3F)}};
  for (const FpEnvironment env : environments) {
    for (unsigned bits = 0; bits < 64; ++bits) {
      const FpConditions raised = FpConditions::FromBits(static_cast<uint8_t>(bits));
      const FaultKind kind = TrappedFault(raised, env);
      try {
        CheckFaults(raised, env);
        EXPECT_EQ(kind, FaultKind::kNone) << bits;
      } catch (const Exception& e) {
        ASSERT_NE(kind, FaultKind::kNone) << bits;
        EXPECT_EQ(std::string(FaultKindName(kind)), e.ClassName()) << bits;
        EXPECT_EQ(LoadResString(FaultMessageId(kind)), e.Message()) << bits;
      }
    }
  }
}

// The x87's order when several are raised at once: invalid first, then
// zero-divide, overflow, underflow.
TEST(TrappedFault, TakesTheFirstInTheUnitsOrder) {
  const FpEnvironment all{FpConditions::FromBits(0x3F)};
  EXPECT_EQ(TrappedFault(FpCondition::kOverflow | FpCondition::kInvalid, all),
            FaultKind::kInvalidOp);
  EXPECT_EQ(TrappedFault(FpCondition::kOverflow | FpCondition::kZeroDivide, all),
            FaultKind::kZeroDivide);
  EXPECT_EQ(TrappedFault(FpCondition::kUnderflow | FpCondition::kOverflow, all),
            FaultKind::kOverflow);
  EXPECT_EQ(TrappedFault(FpCondition::kUnderflow | FpCondition::kInexact, all),
            FaultKind::kUnderflow);
  EXPECT_EQ(TrappedFault(FpCondition::kOverflow | FpCondition::kInexact, kProgramEnvironment),
            FaultKind::kOverflow);
  EXPECT_EQ(TrappedFault(FpCondition::kUnderflow | FpCondition::kInexact, kProgramEnvironment),
            FaultKind::kNone);
}

}  // namespace
}  // namespace duvrel
