// Alone in its executable: the clock seeding happens only on the first draw of
// a process, so this must be that first draw however the tests are run.
// Which of the clock's bits make the seed, past 2038 too, is for
// seedFromClock's own test in range_draw_test.cpp: here the clock is today's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "range_draw.h"
#include "reference.h"

namespace {

TEST(FirstDraw, SeedsFromTheClockOfTheDrawOnlyOnce) {
  // Let the clock move past the second the process started in, so a seed
  // taken at start-up would be told apart from one taken at the first draw.
  const std::time_t start = std::time(nullptr);
  while (std::time(nullptr) == start) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const std::time_t before = std::time(nullptr);
  std::vector<std::int32_t> got;
  got.reserve(9);
  for (int i = 0; i < 9; ++i) {
    got.push_back(drawInRange(kMin, kMax));
  }
  const std::time_t after = std::time(nullptr);

  bool matched = false;
  for (std::time_t t = before; t <= after && !matched; ++t) {
    matched = got == expectedDraws(static_cast<unsigned>(t), kMin, kMax, 9);
  }
  EXPECT_TRUE(matched) << "the draws are not the sequence of srand(time) for a second in ["
                       << before << ", " << after << "]";

  // A later draw must carry on from whatever state the generator is in,
  // not go back to the clock.
  const std::vector<std::int32_t> want = expectedDraws(12345u, 1, 1000000, 20);
  std::srand(12345u);
  std::vector<std::int32_t> later;
  later.reserve(20);
  for (int i = 0; i < 20; ++i) {
    later.push_back(drawInRange(1, 1000000));
  }
  EXPECT_EQ(later, want);
}

}  // namespace
