// The window's decimal text written out once more, rule by rule, for the
// tests to check the writers against: the part after the 18-digit
// intermediate, which the binary64 and the 80-bit checks share.
#pragma once

#include <cstdint>
#include <string>

namespace duvrel {

// The text of a value whose 18-digit intermediate is n (10^17 <= n < 10^18)
// and whose decimal exponent is point (10^(point - 1) <= |value| < 10^point):
// 15 digits, rounded half up by the 16th alone, without trailing zeros; plain
// notation for -3 <= point <= 15, else d.dddE[-]k.
//   (false, 123450000000000000, 1, '.') -> "1.2345"
//   (true, 100000000000000000, 16, ',') -> "-1E15"
inline std::string ModelTextFromIntermediate(bool negative, uint64_t n, int64_t point, char mark) {
  uint64_t kept = n / 1000 + (n / 100 % 10 >= 5 ? 1 : 0);
  if (kept == 1000000000000000) {
    kept = 100000000000000;
    ++point;
  }
  std::string d = std::to_string(kept);
  while (d.back() == '0') d.pop_back();
  const int64_t len = static_cast<int64_t>(d.size());

  std::string out = negative ? "-" : "";
  if (point >= -3 && point <= 15) {
    if (point >= 1) {
      std::string integer = d.substr(0, static_cast<std::size_t>(point));
      integer.resize(static_cast<std::size_t>(point), '0');
      out += integer;
      if (len > point) out += mark + d.substr(static_cast<std::size_t>(point));
    } else {
      out += "0" + std::string(1, mark) + std::string(static_cast<std::size_t>(-point), '0') + d;
    }
  } else {
    out += d[0];
    if (len > 1) out += mark + d.substr(1);
    out += "E" + std::to_string(point - 1);
  }
  return out;
}

}  // namespace duvrel
