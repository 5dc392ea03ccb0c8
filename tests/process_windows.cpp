// The Windows side of process.h: the child is started with CreateProcess and
// its three standard handles are anonymous pipes (or the handles a Launch
// asks for). The parent holds its ends as C runtime descriptors, so tests use
// the same close() and readSome() on them as on POSIX.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "process.h"

#ifndef RANGEDRAW_PATH
#error "RANGEDRAW_PATH must name the program under test"
#endif

namespace {

[[noreturn]] void fail(const char* what, DWORD code = ::GetLastError()) {
  throw std::system_error(static_cast<int>(code), std::system_category(), what);
}

void check(bool ok, const char* what) {
  if (!ok) {
    fail(what);
  }
}

void closeFd(int& fd) {
  if (fd >= 0) {
    ::_close(fd);
    fd = -1;
  }
}

// The C runtime hands out its handles as integers.
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

// Gives the parent's end of a pipe to the C runtime as a descriptor.
int descriptorOf(HANDLE h, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(h);
    throw std::runtime_error("_open_osfhandle failed");
  }
  return fd;
}

// An inheritable copy of h for the child; the caller closes it after
// CreateProcess.
HANDLE inheritable(HANDLE h) {
  HANDLE copy = nullptr;
  check(::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS) != 0,
        "DuplicateHandle");
  return copy;
}

// A pipe whose child end (read end when childReads) is inheritable and
// whose parent end is not.
void makePipe(HANDLE& parentEnd, HANDLE& childEnd, bool childReads) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  check(::CreatePipe(&readEnd, &writeEnd, nullptr, 0) != 0, "CreatePipe");
  parentEnd = childReads ? writeEnd : readEnd;
  HANDLE own = childReads ? readEnd : writeEnd;
  childEnd = inheritable(own);
  ::CloseHandle(own);
}

std::wstring widen(const std::string& s) {
  if (s.empty()) {
    return {};
  }
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// A Unix path of the build host (the tests run under wine there) as the
// Windows path wine maps it to; any other path as it is.
std::wstring windowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    return widen(path);
  }
  using DosName = WCHAR*(CDECL*)(const char*);
  HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  FARPROC proc =
      kernel32 != nullptr ? ::GetProcAddress(kernel32, "wine_get_dos_file_name") : nullptr;
  if (proc == nullptr) {
    throw std::runtime_error("'" + path + "' is a Unix path, but this is not wine");
  }
  WCHAR* name = reinterpret_cast<DosName>(reinterpret_cast<void*>(proc))(path.c_str());
  if (name == nullptr) {
    throw std::runtime_error("wine cannot map '" + path + "'");
  }
  std::wstring result(name);
  ::HeapFree(::GetProcessHeap(), 0, name);
  return result;
}

// One argument quoted as the C runtime's command-line parser reads it back.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// Bytes waiting in a pipe: 0 if none yet, -1 once its writers are gone.
long available(HANDLE h) {
  DWORD n = 0;
  if (::PeekNamedPipe(h, nullptr, 0, nullptr, &n, nullptr) == 0) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_BROKEN_PIPE) {
      return -1;
    }
    fail("PeekNamedPipe", code);
  }
  return static_cast<long>(n);
}

// Reads what is waiting in the pipe, at most max bytes, into text; false once
// the pipe is at its end.
bool readWaiting(HANDLE h, std::string& text, std::size_t max) {
  const long waiting = available(h);
  if (waiting < 0) {
    return false;
  }
  if (waiting == 0) {
    return true;
  }
  char buf[4096];
  DWORD n = 0;
  const DWORD want =
      static_cast<DWORD>(std::min({sizeof buf, max, static_cast<std::size_t>(waiting)}));
  if (::ReadFile(h, buf, want, &n, nullptr) == 0) {
    if (::GetLastError() == ERROR_BROKEN_PIPE) {
      return false;
    }
    fail("ReadFile");
  }
  text.append(buf, n);
  return true;
}

using Clock = std::chrono::steady_clock;

