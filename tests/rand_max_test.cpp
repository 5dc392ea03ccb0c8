// The top of the generator's range: the build (tests/CMakeLists.txt) links
// this with rand() replaced by ld's --wrap, so that the real code of
// range_draw gets RAND_MAX from every draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "range_draw.h"
#include "reference.h"

namespace {

int randCalls = 0;

}  // namespace

extern "C" int __wrap_rand() {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
  ++randCalls;
  return RAND_MAX;
}

namespace {

struct Case {
  std::int32_t num1;
  std::int32_t num2;
  std::int64_t want;
};

TEST(RandMax, IsReducedByThePlainRemainder) {
  // RAND_MAX itself where the span holds it, and the remainder where not.
  const Case cases[] = {
      {0, RAND_MAX, RAND_MAX},
      {RAND_MAX, 0, RAND_MAX},
      {kMin, kMax, std::int64_t{kMin} + RAND_MAX},
      {kMax, kMin, std::int64_t{kMin} + RAND_MAX},
      {-1, RAND_MAX - 1, RAND_MAX - 1},
      // Spans that wrap in 32 bits, to -294967295 and to -1000.
      {-2000000000, 2000000000, std::int64_t{-2000000000} + RAND_MAX},
      {2000000000, -2000000000, std::int64_t{-2000000000} + RAND_MAX},
      {kMin + 500, kMax - 500, std::int64_t{kMin} + 500 + RAND_MAX},
      {1, 6, 1 + RAND_MAX % 6},
      {5, 5, 5},
  };
  for (const Case& c : cases) {
    const int before = randCalls;
    EXPECT_EQ(std::int64_t{drawInRange(c.num1, c.num2)}, c.want)
        << "bounds " << c.num1 << ", " << c.num2;
    EXPECT_EQ(randCalls - before, 1) << "the draw did not take exactly one rand()";
  }
}

}  // namespace
