/*
 * Runs loads, stores and arithmetic on the real x87 unit through inline assembly and hands back
 * each result with the flags it raised. Operands go through memory: wide values are packed into
 * ten raw bytes, narrower ones are passed as their bit patterns, and the status word is turned
 * into condition flags afterwards. The first group of functions works on binary64 and wide values,
 * the second picks its instructions by the stored format, with macros supplying the shared save,
 * clear, read and restore sequence. On other processors the same functions exist as stubs that
 * trap.
 */
#include "x87_reference.h"

#include <cstring>

namespace duvrel::x87 {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// All six exceptions masked, precision control 11 (64 bits), rounding to
// nearest. The program's faults are decided on the flags, never by a trap.
constexpr uint16_t kMaskedControl = 0x037F;

// Exactly the ten bytes that fldt reads and fstpt writes, with no padding, so the assembler
// operands have the right size.
struct Raw80 {
  unsigned char bytes[10];
};

// The unit's memory layout puts the 64-bit significand first and the sign and exponent word after
// it, both little-endian as on x86. Copying field by field keeps this independent of any padding
// in Extended.
Raw80 ToRaw(Extended x) {
  Raw80 r;
  std::memcpy(r.bytes, &x.signif, 8);
  std::memcpy(r.bytes + 8, &x.signExp, 2);
  return r;
}

Extended FromRaw(const Raw80& r) {
  Extended x;
  std::memcpy(&x.signif, r.bytes, 8);
  std::memcpy(&x.signExp, r.bytes + 8, 2);
  return x;
}

// The low six bits of the status word are invalid, denormal, zero divide, overflow, underflow and
// precision, in that order. The mask drops the stack fault, condition codes and stack top above
// them. For example, 0x28 is overflow with precision.
FpConditions FromStatus(uint16_t status) {
  return FpConditions::FromBits(static_cast<uint8_t>(status & 0x3F));
}

}  // namespace

bool X87Available() { return true; }

// Each asm block is self-contained: it saves the control word, sets the
// masked one, clears the flags, does its work, reads the status word and
// restores the control word, so the compiler cannot move a flag read away
// from the instruction that set the flag.

FpResult<Extended> Load(uint64_t bits) {
  Raw80 out;
  // The block writes saved and later reads it back, hence the "+m" operand and the initial value
  // that the constraint needs.
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  // Widening binary64 is exact, so the only flags to expect are denormal for a subnormal input and
  // invalid for a signalling NaN. The store pops the register, which leaves the unit's stack as
  // deep as it was.
  asm volatile(
      "fnstcw %[saved]\n\t"
      "fldcw %[control]\n\t"
      "fnclex\n\t"
      "fldl %[in]\n\t"
      "fstpt %[out]\n\t"
      "fnstsw %[status]\n\t"
      "fnclex\n\t"
      "fldcw %[saved]\n\t"
      : [out] "=m"(out), [status] "=m"(status), [saved] "+m"(saved)
      : [in] "m"(bits), [control] "m"(control)
      : "st", "memory");
  return {FromRaw(out), FromStatus(status)};
}

