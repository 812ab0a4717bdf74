// The batch benchmark's baseline: the plainest C++ program that turns decimal
// lines into double patterns, line by line with std::getline, strtod and
// printf. duvrel-cli --fields hex is measured against it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const double x = std::strtod(line.c_str(), nullptr);
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    std::printf("%016llX\n", static_cast<unsigned long long>(bits));
  }
}
