// The --fields exact benchmark's baseline: decimal lines read with strtod and
// every digit of each double written with std::to_chars in scientific
// notation at the precision that reaches its last digit (libstdc++'s Ryu
// printf path), the streams unsynchronised from C's stdio.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The digits after the first that the exact value of x has: x = m x 2^e
// with m odd ends -e places after the point when e < 0; its first digit
// is at floor(log10 |x|).
int ExactPrecision(double x, const std::vector<double>& powers_of_ten) {
  if (x == 0 || !std::isfinite(x)) return 0;
  int binary_exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &binary_exponent);
  auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int e = binary_exponent - 53;
  while ((m & 1) == 0) {
    m >>= 1;
    ++e;
  }
  // floor(log10 |x|), estimated from the binary exponent and set right by
  // the table.
  int k = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
  if (k + 1 + 330 < static_cast<int>(powers_of_ten.size()) &&
      std::fabs(x) >= powers_of_ten[static_cast<std::size_t>(k + 1 + 330)]) {
    ++k;
  }
  return e < 0 ? k - e : k;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::vector<double> powers_of_ten;  // 10^-330 .. 10^309
  for (int k = -330; k <= 309; ++k) powers_of_ten.push_back(std::pow(10.0, k));
  std::string line;
  std::string out;
  char digits[1200];
  while (std::getline(std::cin, line)) {
    const double x = std::strtod(line.c_str(), nullptr);
    const auto r = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific,
                                 ExactPrecision(x, powers_of_ten));
    out.append(digits, r.ptr);
    out += '\n';
    if (out.size() > (1 << 16)) {
      std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
      out.clear();
    }
  }
  std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
}
