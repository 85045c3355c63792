// Folders whose paths have an exact length, for the calls that hand paths back in
// caller-sized buffers.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace test_support {
// Creates a folder below `base` whose path is exactly `length` characters long (base must
// be shorter by two at least) and returns it.
inline std::filesystem::path FolderOfLength(const std::filesystem::path& base, size_t length) {
  std::string path = base.string();
  char letter = 'a';
  while (path.size() < length) {
    const size_t room = length - path.size() - 1;  // after the slash
    // Components of at most 200 characters; never a rest too short for "/x".
    size_t part = std::min<size_t>(room, 200);
    if (room > 200 && room - 200 < 2) part = 150;
    path += "/" + std::string(part, letter);
    letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
  }
  std::filesystem::create_directories(path);
  return path;
}
}  // namespace test_support
