/*
 * Does exact schoolbook arithmetic on lists of 32-bit limbs, and uses it to scale an integer by
 * powers of two and ten. Trim takes off zero limbs left on top, and the zero test, the bit length
 * and Compare rely on there being none. Scaling keeps one power of five; Apply makes a fraction
 * num / den with it, DivideSmallQuotient leaves the remainder in num, and that remainder decides
 * exactness and the comparison with one half.
 */
#include "big_integer.h"

#include <algorithm>
#include <bit>

namespace duvrel::big {

namespace {

constexpr uint32_t kBillion = 1000000000;
constexpr uint32_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, kBillion};
constexpr uint32_t kFiveTo13 = 1220703125;  // the largest power of five below 2^32

}  // namespace

BigInteger::BigInteger(Uint128 value) {
  for (; value != 0; value >>= 32) limbs_.push_back(static_cast<uint32_t>(value));
}

BigInteger BigInteger::FromDecimal(std::string_view digits) {
  BigInteger r;
  // Nine digits at a time: the first group takes what is left over.
  std::size_t group = digits.size() % 9;
  // A digit count that is a multiple of nine starts with a full group; a group of 0 would never
  // reach the first digits.
  if (group == 0) group = 9;
  for (std::size_t i = 0; i < digits.size(); i += group, group = 9) {
    uint32_t value = 0;
    for (std::size_t j = i; j < i + group; ++j)
      value = value * 10 + static_cast<uint32_t>(digits[j] - '0');
    // "1234567890" goes in as 1, then as 1 x 10^9 + 234567890.
    r.MultiplyAdd(kPowersOfTen[group], value);
  }
  return r;
}

BigInteger BigInteger::PowerOfFive(int64_t n) {
  BigInteger r(1);
  r.MultiplyByPowerOfFive(n);
  return r;
}

int64_t BigInteger::BitLength() const {
  if (limbs_.empty()) return 0;
  return 32 * static_cast<int64_t>(limbs_.size() - 1) + std::bit_width(limbs_.back());
}

Uint128 BigInteger::Low128() const {
  Uint128 r = 0;
  for (std::size_t i = std::min<std::size_t>(limbs_.size(), 4); i-- > 0;) r = r << 32 | limbs_[i];
  return r;
}

bool BigInteger::AnyBitBelow(int64_t bits) const {
  const std::size_t whole = static_cast<std::size_t>(bits / 32);
  for (std::size_t i = 0; i < std::min(whole, limbs_.size()); ++i) {
    if (limbs_[i] != 0) return true;
  }
  const int rest = static_cast<int>(bits % 32);
  // For bits = 40 the loop has tested limb 0, and this tests the low 8 bits of limb 1.
  return rest != 0 && whole < limbs_.size() && (limbs_[whole] & ((uint32_t{1} << rest) - 1)) != 0;
}

