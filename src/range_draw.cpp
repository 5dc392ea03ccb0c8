#include "range_draw.h"

#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

// Seeding waits for the first draw, not program start, so the seed is the
// second in which the user's input arrived.
bool seeded = false;

}  // namespace

std::int32_t drawInRange(std::int32_t num1, std::int32_t num2) {
  if (!seeded) {
    std::srand(seedFromClock(std::time(nullptr)));
    seeded = true;
  }
  if (num1 > num2) {
    std::swap(num1, num2);
  }
  const int r = std::rand();
  // 64 bits hold the span of any pair of 32-bit bounds (up to 2^32), so
  // neither the span nor the sum can overflow, and num1 + r % span <= num2.
  const std::int64_t span = std::int64_t{num2} - std::int64_t{num1} + 1;
  return static_cast<std::int32_t>(std::int64_t{num1} + std::int64_t{r} % span);
}
