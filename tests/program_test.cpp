// The built program, run as a child process over real pipes and a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "process.h"
#include "reference.h"

namespace {

#ifdef _WIN32
// The Windows C runtime writes standard output and standard error in text
// mode, which ends every line with CR LF.
#define RANGEDRAW_EOL "\r\n"
#else
#define RANGEDRAW_EOL "\n"
#endif
constexpr const char* kEol = RANGEDRAW_EOL;

constexpr std::string_view kPrompt = "Enter two integers: ";
constexpr std::string_view kInputError =
    "rangedraw: expected two integers between -2147483648 and 2147483647" RANGEDRAW_EOL;

// The exact output of a run seeded with seed, each line ended with eol.
std::string expectedOutput(std::time_t seed, std::int32_t num1, std::int32_t num2,
                           const std::string& eol = kEol) {
  std::string text;
  for (const std::int32_t v : expectedDraws(static_cast<unsigned>(seed), num1, num2, 9)) {
    text += "Random # = " + std::to_string(v) + eol;
  }
  return text;
}

// Checks that got matches render(seed) for one of the clock seconds from
// before to after, those that a run between them may have seeded from.
void expectSeededBetween(const std::string& got,
                         const std::function<std::string(std::time_t)>& render, std::time_t before,
                         std::time_t after) {
  for (std::time_t t = before; t <= after; ++t) {
    if (got == render(t)) {
      return;
    }
  }
  ADD_FAILURE() << "output matches no seed in [" << before << ", " << after << "]; it was:\n"
                << got << "\nfor seed " << before << " it would be:\n"
                << render(before);
}

// Runs body and checks that what it returns matches render(seed) for one of
// the clock seconds the run may have seeded from.
void expectSeededFromRun(const std::function<std::string()>& body,
                         const std::function<std::string(std::time_t)>& render) {
  const std::time_t before = std::time(nullptr);
  const std::string got = body();
  const std::time_t after = std::time(nullptr);
  expectSeededBetween(got, render, before, after);
}

// What a run drawing from 4 to 4 writes: no seed changes it.
std::string wholeRunOfFours() {
  std::string text(kPrompt);
  for (int i = 0; i < 9; ++i) {
    text += std::string("Random # = 4") + kEol;
  }
  return text;
}

struct Good {
  const char* name;
  std::string input;
  std::int32_t num1;
  std::int32_t num2;
  std::vector<std::string> args;
  std::string whole = {};  // if set, the whole output, which then no seed changes
};

std::ostream& operator<<(std::ostream& os, const Good& g) { return os << g.name; }

class GoodInput : public ::testing::TestWithParam<Good> {};

TEST_P(GoodInput, PrintsPromptThenNineDrawsByteForByte) {
  const Good g = GetParam();
  Outcome outcome;
  expectSeededFromRun(
      [&] {
        outcome = run(g.input, g.args);
        return outcome.out;
      },
      [&](std::time_t t) { return std::string(kPrompt) + expectedOutput(t, g.num1, g.num2); });
  if (!g.whole.empty()) {
    EXPECT_EQ(outcome.out, g.whole);
  }
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GoodInput,
    ::testing::Values(Good{"one_line", "1 6\n", 1, 6, {}}, Good{"swapped", "6 1\n", 6, 1, {}},
                      Good{"two_lines", "1\n6\n", 1, 6, {}},
                      Good{"blank_lines_and_no_final_newline", "\n\n  1 \t\n\n 6", 1, 6, {}},
                      Good{"extra_input_left_unread", "1 6 7 8\nmore words here\n", 1, 6, {}},
                      Good{"letters_after_second", "1 6abc\n", 1, 6, {}},
                      Good{"fraction_after_second", "1 2.5\n", 1, 2, {}},
                      Good{"negative", "-3 3\n", -3, 3, {}},
                      Good{"both_negative", "-1 -5\n", -1, -5, {}},
                      Good{"equal", "4 4\n", 4, 4, {}, wholeRunOfFours()},
                      Good{"plus_signs", "+7 +9\n", 7, 9, {}},
                      Good{"leading_zeros_are_decimal", "007 010\n", 7, 10, {}},
                      Good{"widest", "-2147483648 2147483647\n", INT32_MIN, INT32_MAX, {}},
                      Good{"widest_swapped", "2147483647 -2147483648\n", INT32_MAX, INT32_MIN, {}},
                      Good{"arguments_ignored", "1 6\n", 1, 6, {"--help", "-n", "5", "x"}},
                      // As input files from Windows come.
                      Good{"crlf_line_ends", "1\r\n6\r\n", 1, 6, {}},
                      Good{"nul_after_second", std::string("1 6\0 9\n", 7), 1, 6, {}}),
    [](const ::testing::TestParamInfo<Good>& param) { return std::string(param.param.name); });

class BadInput : public ::testing::TestWithParam<std::string> {};

TEST_P(BadInput, FailsWithStatusOneAndNoResultLine) {
  const Outcome outcome = run(GetParam());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, kPrompt);
  EXPECT_EQ(outcome.err, kInputError);
}

