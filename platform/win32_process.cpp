#include "platform/win32_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal/errno_errors.h"
#include "platform/internal/kernel_objects.h"
#include "platform/internal/quit_signals.h"
#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_handle.h"

namespace {

struct MutexObject : platform::KernelObject {
  int fd = -1;  // holds the flock of a named mutex; -1 for an unnamed one
  ~MutexObject() override {
    if (fd >= 0) close(fd);
  }
};

// A folder only this user can reach: lock files there cannot be planted by anyone else.
bool PrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/' && PrivateFolder(xdg)) return xdg;
  std::string folder = "/tmp/brindlemarch-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return PrivateFolder(folder) ? folder : std::string();
}

// Mutex names may hold any character; the file name keeps letters, digits and '-', '_',
// '.' and escapes the rest, so two names never share a file.
std::string LockFileName(const char* name) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "mutex-";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    unsigned char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        (c == '.' && p != reinterpret_cast<const unsigned char*>(name))) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out + ".lock";
}

volatile sig_atomic_t g_quit_signal = 0;

void OnQuitSignal(int) { g_quit_signal = 1; }

}  // namespace

namespace {
// A mutex named `name` whose lock file lives in `folder`; "" when the folder is unknown.
HANDLE CreateLockFileMutex(const std::string& folder, const char* name) {
  auto* m = new MutexObject;
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return platform::HandleFromObject(m);
  }
  if (std::strlen(name) > MAX_PATH) {
    delete m;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  if (folder.empty()) {
    delete m;
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::string path = folder + "/" + LockFileName(name);
  m->fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m->fd < 0) {
    DWORD error = platform::Win32ErrorFromErrno(errno);
    delete m;
    SetLastError(error);
    return nullptr;
  }
  // The lock file is never removed: removing it would let a later process lock a new
  // file while an older one still holds the old one.
  if (flock(m->fd, LOCK_EX | LOCK_NB) == 0) {
    SetLastError(ERROR_SUCCESS);
  } else if (errno == EWOULDBLOCK) {
    // Somebody holds the name. Like Windows, the caller gets a handle anyway.
    close(m->fd);
    m->fd = -1;
    SetLastError(ERROR_ALREADY_EXISTS);
  } else {
    DWORD error = platform::Win32ErrorFromErrno(errno);
    delete m;
    SetLastError(error);
    return nullptr;
  }
  return platform::HandleFromObject(m);
}
}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name) {
  return CreateLockFileMutex(name && *name ? RuntimeFolder() : std::string(), name);
}

namespace platform {
HANDLE CreateMutexInFolder(LPCSTR folder, LPCSTR name) {
  if (!folder || !*folder) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  std::string path = ResolvePath(folder);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  return CreateLockFileMutex(path, name);
}
}  // namespace platform

namespace platform {
std::string ProgramPath() {
  // readlink does not tell the length: the buffer grows until the link fits.
  std::string buffer(4096, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) {
      SetLastError(platform::Win32ErrorFromErrno(errno));
      return std::string();
    }
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      break;
    }
    if (buffer.size() >= (1u << 20)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return std::string();
    }
    buffer.resize(buffer.size() * 2);
  }
  for (char& c : buffer)
    if (c == '/') c = '\\';
  return buffer;
}
}  // namespace platform

DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
  if (module && module != GetModuleHandleA(nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::string path = platform::ProgramPath();
  if (path.empty()) return 0;
  if (!file_name || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    std::memcpy(file_name, path.data(), size - 1);
    file_name[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(file_name, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

HINSTANCE GetModuleHandleA(LPCSTR module_name) {
  // The program is the one module the layer knows; its handle only needs to be stable.
  static int program_module;
  if (module_name) {
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HINSTANCE>(&program_module);
}

namespace platform {
void InstallQuitSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool TakeQuitSignal() {
  if (!g_quit_signal) return false;
  g_quit_signal = 0;
  return true;
}
}  // namespace platform