// The first fstpt pops the result and the second pop discards b, so the register stack ends
// balanced. The status word is read after both, and it covers the operation itself, because 80-bit
// loads and stores raise no numeric exceptions. Dividing 1 by 0 thus gives infinity with the zero
// divide flag.
FpResult<Extended> Arith(Op op, Extended a, Extended b) {
  const Raw80 ra = ToRaw(a), rb = ToRaw(b);
  Raw80 out;
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  // Loading b then a leaves st(0) = a and st(1) = b, and "fsub %st(1), %st"
  // is st(0) := st(0) - st(1) = a - b. Only forms with st(0) as destination
  // are used: the AT&T spelling of the reversed forms with an st(i)
  // destination is swapped in the GNU assembler and easy to get wrong.
#define DUVREL_X87_BINARY(INSN)                                     \
  asm volatile(                                                     \
      "fnstcw %[saved]\n\t"                                         \
      "fldcw %[control]\n\t"                                        \
      "fnclex\n\t"                                                  \
      "fldt %[b]\n\t"                                               \
      "fldt %[a]\n\t" INSN                                          \
      " %%st(1), %%st\n\t"                                          \
      "fstpt %[out]\n\t"                                            \
      "fstp %%st(0)\n\t"                                            \
      "fnstsw %[status]\n\t"                                        \
      "fnclex\n\t"                                                  \
      "fldcw %[saved]\n\t"                                          \
      : [out] "=m"(out), [status] "=m"(status), [saved] "+m"(saved) \
      : [a] "m"(ra), [b] "m"(rb), [control] "m"(control)            \
      : "st", "st(1)", "memory")
  // Each case expands to a whole asm block with its own instruction spliced in. Nothing else
  // assigns out, so a new Op needs a case here.
  switch (op) {
    case Op::kAdd:
      DUVREL_X87_BINARY("fadd");
      break;
    case Op::kSubtract:
      DUVREL_X87_BINARY("fsub");
      break;
    case Op::kMultiply:
      DUVREL_X87_BINARY("fmul");
      break;
    case Op::kDivide:
      DUVREL_X87_BINARY("fdiv");
      break;
  }
#undef DUVREL_X87_BINARY
  return {FromRaw(out), FromStatus(status)};
}

// Rounding to 53 bits happens in the fstpl, so the flags describe the narrowing alone: 1 + 2^-60
// is stored as 1.0 with the precision flag.
FpResult<uint64_t> Store(Extended x) {
  const Raw80 in = ToRaw(x);
  uint64_t out = 0;
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  asm volatile(
      "fnstcw %[saved]\n\t"
      "fldcw %[control]\n\t"
      "fnclex\n\t"
      "fldt %[in]\n\t"
      "fstpl %[out]\n\t"
      "fnstsw %[status]\n\t"
      "fnclex\n\t"
      "fldcw %[saved]\n\t"
      : [out] "=m"(out), [status] "=m"(status), [saved] "+m"(saved)
      : [in] "m"(in), [control] "m"(control)
      : "st", "memory");
  return {out, FromStatus(status)};
}

// fchs only flips the sign bit, so zeros and NaNs change sign too and nothing is rounded. That is
// why this block can leave the control word alone and has no flags to report.
Extended Negate(Extended x) {
  const Raw80 in = ToRaw(x);
  Raw80 out;
  asm volatile(
      "fldt %[in]\n\t"
      "fchs\n\t"
      "fstpt %[out]\n\t"
      : [out] "=m"(out)
      : [in] "m"(in)
      : "st", "memory");
  return FromRaw(out);
}

// The result is rounded twice, to 64 bits in the register and to binary64 in the store. With code
// 1 and 2^53, the register holds 2^53 + 1 exactly, then the store ties to even and gives 2^53 with
// the precision flag. Doubling the largest binary64 value fits the register's range, so its
// overflow comes from the store.
FpResult<uint64_t> Step(int32_t code, uint64_t bits) {
  static constexpr uint64_t kOne = 0x3FF0000000000000;  // 1.0
  static constexpr uint64_t kTwo = 0x4000000000000000;  // 2.0
  uint64_t out = bits;
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  // The memory-operand forms compute st(0) := st(0) op m64, so the loaded
  // value is the left operand.
#define DUVREL_X87_STEP(INSN)                                                    \
  asm volatile(                                                                  \
      "fnstcw %[saved]\n\t"                                                      \
      "fldcw %[control]\n\t"                                                     \
      "fnclex\n\t"                                                               \
      "fldl %[in]\n\t" INSN                                                      \
      "\n\t"                                                                     \
      "fstpl %[out]\n\t"                                                         \
      "fnstsw %[status]\n\t"                                                     \
      "fnclex\n\t"                                                               \
      "fldcw %[saved]\n\t"                                                       \
      : [out] "=m"(out), [status] "=m"(status), [saved] "+m"(saved)              \
      : [in] "m"(bits), [control] "m"(control), [one] "m"(kOne), [two] "m"(kTwo) \
      : "st", "memory")
  switch (code) {
    case 1:
      DUVREL_X87_STEP("faddl %[one]");
      break;
    case 2:
      DUVREL_X87_STEP("fsubl %[one]");
      break;
    case 3:
      DUVREL_X87_STEP("fmull %[two]");
      break;
    case 4:
      DUVREL_X87_STEP("fdivl %[two]");
      break;
    case 5:
      // fchs takes no memory operand; the constants are still listed in the block but go unused.
      DUVREL_X87_STEP("fchs");
      break;
    default:
      return {bits, {}};
  }
#undef DUVREL_X87_STEP
  return {out, FromStatus(status)};
}

