// How many fixed-seed random cases each comparison with the hardware x87 unit
// runs: DUVREL_COMPARE_CASES from the environment, else 100,000, which takes
// a few seconds in all. CI runs a million; sanitizer builds, where every case
// is slow, keep the default.
#pragma once

#include <cstdlib>

namespace duvrel {

inline constexpr int kDefaultCompareCases = 100'000;

inline int CompareCases() {
  const char* env = std::getenv("DUVREL_COMPARE_CASES");
  const int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 ? n : kDefaultCompareCases;
}

}  // namespace duvrel
