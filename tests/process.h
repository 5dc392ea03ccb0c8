#ifndef RANGEDRAW_TESTS_PROCESS_H
#define RANGEDRAW_TESTS_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

// Runs the built program as a child process over real pipes.

enum class Output { pipe, devFull, closed };

// What the child starts with. By default: pipes on all three streams and
// SIGPIPE at its default action, as from a shell.
struct Launch {
  Output output = Output::pipe;
  int stdinFd = -1;          // read this descriptor instead of a pipe
  bool stdinClosed = false;  // start with no standard input at all
  bool ignoreSigpipe = false;
};

struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of the child's standard input (-1 if it has none)
  int out = -1;  // read end of its standard output (-1 unless Output::pipe)
  int err = -1;  // read end of its standard error
};

struct Outcome {
  int status = -1;  // exit status, or -1 if a signal ended the child
  int signal = 0;   // the signal that ended it, or 0
  std::string out;
  std::string err;
  // write() calls the kernel accepted for a descriptor (failed ones on /dev/full
  // and on a broken pipe count; those on a closed descriptor do not), or -1
  // if the kernel does not account for them.
  long writes = -1;
};

Child spawn(const std::vector<std::string>& args, const Launch& setup = {});

// Reads from fd until want bytes have come, end of file, or timeoutMs passes
// without data.
std::string readSome(int fd, std::size_t want, int timeoutMs);

// Writes input, closes the child's standard input, drains its output and
// waits for it.
Outcome finish(Child& child, const std::string& input);

Outcome run(const std::string& input, const std::vector<std::string>& args = {},
            const Launch& setup = {});

#endif
