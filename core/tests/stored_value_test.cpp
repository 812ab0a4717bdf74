/*
 * Checks stored values in binary32, binary64 and the 80-bit extended format against exact bit
 * patterns: how they are classified, split into fields, printed, decoded from hex text, loaded,
 * stored and stepped. Tables of step cases go through CheckSteps, which runs StepValue and
 * StepValueRoundedOnce on the same operand and compares each outcome as text, either a hex pattern
 * or an error name. Two tests compare with a second implementation instead of a table: hex
 * decoding with the ValueRegister overload, and the once-rounded steps with native float and
 * double arithmetic. Each test builds its own operands, so the tests can run in any order.
 */
#include "duvrel/stored_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>
#include <string>

#include "duvrel/errors.h"
#include "duvrel/hex_pattern.h"
#include "duvrel/steps.h"
#include "duvrel/value_register.h"
#include "hex_text.h"
#include "operand_source.h"
#include "step_outcome.h"
#include "stored_patterns.h"

namespace duvrel {
namespace {

struct ClassCase {
  StoredValue value;
  ValueClass expected;
};

// The cases sit on both sides of each class boundary. In binary32, 7F7FFFFF is the last finite
// pattern, FF800000 has a zero fraction and is an infinity, FFBFFFFF has the top fraction bit
// clear and signals, and 7FC00000 has it set and is quiet.
TEST(Classify, NamesEveryEncodingOfTheThreeFormats) {
  // X80 takes the sign and exponent word first, then the 64-bit significand, whose top bit is the
  // stored integer bit. That bit splits the classes the narrow formats lack: set under exponent 0
  // it makes a pseudo-denormal, clear under a middle exponent an unnormal, clear under 7FFF a
  // pseudo-infinity or pseudo-NaN. Bit 62 then tells quiet from signalling, as in C000000000000000
  // against 8000000000000001.
  const ClassCase cases[] = {
      {StoredValue::Binary32(0x00000000), ValueClass::kZero},
      {StoredValue::Binary32(0x80000000), ValueClass::kZero},
      {StoredValue::Binary32(0x00000001), ValueClass::kSubnormal},
      {StoredValue::Binary32(0x807FFFFF), ValueClass::kSubnormal},
      {StoredValue::Binary32(0x00800000), ValueClass::kNormal},
      {StoredValue::Binary32(0x7F7FFFFF), ValueClass::kNormal},
      {StoredValue::Binary32(0xFF800000), ValueClass::kInfinity},
      {StoredValue::Binary32(0x7FC00000), ValueClass::kQuietNaN},
      {StoredValue::Binary32(0x7F800001), ValueClass::kSignallingNaN},
      {StoredValue::Binary32(0xFFBFFFFF), ValueClass::kSignallingNaN},
      {StoredValue::Binary64(0x8000000000000000), ValueClass::kZero},
      {StoredValue::Binary64(0x000FFFFFFFFFFFFF), ValueClass::kSubnormal},
      {StoredValue::Binary64(0x0010000000000000), ValueClass::kNormal},
      {StoredValue::Binary64(0x7FF0000000000000), ValueClass::kInfinity},
      {StoredValue::Binary64(0xFFF8000000000000), ValueClass::kQuietNaN},
      {StoredValue::Binary64(0x7FF0000000000001), ValueClass::kSignallingNaN},
      {StoredValue::Binary64(0x7FF7FFFFFFFFFFFF), ValueClass::kSignallingNaN},
      {X80(0x0000, 0), ValueClass::kZero},
      {X80(0x8000, 1), ValueClass::kSubnormal},
      {X80(0x0000, 0x7FFFFFFFFFFFFFFF), ValueClass::kSubnormal},
      {X80(0x0000, 0x8000000000000000), ValueClass::kPseudoDenormal},
      {X80(0x8000, 0xFFFFFFFFFFFFFFFF), ValueClass::kPseudoDenormal},
      {X80(0x0001, 0x8000000000000000), ValueClass::kNormal},
      {X80(0x7FFE, 0xFFFFFFFFFFFFFFFF), ValueClass::kNormal},
      {X80(0x3FFF, 0x4000000000000000), ValueClass::kUnnormal},
      {X80(0x7FFE, 0), ValueClass::kUnnormal},  // a pseudo-zero
      {X80(0xFFFF, 0x8000000000000000), ValueClass::kInfinity},
      {X80(0x7FFF, 0xC000000000000000), ValueClass::kQuietNaN},
      {X80(0x7FFF, 0x8000000000000001), ValueClass::kSignallingNaN},
      {X80(0x7FFF, 0), ValueClass::kPseudoInfinity},
      {X80(0xFFFF, 0x4000000000000000), ValueClass::kPseudoNaN},
      {X80(0x7FFF, 0x0000000000000001), ValueClass::kPseudoNaN},
  };
  for (const ClassCase& c : cases) {
    // Names are compared rather than enum values so that a failure prints the class in words.
    EXPECT_EQ(ClassName(Classify(c.value)), ClassName(c.expected)) << HexView(c.value);
  }
}

TEST(Fields, SplitsThePatternAndShowsTheIntegerBit) {
  // BF800001 splits into sign 1, exponent field 7F = 127 and fraction 1.
  const StoredFields f32 = Fields(StoredValue::Binary32(0xBF800001));  // -1 - 2^-23
  EXPECT_TRUE(f32.sign);
  EXPECT_EQ(f32.exponent, 127u);
  EXPECT_EQ(f32.fraction, 1u);
  // Binary32 and binary64 do not store this bit; it follows from the exponent field, set when the
  // field is not zero. The denormal below has field 0 and so shows it clear.
  EXPECT_TRUE(f32.integer_bit);

  const StoredFields f64 = Fields(StoredValue::Binary64(0x000FFFFFFFFFFFFF));
  EXPECT_FALSE(f64.sign);
  EXPECT_EQ(f64.exponent, 0u);
  EXPECT_EQ(f64.fraction, 0xFFFFFFFFFFFFFu);
  EXPECT_FALSE(f64.integer_bit);

  // The 80-bit format stores its integer bit: an unnormal shows it clear.
  const StoredFields f80 = Fields(X80(0xBFFF, 0x4000000000000001));
  EXPECT_TRUE(f80.sign);
  EXPECT_EQ(f80.exponent, 0x3FFFu);
  // The 80-bit fraction is the 63 bits below the integer bit, which is clear here, so the number
  // equals the whole significand.
  EXPECT_EQ(f80.fraction, 0x4000000000000001u);
  EXPECT_FALSE(f80.integer_bit);
}

TEST(Views, WriteEachFormatMostSignificantByteFirst) {
  EXPECT_EQ(HexView(StoredValue::Binary32(0x40E00000)), "40E00000");
  EXPECT_EQ(BinaryView(StoredValue::Binary32(0x40E00000)),
            "0100 0000 1110 0000 0000 0000 0000 0000 ");
  EXPECT_EQ(HexView(X80(0x4001, 0xE000000000000000)), "4001E000000000000000");
  const std::string binary = BinaryView(X80(0xC001, 0xE00000000000000A));
  // Each group of four bits is followed by a blank, the last one too: 80 bits make 20 groups of 5
  // characters, 100 in all. Offset 90 therefore starts the last two groups, the byte 0A.
  EXPECT_EQ(binary.size(), 100u);
  EXPECT_EQ(binary.substr(0, 25), "1100 0000 0000 0001 1110 ");
  EXPECT_EQ(binary.substr(90), "0000 1010 ");
  // Binary64 is the window's own views.
  const ValueRegister seven(0x401C000000000000);
  EXPECT_EQ(HexView(StoredValue::Binary64(seven.Bits())), HexView(seven));
  EXPECT_EQ(BinaryView(StoredValue::Binary64(seven.Bits())), BinaryView(seven));
}

TEST(DecodeHexPattern, PadsAndCutsToTheFormatsWidth) {
  // Short text is filled with zeros on the right, so digits keep their place from the most
  // significant end: 3ff becomes 3FF00000, not 000003FF.
  EXPECT_EQ(Hex(DecodeHexPattern("3ff", FloatFormat::kBinary32).Low()), Hex(0x3FF00000));
  // Only the first eight digits count for 32 bits; the trailing 1234 is dropped without an error.
  EXPECT_EQ(Hex(DecodeHexPattern("7F8000011234", FloatFormat::kBinary32).Low()), Hex(0x7F800001));
  EXPECT_EQ(DecodeHexPattern("", FloatFormat::kBinary32), StoredValue::Binary32(0));
  EXPECT_EQ(HexView(DecodeHexPattern("3fff8", FloatFormat::kExtended)), "3FFF8000000000000000");
  // Cut after 20 bytes; the blank is no separator: the pair " C" gives 00.
  EXPECT_EQ(HexView(DecodeHexPattern("4000 C000000000000000FF", FloatFormat::kExtended)),
            "40000000000000000000");
  EXPECT_EQ(DecodeHexPattern("C000C000000000000000", FloatFormat::kExtended),
            X80(0xC000, 0xC000000000000000));
}

TEST(DecodeHexPattern, AgreesWithTheWindowsDecodingForBinary64) {
  std::mt19937_64 rng(20261216);
  // Besides the hex digits of both cases, the alphabet has characters that are not digits and a
  // byte above 7F, which is negative where char is signed. The \x82 escape must not be followed by
  // a hex digit, since the escape would swallow it.
  const std::string alphabet = "0123456789ABCDEFabcdefGx -$\x82";
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 19, so texts fall short of, match and exceed the 16 digits of a
    // binary64 pattern.
    std::string text(rng() % 20, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    // A fresh register for each text, so that nothing from the previous round can hide in the
    // result.
    ValueRegister reg;
    DecodeHexPattern(text, reg);
    EXPECT_EQ(Hex(DecodeHexPattern(text, FloatFormat::kBinary64).Low()), Hex(reg.Bits()))
        << "text \"" << Escaped(text) << "\"";
  }
}

TEST(LoadAndStore, FollowTheUnitInEachFormat) {
  // Narrow formats: a signalling NaN faults at the load, an overflow at the
  // store; the 80-bit format is copied both ways whatever it holds.
  EXPECT_THROW(LoadValue(StoredValue::Binary32(0xFF800001)), EInvalidOp);
  // The smallest denormal is 2^-149, and the wider exponent range makes it a normal number: 16383
  // - 149 = 16234 = 3F6A, with the integer bit set.
  EXPECT_EQ(Hex(LoadValue(StoredValue::Binary32(0x00000001))), "3F6A:8000000000000000");
  EXPECT_EQ(Hex(LoadValue(X80(0x3FFF, 0x4000000000000000))), "3FFF:4000000000000000");
  EXPECT_EQ(Hex(LoadValue(X80(0x7FFF, 0x8000000000000001))), "7FFF:8000000000000001");
  // The braces give the significand first and the sign and exponent word second, the reverse of
  // X80. Here 25 one bits stand at exponent 407E, or 2^127: the largest float plus half its ulp.
  // The tie goes to even, which is 2^128 and out of range. Binary64 has room for all 25 bits, so
  // the same value is stored exactly below.
  EXPECT_THROW(StoreValue({0xFFFFFF8000000000, 0x407E}, FloatFormat::kBinary32), EOverflow);
  // An exponent of 3FFF with the integer bit clear is an unnormal, an invalid operand once it has
  // to be converted to a narrower format.
  EXPECT_THROW(StoreValue({0x4000000000000000, 0x3FFF}, FloatFormat::kBinary64), EInvalidOp);
  EXPECT_EQ(HexView(StoreValue({0xFFFFFF8000000000, 0x407E}, FloatFormat::kBinary64)),
            "47EFFFFFF0000000");
  // Store reports the conditions in its result, where StoreValue raises them as errors. This
  // pseudo-NaN goes to the 80-bit format as it is, with no condition.
  const FpResult<StoredValue> copy = Store({0x4000000000000000, 0x7FFF}, FloatFormat::kExtended);
  EXPECT_EQ(HexView(copy.value), "7FFF4000000000000000");
  EXPECT_TRUE(copy.conditions.Empty());
  // The value is 1.5 x 2^-149, halfway between 1 and 2 units of the denormal grid, so the tie to
  // even gives 00000002. The result is both tiny and inexact, hence both conditions.
  const FpResult<StoredValue> tiny = Store({0xC000000000000000, 0x3F6A}, FloatFormat::kBinary32);
  EXPECT_EQ(HexView(tiny.value), "00000002");
  EXPECT_EQ(tiny.conditions, FpCondition::kUnderflow | FpCondition::kInexact);
}

struct StepCase {
  int32_t code;
  StoredValue before;
  const char* after;         // StepValue: the pattern, or the error
  // Null means that both operations must give the text in after, not that the second one is
  // skipped.
  const char* rounded_once;  // StepValueRoundedOnce, where it differs
};

// The default environment is the program's, in which invalid operations and overflow raise errors;
// pass another to see the masked results.
void CheckSteps(const StepCase* begin, const StepCase* end,
                FpEnvironment env = kProgramEnvironment) {
  for (const StepCase* c = begin; c != end; ++c) {
    EXPECT_EQ(StepOutcome(StepValue, c->code, c->before, env), c->after)
        << "step " << c->code << " on " << Info(c->before.Format()).name << " "
        << HexView(c->before);
    // The same operand goes through the once-rounded operation, so every row tests two functions.
    EXPECT_EQ(StepOutcome(StepValueRoundedOnce, c->code, c->before, env),
              c->rounded_once != nullptr ? c->rounded_once : c->after)
        << "step " << c->code << " rounded once on " << Info(c->before.Format()).name << " "
        << HexView(c->before);
  }
}

// In binary64 the first operand is 2^-53 + 2^-105. Added to 1, the small part is lost at 64 bits,
// leaving 1 + 2^-53, a tie that goes to even at 1; a single rounding sees more than half an ulp
// and gives 3FF0000000000001. In binary32, 33800001 is 2^-24 + 2^-47, and the whole sum fits in 64
// bits, so the only rounding goes up to 3F800001.
TEST(StepValue, RoundsTwiceInBinary64ButNotInBinary32) {
  // A float's 24 bits are far enough below the 64 bits of the unit that the
  // second rounding never finds a tie the first one made: +1 and -1 are
  // correctly rounded there.
  const StepCase cases[] = {
      {kStepIncrement, StoredValue::Binary64(0x3CA0000000000001), "3FF0000000000000",
       "3FF0000000000001"},
      {kStepDecrement, StoredValue::Binary64(0x3C90000000000001), "BFF0000000000000",
       "BFEFFFFFFFFFFFFF"},
      {kStepIncrement, StoredValue::Binary32(0x33800001), "3F800001", nullptr},
      {kStepDecrement, StoredValue::Binary32(0x33000001), "BF7FFFFF", nullptr},
      // From 2^24 on, +1 is a tie or less.
      {kStepIncrement, StoredValue::Binary32(0x4B800000), "4B800000", nullptr},
      {kStepIncrement, StoredValue::Binary32(0x4B800001), "4B800002", nullptr},
      {kStepIncrement, StoredValue::Binary32(0xBF800000), "00000000", nullptr},
      // In the 80-bit format the one rounding is the unit's own.
      {kStepIncrement, X80(0x3FBF, 0x8000000000000000), "3FFF8000000000000000", nullptr},
      {kStepIncrement, X80(0x3FBF, 0xC000000000000000), "3FFF8000000000000001", nullptr},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

// Doubling a denormal can carry it into the normal range: 807FFFFF becomes 80FFFFFE. Halving can
// round back up to the edge: 00FFFFFF is 16777215 units of 2^-149, its half 8388607.5 ties to the
// even 8388608, and that is 00800000, the smallest normal.
TEST(StepValue, DoublesAndHalvesBinary32AtTheEdgesOfItsRange) {
  const StepCase cases[] = {
      {kStepDouble, StoredValue::Binary32(0x7EFFFFFF), "7F7FFFFF", nullptr},
      {kStepDouble, StoredValue::Binary32(0x7F7FFFFF), "EOverflow", nullptr},
      {kStepDouble, StoredValue::Binary32(0xFF000000), "EOverflow", nullptr},
      {kStepDouble, StoredValue::Binary32(0x807FFFFF), "80FFFFFE", nullptr},
      // Halves of denormals and of the smallest normal binade, rounded on
      // the 2^-149 grid, ties to even.
      {kStepHalve, StoredValue::Binary32(0x00000001), "00000000", nullptr},
      {kStepHalve, StoredValue::Binary32(0x80000003), "80000002", nullptr},
      {kStepHalve, StoredValue::Binary32(0x00000005), "00000002", nullptr},
      {kStepHalve, StoredValue::Binary32(0x00800001), "00400000", nullptr},
      {kStepHalve, StoredValue::Binary32(0x00800003), "00400002", nullptr},
      {kStepHalve, StoredValue::Binary32(0x00FFFFFF), "00800000", nullptr},
      {kStepHalve, StoredValue::Binary32(0x7F7FFFFF), "7EFFFFFF", nullptr},
      {kStepIncrement, StoredValue::Binary32(0x7F7FFFFF), "7F7FFFFF", nullptr},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

// Codes that name no step must return the pattern before any load takes place, or the binary32
// signalling NaN under code 0 would fault.
TEST(StepValue, NaNsAndOtherCodesInEachFormat) {
  const StepCase cases[] = {
      {kStepIncrement, StoredValue::Binary32(0x7F800001), "EInvalidOp", nullptr},
      {kStepNegate, StoredValue::Binary32(0xFFBFFFFF), "EInvalidOp", nullptr},
      {kStepNegate, StoredValue::Binary32(0x7FC00001), "FFC00001", nullptr},
      {kStepHalve, StoredValue::Binary32(0xFFC12345), "FFC12345", nullptr},
      {kStepDouble, StoredValue::Binary64(0x7FF0000000000001), "EInvalidOp", nullptr},
      // The 80-bit load does not check: only the arithmetic faults, and fchs
      // changes the sign of a signalling NaN like any other pattern.
      {kStepDecrement, X80(0x7FFF, 0x8000000000000001), "EInvalidOp", nullptr},
      {kStepNegate, X80(0x7FFF, 0x8000000000000001), "FFFF8000000000000001", nullptr},
      {kStepDouble, X80(0xFFFF, 0xC000000000000001), "FFFFC000000000000001", nullptr},
      {0, StoredValue::Binary32(0x7F800001), "7F800001", nullptr},
      {6, X80(0x7FFF, 0), "7FFF0000000000000000", nullptr},
      {-1, StoredValue::Binary64(0x7FEFFFFFFFFFFFFF), "7FEFFFFFFFFFFFFF", nullptr},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

// Halving 8000:8000000000000001 gives 4000000000000000 and a half unit, a tie that goes to the
// even pattern below. Negating a pseudo-denormal leaves its exponent field at 0, since only the
// sign bit changes; doubling one gives field 2, because its value counts from field 1.
TEST(StepValue, SpecialEightyBitEncodingsAsTheUnitTreatsThem) {
  const StepCase cases[] = {
      // Unnormals (a pseudo-zero among them), pseudo-infinities and
      // pseudo-NaNs are invalid operands of +1, -1, x2 and /2...
      {kStepIncrement, X80(0x3FFF, 0x4000000000000000), "EInvalidOp", nullptr},
      {kStepDouble, X80(0x7FFE, 0), "EInvalidOp", nullptr},
      {kStepDecrement, X80(0xFFFF, 0), "EInvalidOp", nullptr},
      {kStepHalve, X80(0x7FFF, 0x4000000000000001), "EInvalidOp", nullptr},
      // ...while -x only changes their sign.
      {kStepNegate, X80(0x3FFF, 0x4000000000000000), "BFFF4000000000000000", nullptr},
      {kStepNegate, X80(0xFFFF, 0x0000000000000001), "7FFF0000000000000001", nullptr},
      // A pseudo-denormal is the denormal with exponent field 1; results are
      // canonical.
      {kStepDouble, X80(0x0000, 0x8000000000000001), "00028000000000000001", nullptr},
      {kStepHalve, X80(0x8000, 0x8000000000000001), "80004000000000000000", nullptr},
      {kStepIncrement, X80(0x0000, 0xFFFFFFFFFFFFFFFF), "3FFF8000000000000000", nullptr},
      {kStepNegate, X80(0x0000, 0x8000000000000001), "80008000000000000001", nullptr},
      // The range's own edges.
      {kStepDouble, X80(0x7FFE, 0xFFFFFFFFFFFFFFFF), "EOverflow", nullptr},
      {kStepHalve, X80(0x0000, 0x0000000000000001), "00000000000000000000", nullptr},
      {kStepHalve, X80(0x0001, 0x8000000000000000), "00004000000000000000", nullptr},
  };
  CheckSteps(std::begin(cases), std::end(cases));
}

// With nothing trapped, the unnormal gives the default NaN, negative and quiet with an empty
// payload, and the overflow gives an infinity. The signalling NaN 7F800001 is made quiet at the
// load, as 7FC00001, and then negated to FFC00001.
TEST(StepValue, StoresTheMaskedResponsesWhenNothingIsTrapped) {
  const StepCase cases[] = {
      {kStepIncrement, X80(0x3FFF, 0x4000000000000000), "FFFFC000000000000000", nullptr},
      {kStepDouble, StoredValue::Binary32(0x7F7FFFFF), "7F800000", nullptr},
      {kStepNegate, StoredValue::Binary32(0x7F800001), "FFC00001", nullptr},
  };
  CheckSteps(std::begin(cases), std::end(cases), kAllMaskedEnvironment);
}

// A step done once in the processor's own float or double arithmetic, which
// rounds every result straight to its format: the outcome that
// StepValueRoundedOnce must give, with the program's traps.
template <typename T, typename B>
std::string NativeOutcome(int32_t code, typename B::Pattern bits) {
  const B pattern(bits);
  // This test must come before the arithmetic, which would turn the NaN into a quiet one and raise
  // no C++ exception.
  if (pattern.IsSignallingNaN()) return "EInvalidOp";
  // The volatile read makes the compiler take the operand from memory, so it can neither fold the
  // operation nor reason about its value.
  volatile T x = std::bit_cast<T>(bits);
  T r;
  switch (code) {
    case kStepIncrement:
      r = x + T{1};
      break;
    case kStepDecrement:
      r = x - T{1};
      break;
    case kStepDouble:
      r = x * T{2};
      break;
    // Every code but the three above is taken as a halving, so a negation must not be passed in.
    default:
      r = x / T{2};
      break;
  }
  const B result(std::bit_cast<typename B::Pattern>(r));
  // Only an infinity made from a finite operand is an overflow; an infinite operand passes through
  // without a fault.
  if (result.IsInfinite() && !pattern.IsInfinite()) return "EOverflow";
  // A plain if, so this branch is compiled for double as well; the cast makes the narrowing
  // explicit there.
  if (sizeof(T) == 4) return HexView(StoredValue::Binary32(static_cast<uint32_t>(result.AsBits())));
  return HexView(StoredValue::Binary64(result.AsBits()));
}

TEST(StepValueRoundedOnce, AgreesWithTheProcessorsOwnFloatAndDoubleArithmetic) {
  // Any other value means that intermediate results may carry extra precision and be rounded a
  // second time, and then the native result is no model of a single rounding.
  if (FLT_EVAL_METHOD != 0) GTEST_SKIP() << "float and double are computed in a wider format here";
  OperandSource source(0x0AC3);
  int mismatches = 0;
  // Stops after a few mismatches, so that a systematic error does not flood the log.
  for (int i = 0; i < 200'000 && mismatches < 5; ++i) {
    // Cycles through the four arithmetic steps, which needs their codes to be consecutive from
    // kStepIncrement with negation outside them.
    const int32_t code = kStepIncrement + i % 4;
    const uint32_t f = source.Binary32();
    const uint64_t d = source.Binary64();
    const std::string got_f = StepOutcome(StepValueRoundedOnce, code, StoredValue::Binary32(f));
    const std::string want_f = NativeOutcome<float, Binary32Bits>(code, f);
    const std::string got_d = StepOutcome(StepValueRoundedOnce, code, StoredValue::Binary64(d));
    const std::string want_d = NativeOutcome<double, Binary64Bits>(code, d);
    // Comparing texts compares patterns, so the sign of a zero and the payload of a quiet NaN must
    // agree too.
    if (got_f != want_f) {
      ++mismatches;
      ADD_FAILURE() << "step " << code << " on float " << Hex(f) << ": got " << got_f
                    << " expected " << want_f;
    }
    if (got_d != want_d) {
      ++mismatches;
      ADD_FAILURE() << "step " << code << " on double " << Hex(d) << ": got " << got_d
                    << " expected " << want_d;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace duvrel
