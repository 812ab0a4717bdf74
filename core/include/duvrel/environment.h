// The floating-point environment: which IEEE conditions are errors. The x87
// unit expresses this in its control word; here it is a set of trapped
// conditions that the value core checks after every operation, so a fault is
// raised before anything is written and nothing is left to reset afterwards.
#pragma once

#include "duvrel/extended.h"

namespace duvrel {

struct FpEnvironment {
  FpConditions trapped;
};

// The program's environment (x87 control word 1332h): invalid operation,
// division by zero and overflow are errors; denormal operand, underflow and
// inexact are silent. Precision 64 bits, round to nearest.
inline constexpr FpEnvironment kProgramEnvironment{
    FpCondition::kInvalid | FpCondition::kZeroDivide | FpCondition::kOverflow};

// The decimal reader's own environment (control word 133Fh): all silent.
inline constexpr FpEnvironment kAllMaskedEnvironment{};

// The error kinds a trapped condition raises.
enum class FaultKind { kNone, kInvalidOp, kZeroDivide, kOverflow, kUnderflow };

// The error kind of the first trapped condition in raised, checked in the
// order the x87 reports them (invalid, zero-divide, overflow, underflow);
// kNone if none is trapped. A trapped denormal operand or inexact result
// has no kind of its own: it is reported as an invalid operation.
FaultKind TrappedFault(FpConditions raised, FpEnvironment env);

// The kind's name, as its exception's ClassName() gives it ("EOverflow"), and
// its string-table id; for a caller that reports a fault without throwing
// (a batch of a million overflowing lines would spend most of its time
// unwinding). Not for kNone.
const char* FaultKindName(FaultKind kind);
int FaultMessageId(FaultKind kind);

// Throws the error kind of TrappedFault(raised, env); returns if it is kNone.
void CheckFaults(FpConditions raised, FpEnvironment env);

}  // namespace duvrel
