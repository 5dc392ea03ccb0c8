#ifndef RANGEDRAW_RANGE_DRAW_H
#define RANGEDRAW_RANGE_DRAW_H

#include <cstdint>
#include <ctime>
#include <limits>

// Here, not in the build, so that no build of the program can have a clock
// that stops at 2^31 seconds: the seed would then be the same for every run.
static_assert(std::numeric_limits<std::time_t>::digits >= 63,
              "std::time_t has fewer than 64 bits, so time() fails or wraps from "
              "2038-01-19 03:14:08 UTC; a 32-bit glibc needs -D_TIME_BITS=64, which "
              "cmake/ProjectTarget.cmake adds");

// The seed from the clock's value: its low 32 bits, the ones that change every
// second, past 2^32 seconds (in 2106) too. Inline, so that the program is
// made of the same instructions as when the first draw did this itself.
inline std::uint32_t seedFromClock(std::time_t now) { return static_cast<std::uint32_t>(now); }

// Returns a pseudo-random value from the closed range between the two bounds,
// which may come in either order. The first call in the process seeds the C
// library's generator with seedFromClock(time(nullptr)); every call takes
// exactly one rand().
std::int32_t drawInRange(std::int32_t num1, std::int32_t num2);

#endif
