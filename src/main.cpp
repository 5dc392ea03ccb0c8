#include <cstdint>
#include <iostream>

#include "range_draw.h"

int main() {
  // No flush here: std::cin is tied to std::cout, so the prompt shows
  // before the program waits for input.
  std::cout << "Enter two integers: ";

  std::int32_t num1 = 0;
  std::int32_t num2 = 0;
  if (!(std::cin >> num1 >> num2)) {
    std::cerr << "rangedraw: expected two integers between -2147483648 and "
                 "2147483647\n";
    return 1;
  }

  for (std::int32_t line = 1; line < 10; ++line) {
    const std::int32_t value = drawInRange(num1, num2);
    std::cout << "Random # = " << value << std::endl;
  }

  // A write that failed (a full disk, a closed descriptor) has left std::cout
  // bad; report it rather than exit 0 with the output lost.
  if (!std::cout.flush()) {
    std::cerr << "rangedraw: write error\n";
    return 1;
  }
  return 0;
}
