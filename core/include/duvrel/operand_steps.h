// Steps with any operand: what an x87 program does for x + v, x - v, x * v,
// x / v and -x on a value stored in memory, with the window's control word.
// The window's own steps are the cases v = 1 and v = 2.
#pragma once

#include "duvrel/environment.h"
#include "duvrel/extended.h"
#include "duvrel/stored_value.h"

namespace duvrel {

enum class StepOp { kAdd, kSubtract, kMultiply, kDivide, kNegate };

// One step: the operation and its operand, a value of the same format as the
// value stepped (ignored by kNegate).
struct OperandStep {
  StepOp op;
  StoredValue operand;
};

// A value of a format that the x87 unit cannot store (half, bfloat16, ...,
// binary128, eXmY) is stepped as IEEE 754 computes in the format itself
// (IeeeArithmetic: one rounding, the default results), never throws, and
// reports its conditions in *raised; both functions then give the same.
//
// The x87 program: load the value and the operand (fld), compute with a
// 64-bit significand (fadd, fsub, fmul, fdiv; fchs for kNegate), store the
// result back into the value's format (fstp). A condition that env traps
// throws its error kind (EInvalidOp, EZeroDivide, EOverflow) and leaves v
// unchanged. The conditions raised by the loads, the operation and the store
// (trapped or not) are added to *raised when raised is not null, before any
// throw. A float or double signalling NaN, value or operand, faults at its
// load; an 80-bit one loads as it is and faults in the operation (fchs takes
// it without a fault). Binary64, rounding twice:
//   3FF0000000000000 + 3CA0020000000000 -> 3FF0000000000000 {inexact}
//   0000000000000003 / 4000000000000000 -> 0000000000000002 {denormal, underflow, inexact}
//   7FEFFFFFFFFFFFFF * 4000000000000000 -> throws EOverflow, *raised {overflow, inexact}
// An operand of another format than the value (a format the x87 unit cannot
// load, or, outside the unit's formats, any other) leaves v as it is; kNegate
// takes no operand and always runs.
void ApplyStep(const OperandStep& step, StoredValue& v, FpEnvironment env = kProgramEnvironment,
               FpConditions* raised = nullptr);

// The same step with its exact result rounded once, straight to the value's
// format (what a unit computing in that format, such as SSE2 for float and
// double, gives), to hold against the double rounding of ApplyStep:
//   3FF0000000000000 + 3CA0020000000000 -> 3FF0000000000001 {inexact}
void ApplyStepRoundedOnce(const OperandStep& step, StoredValue& v,
                          FpEnvironment env = kProgramEnvironment, FpConditions* raised = nullptr);

}  // namespace duvrel