std::string readAll(HANDLE file) {
  std::string text;
  char buf[4096];
  OVERLAPPED at{};
  for (;;) {
    DWORD n = 0;
    if (::ReadFile(file, buf, sizeof buf, &n, &at) == 0) {
      if (::GetLastError() == ERROR_HANDLE_EOF) {
        return text;
      }
      fail("ReadFile");
    }
    if (n == 0) {
      return text;
    }
    text.append(buf, n);
    const ULONGLONG next = ((ULONGLONG{at.OffsetHigh} << 32) | at.Offset) + n;
    at.Offset = static_cast<DWORD>(next);
    at.OffsetHigh = static_cast<DWORD>(next >> 32);
  }
}

}  // namespace

Child::Child(Child&& other) noexcept
    : pid(other.pid),
      in(other.in),
      out(other.out),
      err(other.err),
      file(other.file),
      process(other.process) {
  other.pid = -1;
  other.in = other.out = other.err = other.file = -1;
  other.process = nullptr;
}

Child::~Child() {
  closeFd(in);
  closeFd(out);
  closeFd(err);
  closeFd(file);
  if (process != nullptr) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
    process = nullptr;
    pid = -1;
  }
}

Child spawn(const std::vector<std::string>& args, const Launch& setup) {
  if (setup.fileSizeLimit >= 0 || setup.closeOutputFails || !setup.wrapper.empty()) {
    // Windows has no file size limit on a process and no filter of its
    // calls, and the wrappers that tests use are POSIX programs.
    throw std::logic_error("fileSizeLimit, closeOutputFails and wrapper need POSIX");
  }
  // Windows has no SIGPIPE: a write to a pipe without a reader always fails
  // there, so ignoreSigpipe changes nothing.

  HANDLE inParent = nullptr;
  HANDLE inChild = nullptr;
  HANDLE outParent = nullptr;
  HANDLE outChild = nullptr;
  HANDLE errParent = nullptr;
  HANDLE errChild = nullptr;
  HANDLE fileParent = nullptr;
  makePipe(errParent, errChild, false);

  if (setup.stdinClosed) {
    inChild = INVALID_HANDLE_VALUE;
  } else if (setup.stdinFd >= 0) {
    inChild = inheritable(handleOf(setup.stdinFd));
  } else {
    makePipe(inParent, inChild, true);
  }

  switch (setup.output) {
    case Output::pipe:
      makePipe(outParent, outChild, false);
      break;
    case Output::file: {
      wchar_t dir[MAX_PATH + 1];
      wchar_t path[MAX_PATH + 1];
      check(::GetTempPathW(MAX_PATH + 1, dir) != 0, "GetTempPath");
      check(::GetTempFileNameW(dir, L"rdo", 0, path) != 0, "GetTempFileName");
      // Shared with the child, which writes through its copy; gone when the
      // last handle closes.
      fileParent = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      check(fileParent != INVALID_HANDLE_VALUE, "CreateFile (output file)");
      outChild = inheritable(fileParent);
      break;
    }
    case Output::devFull: {
      // Windows has no device that is always full, but wine reaches the
      // host's /dev/full, where every write fails with ERROR_DISK_FULL.
      const std::wstring full = windowsPath("/dev/full");
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      outChild = ::CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr);
      check(outChild != INVALID_HANDLE_VALUE, "CreateFile /dev/full");
      break;
    }
    case Output::readOnly: {
      // The read end of a pipe: a handle without write access.
      HANDLE writeEnd = nullptr;
      HANDLE readEnd = nullptr;
      check(::CreatePipe(&readEnd, &writeEnd, nullptr, 0) != 0, "CreatePipe");
      outChild = inheritable(readEnd);
      ::CloseHandle(readEnd);
      ::CloseHandle(writeEnd);
      break;
    }
    case Output::closed:
      outChild = INVALID_HANDLE_VALUE;
      break;
  }

  std::wstring program = windowsPath(RANGEDRAW_PATH);
  std::wstring line;
  appendQuoted(line, program);
  for (const std::string& arg : args) {
    line += L' ';
    appendQuoted(line, widen(arg));
  }

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  // INVALID_HANDLE_VALUE: the child has no such stream. (A null handle
  // would not do: wine hands the child its own Unix descriptor instead.)
  start.hStdInput = inChild;
  start.hStdOutput = outChild;
  start.hStdError = errChild;
  PROCESS_INFORMATION info{};
  const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &start, &info);
  const DWORD code = ::GetLastError();
  for (HANDLE h : {inChild, outChild, errChild}) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
    }
  }
  if (started == 0) {
    for (HANDLE h : {inParent, outParent, errParent, fileParent}) {
      if (h != nullptr) {
        ::CloseHandle(h);
      }
    }
    fail("CreateProcess", code);
  }
  ::CloseHandle(info.hThread);

  Child child;
  child.pid = static_cast<pid_t>(info.dwProcessId);
  child.process = info.hProcess;
  child.err = descriptorOf(errParent, _O_RDONLY);
  if (inParent != nullptr) {
    child.in = descriptorOf(inParent, _O_WRONLY);
  }
  if (outParent != nullptr) {
    child.out = descriptorOf(outParent, _O_RDONLY);
  }
  if (fileParent != nullptr) {
    child.file = descriptorOf(fileParent, _O_RDWR);
  }
  return child;
}

