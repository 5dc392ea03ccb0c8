// Test programs only (the program under test keeps the C runtime's text
// mode): CMake's test discovery splits a test program's list of tests at LF,
// so a CR before each LF would end up in the names of the test suites.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStdout {
  BinaryStdout() noexcept { _setmode(_fileno(stdout), _O_BINARY); }
};

const BinaryStdout binaryStdout;

}  // namespace
