#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "close_filter.h"

#ifndef RANGEDRAW_PATH
#error "RANGEDRAW_PATH must name the program under test"
#endif

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    throw std::system_error(errno, std::generic_category(), what);
  }
}

void closeFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// The child's count of write() calls, read while it is a zombie: the kernel
// keeps the account until the child is reaped.
long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") {
      return value;
    }
  }
  return -1;
}

std::string readAll(int fd) {
  std::string text;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    check(n >= 0, "pread");
    if (n == 0) {
      return text;
    }
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

Child::Child(Child&& other) noexcept
    : pid(other.pid), in(other.in), out(other.out), err(other.err), file(other.file) {
  other.pid = -1;
  other.in = other.out = other.err = other.file = -1;
}

Child::~Child() {
  closeFd(in);
  closeFd(out);
  closeFd(err);
  closeFd(file);
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
  }
}

Child spawn(const std::vector<std::string>& args, const Launch& setup) {
  const Output output = setup.output;
  // A child that dies early must not take the test down with it on write.
  check(std::signal(SIGPIPE, SIG_IGN) != SIG_ERR, "signal");
  // Keep 0-2 taken (a runner may start us without them), so that no pipe
  // lands there and the child's dup2 calls below stay distinct.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) {
      check(::open("/dev/null", O_RDWR) == fd, "open /dev/null");
    }
  }

  int in[2], out[2], err[2];
  check(::pipe2(in, O_CLOEXEC) == 0, "pipe");
  check(::pipe2(out, O_CLOEXEC) == 0, "pipe");
  check(::pipe2(err, O_CLOEXEC) == 0, "pipe");
  int device = -1;  // what stands on descriptor 1 for devFull and readOnly
  if (output == Output::devFull) {
    device = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    check(device >= 0, "open /dev/full");
  } else if (output == Output::readOnly) {
    device = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    check(device >= 0, "open /dev/null");
  }
  int file = -1;
  if (output == Output::file) {
    char path[] = "/tmp/rangedraw-output-XXXXXX";
    file = ::mkostemp(path, O_CLOEXEC);
    check(file >= 0, "mkostemp");
    ::unlink(path);
  }

  std::vector<std::string> argv0 = setup.wrapper;
  argv0.emplace_back(RANGEDRAW_PATH);
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv0.size() + 1);
  for (auto& a : argv0) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    // An ignored signal stays ignored across exec; a default one is reset.
    if (std::signal(SIGPIPE, setup.ignoreSigpipe ? SIG_IGN : SIG_DFL) == SIG_ERR) {
      ::_exit(127);
    }
    // A stream left where the test runner's was would make the run test
    // something else: stop instead.
    const auto put = [](int from, int to) {
      if (::dup2(from, to) < 0) {
        ::_exit(127);
      }
    };
    if (setup.stdinClosed) {
      ::close(0);
    } else {
      put(setup.stdinFd >= 0 ? setup.stdinFd : in[0], 0);
    }
    switch (output) {
      case Output::pipe:
        put(out[1], 1);
        break;
      case Output::file:
        put(file, 1);
        break;
      case Output::devFull:
      case Output::readOnly:
        put(device, 1);
        break;
      case Output::closed:
        ::close(1);
        break;
    }
    put(err[1], 2);
    if (setup.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                         static_cast<rlim_t>(setup.fileSizeLimit)};
      if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(127);
      }
    }
    // Last, so that nothing before exec meets the filter.
    if (setup.closeOutputFails && !failCloseOfStdout()) {
#ifdef RANGEDRAW_HOST_CLOSE_FAILS
      // An emulator takes no filter from its guest, but the launcher runs
      // the emulator under this host program, which installs the filter
      // where the emulator's own close(1) meets it.
      if (::setenv("RANGEDRAW_RUN_WRAPPER", RANGEDRAW_HOST_CLOSE_FAILS, 1) != 0) {
        ::_exit(127);
      }
#else
      ::_exit(kNoSeccomp);
#endif
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  ::close(in[0]);
  if (setup.stdinFd >= 0 || setup.stdinClosed) {
    ::close(in[1]);
    in[1] = -1;
  }
  ::close(out[1]);
  ::close(err[1]);
  if (device >= 0) {
    ::close(device);
  }
  Child child;
  child.pid = pid;
  child.in = in[1];
  child.err = err[0];
  child.file = file;
  if (output == Output::pipe) {
    child.out = out[0];
  } else {
    ::close(out[0]);
  }
  return child;
}

std::string readSome(int fd, std::size_t want, int timeoutMs) {
  std::string got;
  char buf[4096];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    check(ready >= 0, "poll");
    if (ready == 0) {  // quiet for timeoutMs: what came so far is the answer
      break;
    }
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, want - got.size()));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {  // end of file, or EIO from a pty whose other side closed
      break;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

Outcome finish(Child& child, const std::string& input) {
  std::size_t done = 0;
  while (child.in >= 0 && done < input.size()) {
    const ssize_t n = ::write(child.in, input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {  // the child stopped reading (EPIPE); it keeps what it got
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  closeFd(child.in);

  Outcome outcome;
  // Drain both streams together so neither pipe can fill and stall the child.
  std::vector<pollfd> fds;
  while (child.out >= 0 || child.err >= 0) {
    fds.clear();
    if (child.out >= 0) fds.push_back({child.out, POLLIN, 0});
    if (child.err >= 0) fds.push_back({child.err, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), 30000);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    check(ready >= 0, "poll");
    if (ready == 0) {
      // No call failed, so errno says nothing here. ~Child kills the child.
      throw std::runtime_error("no output from the child for 30 s (child hung?)");
    }
    for (const pollfd& p : fds) {
      if (p.revents == 0) {
        continue;
      }
      char buf[4096];
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      const bool isOut = p.fd == child.out;
      if (n <= 0) {
        closeFd(isOut ? child.out : child.err);
      } else {
        (isOut ? outcome.out : outcome.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }

  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT) < 0) {
    check(errno == EINTR, "waitid");
  }
  outcome.writes = writeCalls(child.pid);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
    check(errno == EINTR, "waitpid");
  }
  child.pid = -1;
  if (child.file >= 0) {
    outcome.out = readAll(child.file);
    closeFd(child.file);
  }
  if (WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

Outcome run(const std::string& input, const std::vector<std::string>& args, const Launch& setup) {
  Child child = spawn(args, setup);
  return finish(child, input);
}
