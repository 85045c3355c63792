/*
 * Holds the engine's settings as named text values and moves them between memory and one XML file.
 * The constructor fills in defaults that point at the program's directory; Load then redirects the
 * engine and log directories to the per-user folder and lays the file's values over the defaults.
 * Both folder and file name are built from "company name" and "short_name", so these must be set
 * before Load. Save writes only keys marked through Persist, with the values current at that
 * moment.
 */
#include "engine/core/config.h"

#include <algorithm>
#include <vector>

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
  // The failed parse may have moved the read position, so the copy goes back to the start to be
  // whole.
  from.Seek(0, kSeekBegin);
  char buffer[64 * 1024];
  for (uint32_t got; (got = from.Read(buffer, sizeof buffer)) > 0;)
    if (to.Write(buffer, got) != got) return false;
  return to.Commit();
}
}  // namespace

std::string GetProgramPath() {
  // The buffer grows until the whole path fits: a cut path would name an ancestor folder.
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A path that does not fit makes the call return the buffer size itself, so only a smaller
    // count means a complete path.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    // Doubling from 261 gives 522, 1044 and so on; if even 1069056 bytes, the first size past this
    // limit, are too few, the path counts as unknown.
    if (buffer.size() >= (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string GetExeDirectory() {
  const std::string path = GetProgramPath();
  size_t slash = path.rfind('\\');
  // "C:\Games\a.exe" gives "C:\Games"; an empty path has no backslash and is passed on empty.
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
  // Each key is kept once, so Save writes one item for it however often it is marked.
  if (std::find(persisted.begin(), persisted.end(), key) == persisted.end()) persisted.push_back(key);
}

const std::string& cConfig::Get(const std::string& key) { return settings[key].Get(); }

// The result follows "engine_directory": the same call names a file beside the program before Load
// and one in the per-user folder after it.
std::string cConfig::FilePath() { return Get("engine_directory") + "\\" + Get("short_name") + ".xml"; }

std::string cConfig::UserFilesFolder(bool* beside_program) {
  char folder[MAX_PATH] = {};
  // The flag has Windows create a missing application-data folder. Only S_OK counts; S_FALSE also
  // leads to the program's directory.
  const bool per_user = SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                         folder) == S_OK;
  if (beside_program) *beside_program = !per_user;
  // Some per-user folder is needed; the program's own directory is the last resort.
  const std::string base = per_user ? std::string(folder) : GetExeDirectory();
  return base + "\\" + Get("company name") + "\\" + Get("short_name");
}

void cConfig::Load() {
  bool beside_program = false;
  user_directory = UserFilesFolder(&beside_program);
  if (beside_program) LOG_WARNING("No application data folder; settings are kept beside the program");
  // This has to come before the first FilePath call below, which reads "engine_directory".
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
    // An incomplete item is passed over without ending the loop.
    if (!value || !id) continue;
    if (IsDerivedKey(id->value)) {
      LOG_WARNING("The setting \"%s\" is not taken from the configuration file", id->value.c_str());
      continue;
    }
    // If an id occurs twice, the later item wins. Reading a key does not mark it for Save, so one
    // that nobody persists is missing from the next file written.
    settings[id->value].Set(value->value);
  }
}

void cConfig::ReportLoadWarnings() {
  // The text goes through "%s" because a path in it may contain percent signs.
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
  // Load only works out this folder's name, so on a first run it may not exist yet, and the file
  // below is opened inside it.
  CreateDirectories(Get("engine_directory"));
  cSafeFileStream file(FilePath());
  document.Save(file);
  return file.Commit();  // reports a short write itself
}
