#ifndef RANGEDRAW_RANGE_DRAW_H
#define RANGEDRAW_RANGE_DRAW_H

#include <cstdint>

// Returns a pseudo-random value from the closed range between the two bounds,
// which may come in either order. The first call in the process seeds the C
// library's generator from the clock; every call takes exactly one rand().
std::int32_t drawInRange(std::int32_t num1, std::int32_t num2);

#endif
