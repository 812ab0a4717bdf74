// The batch benchmark's baseline: the plainest C++ program that turns decimal
// lines into double patterns, line by line with std::getline, strtod and
// printf. duvrel-cli --fields hex is measured against it. Built a second
// time with UNSYNCED_STREAMS, where std::cin no longer reads through C's
// stdio one character at a time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main() {
#ifdef UNSYNCED_STREAMS
  std::ios::sync_with_stdio(false);
#endif
  std::string line;
  while (std::getline(std::cin, line)) {
    const double x = std::strtod(line.c_str(), nullptr);
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    std::printf("%016llX\n", static_cast<unsigned long long>(bits));
  }
}
