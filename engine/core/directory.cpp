/*
 * Wraps the Win32 folder calls: listing, changing, creating. The existence test and folder
 * creation build on the listing. Pushes and pops share one file-wide stack, last in, first out.
 */
#include "engine/core/directory.h"

#include "engine/core/log.h"
#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_handle.h"

namespace {
std::vector<std::string> g_directory_stack;

// Without wildcards the search finds the entry for path itself, so an existing folder gives true
// even when it is empty.
bool HasSubdirectory(const std::string& path) { return !DirectoryListing(path).directories.empty(); }
}  // namespace

DirectoryListing::DirectoryListing(const std::string& pattern_) : pattern(pattern_) { Read(); }

void DirectoryListing::Read() {
  directories.clear();
  files.clear();
  others.clear();
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  // No match ends here with all three lists already emptied.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) directories.push_back(name);
    else if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) others.push_back(name);
    else files.emplace_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

const std::string& GetCurrentDir() {
  static std::string current;
  // A buffer of the size the system asks for: a cut path would name another folder.
  // The folder may change between the calls, so the size is asked again until it fits.
  std::vector<char> buffer(MAX_PATH);
  DWORD n;
  // A successful call returns the length without the ending null, a too small buffer the size with
  // it: 300 characters give 301, then 300.
  while ((n = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data())) >= buffer.size())
    buffer.resize(n);
  if (n == 0) {
    // Taken before logging, which could replace the error code.
    const DWORD error = GetLastError();
    LOG_ERROR("The current folder cannot be read; error: %x", error);
    current.clear();
  } else {
    current.assign(buffer.data(), n);
  }
  return current;
}

bool SetCurrentDir(const std::string& path) { return SetCurrentDirectoryA(path.c_str()); }

bool PushCurrentDir(const std::string& path) {
  const std::string current = GetCurrentDir();
  if (current.empty()) {
    // Without the way back the folder is not left at all.
    LOG_ERROR("The current folder is not left for \"%s\": it could not be returned to", path.c_str());
    return false;
  }
  g_directory_stack.push_back(current);
  // The result is not checked: true means the old folder was pushed, so a PopCurrentDir is still
  // due.
  SetCurrentDir(path);
  return true;
}

void PopCurrentDir() {
  if (g_directory_stack.empty()) return;
  SetCurrentDir(g_directory_stack.back());
  g_directory_stack.pop_back();
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

void CreateDirectories(const std::string& path) {
  if (HasSubdirectory(path)) return;
  const std::string parent = FileName(path).directory;
  // CreateDirectoryA makes one level only, so parents come first: with just "a" present, "a\b\c"
  // makes "a\b", then itself.
  if (!parent.empty() && !HasSubdirectory(parent)) CreateDirectories(parent);
  CreateDirectoryA(path.c_str(), nullptr);
}
