// Writes the batch benchmark's input: N (default 1,000,000) random decimal
// lines of 1 to 17 significant digits, the mark anywhere among them, from a
// fixed seed so that every run reads the same. Half of the lines have an
// exponent from -300 to 290, unless the second argument is "plain".
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1'000'000;
  const bool plain = argc > 2 && std::string(argv[2]) == "plain";
  std::mt19937_64 random(20261216);
  std::string line;
  for (long i = 0; i < count; ++i) {
    line.clear();
    if (random() % 2) line += '-';
    const int digits = 1 + static_cast<int>(random() % 17);
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) line += '.';
      line += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
    }
    if (random() % 2 && !plain)
      line += 'e' + std::to_string(static_cast<int>(random() % 591) - 300);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}