namespace {

// One asm block per instruction sequence, as above; INSN is the part between
// clearing the flags and reading them, with the operands in, out, one and two.
#define DUVREL_X87_RUN(INSN, OUT, IN)                                          \
  asm volatile(                                                                \
      "fnstcw %[saved]\n\t"                                                    \
      "fldcw %[control]\n\t"                                                   \
      "fnclex\n\t" INSN                                                        \
      "\n\t"                                                                   \
      "fnstsw %[status]\n\t"                                                   \
      "fnclex\n\t"                                                             \
      "fldcw %[saved]\n\t"                                                     \
      : [out] "=m"(OUT), [status] "=m"(status), [saved] "+m"(saved)            \
      : [in] "m"(IN), [control] "m"(control), [one] "m"(kOne), [two] "m"(kTwo) \
      : "st", "memory")

// DUVREL_X87_RUN names these two as memory operands in every expansion, even for plain loads and
// stores, so they must be visible wherever it is used. The macro also expects locals called
// status, saved and control.
constexpr uint64_t kOne = 0x3FF0000000000000;  // 1.0
constexpr uint64_t kTwo = 0x4000000000000000;  // 2.0

}  // namespace

// The format selects both the instruction and the type of in, and the two must agree: flds reads
// four bytes, fldl eight and fldt ten.
FpResult<Extended> Load(StoredValue v) {
  Raw80 out;
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  if (v.Format() == FloatFormat::kBinary32) {
    const uint32_t in = static_cast<uint32_t>(v.Low());
    DUVREL_X87_RUN("flds %[in]\n\tfstpt %[out]", out, in);
  } else if (v.Format() == FloatFormat::kBinary64) {
    const uint64_t in = v.Low();
    DUVREL_X87_RUN("fldl %[in]\n\tfstpt %[out]", out, in);
  } else {
    // An 80-bit load and store move the value without conversion, so even a signalling NaN keeps
    // its bits and raises nothing.
    const Raw80 in = ToRaw(v.AsExtended());
    DUVREL_X87_RUN("fldt %[in]\n\tfstpt %[out]", out, in);
  }
  return {FromRaw(out), FromStatus(status)};
}

// The target format alone decides the rounding and the range: 2^200 goes into binary64 exactly,
// but into binary32 it becomes infinity with the overflow and precision flags.
FpResult<StoredValue> Store(Extended x, FloatFormat format) {
  const Raw80 in = ToRaw(x);
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  if (format == FloatFormat::kBinary32) {
    uint32_t out = 0;
    DUVREL_X87_RUN("fldt %[in]\n\tfstps %[out]", out, in);
    return {StoredValue::Binary32(out), FromStatus(status)};
  }
  if (format == FloatFormat::kBinary64) {
    uint64_t out = 0;
    DUVREL_X87_RUN("fldt %[in]\n\tfstpl %[out]", out, in);
    return {StoredValue::Binary64(out), FromStatus(status)};
  }
  // No narrowing takes place here, so the wide value comes back as it went in.
  Raw80 out;
  DUVREL_X87_RUN("fldt %[in]\n\tfstpt %[out]", out, in);
  return {StoredValue::Extended80(FromRaw(out)), FromStatus(status)};
}

