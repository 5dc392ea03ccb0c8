#ifndef RANGEDRAW_TESTS_PROCESS_H
#define RANGEDRAW_TESTS_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

// Runs the built program as a child process over real pipes.

// pipe: a pipe the test reads; file: an unlinked temporary file, read back
// once the child has ended; devFull: /dev/full; readOnly: a descriptor open
// for reading only; closed: no descriptor 1.
enum class Output { pipe, file, devFull, readOnly, closed };

// What the child starts with. By default: pipes on all three streams and
// SIGPIPE at its default action, as from a shell.
struct Launch {
  Output output = Output::pipe;
  int stdinFd = -1;          // read this descriptor instead of a pipe
  bool stdinClosed = false;  // start with no standard input at all
  bool ignoreSigpipe = false;
  // Limit the size of files the child writes (RLIMIT_FSIZE), with SIGXFSZ
  // ignored so that a write past it fails with EFBIG. -1: no limit.
  long fileSizeLimit = -1;
  // Make close(1) fail with EIO, through a seccomp filter installed just
  // before exec. Where no filter can be installed the child exits with
  // kNoSeccomp.
  bool closeOutputFails = false;
  // Exec this command, its first word a path, with the program's path and
  // arguments after it, rather than the program itself.
  std::vector<std::string> wrapper = {};
};

constexpr int kNoSeccomp = 125;

// A running child. A test that fails or times out before finish() leaves it
// to the destructor, which kills and reaps it, so no child outlives a test.
struct Child {
  pid_t pid = -1;
  int in = -1;    // write end of the child's standard input (-1 if it has none)
  int out = -1;   // read end of its standard output (-1 unless Output::pipe)
  int err = -1;   // read end of its standard error
  int file = -1;  // its standard output file (-1 unless Output::file)
#ifdef _WIN32
  void* process = nullptr;  // its process handle; pid is its process id
#endif

  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();
};

struct Outcome {
  int status = -1;  // exit status, or -1 if a signal ended the child
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // what reached the pipe or the file of Output::file
  std::string err;
  // write() calls the kernel accepted for a descriptor (failed ones on /dev/full
  // and on a broken pipe count; those on a closed descriptor do not), or -1
  // if the kernel does not account for them.
  long writes = -1;
};

Child spawn(const std::vector<std::string>& args, const Launch& setup = {});

// Reads from fd until want bytes have come, end of file, or timeoutMs passes
// without data; returns what came.
std::string readSome(int fd, std::size_t want, int timeoutMs);

// Writes input, closes the child's standard input, drains its output and
// waits for it. Throws if the child's streams stay silent for 30 s.
Outcome finish(Child& child, const std::string& input);

Outcome run(const std::string& input, const std::vector<std::string>& args = {},
            const Launch& setup = {});

#endif
