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
  // Two failures can meet in one run, such as a full disk under standard
  // output and an unreadable standard input. They are reported in the order
  // they happen and the first one wins: a prompt that cannot be written ends
  // the run before anything is read, whatever the input is. Each read or
  // write error carries the reason of the call that failed, so errno is
  // taken right after each step that can fail, before the next can change it.
  //
  // Cleared before the prompt, not after it: where standard output is not
  // buffered (a character device under the Windows C runtime) the prompt is
  // written here and its failure's cause must survive until it is reported.
  errno = 0;
  // No flush here: std::cin is tied to std::cout, so the prompt shows
  // before the program waits for input.
  std::cout << "Enter two integers: ";
  {
    // Flushes the tied std::cout, as every extraction does first, and reads
    // nothing (noskipws: it skips no white space). So a failed write of the
    // prompt is known, with its own errno, before the first read.
    const std::istream::sentry shown(std::cin, true);
  }
  if (!std::cout) {
    return fail("write error", errno);
  }

  std::int32_t num1 = 0;
  std::int32_t num2 = 0;
  const bool gotBoth = static_cast<bool>(std::cin >> num1 >> num2);
  // Only reads happen in there: the prompt is flushed already. A read that
  // fails after the second integer is complete, looking for more digits,
  // leaves both bounds in place, and the run goes on.
  if (!gotBoth) {
    if (std::ferror(stdin) != 0) {
      return fail("read error", errno);
    }
    return fail("expected two integers between -2147483648 and 2147483647", 0);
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
