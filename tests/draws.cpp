// The program tests' reference: this C library's own generator, built for
// the same target as the program and run the same way.
// Usage: draws COUNT SEED...
// Prints, for each seed, one line of the COUNT values that rand() gives
// after srand(SEED).

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    static_cast<void>(std::fputs("usage: draws COUNT SEED...\n", stderr));
    return 2;
  }
  const int count = std::stoi(argv[1]);
  for (int i = 2; i < argc; ++i) {
    std::srand(static_cast<unsigned>(std::stoul(argv[i])));
    for (int n = 0; n < count; ++n) {
      static_cast<void>(std::printf(n == 0 ? "%d" : " %d", std::rand()));
    }
    static_cast<void>(std::putchar('\n'));
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