// The memory-operand forms compute st(0) := st(0) op m64, so the loaded value
// is the left operand.
#define DUVREL_X87_STEPS(LOAD, STORE, OUT, IN)                                    \
  switch (code) {                                                                 \
    case 1:                                                                       \
      DUVREL_X87_RUN(LOAD " %[in]\n\tfaddl %[one]\n\t" STORE " %[out]", OUT, IN); \
      break;                                                                      \
    case 2:                                                                       \
      DUVREL_X87_RUN(LOAD " %[in]\n\tfsubl %[one]\n\t" STORE " %[out]", OUT, IN); \
      break;                                                                      \
    case 3:                                                                       \
      DUVREL_X87_RUN(LOAD " %[in]\n\tfmull %[two]\n\t" STORE " %[out]", OUT, IN); \
      break;                                                                      \
    case 4:                                                                       \
      DUVREL_X87_RUN(LOAD " %[in]\n\tfdivl %[two]\n\t" STORE " %[out]", OUT, IN); \
      break;                                                                      \
    case 5:                                                                       \
      DUVREL_X87_RUN(LOAD " %[in]\n\tfchs\n\t" STORE " %[out]", OUT, IN);         \
      break;                                                                      \
    default:                                                                      \
      return {v, {}};                                                             \
  }

// The macro switches on code and, for an unknown one, returns v straight out of this function, so
// both parameter names matter to it. The constants are loaded as binary64 for every format, which
// is exact for 1 and 2. In binary32, 2^24 plus 1 is exact in the register, and fstps then ties to
// even, giving 2^24 with the precision flag.
FpResult<StoredValue> Step(int32_t code, StoredValue v) {
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  if (v.Format() == FloatFormat::kBinary32) {
    const uint32_t in = static_cast<uint32_t>(v.Low());
    uint32_t out = in;
    DUVREL_X87_STEPS("flds", "fstps", out, in);
    return {StoredValue::Binary32(out), FromStatus(status)};
  }
  if (v.Format() == FloatFormat::kBinary64) {
    const uint64_t in = v.Low();
    uint64_t out = in;
    DUVREL_X87_STEPS("fldl", "fstpl", out, in);
    return {StoredValue::Binary64(out), FromStatus(status)};
  }
  // With a ten-byte store the operation is the only step that rounds.
  const Raw80 in = ToRaw(v.AsExtended());
  Raw80 out = in;
  DUVREL_X87_STEPS("fldt", "fstpt", out, in);
  return {StoredValue::Extended80(FromRaw(out)), FromStatus(status)};
}

#undef DUVREL_X87_STEPS
#undef DUVREL_X87_RUN

// Two loads, one operation, one store, in one asm block. Loading the operand
// first leaves st(0) = v and st(1) = operand, and "fsub %st(1), %st" is
// st(0) := st(0) - st(1) = v - operand (the form of Arith above, never the
// reversed ones that the GNU assembler swaps). With every exception masked
// the flags are only collected, so the order of the two loads changes
// neither the result nor the status word.
#define DUVREL_X87_OPERAND_STEP(LOAD, INSN, STORE, OUT, IN, OPERAND)                        \
  asm volatile(                                                                             \
      "fnstcw %[saved]\n\t"                                                                 \
      "fldcw %[control]\n\t"                                                                \
      "fnclex\n\t" LOAD " %[operand]\n\t" LOAD " %[in]\n\t" INSN " %%st(1), %%st\n\t" STORE \
      " %[out]\n\t"                                                                         \
      "fstp %%st(0)\n\t"                                                                    \
      "fnstsw %[status]\n\t"                                                                \
      "fnclex\n\t"                                                                          \
      "fldcw %[saved]\n\t"                                                                  \
      : [out] "=m"(OUT), [status] "=m"(status), [saved] "+m"(saved)                         \
      : [in] "m"(IN), [operand] "m"(OPERAND), [control] "m"(control)                        \
      : "st", "st(1)", "memory")

