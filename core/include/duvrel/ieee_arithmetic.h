// IEEE 754 arithmetic in any binary format: each result is the exact one,
// rounded once to the format (to nearest, ties to even), with IEEE 754's
// default results for the exceptions and the conditions raised beside it.
// This is what a unit computing in the format itself gives; it serves the
// formats the x87 unit cannot store, and it is the reference for its own.
#pragma once

#include "duvrel/extended.h"
#include "duvrel/stored_value.h"

namespace duvrel {

enum class IeeeOp { kAdd, kSubtract, kMultiply, kDivide };

// a op b, both of the same format. The default results:
//   invalid (inf - inf, 0 x inf, 0 / 0, inf / inf, a signalling NaN
//   operand): kInvalid and the default NaN (positive, quiet, zero payload),
//   or for a signalling NaN operand that NaN quieted;
//   a NaN operand: that NaN, quieted (a's when both are);
//   x / 0 (x finite, not 0): kZeroDivide and the infinity of the sign;
//   overflow: kOverflow, kInexact and the infinity of the sign;
//   E4M3, which has no infinities: its NaN wherever an infinity would be.
// A zero sum is +0 unless both operands are -0 (for a - b: a -0 and a +0).
FpResult<StoredValue> IeeeArithmetic(IeeeOp op, StoredValue a, StoredValue b);

// The value converted to another format, rounded once, with the same default
// results: a NaN becomes the quiet NaN of its sign (a signalling one with
// kInvalid), the payload dropped; an infinity that the format lacks (E4M3)
// its NaN, with kInvalid. An 80-bit encoding without a value (pseudo-infinity, pseudo-NaN)
// and an unnormal convert by their value where they have one, and otherwise
// as the default NaN with kInvalid.
FpResult<StoredValue> IeeeConvert(StoredValue v, FloatFormat to);

}  // namespace duvrel