INSTANTIATE_TEST_SUITE_P(Runs, BadInput,
                         ::testing::Values("", "  \n\n", "abc", "abc 1\n", "1", "1\n", "1 x\n",
                                           "1,6\n", "0x10 5\n", "2147483648 1\n", "1 -2147483649\n",
                                           "99999999999999999999 1\n", "1 -99999999999999999999\n",
                                           "-\n", "- 5\n", "1 +\n", "+ 1 2\n", "1.5 2\n",
                                           // NUL is no white space.
                                           std::string("1\0 6\n", 5),
                                           std::string("\0"
                                                       "1 6\n",
                                                       5)));

TEST(Program, LeavesWhatFollowsTheSecondIntegerInAFile) {
  // A command run after this one on the same file must start right after
  // the "6", whatever the program's input buffer took in.
  std::string path = ::testing::TempDir() + "rangedraw-input-XXXXXX";
  const int fd = ::mkstemp(path.data());
  ASSERT_GE(fd, 0);
#ifndef _WIN32
  ::unlink(path.c_str());
#endif
  const std::string text = "1 6abc\nthe rest\n";
  // The count is an unsigned int for Windows' write().
  ASSERT_EQ(::write(fd, text.data(), static_cast<unsigned>(text.size())),
            static_cast<ssize_t>(text.size()));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);

  Launch setup;
  setup.stdinFd = fd;
  Child child = spawn({}, setup);
  const Outcome outcome = finish(child, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  ::close(fd);
#ifdef _WIN32
  ::_unlink(path.c_str());  // Windows removes no file that is still open
#endif
}

// Opens path, which may be a directory, for reading, as a descriptor of the
// C runtime.
int openForReading(const char* path) {
#ifdef _WIN32
  // Only this flag gives a handle on a directory.
  const HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return -1;
  }
  return ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY);
#else
  return ::open(path, O_RDONLY | O_CLOEXEC);
#endif
}

#ifndef _WIN32
// A socket to read input from, then a read that fails with ECONNRESET, every
// time: its peer is closed with data of its own left unread.
int resetSocket(const std::string& input) {
  int s[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) {
    throw std::system_error(errno, std::generic_category(), "socketpair");
  }
  const bool filled =
      ::write(s[0], input.data(), input.size()) == static_cast<ssize_t>(input.size()) &&
      ::write(s[1], "x", 1) == 1;
  const int code = errno;
  ::close(s[0]);
  if (!filled) {
    ::close(s[1]);
    throw std::system_error(code, std::generic_category(), "write to socket");
  }
  return s[1];
}

// The rows that read past the second integer count on this, which a kernel
// could do otherwise: a plain end of input would pass them too.
TEST(Harness, ResetSocketFailsWithConnectionResetAfterItsData) {
  const int fd = resetSocket("1 6");
  char buf[16];
  EXPECT_EQ(::read(fd, buf, sizeof buf), 3);
  errno = 0;
  EXPECT_EQ(::read(fd, buf, sizeof buf), -1);
  EXPECT_EQ(errno, ECONNRESET);
  ::close(fd);
}
#endif

