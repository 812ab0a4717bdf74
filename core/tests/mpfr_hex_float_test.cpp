// The hex-float reader against MPFR in all three formats, the 80-bit one
// included. MPFR reads the text at the format's precision within the format's
// exponent range, and mpfr_subnormalize then rounds a denormal result to the
// format's last place, taking the first rounding's direction into account:
// together one correct rounding, exactly as the format has it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

// <cstdint> first: mpfr.h declares mpfr_get_uj only when it sees uintmax_t.
#include <mpfr.h>

#include "duvrel/errors.h"
#include "duvrel/stored_value.h"
#include "duvrel/value_facts.h"
#include "hex_float_texts.h"
#include "hex_text.h"
#include "stored_patterns.h"

namespace duvrel {
namespace {

std::string Outcome(const std::string& text, FloatFormat format) {
  try {
    const std::optional<StoredValue> v = ReadHexFloatOrSpecial(text, format);
    return v ? HexView(*v) : "nullopt";
  } catch (const EOverflow&) {
    return "EOverflow";
  }
}

// A format as MPFR describes it. MPFR writes a value 0.1bbb... x 2^e, so the
// largest finite value (just below 2^(bias + 1)) has e = bias + 1, and the
// smallest denormal, 2^(1 - bias - fraction_bits), has e = 2 - bias - fraction_bits.
class MpfrFormat {
 public:
  explicit MpfrFormat(FloatFormat format)
      : format_(format),
        info_(Info(format)),
        precision_(info_.fraction_bits + 1),
        saved_emin_(mpfr_get_emin()),
        saved_emax_(mpfr_get_emax()) {
    mpfr_set_emin(2 - info_.bias - info_.fraction_bits);
    mpfr_set_emax(info_.bias + 1);
    mpfr_init2(x_, precision_);
  }
  ~MpfrFormat() {
    mpfr_clear(x_);
    mpfr_set_emin(saved_emin_);
    mpfr_set_emax(saved_emax_);
  }
  MpfrFormat(const MpfrFormat&) = delete;
  MpfrFormat& operator=(const MpfrFormat&) = delete;

  // The text read into the format: its pattern in hex, or "EOverflow".
  std::string Read(const std::string& text) {
    char* end = nullptr;
    int ternary = mpfr_strtofr(x_, text.c_str(), &end, 16, MPFR_RNDN);
    EXPECT_EQ(*end, '\0') << "MPFR stopped reading " << Escaped(text) << " at " << Escaped(end);
    ternary = mpfr_check_range(x_, ternary, MPFR_RNDN);
    mpfr_subnormalize(x_, ternary, MPFR_RNDN);
    if (mpfr_inf_p(x_)) return "EOverflow";
    const bool negative = mpfr_signbit(x_) != 0;
    if (mpfr_zero_p(x_)) return HexView(FromFields(format_, negative, 0, 0));

    // |x| = significand x 2^(e - precision), the significand's top bit set.
    const mpfr_exp_t e = mpfr_get_exp(x_);
    mpfr_abs(x_, x_, MPFR_RNDN);
    mpfr_mul_2si(x_, x_, precision_ - e, MPFR_RNDN);  // exact: a power of two
    const uint64_t significand = static_cast<uint64_t>(mpfr_get_uj(x_, MPFR_RNDN));
    const int64_t biased = static_cast<int64_t>(e) - 1 + info_.bias;
    const uint64_t fraction_mask = (uint64_t{1} << info_.fraction_bits) - 1;
    if (biased >= 1) {
      return HexView(FromFields(format_, negative, static_cast<uint32_t>(biased),
                                significand & fraction_mask));
    }
    // A denormal: its fraction counts the smallest denormal, 2^(2 - bias - precision),
    // and mpfr_subnormalize has cleared the bits below it.
    const int64_t shift = 1 - biased;
    EXPECT_EQ(significand & ((uint64_t{1} << shift) - 1), 0u) << Escaped(text);
    return HexView(FromFields(format_, negative, 0, significand >> shift));
  }

 private:
  FloatFormat format_;
  FormatInfo info_;
  mpfr_prec_t precision_;
  mpfr_exp_t saved_emin_;
  mpfr_exp_t saved_emax_;
  mpfr_t x_;
};

void CompareWithMpfr(FloatFormat format, uint64_t seed) {
  MpfrFormat mpfr(format);
  HexFloatTexts texts(format, seed);
  int mismatches = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string text = texts.Next();
    const std::string got = Outcome(text, format);
    const std::string expected = mpfr.Read(text);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << Escaped(text) << "\n got " << got << " expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ReadHexFloatOrSpecialByMpfr, ExtendedAgrees) { CompareWithMpfr(FloatFormat::kExtended, 8080); }
TEST(ReadHexFloatOrSpecialByMpfr, Binary64Agrees) { CompareWithMpfr(FloatFormat::kBinary64, 6464); }
TEST(ReadHexFloatOrSpecialByMpfr, Binary32Agrees) { CompareWithMpfr(FloatFormat::kBinary32, 3232); }

// The emulation itself, on the edges that decide it: the midpoints below the
// smallest denormal and above the largest finite value.
TEST(ReadHexFloatOrSpecialByMpfr, TheReferenceRoundsTheEdges) {
  MpfrFormat mpfr(FloatFormat::kExtended);
  EXPECT_EQ(mpfr.Read("0x1p-16446"), "00000000000000000000");
  EXPECT_EQ(mpfr.Read("0x1.8p-16446"), "00000000000000000001");
  EXPECT_EQ(mpfr.Read("0x1.fffffffffffffffep-16383"), "00018000000000000000");
  EXPECT_EQ(mpfr.Read("0x1.fffffffffffffffe7p16383"), "7FFEFFFFFFFFFFFFFFFF");
  EXPECT_EQ(mpfr.Read("0x1.ffffffffffffffffp16383"), "EOverflow");
}

}  // namespace
}  // namespace duvrel
