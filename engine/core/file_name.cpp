/*
 * Splits a backslash path into directory, name and lower-case extension.
 */
#include "engine/core/file_name.h"

#include "engine/core/text.h"

FileName::FileName(const std::string& path_) : path(path_) {
  std::string work = path_;
  size_t slash = work.rfind('\\');
  if (slash != std::string::npos) {
    directory = work.substr(0, slash);
    work = work.substr(slash + 1);
  }
  // Searched after the directory is cut off, so "v1.2\a.b.TXT" gives "a.b" and "txt".
  size_t dot = work.rfind('.');
  if (dot != std::string::npos) {
    extension = ToLowerCopy(work.substr(dot + 1));
    work = work.substr(0, dot);
  }
  name = work;
  directory_name = directory + "\\" + name;
}
