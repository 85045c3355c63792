#include "engine/core/directory.h"

#include "platform/win32_file.h"
#include "platform/win32_handle.h"

namespace {
std::vector<std::string> g_directory_stack;

bool HasSubdirectory(const std::string& path) { return !DirectoryListing(path).directories.empty(); }
}  // namespace

DirectoryListing::DirectoryListing(const std::string& pattern_) : pattern(pattern_) { Read(); }

void DirectoryListing::Read() {
  directories.clear();
  files.clear();
  others.clear();
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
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
  char buffer[2000];
  DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  current.assign(n > 0 && n < sizeof buffer ? buffer : "");
  return current;
}

void SetCurrentDir(const std::string& path) { SetCurrentDirectoryA(path.c_str()); }

void PushCurrentDir(const std::string& path) {
  g_directory_stack.push_back(GetCurrentDir());
  SetCurrentDir(path);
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
  if (!parent.empty() && !HasSubdirectory(parent)) CreateDirectories(parent);
  CreateDirectoryA(path.c_str(), nullptr);
}
