// The projection of rows checked on many pairs: a numerator (a whole number
// of 16 bits) and a distance, with the rows renderFrame takes from their
// double quotient (rounded half to even). Random pairs, and pairs whose
// quotient lies at or next to an odd multiple of 1/2, small and large; the
// count is a multiple of 16 lanes. Shared by the desktop's tests and the web
// build's caster check module.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace torvel::testing {

struct ProjectionCases {
  std::vector<float> numerators;
  std::vector<float> distances;
  std::vector<int32_t> rows;  // as renderFrame rounds the double quotient
};

inline ProjectionCases projectionCases() {
  ProjectionCases cases;
  std::mt19937 rng(4096);
  auto add = [&](int32_t numerator, float distance) {
    if (!(distance > 0x1p-15f && distance <= 2000.0f)) return;  // as farEnough leaves them
    cases.numerators.push_back(static_cast<float>(numerator));
    cases.distances.push_back(distance);
  };
  std::uniform_int_distribution<int32_t> anyNumerator(-32768, 32767);
  std::uniform_real_distribution<float> exponent(-14.0f, 11.0f);
  for (int k = 0; k < 20000; ++k) add(anyNumerator(rng), std::exp2(exponent(rng)));
  for (int k = 0; k < 20000; ++k) {
    const int32_t numerator = anyNumerator(rng);
    if (numerator == 0) continue;
    // A quotient of about m + 1/2, m up to 2^21 rows.
    const int bits = std::uniform_int_distribution<int>(0, 21)(rng);
    const double half = std::uniform_int_distribution<int32_t>(0, (1 << bits) - 1)(rng) + 0.5;
    const float distance = static_cast<float>(std::abs(numerator) / half);
    for (float d : {distance, std::nextafter(distance, 0.0f), std::nextafter(distance, 1e9f)})
      add(numerator, d);
  }
  for (int32_t numerator = -41; numerator <= 41; numerator += 2) add(numerator, 2.0f);  // ties
  while (cases.numerators.size() % 16 != 0) add(1, 1.0f);
  for (size_t i = 0; i < cases.numerators.size(); ++i) {
    const double q =
        static_cast<double>(cases.numerators[i]) / static_cast<double>(cases.distances[i]);
    cases.rows.push_back(static_cast<int32_t>(std::nearbyint(q)));  // |q| < 2^30
  }
  return cases;
}

}  // namespace torvel::testing
