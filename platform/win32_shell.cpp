/*
 * Finds the per-user data folder from the environment or the password database, creates it on
 * request and hands it back in engine form. Work is done on the POSIX path, and only the final
 * result is converted. An empty string from the helpers means that no folder could be determined,
 * which ends as E_FAIL.
 */
#include "platform/win32_shell.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32_error.h"
#include "platform/win32_file.h"

namespace {
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (struct passwd* pw = getpwuid(getuid()))
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return std::string();
}

std::string DataHome() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is ignored, as the XDG rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  std::string home = HomeDirectory();
  if (home.empty()) return std::string();
  return home + "/.local/share";
}

bool MakeDirectories(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  // Parents come first because mkdir makes a single level; the recursion stops at the nearest
  // existing ancestor, and slash > 0 keeps it from asking for an empty path above the root.
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return false;
  // EEXIST counts as success because another process may create the folder after the stat above.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}
}  // namespace

HRESULT SHGetFolderPathA(HWND /*hwnd*/, int csidl, HANDLE /*token*/, DWORD /*flags*/, LPSTR path) {
  if (!path) return E_INVALIDARG;
  // Cleared early so that later failures leave the caller an empty string.
  path[0] = '\0';
  if ((csidl & ~CSIDL_FLAG_CREATE) != CSIDL_APPDATA) return E_INVALIDARG;
  std::string folder = DataHome();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A length of MAX_PATH is already too long, as the terminator needs a place too.
  if (folder.empty() || folder.size() >= MAX_PATH) return E_FAIL;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (!(csidl & CSIDL_FLAG_CREATE) || !MakeDirectories(folder)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return E_FAIL;
    }
  }
  std::string engine = platform::EnginePath(folder);
  std::memcpy(path, engine.c_str(), engine.size() + 1);
  return S_OK;
}
