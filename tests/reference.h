#ifndef RANGEDRAW_TESTS_REFERENCE_H
#define RANGEDRAW_TESTS_REFERENCE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

// The limits of the bounds that the program takes.
inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// What a draw must return for generator output r: the smaller bound plus the
// plain remainder of r by the span, worked out in 64 bits.
inline std::int32_t expectedDraw(int r, std::int32_t num1, std::int32_t num2) {
  const std::int64_t lo = std::min(num1, num2);
  const std::int64_t hi = std::max(num1, num2);
  return static_cast<std::int32_t>(lo + r % (hi - lo + 1));
}

// The values that count draws make after srand(seed). Leaves the generator
// wherever it ends up.
inline std::vector<std::int32_t> expectedDraws(unsigned seed, std::int32_t num1, std::int32_t num2,
                                               int count) {
  std::srand(seed);
  std::vector<std::int32_t> values;
  values.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    values.push_back(expectedDraw(std::rand(), num1, num2));
  }
  return values;
}

#endif
