/*
 * Starts a program by fork and exec, and waits just long enough to learn whether the exec worked.
 * CreateProcessA unpacks its arguments into stack buffers while still in the parent, then forks;
 * RunChild prepares the child and executes the file. A close-on-exec pipe joins the two: a
 * successful exec closes it and the parent reads end of file, while a failure sends the child's
 * errno through it. The handles handed back wrap ChildProcess objects that hold the pid.
 */
#include "platform/win32_createprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/internal/errno_errors.h"
#include "platform/internal/kernel_objects.h"
#include "platform/internal/signal_safe_system.h"
#include "platform/signal_safe.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

extern char** environ;

namespace {
// These size the buffers on CreateProcessA's stack: with 8-byte pointers, 2 * 4096 + 8192 + 256 *
// 8 + 2048 * 8 = 34816 bytes, which a signal stack must have room for. Both pointer lists keep a
// slot for the closing null, so 255 arguments and 2047 variables fit.
constexpr std::size_t kPathCapacity = 4096;
constexpr std::size_t kArgumentCapacity = 8192;
constexpr std::size_t kMaxArguments = 256;
constexpr std::size_t kMaxEnvironment = 2048;

// A started child. Closing the last handle reaps it when it has already ended.
class ChildProcess : public platform::KernelObject, public platform::signal_safe::MappedAllocation {
 public:
  ChildProcess(pid_t pid, bool reaps) : m_pid(pid), m_reaps(reaps) {}
  ~ChildProcess() override {
    if (m_reaps) waitpid(m_pid, nullptr, WNOHANG);
  }

 private:
  pid_t m_pid;
  // Set on just one of the two objects made for a child, so the pid is not waited for twice.
  bool m_reaps;
};

// Windows command-line splitting: 2n backslashes before a quote give n backslashes and the
// quote toggles quoting; 2n+1 give n and a literal quote; other backslashes are literal.
bool SplitCommandLine(const char* line, char* buffer, std::size_t capacity, char** argv, std::size_t max_args,
                      std::size_t* argc) {
  std::size_t out = 0, count = 0;
  bool full = false;
  auto emit = [&](char c, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
      // The last byte stays unused; overflow only sets full, which is tested after each argument.
      if (out + 1 >= capacity) full = true;
      else buffer[out++] = c;
    }
  };
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    if (count + 1 >= max_args) return false;
    // The argument is recorded before its text is read, so a bare pair of quotes yields an empty
    // argument rather than none.
    argv[count++] = buffer + out;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        std::size_t slashes = 0;
        while (*p == '\\') {
          ++slashes;
          ++p;
        }
        if (*p != '"') {
          emit('\\', slashes);
          continue;
        }
        // Three backslashes and a quote emit 3 / 2 = 1 backslash and then a literal quote; two
        // emit one backslash and leave the quote to toggle.
        emit('\\', slashes / 2);
        if (slashes % 2) {
          emit('"', 1);
          ++p;
        }
        // an even count leaves the quote to open or close quoting below
      } else if (*p == '"') {
        quoted = !quoted;
        ++p;
      } else {
        emit(*p++, 1);
      }
    }
    emit('\0', 1);
    if (full) return false;
  }
  argv[count] = nullptr;
  *argc = count;
  return true;
}

// "KEY=value\0KEY=value\0\0" into a pointer list.
bool SplitEnvironment(char* block, char** envp, std::size_t max) {
  std::size_t count = 0;
  for (char* p = block; *p;) {
    if (count + 1 >= max) return false;
    // Points into the caller's block without copying; an empty block gives an empty environment.
    envp[count++] = p;
    while (*p) ++p;
    ++p;
  }
  envp[count] = nullptr;
  return true;
}

