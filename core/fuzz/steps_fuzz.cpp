// The step operations over arbitrary patterns and codes, and below them the
// wide load, arithmetic and store over arbitrary operands.
//
// Input: a 4-byte step code and an 8-byte pattern (little-endian); when 20
// more bytes follow, two 10-byte wide operands (any encoding), which are also
// stepped by each other as 80-bit values, and their low 8 and 4 bytes as
// doubles and floats.
//
// Properties: an error leaves the register or value unchanged; codes outside
// 1 to 5 change nothing; "-x" inverts bit 63 alone; on x86 every step's
// outcome, every step with an operand and every wide result with its
// conditions agree with the hardware x87 unit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "duvrel/environment.h"
#include "duvrel/errors.h"
#include "duvrel/extended.h"
#include "duvrel/operand_steps.h"
#include "duvrel/steps.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_register.h"
#include "fuzz_check.h"
#include "step_outcome.h"
#include "x87_reference.h"

namespace {

using duvrel::Describe;
using duvrel::Extended;
using duvrel::FpResult;
using duvrel::Hex;
using duvrel::fuzz::Fail;

void ExpectSameWide(const char* what, Extended a, Extended b, FpResult<Extended> got,
                    FpResult<Extended> want) {
  if (got.value != want.value || got.conditions != want.conditions) {
    Fail("%s %s, %s: got %s expected %s", what, Hex(a).c_str(), Hex(b).c_str(),
         Describe(got).c_str(), Describe(want).c_str());
  }
}

void CompareWide(Extended a, Extended b) {
  using duvrel::x87::Op;
  ExpectSameWide("add", a, b, duvrel::Add(a, b), duvrel::x87::Arith(Op::kAdd, a, b));
  ExpectSameWide("subtract", a, b, duvrel::Subtract(a, b), duvrel::x87::Arith(Op::kSubtract, a, b));
  ExpectSameWide("multiply", a, b, duvrel::Multiply(a, b), duvrel::x87::Arith(Op::kMultiply, a, b));
  ExpectSameWide("divide", a, b, duvrel::Divide(a, b), duvrel::x87::Arith(Op::kDivide, a, b));
  for (Extended x : {a, b}) {
    const FpResult<uint64_t> got = duvrel::StoreBinary64(x);
    const FpResult<uint64_t> want = duvrel::x87::Store(x);
    if (got.value != want.value || got.conditions != want.conditions) {
      Fail("store %s: got %s expected %s", Hex(x).c_str(), Describe(got).c_str(),
           Describe(want).c_str());
    }
    const FpResult<uint32_t> got32 = duvrel::StoreBinary32(x);
    const FpResult<duvrel::StoredValue> want32 =
        duvrel::x87::Store(x, duvrel::FloatFormat::kBinary32);
    if (got32.value != want32.value.Low() || got32.conditions != want32.conditions) {
      Fail("store %s into float: got %s expected %s", Hex(x).c_str(),
           Describe(duvrel::StoredValue::Binary32(got32.value), got32.conditions).c_str(),
           Describe(want32).c_str());
    }
  }
}

// v op operand for the four operations and -v: under the program's traps a
// throw leaves v as it was; masked, the result and every condition are the
// unit's.
void CheckOperandSteps(duvrel::StoredValue v, duvrel::StoredValue operand) {
  using duvrel::StepOp;
  using duvrel::x87::Op;
  struct Kind {
    StepOp op;
    Op unit_op;
  };
  static constexpr Kind kKinds[] = {{StepOp::kAdd, Op::kAdd},
                                    {StepOp::kSubtract, Op::kSubtract},
                                    {StepOp::kMultiply, Op::kMultiply},
                                    {StepOp::kDivide, Op::kDivide},
                                    {StepOp::kNegate, Op::kAdd}};
  for (const Kind& kind : kKinds) {
    const duvrel::OperandStep step{kind.op, operand};
    duvrel::StoredValue after = v;
    try {
      duvrel::ApplyStep(step, after);
    } catch (const duvrel::Exception& e) {
      if (after != v) {
        Fail("step %d on %s with %s: %s after writing %s", static_cast<int>(kind.op),
             Hex(v).c_str(), Hex(operand).c_str(), e.ClassName(), Hex(after).c_str());
      }
    }
    if (kind.op == StepOp::kNegate || !duvrel::x87::X87Available()) continue;
    FpResult<duvrel::StoredValue> got{v, {}};
    duvrel::ApplyStep(step, got.value, duvrel::kAllMaskedEnvironment, &got.conditions);
    const FpResult<duvrel::StoredValue> want = duvrel::x87::Step(kind.unit_op, operand, v);
    if (got.value != want.value || got.conditions != want.conditions) {
      Fail("step %d on %s with %s: got %s expected %s", static_cast<int>(kind.op), Hex(v).c_str(),
           Hex(operand).c_str(), Describe(got).c_str(), Describe(want).c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const auto code = static_cast<int32_t>(static_cast<uint32_t>(duvrel::fuzz::ReadLe(data, 4)));
  const uint64_t bits = duvrel::fuzz::ReadLe(data + 4, 8);

  const std::string outcome =
      duvrel::StepOutcome(duvrel::StepValue, code, duvrel::ValueRegister(bits));
  if (outcome.find(" after writing ") != std::string::npos) {
    Fail("step %d on %s: %s", code, Hex(bits).c_str(), outcome.c_str());
  }
  if ((code < 1 || code > 5) && outcome != Hex(bits)) {
    Fail("code %d on %s gives %s", code, Hex(bits).c_str(), outcome.c_str());
  }
  if (code == duvrel::kStepNegate && outcome != "EInvalidOp" &&
      outcome != Hex(bits ^ 0x8000000000000000)) {
    Fail("-x on %s gives %s", Hex(bits).c_str(), outcome.c_str());
  }

  if (size >= 32) {
    using duvrel::StoredValue;
    const Extended a = duvrel::fuzz::ReadExtended(data + 12);
    const Extended b = duvrel::fuzz::ReadExtended(data + 22);
    CheckOperandSteps(StoredValue::Extended80(a), StoredValue::Extended80(b));
    CheckOperandSteps(StoredValue::Binary64(a.signif), StoredValue::Binary64(b.signif));
    CheckOperandSteps(StoredValue::Binary32(static_cast<uint32_t>(a.signif)),
                      StoredValue::Binary32(static_cast<uint32_t>(b.signif)));
  }

  if (!duvrel::x87::X87Available()) return 0;
  const std::string want = duvrel::TrappedOutcome(duvrel::x87::Step(code, bits));
  if (outcome != want) {
    Fail("step %d on %s: got %s expected %s", code, Hex(bits).c_str(), outcome.c_str(),
         want.c_str());
  }
  if (size >= 32) {
    CompareWide(duvrel::fuzz::ReadExtended(data + 12), duvrel::fuzz::ReadExtended(data + 22));
  }
  return 0;
}