void BigInteger::MultiplyAdd(uint32_t factor, uint32_t addend) {
  uint64_t carry = addend;
  for (uint32_t& limb : limbs_) {
    const uint64_t v = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  Trim();  // a factor of 0
}

void BigInteger::MultiplyByPowerOfFive(int64_t n) {
  for (; n >= 13; n -= 13) MultiplyAdd(kFiveTo13, 0);
  // At most twelve factors are left, and 5^12 = 244140625 fits 32 bits.
  uint32_t rest = 1;
  for (; n > 0; --n) rest *= 5;
  MultiplyAdd(rest, 0);
}

void BigInteger::ShiftLeft(int64_t bits) {
  if (limbs_.empty() || bits == 0) return;
  const int rest = static_cast<int>(bits % 32);
  // With rest 0 the carry would need a shift by 32, which is undefined for a 32-bit limb.
  if (rest != 0) {
    uint32_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint32_t next = limb >> (32 - rest);
      limb = limb << rest | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
}

void BigInteger::ShiftRight(int64_t bits) {
  const std::size_t whole = static_cast<std::size_t>(bits / 32);
  // Zero leaves here too, so at least one limb remains for back() below.
  if (whole >= limbs_.size()) {
    limbs_.clear();
    return;
  }
  limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
  const int rest = static_cast<int>(bits % 32);
  if (rest != 0) {
    for (std::size_t i = 0; i + 1 < limbs_.size(); ++i) {
      limbs_[i] = limbs_[i] >> rest | limbs_[i + 1] << (32 - rest);
    }
    limbs_.back() >>= rest;
  }
  Trim();
}

void BigInteger::Subtract(const BigInteger& b) {
  uint32_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    // The sum can reach 2^32 (a limb of all ones plus the borrow), so it is held in 64 bits.
    const uint64_t sub = uint64_t{i < b.limbs_.size() ? b.limbs_[i] : 0} + borrow;
    // Once b is used up and nothing is borrowed, the higher limbs stay as they are.
    if (sub == 0 && i >= b.limbs_.size()) break;
    borrow = uint64_t{limbs_[i]} < sub ? 1 : 0;
    limbs_[i] = static_cast<uint32_t>(limbs_[i] - sub);
  }
  Trim();
}

BigInteger operator*(const BigInteger& a, const BigInteger& b) {
  BigInteger r;
  if (a.IsZero() || b.IsZero()) return r;
  r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
  for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
      // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
      const uint64_t v = uint64_t{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
      r.limbs_[i + j] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    // Earlier rows end one limb lower, so this limb is still 0 and the carry can be assigned.
    r.limbs_[i + b.limbs_.size()] = static_cast<uint32_t>(carry);
  }
  r.Trim();
  return r;
}

int Compare(const BigInteger& a, const BigInteger& b) {
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

void BigInteger::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

Uint128 DivideSmallQuotient(BigInteger& num, const BigInteger& den) {
  // Past this test num is at least den, so top is not negative; a smaller num is already the
  // remainder.
  if (Compare(num, den) < 0) return 0;
  // Long division, one quotient bit at a time: den x 2^i is taken away
  // wherever it fits, from the highest i that can fit down to 0.
  const int64_t top = num.BitLength() - den.BitLength();
  BigInteger d = den;
  d.ShiftLeft(top);
  Uint128 q = 0;
  for (int64_t i = top; i >= 0; --i) {
    q <<= 1;
    if (Compare(num, d) >= 0) {
      // num stays below 2d at each step, so one subtraction is enough. 13 / 3: d = 12 fits and
      // leaves 1, 6 and 3 do not, giving q = binary 100 = 4, remainder 1.
      num.Subtract(d);
      q |= 1;
    }
    d.ShiftRight(1);
  }
  return q;
}

Scaling::Scaling(int64_t binary_exponent, int64_t decimal_exponent)
    : five_power_(
          BigInteger::PowerOfFive(decimal_exponent < 0 ? -decimal_exponent : decimal_exponent)),
      five_divides_(decimal_exponent < 0),
      shift_(binary_exponent + decimal_exponent) {}

// With exponents 3 and -2 the shift is 1 and the divisor 25: x = 40 gives 80 / 25, so integer 3,
// remainder 5, and 10 against 25 is below one half.
ScaledValue Scaling::Apply(Uint128 x) const {
  // x 2^b 10^d = x 2^(b + d) 5^d, as the fraction num / den of two integers.
  BigInteger num(x);
  BigInteger den(1);
  if (five_divides_) {
    den = five_power_;
  } else {
    num = num * five_power_;
  }
  if (shift_ >= 0) {
    num.ShiftLeft(shift_);
  } else {
    den.ShiftLeft(-shift_);
  }
  ScaledValue r;
  r.integer = DivideSmallQuotient(num, den);
  r.exact = num.IsZero();
  // Doubling the remainder keeps the test exact, where halving an odd den would lose a bit.
  num.ShiftLeft(1);  // the remainder, doubled, against den
  r.fraction_vs_half = Compare(num, den);
  return r;
}

}  // namespace duvrel::big
