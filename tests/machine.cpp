// Prints the machine that uname(2) reports where this program runs, as
// `uname -m` does, for the test that the target's row of packaging/targets
// names it.

#include <sys/utsname.h>

#include <cstdio>

int main() {
  utsname name{};
  if (uname(&name) != 0) {
    return 1;
  }
  return std::printf("%s\n", name.machine) > 0 ? 0 : 1;
}
