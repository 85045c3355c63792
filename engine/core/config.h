// The per-user settings store: named text values, some bound to live variables of their
// owners, read at start-up from "<app data>\<company name>\<short name>\<short name>.xml"
// and written back at exit. It also derives the per-user directories of the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/core/property.h"
#include "engine/core/singleton.h"

class cConfig : public Singletone<cConfig> {
 public:
  // Initial values: "application_name" and "application_version" empty, "company name"
  // "Pellomar games", "exe_directory", "engine_directory" and "log_directory" the
  // program's directory, "log" and "hard_log" "true". None is persisted.
  cConfig();

  void SetProperty(const std::string& key, const std::string& value);
  void Set(const std::string& key, bool persist, const std::string& value);
  // Marks key for Save; the order of first marking is the order in the file.
  void Persist(const std::string& key);
  // The current text (refreshed from a bound variable); "" for a key never set, which
  // is left in the map as an empty entry without a value object.
  const std::string& Get(const std::string& key);

  // Derives the per-user directories, then reads the configuration file. Keys that the
  // store derives itself ("short_name", "exe_directory", "engine_directory",
  // "log_directory") are not taken from the file, so an edited file cannot move where
  // the program writes or what it runs.
  // A file that does not parse is copied to "<file>.bad" (replacing an older copy) before
  // anything can overwrite it, and a warning about it is kept in load_warnings.
  void Load();
  // Logs and forgets the warnings of Load, once the log is open (Load runs before it).
  void ReportLoadWarnings();
  // Writes the persisted keys through a temporary file that replaces the old one only
  // when it is complete. Returns false when the file could not be written.
  bool Save();

  // Full path of the configuration file.
  std::string FilePath();
  // The per-user folder the settings and the log go to: the application-data folder (or,
  // without one, the program's folder) + company name + short name. Load uses it, and the
  // single-instance claim, made before anything is loaded, locks a file there.
  std::string UserFilesFolder(bool* beside_program = nullptr);

  PropertyMap settings;
  std::vector<std::string> persisted;
  std::string user_directory;
  std::vector<std::string> load_warnings;
};

// The program file's full path (backslash form), whatever its length; empty when the
// system does not tell it.
std::string GetProgramPath();
// The program file's directory (backslash form, no trailing backslash); empty when the
// program's path is not known.
std::string GetExeDirectory();
