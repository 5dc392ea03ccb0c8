#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "range_draw.h"

namespace {

// Reports a failure the way the standard tools do and gives the exit status.
// With code 0 no cause is known and the message stands alone.
int fail(const char* what, int code) {
  std::string line = "rangedraw: ";
  line += what;
  if (code != 0) {
    line += ": ";
    line += std::strerror(code);
  }
  line += '\n';
  // One write, so the line cannot be torn apart by another writer of stderr.
  std::cerr << line;
  return 1;
}

// Closes the descriptor under standard output. Some file systems (NFS,
// quotas) report a failed write only here, so the nine lines are not known
// to have landed until it succeeds. Every line was flushed, so the stream's
// own buffer is empty and nothing is written to the descriptor after this.
int closeOutput() {
#ifdef _WIN32
  return ::_close(1);
#else
  return ::close(STDOUT_FILENO);
#endif
}

}  // namespace

int main() {
#ifdef _WIN32
  // Input in binary mode: in text mode the Windows C runtime counts each LF
  // left in its buffer as CR LF, so its position in a file whose lines end
  // in LF alone, which the fseek below relies on, is wrong. A CR is white
  // space to the number reads anyway.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  // Cleared before the prompt, not after it: where standard output is not
  // buffered (a character device under the Windows C runtime) the prompt is
  // written here and its failure's cause must survive until it is reported.
  errno = 0;
  // No flush here: std::cin is tied to std::cout, so the prompt shows
  // before the program waits for input.
  std::cout << "Enter two integers: ";

  std::int32_t num1 = 0;
  std::int32_t num2 = 0;
  const bool gotBoth = static_cast<bool>(std::cin >> num1 >> num2);
  // Whatever failed in there set errno: a read, or the prompt's flush through
  // the tie. Reads that succeed or reach the end leave it alone.
  const int readCode = errno;
  if (!gotBoth) {
    if (std::ferror(stdin) != 0) {
      return fail("read error", readCode);
    }
    return fail("expected two integers between -2147483648 and 2147483647", 0);
  }
  if (!std::cout) {
    // The prompt could not be written. Its cause is in readCode unless a
    // failed read after the second integer overwrote it.
    return fail("write error", std::ferror(stdin) != 0 ? 0 : readCode);
  }
#ifdef _WIN32
  // Hands back to a seekable input what the stream read ahead past the
  // second integer, so that whoever reads the same file next starts right
  // after it: the C library does this at exit on POSIX, the Windows C
  // runtime does not. Elsewhere (a pipe, a console) it fails and changes
  // nothing.
  static_cast<void>(std::fseek(stdin, 0, SEEK_CUR));
#endif

  for (std::int32_t line = 1; line < 10; ++line) {
    const std::int32_t value = drawInRange(num1, num2);
    errno = 0;
    std::cout << "Random # = " << value << std::endl;
    // Once standard output has failed nothing more can reach it; the failed
    // write of this line's flush left its cause in errno.
    if (!std::cout) {
      return fail("write error", errno);
    }
  }
  if (closeOutput() != 0) {
    return fail("write error", errno);
  }
  return 0;
}