// What a run must write to standard output: a text, and where draws is
// set, the nine lines that the seed of the run draws after it.
struct Shown {
  std::string text;
  bool draws = false;
  std::int32_t num1 = 0;
  std::int32_t num2 = 0;

  std::string forSeed(std::time_t seed) const {
    return draws ? text + expectedOutput(seed, num1, num2) : text;
  }
};

Shown exactly(std::string_view text) { return Shown{std::string(text)}; }

#ifndef _WIN32
Shown promptAndDraws(std::int32_t num1, std::int32_t num2) {
  return Shown{std::string(kPrompt), true, num1, num2};
}
#endif

// How the program must end: an exit status, or a signal.
struct Ending {
  int status;
  int signal;
};

constexpr Ending exitsWith(int status) { return {status, 0}; }

#ifndef _WIN32
constexpr Ending killedBy(int signal) { return {-1, signal}; }
#endif

// Where standard input comes from.
enum class Source {
  pipe,         // a pipe: the row's input, then its end
  directory,    // a directory, which cannot be read
  closed,       // no descriptor 0 at all
  resetSocket,  // a socket: the row's input, then a read failing with ECONNRESET
};

// What makes close(1) fail with EIO, if anything does.
enum class CloseFault {
  none,
  seccomp,  // a seccomp filter (under an emulator, close-fails puts it there)
  strace,   // strace's injection of the error, where strace is installed
};

// The circumstances of a run, set one by one: Setup().from(...).to(...).
struct Setup {
  Source source = Source::pipe;
  Launch launch;
  bool readerLeaves = false;  // the reader of stdout closes it once the prompt is in
  CloseFault closeFault = CloseFault::none;

  Setup from(Source s) const {
    Setup next = *this;
    next.source = s;
    return next;
  }
  Setup to(Output output) const {
    Setup next = *this;
    next.launch.output = output;
    return next;
  }
  Setup readerGoesAfterThePrompt() const {
    Setup next = *this;
    next.readerLeaves = true;
    return next;
  }
  Setup sigpipeIgnored() const {
    Setup next = *this;
    next.launch.ignoreSigpipe = true;
    return next;
  }
  Setup fileSizeLimit(long bytes) const {
    Setup next = *this;
    next.launch.fileSizeLimit = bytes;
    return next;
  }
  Setup closeFailsBy(CloseFault fault) const {
    Setup next = *this;
    next.closeFault = fault;
    return next;
  }
};

// A run whose streams fail under the program, or one of them in a way that
// must not count as a failure.
struct Failure {
  const char* name;
  Setup setup;
  std::string input;  // what the pipe or the socket of standard input holds
  Shown out;          // all that reaches standard output
  Ending ending;
  std::string err;  // the line on standard error without its line end, or ""
  // write() calls the kernel counts: a failed one on /dev/full or a broken
  // pipe counts, one on a descriptor not open for writing does not. More
  // would mean the program went on drawing and writing after the failure.
  long writes;
};

std::ostream& operator<<(std::ostream& os, const Failure& f) { return os << f.name; }

// What a row's run gave, or why it could not run here.
struct Ran {
  Outcome outcome;
  std::string out;  // all that reached standard output, the leaving reader's share too
  std::time_t before = 0;
  std::time_t after = 0;
  std::string notHere;   // why the row cannot run on this machine, or ""
  bool mustRun = false;  // and whether that is a failure rather than a skip
};

// strace runs only a native build's program: under an emulator it would
// trace, and fail, the emulator's own calls too.
#if !defined(_WIN32) && !defined(RANGEDRAW_CROSS_BUILD)
// The path of an executable name in a directory on PATH, or "" if none has it.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  for (;;) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    std::string file = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
    if (::access(file.c_str(), X_OK) == 0) {
      return file;
    }
    if (colon == std::string_view::npos) {
      return "";
    }
    dirs.remove_prefix(colon + 1);
  }
}

