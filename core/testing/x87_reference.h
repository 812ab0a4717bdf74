// The hardware x87 unit as a reference for the software model. Every call
// runs with all exceptions masked, 64-bit precision and round to nearest
// (control word 037Fh), and returns the result with the exception flags that
// the unit raised, read from its status word. The caller's own x87 control
// word and flags are left as they were.
//
// Only x86 has the unit; elsewhere X87Available() is false and the other
// functions must not be called.
#pragma once

#include <cstdint>

#include "duvrel/extended.h"
#include "duvrel/float_format.h"
#include "duvrel/stored_value.h"

namespace duvrel::x87 {

bool X87Available();

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// fldl: binary64 -> Extended.
FpResult<Extended> Load(uint64_t bits);
// fldt a; fldt b; a op b.
FpResult<Extended> Arith(Op op, Extended a, Extended b);
// fldt; fstpl: Extended -> binary64 (masked overflow stores the infinity).
FpResult<uint64_t> Store(Extended x);
// fldt; fchs.
Extended Negate(Extended x);

// One step on the unit: fldl bits; then faddl 1.0, fsubl 1.0, fmull 2.0,
// fdivl 2.0 or fchs for the codes 1 to 5; fstpl. The flags are those raised
// by the three instructions together. Any other code returns bits unchanged
// with no flags.
FpResult<uint64_t> Step(int32_t code, uint64_t bits);

// The same for any of the three formats, as an x87 program does it.
// flds, fldl or fldt: a stored value in the unit's register, read back with
// fstpt.
FpResult<Extended> Load(StoredValue v);
// fldt; then fstps, fstpl or fstpt.
FpResult<StoredValue> Store(Extended x, FloatFormat format);
// flds, fldl or fldt; faddl 1.0, fsubl 1.0, fmull 2.0, fdivl 2.0 or fchs for
// the codes 1 to 5; fstps, fstpl or fstpt back into the value's format. Any
// other code returns v unchanged with no flags.
FpResult<StoredValue> Step(int32_t code, StoredValue v);
// A step with any operand, v op operand, as an x87 program does it: flds,
// fldl or fldt of v and of the operand (a value of v's format), fadd, fsub,
// fmul or fdiv, then fstps, fstpl or fstpt back into v's format. The flags
// are those of the two loads, the operation and the store together.
FpResult<StoredValue> Step(Op op, StoredValue operand, StoredValue v);

}  // namespace duvrel::x87
