#include "range_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <ostream>

#include "reference.h"

namespace {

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
  const Bounds pair = GetParam();
  const std::int64_t lo = std::min(pair.num1, pair.num2);
  const std::int64_t hi = std::max(pair.num1, pair.num2);
  // The bounds may come in either order, and each order must give the same.
  for (const Bounds b : {pair, Bounds{pair.num2, pair.num1}}) {
    for (const unsigned seed : kSeeds) {
      std::srand(seed);
      int rs[64];
      for (int& r : rs) r = std::rand();

      std::srand(seed);
      // Every other generator value is taken by the test itself, which shows
      // that each draw used exactly one.
      for (int i = 0; i < 64; i += 2) {
        const std::int32_t v = drawInRange(b.num1, b.num2);
        ASSERT_EQ(v, expectedDraw(rs[i], b.num1, b.num2))
            << "bounds " << b << " seed " << seed << " draw " << i;
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        ASSERT_EQ(std::rand(), rs[i + 1]) << "bounds " << b << " seed " << seed << " draw " << i;
      }
    }
  }
}

const Bounds kPairs[] = {
    {1, 6},
    {-5, -1},
    {-3, 3},
    {0, RAND_MAX},
    {-1, RAND_MAX},
    // Equal bounds: that value, and still one rand() taken.
    {4, 4},
    {0, 0},
    {-7, -7},
    {kMin, kMin},
    {kMax, kMax},
    // The ends of the 32-bit range; over the widest span, 2^32, the remainder
    // is rand()'s value itself.
    {kMin, kMax},
    {kMax - 1, kMax},
    {kMin, kMin + 1},
    {0, kMax},
    {-1, kMax},
    {kMin, -1},
    {kMin, 0},
    {-1000000000, 1000000000},
    // Wider than 2^31 and far from both 2^31 and 2^32 in size, so that a span
    // worked out in 32 bits (it wraps to -294967295 and -1000) gives wrong
    // values wherever rand() returns more than 1000.
    {-2000000000, 2000000000},
    {kMin + 500, kMax - 500},
};

INSTANTIATE_TEST_SUITE_P(Pairs, DrawTest, ::testing::ValuesIn(kPairs));

struct Clock {
  std::time_t now;
  std::uint32_t seed;
};

TEST(SeedFromClock, IsItsLow32Bits) {
  constexpr std::time_t k2To31 = std::time_t{1} << 31;
  constexpr std::time_t k2To32 = std::time_t{1} << 32;
  const Clock cases[] = {
      // 2038, past a signed 32-bit clock: bit 31 stays, which a remainder by
      // 2^31 or a seed of 31 or 16 bits loses.
      {k2To31 + 12345, (1u << 31) + 12345u},
      // 2106: bit 32 goes, and the high half is neither shifted down nor mixed in.
      {k2To32 + 12345, 12345u},
      // The 32 low bits all set, and bit 32: a fault that drops any of them,
      // or lets bit 32 in, shows.
      {2 * k2To32 - 1, 0xFFFFFFFFu},
  };
  for (const Clock& c : cases) {
    EXPECT_EQ(seedFromClock(c.now), c.seed) << "clock " << c.now;
  }
}

}  // namespace
