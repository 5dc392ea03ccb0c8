// The seed from a clock past 32 bits: the build (tests/CMakeLists.txt) links
// this with the C library's 64-bit clock, RANGEDRAW_CLOCK, wrapped by ld's
// --wrap, so that the real code of range_draw reads RANGEDRAW_NOW from it.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "range_draw.h"
#include "reference.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kNow = RANGEDRAW_NOW;

int clockCalls = 0;

std::int64_t fakeClock(std::int64_t* now) {
  ++clockCalls;
  if (now != nullptr) {
    *now = kNow;
  }
  return kNow;
}

}  // namespace

// ld's --wrap sends range_draw's calls of RANGEDRAW_CLOCK to __wrap_ and the
// clock's name. On Windows the call may also go through the clock's import
// pointer, which is wrapped by a pointer.
extern "C" {
std::int64_t RANGEDRAW_CLOCK_WRAPPER(std::int64_t* now) { return fakeClock(now); }
#ifdef _WIN32
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
std::int64_t (*__wrap___imp__time64)(std::int64_t*) = fakeClock;
#endif
}

namespace {

TEST(ClockPast32Bits, SeedsFromItsLow32Bits) {
  const int callsBefore = clockCalls;
  std::vector<std::int32_t> got;
  got.reserve(9);
  for (int i = 0; i < 9; ++i) {
    got.push_back(drawInRange(kMin, kMax));
  }
  ASSERT_EQ(clockCalls - callsBefore, 1)
      << "the first draw did not read the clock through " RANGEDRAW_CLOCK
         " (exactly once), so time() is some other function here: is time_t 32 bits?";
  const auto seed = static_cast<unsigned>(kNow % (std::int64_t{1} << 32));
  EXPECT_EQ(got, expectedDraws(seed, kMin, kMax, 9))
      << "the draws are not the sequence of srand(" << seed << "), the low 32 bits of " << kNow;
}

}  // namespace
