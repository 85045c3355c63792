// A backslash path split into its parts.
#pragma once

#include <string>

struct FileName {
  // "gui\windows\Main.Menu.XML": directory "gui\windows", name "Main.Menu", extension
  // "xml", directory_name "gui\windows\Main.Menu". Without a backslash the directory is
  // empty and directory_name is "\" + name.
  explicit FileName(const std::string& path);

  std::string path;            // as given
  std::string extension;       // after the name's last ".", lower-cased; empty without a dot
  std::string directory;       // before the last backslash
  std::string name;            // after the last backslash, without the extension, case kept
  std::string directory_name;  // directory + "\" + name
};