// strace and the options both of its runs share: it follows threads, and
// says nothing of its own but its errors.
std::vector<std::string> straceCommand(const std::string& strace) {
  std::vector<std::string> words{strace, "-f", "-qq"};
#ifdef RANGEDRAW_SANITIZED
  // LeakSanitizer cannot work under ptrace; every other run of this build
  // still checks for leaks.
  const char* options = std::getenv("ASAN_OPTIONS");
  words.insert(
      words.end(),
      {"-E", "ASAN_OPTIONS=" + std::string(options != nullptr ? options : "") + ":detect_leaks=0"});
#endif
  return words;
}

// The position of the program's close(1) among its close() calls in a run
// under strace, which can inject an error into the nth call of a kind but
// cannot pick a call by its descriptor. The dynamic loader's closes come
// first in a build that is not static; it stops at an error of theirs, so
// only this one may fail. Empty with reason set where strace cannot trace.
std::string closeOfStdoutAt(const std::string& strace, const std::string& input,
                            std::string& reason) {
  std::string trace = ::testing::TempDir() + "rangedraw-trace-XXXXXX";
  const int fd = ::mkstemp(trace.data());
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "mkstemp");
  }
  Launch traced;
  traced.wrapper = straceCommand(strace);
  traced.wrapper.insert(traced.wrapper.end(), {"-o", trace, "-e", "trace=close"});
  const Outcome outcome = run(input, {}, traced);
  std::string text;
  char buf[4096];
  for (ssize_t n = 0; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  ::unlink(trace.c_str());
  if (outcome.status != 0 && outcome.err.rfind("strace: ", 0) == 0) {
    reason = "strace cannot trace the program here: " + outcome.err;
    return "";
  }
  // Lines such as "4242 close(3) = 0"; a call that another thread's line
  // interrupts goes on in a "resumed" line, which does not start a call.
  long calls = 0;
  long at = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end;
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    const std::size_t call = line.find("close(");
    if (call == std::string::npos || line.find("resumed>") != std::string::npos) {
      continue;
    }
    ++calls;
    if (line.compare(call, 8, "close(1)") == 0 || line.compare(call, 9, "close(1 <") == 0) {
      if (at != 0) {
        throw std::runtime_error("the program closes standard output twice:\n" + text);
      }
      at = calls;
    }
  }
  if (at == 0 || at != calls) {
    throw std::runtime_error("close(1) is not the program's last close() call:\n" + text);
  }
  return std::to_string(at);
}
#endif