std::string readSome(int fd, std::size_t want, int timeoutMs) {
  // Anonymous pipes have no overlapped reads to wait on: poll them.
  const HANDLE h = handleOf(fd);
  std::string got;
  auto quietSince = Clock::now();
  while (got.size() < want) {
    const std::size_t before = got.size();
    if (!readWaiting(h, got, want - got.size())) {
      break;
    }
    if (got.size() != before) {
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::milliseconds(timeoutMs)) {
      break;
    } else {
      ::Sleep(1);
    }
  }
  return got;
}

Outcome finish(Child& child, const std::string& input) {
  if (child.in >= 0) {
    const HANDLE h = handleOf(child.in);
    std::size_t done = 0;
    while (done < input.size()) {
      DWORD n = 0;
      // Fails once the child has stopped reading; it keeps what it got.
      if (::WriteFile(h, input.data() + done, static_cast<DWORD>(input.size() - done), &n,
                      nullptr) == 0) {
        break;
      }
      done += n;
    }
  }
  closeFd(child.in);

  Outcome outcome;
  // Drain both streams together so neither pipe can fill and stall the child.
  auto quietSince = Clock::now();
  while (child.out >= 0 || child.err >= 0) {
    bool moved = false;
    for (int* fd : {&child.out, &child.err}) {
      if (*fd < 0) {
        continue;
      }
      std::string& text = fd == &child.out ? outcome.out : outcome.err;
      const std::size_t before = text.size();
      if (!readWaiting(handleOf(*fd), text, static_cast<std::size_t>(-1))) {
        closeFd(*fd);
        moved = true;
      } else if (text.size() != before) {
        moved = true;
      }
    }
    if (moved) {
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::seconds(30)) {
      throw std::runtime_error("no output for 30 s (child hung?)");  // ~Child kills it
    } else {
      ::Sleep(1);
    }
  }

  if (::WaitForSingleObject(child.process, 30000) != WAIT_OBJECT_0) {
    throw std::runtime_error("the child did not end within 30 s");
  }
  DWORD status = 0;
  check(::GetExitCodeProcess(child.process, &status) != 0, "GetExitCodeProcess");
  ::CloseHandle(child.process);
  child.process = nullptr;
  child.pid = -1;
  if (child.file >= 0) {
    outcome.out = readAll(handleOf(child.file));
    closeFd(child.file);
  }
  // Windows has no signals; TerminateProcess and crashes show as exit codes.
  outcome.status = static_cast<int>(status);
  return outcome;
}

Outcome run(const std::string& input, const std::vector<std::string>& args, const Launch& setup) {
  Child child = spawn(args, setup);
  return finish(child, input);
}
