// Directory listings, the current directory with its stack, and directory creation and
// file removal. Paths are in backslash form.
#pragma once

#include <string>
#include <vector>

#include "engine/core/file_name.h"

class DirectoryListing {
 public:
  // Lists pattern at once ("data\*.*"). A pattern without wildcards lists the named
  // entry itself, which tells whether it exists and whether it is a directory.
  explicit DirectoryListing(const std::string& pattern);

  // Lists the pattern again; "." and ".." are skipped. Entries come in the
  // case-insensitive order of a Windows file system.
  void Read();

  std::string pattern;
  std::vector<std::string> directories;  // names as the file system spells them
  std::vector<FileName> files;           // bare names, without directory
  // Entries that are neither: pipes, sockets, devices. Nothing opens them.
  std::vector<std::string> others;
};

// The process's current directory, whole at any length, kept in one static string
// overwritten by every call. Empty, after a log line, when it cannot be read.
const std::string& GetCurrentDir();
// False when the directory could not be entered.
bool SetCurrentDir(const std::string& path);
// Pushes the current directory, then changes to path. When the current directory cannot
// be read there would be no way back: nothing changes, and the answer is false (after a
// log line); PopCurrentDir then belongs to no push.
bool PushCurrentDir(const std::string& path);
// Returns to the most recently pushed directory. Without a push it does nothing.
void PopCurrentDir();

void RemoveFile(const std::string& path);
// Creates path and every missing parent.
void CreateDirectories(const std::string& path);