class StreamFailure : public ::testing::TestWithParam<Failure> {
 protected:
  static Ran runRow(const Failure& f) {
    Ran ran;
    Launch launch = f.setup.launch;
    switch (f.setup.closeFault) {
      case CloseFault::none:
        break;
      case CloseFault::seccomp:
        launch.closeOutputFails = true;
        break;
      case CloseFault::strace: {
#ifdef _WIN32
        throw std::logic_error("strace needs POSIX");
#elif defined(RANGEDRAW_CROSS_BUILD)
        throw std::logic_error("strace would trace the emulator's own calls too");
#else
        const std::string strace = onPath("strace");
        if (strace.empty()) {
          ran.notHere = "no strace on PATH to make close(1) fail";
          return ran;
        }
        const std::string at = closeOfStdoutAt(strace, f.input, ran.notHere);
        if (at.empty()) {
          return ran;
        }
        // -D: strace traces from a grandchild, so that the child is the
        // program itself and its count of writes is the program's alone.
        launch.wrapper = straceCommand(strace);
        launch.wrapper.insert(launch.wrapper.end(), {"-D", "-o", "/dev/null", "-e", "trace=close",
                                                     "-e", "inject=close:error=EIO:when=" + at});
#endif
        break;
      }
    }
    int fd = -1;
    switch (f.setup.source) {
      case Source::pipe:
        break;
      case Source::directory:
#ifdef _WIN32
        fd = openForReading(".");
#else
        fd = openForReading("/");
#endif
        if (fd < 0) {
          throw std::system_error(errno, std::generic_category(), "open a directory");
        }
        break;
      case Source::closed:
        launch.stdinClosed = true;
        break;
      case Source::resetSocket:
#ifdef _WIN32
        throw std::logic_error("resetSocket needs POSIX sockets");
#else
        fd = resetSocket(f.input);
#endif
        break;
    }
    launch.stdinFd = fd;

    ran.before = std::time(nullptr);
    Child child = spawn({}, launch);
    if (fd >= 0) {
      ::close(fd);  // the child has its own copy
    }
    if (f.setup.readerLeaves) {
      ran.out = readSome(child.out, kPrompt.size(), 10000);
      ::close(child.out);
      child.out = -1;
    }
    ran.outcome = finish(child, f.setup.source == Source::pipe ? f.input : "");
    ran.after = std::time(nullptr);
    ran.out += ran.outcome.out;

    if (f.setup.closeFault == CloseFault::seccomp && ran.outcome.status == kNoSeccomp) {
      ran.notHere =
          "no seccomp filter can be installed here (an emulator?), so close(1) cannot be made "
          "to fail" +
          (ran.outcome.err.empty() ? "" : ": " + ran.outcome.err);
      // CI sets this on Linux, so that the check cannot be lost unseen
      // there; the strace row is the other route to it.
      const char* require = std::getenv("RANGEDRAW_REQUIRE_SECCOMP");
      ran.mustRun = require != nullptr && std::string_view(require) == "1";
    }
    return ran;
  }

  // Records why the row did not run: a skip, or a failure where it must run.
  static void notHere(const Ran& ran) {
    if (ran.mustRun) {
      ADD_FAILURE() << ran.notHere << " (RANGEDRAW_REQUIRE_SECCOMP=1)";
      return;
    }
    GTEST_SKIP() << ran.notHere;
  }
};

TEST_P(StreamFailure, ReportsTheFirstFailureWithItsReason) {
  const Failure& f = GetParam();
  const Ran ran = runRow(f);
  if (!ran.notHere.empty()) {
    return notHere(ran);
  }
  expectSeededBetween(
      ran.out, [&](std::time_t t) { return f.out.forSeed(t); }, ran.before, ran.after);
  EXPECT_EQ(ran.outcome.status, f.ending.status);
  EXPECT_EQ(ran.outcome.signal, f.ending.signal);
  EXPECT_EQ(ran.outcome.err, f.err.empty() ? "" : f.err + kEol);
}

TEST_P(StreamFailure, MakesNoWriteAfterTheFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no count of a process's writes";
#elif defined(RANGEDRAW_SANITIZED)
  GTEST_SKIP() << "a sanitizer's runtime makes write() calls of its own";
#else
  const Failure& f = GetParam();
  const Ran ran = runRow(f);
  if (!ran.notHere.empty()) {
    return notHere(ran);
  }
  if (ran.outcome.writes == -1) {
    GTEST_SKIP() << "this kernel does not count write() calls in /proc/PID/io";
  }
  EXPECT_EQ(ran.outcome.writes, f.writes);
#endif
}

#ifdef _WIN32
// The reasons in the words of the C runtime the program uses, which maps
// each system error to an errno value of its own.
std::string reason(const char* what, int code) {
  return std::string("rangedraw: ") + what + ": " + std::strerror(code);
}

// Windows keeps no count of writes.
constexpr long kUncounted = -1;

