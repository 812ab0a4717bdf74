// The one rounding: every correctly rounded result of the core, read from a
// decimal or hex-float text or computed by an IEEE operation, ends here as an
// exact binary number and a sticky bit, so that ties, denormals, overflow and
// the conditions are decided in one place for every format.
#include "round_binary.h"

#include <algorithm>

#include "big_integer.h"
#include "duvrel/rounding.h"

namespace duvrel {

FpResult<StoredValue> RoundToFormat(const number_line::Ordinals& ordinals, bool negative, Uint128 q,
                                    int64_t e2, bool sticky) {
  if (q == 0) {
    return {ordinals.Encode(negative, 0),
            sticky ? FpCondition::kUnderflow | FpCondition::kInexact : FpConditions{}};
  }
  const int precision = ordinals.Info().precision;
  const int64_t length = big::BitWidth(q);
  // The last place of the result: precision bits below the leading bit, but
  // never below the denormals' last place.
  const int64_t normal_last_place = e2 + length - precision;
  int64_t last_place = std::max<int64_t>(normal_last_place, ordinals.LowestExponent());
  const auto round_at = [&](int64_t place, bool& inexact) {
    const int64_t drop = place - e2;
    inexact = sticky;
    if (drop <= 0) return q << -drop;  // fits: q has at most precision bits here
    if (drop > length) {
      inexact = true;
      return Uint128{0};  // below half the last place
    }
    Uint128 m = q >> drop;
    const Uint128 rest = q & ((Uint128{1} << drop) - 1);
    const Uint128 half = Uint128{1} << (drop - 1);
    inexact = inexact || rest != 0;
    if (rest > half || (rest == half && (sticky || m % 2 == 1))) ++m;
    return m;
  };
  bool inexact = false;
  Uint128 m = round_at(last_place, inexact);
  if (big::BitWidth(m) > precision) {  // rounded up to the next binade
    m >>= 1;
    ++last_place;
  }
  FpConditions conditions;
  if (inexact) conditions |= FpCondition::kInexact;
  const Uint128 integer_bit = Uint128{1} << (precision - 1);
  const int64_t smallest_normal_place = ordinals.LowestExponent();
  if (inexact && normal_last_place < smallest_normal_place) {
    // Tiny after rounding: rounded to the full precision with no lower
    // bound on the exponent, still below the smallest normal value.
    bool unused = false;
    const Uint128 unbounded = round_at(normal_last_place, unused);
    if (big::BitWidth(unbounded) <= precision || normal_last_place + 1 < smallest_normal_place) {
      conditions |= FpCondition::kUnderflow;
    }
  }
  if (m < integer_bit) return {ordinals.Encode(negative, m), conditions};  // denormal or zero
  const int64_t biased = last_place - ordinals.LowestExponent() + 1;
  const Uint128 ordinal = static_cast<Uint128>(biased) << (precision - 1) | (m - integer_bit);
  if (ordinal >= ordinals.Overflow()) {
    return {ordinals.Encode(negative, ordinals.Overflow()),
            FpCondition::kOverflow | FpCondition::kInexact};
  }
  return {ordinals.Encode(negative, ordinal), conditions};
}

FpResult<StoredValue> RoundBinary(FloatFormat format, bool negative, Uint128 q, int64_t e2,
                                  bool sticky) {
  return RoundToFormat(number_line::Ordinals(format), negative, q, e2, sticky);
}

}  // namespace duvrel
