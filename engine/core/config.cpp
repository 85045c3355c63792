#include "engine/core/config.h"

#include <algorithm>

#include "engine/core/directory.h"
#include "engine/core/file_stream.h"
#include "engine/core/log.h"
#include "engine/core/xml.h"
#include "platform/win32_process.h"
#include "platform/win32_shell.h"

namespace {
bool IsDerivedKey(const std::string& key) {
  return key == "short_name" || key == "exe_directory" || key == "engine_directory" || key == "log_directory";
}

// Copies the whole stream into path through a temporary file, so that an older copy is
// replaced only by a complete one.
bool CopyStreamToFile(cStream& from, const std::string& path) {
  cSafeFileStream to(path);
  if (!to.IsOpen()) return false;
  from.Seek(0, kSeekBegin);
  char buffer[64 * 1024];
  for (uint32_t got; (got = from.Read(buffer, sizeof buffer)) > 0;)
    if (to.Write(buffer, got) != got) return false;
  return to.Commit();
}
}  // namespace

std::string GetExeDirectory() {
  char buffer[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string path(buffer, std::min<DWORD>(n, MAX_PATH));
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

cConfig::cConfig() {
  const std::string exe_directory = GetExeDirectory();
  SetProperty("application_name", "");
  SetProperty("application_version", "");
  SetProperty("company name", "Pellomar games");
  SetProperty("exe_directory", exe_directory);
  SetProperty("engine_directory", exe_directory);
  SetProperty("log_directory", exe_directory);
  Set("log", false, "true");
  Set("hard_log", false, "true");
}

void cConfig::SetProperty(const std::string& key, const std::string& value) { settings[key].Set(value); }

void cConfig::Set(const std::string& key, bool persist, const std::string& value) {
  if (persist) Persist(key);
  SetProperty(key, value);
}

void cConfig::Persist(const std::string& key) {
  if (std::find(persisted.begin(), persisted.end(), key) == persisted.end()) persisted.push_back(key);
}

const std::string& cConfig::Get(const std::string& key) { return settings[key].Get(); }

std::string cConfig::FilePath() { return Get("engine_directory") + "\\" + Get("short_name") + ".xml"; }

void cConfig::Load() {
  char folder[MAX_PATH] = {};
  if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) {
    // Some per-user folder is needed; the program's own directory is the last resort.
    LOG_WARNING("No application data folder; settings are kept beside the program");
    const std::string exe_directory = GetExeDirectory();
    std::copy_n(exe_directory.c_str(), std::min<size_t>(exe_directory.size() + 1, MAX_PATH - 1), folder);
  }
  user_directory = std::string(folder) + "\\" + Get("company name") + "\\" + Get("short_name");
  SetProperty("engine_directory", user_directory);
  SetProperty("log_directory", user_directory);

  cFileStream file(FilePath(), kFileOpenExisting, kFileRead, kFileShareRead);
  XmlDocument document("");
  if (!document.Load(file)) {
    // The defaults would be saved over the player's settings at exit: the file is kept
    // aside first. The log is not open yet, so the report waits for ReportLoadWarnings.
    const std::string kept = FilePath() + ".bad";
    if (CopyStreamToFile(file, kept))
      load_warnings.push_back("The configuration file " + FilePath() + " does not parse; it is kept as " + kept +
                              " and the default settings are used");
    else
      load_warnings.push_back("The configuration file " + FilePath() + " does not parse and could not be kept as " +
                              kept + "; the default settings are used");
  }
  XmlNode* outer = document.root.FindByPath("config");
  if (!outer) return;
  for (XmlNode* item = outer->first_child; item; item = item->next) {
    XmlNode* value = item->FindAttribute("value");
    XmlNode* id = item->FindAttribute("id");
    if (!value || !id) continue;
    if (IsDerivedKey(id->value)) {
      LOG_WARNING("The setting \"%s\" is not taken from the configuration file", id->value.c_str());
      continue;
    }
    settings[id->value].Set(value->value);
  }
}

void cConfig::ReportLoadWarnings() {
  for (const std::string& warning : load_warnings) LOG_WARNING("%s", warning.c_str());
  load_warnings.clear();
}

bool cConfig::Save() {
  XmlDocument document("config");
  XmlNode* inner = document.root.AddByPath("config");
  for (const std::string& key : persisted) {
    XmlNode* item = inner->AddByPath("item");
    item->AddAttribute("id")->value = key;
    item->AddAttribute("value")->value = Get(key);
  }
  CreateDirectories(Get("engine_directory"));
  cSafeFileStream file(FilePath());
  document.Save(file);
  return file.Commit();  // reports a short write itself
}