INSTANTIATE_TEST_SUITE_P(
    Runs, StreamFailure,
    ::testing::Values(
        // ReadFile on a directory fails with ERROR_INVALID_FUNCTION.
        Failure{"stdin_is_a_directory", Setup().from(Source::directory), "", exactly(kPrompt),
                exitsWith(1), reason("read error", EINVAL), kUncounted},
        // Started without a standard input handle.
        Failure{"stdin_closed", Setup().from(Source::closed), "", exactly(kPrompt), exitsWith(1),
                reason("read error", EBADF), kUncounted},
        // wine's view of the host's /dev/full: ERROR_DISK_FULL. An unbuffered
        // device to the C runtime, so the prompt's own write is the one that
        // fails, before the input is read.
        Failure{"stdout_full", Setup().to(Output::devFull), "1 6\n", exactly(""), exitsWith(1),
                reason("write error", ENOSPC), kUncounted},
        // The prompt's failure comes first and wins over what the input is.
        Failure{"stdout_full_input_bad", Setup().to(Output::devFull), "abc\n", exactly(""),
                exitsWith(1), reason("write error", ENOSPC), kUncounted},
        Failure{"stdout_full_stdin_a_directory",
                Setup().to(Output::devFull).from(Source::directory), "", exactly(""), exitsWith(1),
                reason("write error", ENOSPC), kUncounted},
        // ERROR_ACCESS_DENIED, which the C runtime reports as EBADF.
        Failure{"stdout_read_only", Setup().to(Output::readOnly), "1 6\n", exactly(""),
                exitsWith(1), reason("write error", EBADF), kUncounted},
        Failure{"stdout_closed", Setup().to(Output::closed), "1 6\n", exactly(""), exitsWith(1),
                reason("write error", EBADF), kUncounted},
        // No SIGPIPE on Windows: the write to a pipe without a reader fails
        // with ERROR_NO_DATA.
        Failure{"reader_gone", Setup().readerGoesAfterThePrompt(), "1 6\n", exactly(kPrompt),
                exitsWith(1), reason("write error", EINVAL), kUncounted}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });
#else
// The prompt and the first three lines of a run drawing from 4 to 4.
std::string promptAndThreeLines() {
  return std::string(kPrompt) + "Random # = 4\nRandom # = 4\nRandom # = 4\n";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StreamFailure,
    ::testing::Values(
        // The prompt and the message.
        Failure{"stdin_is_a_directory", Setup().from(Source::directory), "", exactly(kPrompt),
                exitsWith(1), "rangedraw: read error: Is a directory", 2},
        Failure{"stdin_closed", Setup().from(Source::closed), "", exactly(kPrompt), exitsWith(1),
                "rangedraw: read error: Bad file descriptor", 2},
        // The prompt's failed write and the message.
        Failure{"stdout_full", Setup().to(Output::devFull), "1 6\n", exactly(""), exitsWith(1),
                "rangedraw: write error: No space left on device", 2},
        // Two failures: the prompt's comes first and wins, with its own
        // reason, and nothing is read after it.
        Failure{"stdout_full_input_bad", Setup().to(Output::devFull), "abc\n", exactly(""),
                exitsWith(1), "rangedraw: write error: No space left on device", 2},
        Failure{"stdout_full_stdin_a_directory",
                Setup().to(Output::devFull).from(Source::directory), "", exactly(""), exitsWith(1),
                "rangedraw: write error: No space left on device", 2},
        Failure{"stdout_full_read_fails_after_second",
                Setup().to(Output::devFull).from(Source::resetSocket), "1 6", exactly(""),
                exitsWith(1), "rangedraw: write error: No space left on device", 2},
        // No failure: the read that fails looks past the second integer,
        // which is complete. The prompt and nine lines.
        Failure{"read_fails_after_second", Setup().from(Source::resetSocket), "1 6",
                promptAndDraws(1, 6), exitsWith(0), "", 10},
        // Refused before the kernel counts the call.
        Failure{"stdout_read_only", Setup().to(Output::readOnly), "1 6\n", exactly(""),
                exitsWith(1), "rangedraw: write error: Bad file descriptor", 1},
        // A write on a closed descriptor never reaches the kernel's count.
        Failure{"stdout_closed", Setup().to(Output::closed), "1 6\n", exactly(""), exitsWith(1),
                "rangedraw: write error: Bad file descriptor", 1},
        // The prompt, the first line's failed write, the message.
        Failure{"reader_gone_sigpipe_ignored", Setup().readerGoesAfterThePrompt().sigpipeIgnored(),
                "1 6\n", exactly(kPrompt), exitsWith(1), "rangedraw: write error: Broken pipe", 3},
        // As other tools end: by the signal, without a message. The prompt
        // and the first line's write, which raised it.
        Failure{"reader_gone", Setup().readerGoesAfterThePrompt(), "1 6\n", exactly(kPrompt),
                killedBy(SIGPIPE), "", 2},
        // Room for the prompt and three lines exactly: the fourth line's
        // write fails as a whole with EFBIG, and the lines before it stay.
        // The prompt, three lines, the failed one, the message.
        Failure{
            "file_size_limit_after_three_lines",
            Setup().to(Output::file).fileSizeLimit(static_cast<long>(promptAndThreeLines().size())),
            "4 4\n", exactly(promptAndThreeLines()), exitsWith(1),
            "rangedraw: write error: File too large", 6},
        // An error that only the close after the ninth line reports (NFS,
        // quotas). The prompt, nine lines, the message.
        Failure{"close_fails_seccomp", Setup().closeFailsBy(CloseFault::seccomp), "4 4\n",
                exactly(wholeRunOfFours()), exitsWith(1),
                "rangedraw: write error: Input/output error", 11}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });

