// The built program, run as a child process over real pipes and a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pty.h>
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
#include <string>
#include <string_view>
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

// Runs body and checks that what it returns matches render(seed) for one of
// the clock seconds the run may have seeded from.
void expectSeededFromRun(const std::function<std::string()>& body,
                         const std::function<std::string(std::time_t)>& render) {
  const std::time_t before = std::time(nullptr);
  const std::string got = body();
  const std::time_t after = std::time(nullptr);
  for (std::time_t t = before; t <= after; ++t) {
    if (got == render(t)) {
      return;
    }
  }
  ADD_FAILURE() << "output matches no seed in [" << before << ", " << after << "]; it was:\n"
                << got << "\nfor seed " << before << " it would be:\n"
                << render(before);
}

struct Good {
  const char* name;
  std::string input;
  std::int32_t num1;
  std::int32_t num2;
  std::vector<std::string> args;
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
                      Good{"equal", "4 4\n", 4, 4, {}}, Good{"plus_signs", "+7 +9\n", 7, 9, {}},
                      Good{"leading_zeros_are_decimal", "007 010\n", 7, 10, {}},
                      Good{"widest", "-2147483648 2147483647\n", INT32_MIN, INT32_MAX, {}},
                      Good{"widest_swapped", "2147483647 -2147483648\n", INT32_MAX, INT32_MIN, {}},
                      Good{"arguments_ignored", "1 6\n", 1, 6, {"--help", "-n", "5", "x"}},
                      // As input files from Windows come.
                      Good{"crlf_line_ends", "1\r\n6\r\n", 1, 6, {}},
                      Good{"nul_after_second", std::string("1 6\0 9\n", 7), 1, 6, {}}),
    [](const ::testing::TestParamInfo<Good>& param) { return std::string(param.param.name); });

TEST(Program, EqualBoundsRunIsExact) {
  // Needs no clock: every line is the one value.
  const Outcome outcome = run("4 4\n");
  std::string want(kPrompt);
  for (int i = 0; i < 9; ++i) want += std::string("Random # = 4") + kEol;
  EXPECT_EQ(outcome.out, want);
  EXPECT_EQ(outcome.status, 0);
}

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

// A stream that fails under the program: each case names the cause the
// message must give, and how many write() calls the kernel may see, which is
// the prompt, at most the one line whose write failed, and the message.
struct Failure {
  const char* name;
  const char* stdinPath;  // open this file as standard input
  Launch setup;
  bool readerGoes;  // close the read end of stdout once the prompt is in
  std::string message;
  bool promptShows;
  long writes;
};

std::ostream& operator<<(std::ostream& os, const Failure& f) { return os << f.name; }

class StreamFailure : public ::testing::TestWithParam<Failure> {
 protected:
  // Runs the case with "1 6" as input; out gets all that reached stdout.
  static Outcome runCase(const Failure& f, std::string& out) {
    Launch setup = f.setup;
    int fd = -1;
    if (f.stdinPath != nullptr) {
      fd = openForReading(f.stdinPath);
      EXPECT_GE(fd, 0) << f.stdinPath;
      setup.stdinFd = fd;
    }
    Child child = spawn({}, setup);
    if (f.readerGoes) {
      out = readSome(child.out, kPrompt.size(), 10000);
      ::close(child.out);
      child.out = -1;
    }
    Outcome outcome = finish(child, "1 6\n");
    if (fd >= 0) {
      ::close(fd);
    }
    out += outcome.out;
    return outcome;
  }
};

TEST_P(StreamFailure, NamesTheCauseAndWritesNoResultLine) {
  const Failure f = GetParam();
  std::string out;
  const Outcome outcome = runCase(f, out);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, f.message + kEol);
  EXPECT_EQ(out, f.promptShows ? kPrompt : "");
}

TEST_P(StreamFailure, MakesNoWriteAfterTheFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no count of a process's writes";
#elif defined(RANGEDRAW_SANITIZED)
  GTEST_SKIP() << "a sanitizer's runtime makes write() calls of its own";
#else
  const Failure f = GetParam();
  std::string out;
  const Outcome outcome = runCase(f, out);
  ASSERT_NE(outcome.writes, -1) << "this kernel does not count write() calls in /proc/PID/io";
  // More would mean it went on drawing and writing after the failure.
  EXPECT_EQ(outcome.writes, f.writes);
#endif
}