void CloseInheritedDescriptors(int keep) {
  // Everything but standard input, output and error, and the exec-error pipe.
  if (syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u) == 0 &&
      syscall(SYS_close_range, static_cast<unsigned>(keep + 1), UINT_MAX, 0u) == 0)
    return;
  // Reached when the kernel lacks close_range, or when keep is 3 and the first range, 3 to 2, is
  // refused.
  const long max = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
    if (fd != keep) close(fd);
}

[[noreturn]] void RunChild(const char* path, char** argv, char** envp, const char* directory, bool inherit,
                           int error_pipe) {
  // The crash handler may call us with fatal signals blocked; the child starts clean.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!inherit) CloseInheritedDescriptors(error_pipe);
  int err = 0;
  // Changing directory comes first, so a relative program path is looked up from the new
  // directory.
  if (directory && chdir(directory) != 0) err = errno;
  if (!err) {
    execve(path, argv, envp);
    err = errno;
  }
  platform::signal_safe::WriteAll(error_pipe, &err, sizeof err);
  // _exit skips the exit handlers and the stdio buffers copied from the parent.
  _exit(127);
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}
}  // namespace

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpApplicationName || !*lpApplicationName) return Fail(ERROR_INVALID_PARAMETER);
  if (dwCreationFlags & CREATE_SUSPENDED) return Fail(ERROR_NOT_SUPPORTED);

  char path[kPathCapacity];
  char directory[kPathCapacity];
  if (!platform::signal_safe::NativePath(lpApplicationName, path, sizeof path) ||
      (lpCurrentDirectory && !platform::signal_safe::NativePath(lpCurrentDirectory, directory, sizeof directory)))
    return Fail(ERROR_FILENAME_EXCED_RANGE);

  char arguments[kArgumentCapacity];
  char* argv[kMaxArguments];
  std::size_t argc = 0;
  if (lpCommandLine) {
    if (!SplitCommandLine(lpCommandLine, arguments, sizeof arguments, argv, kMaxArguments, &argc))
      return Fail(ERROR_INVALID_PARAMETER);
  }
  // True for a null command line and for one that holds only blanks.
  if (argc == 0) {
    argv[0] = path;
    argv[1] = nullptr;
  }
  char* environment[kMaxEnvironment];
  char** envp = environ;
  if (lpEnvironment) {
    if (!SplitEnvironment(static_cast<char*>(lpEnvironment), environment, kMaxEnvironment))
      return Fail(ERROR_INVALID_PARAMETER);
    envp = environment;
  }

  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) return Fail(platform::Win32ErrorFromErrno(errno));
  // _Fork runs no fork handlers (they take the allocator's locks), so this works from a crash.
  const pid_t child = _Fork();
  if (child < 0) {
    // Saved first because close can change errno.
    const int err = errno;
    close(error_pipe[0]);
    close(error_pipe[1]);
    return Fail(platform::Win32ErrorFromErrno(err));
  }
  if (child == 0) {
    close(error_pipe[0]);
    RunChild(path, argv, envp, lpCurrentDirectory ? directory : nullptr, bInheritHandles != FALSE, error_pipe[1]);
  }
  // The parent must drop its own write end, or the read below would never see end of file after a
  // successful exec.
  close(error_pipe[1]);
  int err = 0;
  ssize_t got;
  do got = read(error_pipe[0], &err, sizeof err);
  while (got < 0 && errno == EINTR);
  close(error_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof err)) {
    // The child is already on its way out, so this wait is short and leaves no zombie.
    waitpid(child, nullptr, 0);
    return Fail(platform::Win32ErrorFromErrno(err));
  }

  if (lpProcessInformation) {
    lpProcessInformation->hProcess = platform::HandleFromObject(new (std::nothrow) ChildProcess(child, true));
    lpProcessInformation->hThread = platform::HandleFromObject(new (std::nothrow) ChildProcess(child, false));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(child);
    // On Linux a process's first thread has the process id as its thread id.
    lpProcessInformation->dwThreadId = static_cast<DWORD>(child);
  }
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