#ifndef RANGEDRAW_CROSS_BUILD
// The other route to a failed close, for a native build only: under an
// emulator strace would trace, and fail, the emulator's own calls too.
INSTANTIATE_TEST_SUITE_P(
    Strace, StreamFailure,
    ::testing::Values(Failure{"close_fails_strace", Setup().closeFailsBy(CloseFault::strace),
                              "4 4\n", exactly(wholeRunOfFours()), exitsWith(1),
                              "rangedraw: write error: Input/output error", 11}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });
#endif
#endif

TEST(Program, PromptArrivesBeforeAnyInputIsWritten) {
  Child child = spawn({});
  EXPECT_EQ(readSome(child.out, kPrompt.size(), 10000), kPrompt);
  // Nothing more comes until the input does.
  EXPECT_EQ(readSome(child.out, 1, 200), "");
  Outcome outcome;
  expectSeededFromRun(
      [&] {
        outcome = finish(child, "-5 -1\n");
        return outcome.out;
      },
      [](std::time_t t) { return expectedOutput(t, -5, -1); });
  EXPECT_EQ(outcome.status, 0);
}

TEST(Program, RunsWithinOneSecondRepeatTheirNumbers) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const Outcome first = run("-1000000000 1000000000\n");
    const Outcome second = run("-1000000000 1000000000\n");
    if (std::time(nullptr) != before) {
      continue;  // the clock moved on between the runs; try again
    }
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out, std::string(kPrompt) + expectedOutput(before, -1000000000, 1000000000));
    return;
  }
  FAIL() << "never managed two runs within one clock second";
}

TEST(Program, DialogueAtATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a POSIX pseudo-terminal";
#else
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) {
    GTEST_SKIP() << "no pseudo-terminal to be had here: forkpty: " << std::strerror(errno);
  }
  if (pid == 0) {
    ::execl(RANGEDRAW_PATH, RANGEDRAW_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Child guard;  // kills and reaps it if an assertion below ends the test
  guard.pid = pid;
  // The prompt shows on the terminal while the program waits for the user.
  EXPECT_EQ(readSome(master, kPrompt.size(), 10000), kPrompt);
  std::string screen;
  expectSeededFromRun(
      [&] {
        const std::string typed = "3 -3\n";
        EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        screen = readSome(master, 1 << 16, 10000);
        return screen;
      },
      // The terminal echoes the user's line; its line discipline turns each
      // line break into CR LF.
      [](std::time_t t) { return "3 -3\r\n" + expectedOutput(t, 3, -3, "\r\n"); });
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  guard.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

}  // namespace
