/* The yardstick of the start-up budget (docs/startup.md): rangedraw's
   dialogue in plain C stdio, always linked static (bench/CMakeLists.txt),
   as rangedraw's default build is, so that what rangedraw costs above it is
   its own doing. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(void) {
  long low = 0;
  long high = 0;
  fputs("Enter two integers: ", stdout);
  if (scanf("%ld %ld", &low, &high) != 2) {
    fputs("dialogue: expected two integers\n", stderr);
    return 1;
  }
  if (low > high) {
    const long bound = low;
    low = high;
    high = bound;
  }
  srand((unsigned)time(NULL));
  for (int i = 0; i < 9; ++i) {
    printf("Random # = %ld\n", low + rand() % (high - low + 1));
  }
  return fclose(stdout) == 0 ? 0 : 1;
}
