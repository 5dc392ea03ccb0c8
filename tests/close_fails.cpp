// Runs a command with close(1) made to fail, for a cross build's tests:
// built for this machine, it puts the filter under the emulator that runs
// the program, which takes none from its guest.
// Usage: close-fails COMMAND [ARGUMENT...]

#include <unistd.h>

#include <cstdio>

#include "close_filter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    static_cast<void>(std::fputs("usage: close-fails COMMAND [ARGUMENT...]\n", stderr));
    return 2;
  }
  if (!failCloseOfStdout()) {
    std::perror("close-fails: seccomp");
    return 125;
  }
  ::execvp(argv[1], argv + 1);
  std::perror("close-fails: exec");
  return 127;
}