// Switches on the caller's op and uses one LOAD for both values, so IN and OPERAND must have the
// same width. The locals status, saved and control must exist where it is expanded.
#define DUVREL_X87_OPERAND_STEPS(LOAD, STORE, OUT, IN, OPERAND)       \
  switch (op) {                                                       \
    case Op::kAdd:                                                    \
      DUVREL_X87_OPERAND_STEP(LOAD, "fadd", STORE, OUT, IN, OPERAND); \
      break;                                                          \
    case Op::kSubtract:                                               \
      DUVREL_X87_OPERAND_STEP(LOAD, "fsub", STORE, OUT, IN, OPERAND); \
      break;                                                          \
    case Op::kMultiply:                                               \
      DUVREL_X87_OPERAND_STEP(LOAD, "fmul", STORE, OUT, IN, OPERAND); \
      break;                                                          \
    case Op::kDivide:                                                 \
      DUVREL_X87_OPERAND_STEP(LOAD, "fdiv", STORE, OUT, IN, OPERAND); \
      break;                                                          \
  }

// The operand comes before v in the parameter list but stands on the right of the operation:
// kSubtract with operand 2 and v 5 gives 3. As in the coded steps, the register result has 64 bits
// and a narrower store rounds it again, so 1/3 in binary32 is rounded first to 64 bits, then to
// 24.
FpResult<StoredValue> Step(Op op, StoredValue operand, StoredValue v) {
  uint16_t status = 0, saved = 0;
  const uint16_t control = kMaskedControl;
  if (v.Format() == FloatFormat::kBinary32) {
    const uint32_t in = static_cast<uint32_t>(v.Low());
    // Only v's format is examined. The operand's bits are read at that width, so the caller must
    // pass both in the same format.
    const uint32_t by = static_cast<uint32_t>(operand.Low());
    uint32_t out = 0;
    DUVREL_X87_OPERAND_STEPS("flds", "fstps", out, in, by);
    return {StoredValue::Binary32(out), FromStatus(status)};
  }
  if (v.Format() == FloatFormat::kBinary64) {
    const uint64_t in = v.Low();
    const uint64_t by = operand.Low();
    uint64_t out = 0;
    DUVREL_X87_OPERAND_STEPS("fldl", "fstpl", out, in, by);
    return {StoredValue::Binary64(out), FromStatus(status)};
  }
  const Raw80 in = ToRaw(v.AsExtended());
  const Raw80 by = ToRaw(operand.AsExtended());
  // Left unset because each Op case stores into it.
  Raw80 out;
  DUVREL_X87_OPERAND_STEPS("fldt", "fstpt", out, in, by);
  return {StoredValue::Extended80(FromRaw(out)), FromStatus(status)};
}

#undef DUVREL_X87_OPERAND_STEPS
#undef DUVREL_X87_OPERAND_STEP

#else  // no x87 unit on this processor

bool X87Available() { return false; }
// The stubs keep callers linking on every processor. A trap ends the program at once, so a test
// that skips the X87Available() check cannot go on with an invented result, and since the trap
// does not return, no return value is needed.
FpResult<Extended> Load(uint64_t) { __builtin_trap(); }
FpResult<Extended> Arith(Op, Extended, Extended) { __builtin_trap(); }
FpResult<uint64_t> Store(Extended) { __builtin_trap(); }
Extended Negate(Extended) { __builtin_trap(); }
FpResult<uint64_t> Step(int32_t, uint64_t) { __builtin_trap(); }
FpResult<Extended> Load(StoredValue) { __builtin_trap(); }
FpResult<StoredValue> Store(Extended, FloatFormat) { __builtin_trap(); }
FpResult<StoredValue> Step(int32_t, StoredValue) { __builtin_trap(); }
FpResult<StoredValue> Step(Op, StoredValue, StoredValue) { __builtin_trap(); }

#endif

}  // namespace duvrel::x87