#ifdef _WIN32
// The reasons in the words of the C runtime the program uses, which maps
// each system error to an errno value of its own.
std::string reason(const char* what, int code) {
  return std::string("rangedraw: ") + what + ": " + std::strerror(code);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StreamFailure,
    ::testing::Values(
        // ReadFile on a directory fails with ERROR_INVALID_FUNCTION.
        Failure{"stdin_is_a_directory", ".", {}, false, reason("read error", EINVAL), true, -1},
        // Started without a standard input handle.
        Failure{"stdin_closed", nullptr, Launch{Output::pipe, -1, /*stdinClosed=*/true}, false,
                reason("read error", EBADF), true, -1},
        // wine's view of the host's /dev/full: ERROR_DISK_FULL. An unbuffered
        // device to the C runtime, so the prompt's own write is the one that
        // fails, before the input is read.
        Failure{"stdout_full", nullptr, Launch{Output::devFull}, false,
                reason("write error", ENOSPC), false, -1},
        // ERROR_ACCESS_DENIED, which the C runtime reports as EBADF.
        Failure{"stdout_read_only", nullptr, Launch{Output::readOnly}, false,
                reason("write error", EBADF), false, -1},
        Failure{"stdout_closed", nullptr, Launch{Output::closed}, false,
                reason("write error", EBADF), false, -1},
        // No SIGPIPE on Windows: the write to a pipe without a reader fails
        // with ERROR_NO_DATA.
        Failure{"reader_gone", nullptr, {}, true, reason("write error", EINVAL), true, -1}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Runs, StreamFailure,
    ::testing::Values(Failure{"stdin_is_a_directory",
                              "/",
                              {},
                              false,
                              "rangedraw: read error: Is a directory",
                              true,
                              2},
                      Failure{"stdin_closed", nullptr,
                              Launch{Output::pipe, -1, /*stdinClosed=*/true}, false,
                              "rangedraw: read error: Bad file descriptor", true, 2},
                      Failure{"stdout_full", nullptr, Launch{Output::devFull}, false,
                              "rangedraw: write error: No space left on device", false, 2},
                      // Refused before the kernel counts the call.
                      Failure{"stdout_read_only", nullptr, Launch{Output::readOnly}, false,
                              "rangedraw: write error: Bad file descriptor", false, 1},
                      // A write on a closed descriptor never reaches the kernel's count.
                      Failure{"stdout_closed", nullptr, Launch{Output::closed}, false,
                              "rangedraw: write error: Bad file descriptor", false, 1},
                      Failure{"reader_gone_sigpipe_ignored", nullptr,
                              Launch{Output::pipe, -1, false, /*ignoreSigpipe=*/true}, true,
                              "rangedraw: write error: Broken pipe", true, 3}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });
#endif

TEST(Program, WriteFailingAfterSomeLinesKeepsThemAndStops) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of a process's files (RLIMIT_FSIZE) to make "
                  "a late write fail";
#endif
  // Room for the prompt and three lines exactly: the fourth line's write
  // fails as a whole with EFBIG.
  const std::string line = "Random # = 4\n";
  const std::string kept = std::string(kPrompt) + line + line + line;
  Launch setup;
  setup.output = Output::file;
  setup.fileSizeLimit = static_cast<long>(kept.size());
  const Outcome outcome = run("4 4\n", {}, setup);
  EXPECT_EQ(outcome.out, kept);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "rangedraw: write error: File too large\n");
#ifndef RANGEDRAW_SANITIZED
  ASSERT_NE(outcome.writes, -1) << "this kernel does not count write() calls in /proc/PID/io";
  // The prompt, three lines, the failed one, the message: nothing after it.
  EXPECT_EQ(outcome.writes, 6);
#endif
}

TEST(Program, FailedCloseOfStandardOutputIsAWriteError) {
#ifdef _WIN32
  GTEST_SKIP() << "no seccomp on Windows, so close(1) cannot be made to fail";
#endif
  Launch setup;
  setup.closeOutputFails = true;
  const Outcome outcome = run("4 4\n", {}, setup);
  if (outcome.status == kNoSeccomp) {
    GTEST_SKIP() << "no seccomp filter can be installed here (an emulator?), so close(1) cannot "
                    "be made to fail";
  }
  std::string all(kPrompt);
  for (int i = 0; i < 9; ++i) all += "Random # = 4\n";
  EXPECT_EQ(outcome.out, all);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "rangedraw: write error: Input/output error\n");
}

TEST(Program, ReaderClosingEarlyEndsItBySigpipe) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no SIGPIPE; there the write fails (StreamFailure reader_gone)";
#else
  Child child = spawn({});
  ASSERT_EQ(readSome(child.out, kPrompt.size(), 10000), kPrompt);
  ::close(child.out);
  child.out = -1;
  const Outcome outcome = finish(child, "1 6\n");
  EXPECT_EQ(outcome.signal, SIGPIPE);
  EXPECT_EQ(outcome.err, "");
#endif
}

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
  ASSERT_GE(pid, 0);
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
