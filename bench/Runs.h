#pragma once
// How many times a bench repeats a measure (KELVARO_BENCH_RUNS, 3 unless
// set) and the median it counts by: one run swings by a quarter on a
// machine shared with other work.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/runtime/Text.h"

namespace bench {

inline int Runs() {
  const char* v = std::getenv("KELVARO_BENCH_RUNS");
  auto n = v && *v ? platform::ParseInt(v) : std::nullopt;
  return n && *n > 0 ? int(*n) : 3;
}

// The middle value (of an even count, the mean of the two middle ones); 0
// for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The least and the most value; 0 and 0 for none.
inline std::pair<double, double> Spread(const std::vector<double>& v) {
  if (v.empty()) return {0, 0};
  const auto [least, most] = std::minmax_element(v.begin(), v.end());
  return {*least, *most};
}

}  // namespace bench
