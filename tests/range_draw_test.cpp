#include "range_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "reference.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Bounds {
  std::int32_t num1;
  std::int32_t num2;
};

std::ostream& operator<<(std::ostream& os, const Bounds& b) {
  return os << "(" << b.num1 << ", " << b.num2 << ")";
}

class DrawTest : public ::testing::TestWithParam<Bounds> {
 protected:
  // The first draw of the process seeds from the clock; have it done here so
  // that each test's own srand() sets the state the draws then use.
  static void SetUpTestSuite() { drawInRange(0, 0); }
};

const unsigned kSeeds[] = {1u, 2u, 42u, 1798000000u, 0xFFFFFFFFu};

TEST_P(DrawTest, IsSmallerBoundPlusRandRemainderAndTakesOneRand) {
  const Bounds b = GetParam();
  const std::int64_t lo = std::min(b.num1, b.num2);
  const std::int64_t hi = std::max(b.num1, b.num2);
  for (const unsigned seed : kSeeds) {
    std::srand(seed);
    int rs[64];
    for (int& r : rs) r = std::rand();

    std::srand(seed);
    // Every other generator value is taken by the test itself, which shows
    // that each draw used exactly one.
    for (int i = 0; i < 64; i += 2) {
      const std::int32_t v = drawInRange(b.num1, b.num2);
      ASSERT_EQ(v, expectedDraw(rs[i], b.num1, b.num2)) << "seed " << seed << " draw " << i;
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      ASSERT_EQ(std::rand(), rs[i + 1]) << "seed " << seed << " draw " << i;
    }
  }
}

TEST_P(DrawTest, SwappedBoundsGiveTheSameValueFromTheSameState) {
  const Bounds b = GetParam();
  for (const unsigned seed : kSeeds) {
    for (int skip = 0; skip < 8; ++skip) {
      std::srand(seed);
      for (int i = 0; i < skip; ++i) std::rand();
      const std::int32_t forward = drawInRange(b.num1, b.num2);
      std::srand(seed);
      for (int i = 0; i < skip; ++i) std::rand();
      EXPECT_EQ(drawInRange(b.num2, b.num1), forward) << "seed " << seed << " skip " << skip;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DrawTest,
    ::testing::Values(Bounds{1, 6}, Bounds{6, 1}, Bounds{-5, -1}, Bounds{-3, 3}, Bounds{4, 4},
                      Bounds{0, 0}, Bounds{-7, -7}, Bounds{0, RAND_MAX}, Bounds{-1, RAND_MAX},
                      Bounds{kMin, kMax}, Bounds{kMax, kMin}, Bounds{kMin, kMin},
                      Bounds{kMax, kMax}, Bounds{kMax - 1, kMax}, Bounds{kMin, kMin + 1},
                      Bounds{0, kMax}, Bounds{-1, kMax}, Bounds{kMin, -1}, Bounds{kMin, 0},
                      Bounds{kMax, 0}, Bounds{-1000000000, 1000000000},
                      // Wider than 2^31 and far from both 2^31 and 2^32 in size, so that a
                      // span worked out in 32 bits (it wraps to -294967295 and -1000) gives
                      // wrong values wherever rand() returns more than 1000.
                      Bounds{-2000000000, 2000000000}, Bounds{2000000000, -2000000000},
                      Bounds{kMin + 500, kMax - 500}, Bounds{kMax - 500, kMin + 500}));

TEST_F(DrawTest, EqualBoundsReturnThatValueAndStillAdvanceTheGenerator) {
  for (const std::int32_t x : {kMin, -4, 0, 4, kMax}) {
    std::srand(7);
    const int first = std::rand();
    const int second = std::rand();
    std::srand(7);
    EXPECT_EQ(drawInRange(x, x), x);
    EXPECT_EQ(std::rand(), second) << "the draw of " << x << " did not take " << first;
  }
}

TEST_F(DrawTest, FullRangeExposesTheGeneratorValueAndNeverPassesTheReach) {
  // Over the widest span the remainder is r itself; over any span wider than
  // the generator's range nothing above L + RAND_MAX can come up.
  for (const unsigned seed : kSeeds) {
    std::srand(seed);
    int rs[200];
    for (int& r : rs) r = std::rand();
    std::srand(seed);
    for (const int r : rs) {
      const std::int32_t v = drawInRange(kMax, kMin);
      EXPECT_EQ(std::int64_t{v}, std::int64_t{kMin} + r);
      EXPECT_LE(std::int64_t{v}, std::int64_t{kMin} + RAND_MAX);
    }
  }
}

}  // namespace
