/*
 * Keeps the players and the high scores on disk and tracks which player is current.
 * ProfileManager::Setup takes a creator, which supplies the directory, the list header and the
 * concrete profile and score objects, and builds both lists from it. Each list reads its file when
 * constructed and writes a new one if that fails. The player list makes an object for each name
 * but leaves that player's own file unread until the profile is selected or renamed. Changes to
 * the set of players are written at once, and the outgoing player is saved on a switch.
 */
#include "game/framework/profile.h"

#include <utility>

#include "engine/core/directory.h"
#include "engine/core/file_stream.h"
#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/string_readers.h"
#include "game/framework/profile_streams.h"

using namespace ProfileStreams;

namespace ProfileFiles {
// When set, it is called with the target path after the contents are written but before they are
// committed.
void (*before_commit_hook)(const std::string& path) = nullptr;

bool WriteSafely(const std::string& path, const std::function<void(cStream&)>& write) {
  cSafeFileStream out(path);
  if (!out.IsOpen()) {
    LOG_ERROR("Could not write file: %s", path.c_str());
    return false;
  }
  write(out);
  if (before_commit_hook) before_commit_hook(path);
  return out.Commit();
}
}  // namespace ProfileFiles

namespace {
std::string JoinPath(const std::string& directory, const char* name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return (last == '\\' || last == '/') ? directory + name : directory + "\\" + name;
}

// The whole of an existing file, read only; empty when it is missing or empty.
void ReadWholeFile(const std::string& path, cMemoryStream& out) {
  // A missing file is normal on a first run, so its existence is checked before an open is tried.
  DirectoryListing listing(path);
  if (listing.files.empty()) return;
  cFileStream file(path, kFileOpenExisting, kFileRead, kFileShareRead);
  if (file.IsOpen()) out.LoadFrom(file);
}

bool ReadHeader(cStream& in, const std::string& magic, uint32_t version) {
  // The magic is stored without a length or terminator, so exactly its own size is read. The
  // version must be equal: a newer file is refused just like an older one.
  std::string read(magic.size(), '\0');
  if (in.Read(read.data(), static_cast<uint32_t>(read.size())) != read.size() || read != magic) return false;
  uint32_t stored = 0;
  return ReadU32(in, stored) && stored == version;
}

void WriteHeader(cStream& out, const std::string& magic, uint32_t version) {
  out.Write(magic.data(), static_cast<uint32_t>(magic.size()));
  WriteU32(out, version);
}

// A list file that did not read is kept as "<path>.bad" before an empty list replaces it.
void KeepAside(const std::string& path, cMemoryStream& bytes) {
  if (bytes.GetSize() == 0) return;
  const std::string kept = path + ".bad";
  const bool written = ProfileFiles::WriteSafely(kept, [&](cStream& out) {
    // The failed read left the position somewhere inside the data; without the rewind the kept
    // copy would lack its beginning.
    bytes.Seek(0, kSeekBegin);
    out.CopyFrom(bytes, kCopyAll);
  });
  if (written)
    LOG_ERROR("The file %s is damaged; it is kept as %s and an empty list replaces it", path.c_str(), kept.c_str());
  else
    LOG_ERROR("The file %s is damaged and could not be kept as %s; an empty list replaces it", path.c_str(),
              kept.c_str());
}

// The length counts UTF-16 units, so a character stored as a surrogate pair counts as two.
bool ValidName(const std::u16string& name) { return !name.empty() && name.size() <= ProfileList::kMaxNameLength; }
}  // namespace

// ---------------------------------------------------------------------------- TopScore

void TopScore::Save(cStream& out) {
  // The array goes out as raw memory, so its size and element layout are part of the file format.
  // Load must read the three fields in this same order.
  out.Write(value, sizeof value);
  WriteWString(out, name);
  WriteF32(out, score);
}

bool TopScore::Load(cStream& in) {
  if (in.Read(value, sizeof value) != sizeof value) return false;
  return ReadWString(in, name) && ReadF32(in, score);
}

// ---------------------------------------------------------------------------- ProfileCreator

ProfileCreator::ProfileCreator(std::string base_directory_, std::string list_magic_, uint32_t list_version_)
    : base_directory(std::move(base_directory_)), list_magic(std::move(list_magic_)), list_version(list_version_) {}

std::string ProfileCreator::UsersDataDirectory() const { return JoinPath(base_directory, "usersdata"); }

// ---------------------------------------------------------------------------- ProfileBase

ProfileBase::ProfileBase(std::string magic_, uint32_t version_) : magic(std::move(magic_)), version(version_) {}

void ProfileBase::Activate() {
  // A file that is missing, damaged or of another version is replaced by one written from the
  // object as it stands.
  if (!Load()) Save();
}

bool ProfileBase::Save() {
  CreateDirectories(JoinPath(JoinPath(base_directory, "usersdata"), "profiles"));
  return ProfileFiles::WriteSafely(GetFilePath(), [&](cStream& out) {
    WriteHeader(out, magic, version);
    SaveData(out);
  });
}

// With these two defaults the file is the header alone, which is still not empty and therefore
// loads successfully.
void ProfileBase::SaveData(cStream&) {}

bool ProfileBase::LoadData(cStream&) { return true; }

void ProfileBase::SetName(const std::u16string& name_) { name = name_; }

std::string ProfileBase::GetFilePath() const {
  return JoinPath(JoinPath(JoinPath(base_directory, "usersdata"), "profiles"), (EncodeFileName(name) + ".prf").c_str());
}

bool ProfileBase::Load() {
  cMemoryStream bytes;
  ReadWholeFile(GetFilePath(), bytes);
  if (bytes.GetSize() == 0) return false;
  bytes.Seek(0, kSeekBegin);
  return ReadHeader(bytes, magic, version) && LoadData(bytes);
}

bool ProfileBase::Rename(const std::u16string& new_name) {
  const std::string old_path = GetFilePath();
  const std::u16string old_name = name;
  name = new_name;
  // The file under the new name is written before the old one is removed, so a failed save leaves
  // the old file and the old name in place.
  if (!Save()) {
    name = old_name;
    return false;
  }
  // Two names may encode to the same path; removing it then would delete the file just written.
  if (GetFilePath() != old_path) RemoveFile(old_path);
  return true;
}

void ProfileBase::DeleteFile() { RemoveFile(GetFilePath()); }

// ---------------------------------------------------------------------------- ProfileList

ProfileList::ProfileList(ProfileCreator* creator_) : creator(creator_) {
  CreateDirectories(creator->UsersDataDirectory());
  if (!Load()) Save();
}

ProfileList::~ProfileList() {
  // The other profiles are not saved: one that was never activated holds only defaults, which
  // would overwrite its real data.
  if (current) current->Save();
  current = nullptr;
  for (auto& [name, profile] : profiles) delete profile;
  profiles.clear();
}

std::string ProfileList::FilePath() const { return JoinPath(creator->UsersDataDirectory(), "profiles.pmf"); }

bool ProfileList::Load() {
  // The list is emptied before anything is read, so pointers obtained earlier become invalid even
  // when the load fails.
  for (auto& [name, profile] : profiles) delete profile;
  profiles.clear();
  current = nullptr;

  cMemoryStream bytes;
  ReadWholeFile(FilePath(), bytes);
  if (bytes.GetSize() == 0) return false;
  bytes.Seek(0, kSeekBegin);

  // The count comes from the file, so it is checked against the bytes available before the loop
  // trusts it; a damaged count of 4000000000 ends the load here.
  uint32_t count = 0;
  // Each name takes at least its four-byte count.
  bool ok = ReadHeader(bytes, creator->list_magic, creator->list_version) && ReadU32(bytes, count) &&
            CountFits(bytes, count, 4);
  // Names are collected first, so no profile object exists yet if the file turns out to be damaged
  // halfway.
  std::vector<std::u16string> names;
  for (uint32_t i = 0; ok && i < count; ++i) {
    std::u16string name;
    ok = ReadWString(bytes, name);
    if (ok) names.push_back(std::move(name));
  }
  std::u16string current_name;
  ok = ok && ReadWString(bytes, current_name);
  if (!ok) {
    KeepAside(FilePath(), bytes);
    return false;
  }

  for (const std::u16string& name : names) {
    if (profiles.count(name)) continue;  // a repeated name is the same player
    // An empty name would read back as "no current profile"; no player can choose it.
    if (name.empty()) {
      LOG_WARNING("The file %s lists a profile without a name; it is dropped", FilePath().c_str());
      continue;
    }
    ProfileBase* profile = creator->CreateProfile();
    // The directory and the name together form the file path, so both must be set before Activate,
    // Load or Save is called.
    profile->base_directory = creator->base_directory;
    profile->SetName(name);
    profiles[name] = profile;
  }
  // A current name that is empty or not in the list leaves no current player. Only the current
  // profile has its own file read here.
  auto found = profiles.find(current_name);
  if (found != profiles.end()) {
    current = found->second;
    current->Activate();
  }
  return true;
}

// With Ann and Bob listed and Bob current, the header is followed by 2, "Ann", "Bob" and again
// "Bob". The result reports the list file only, not the save of the current profile.
bool ProfileList::Save() {
  const bool written = ProfileFiles::WriteSafely(FilePath(), [&](cStream& out) {
    WriteHeader(out, creator->list_magic, creator->list_version);
    WriteU32(out, static_cast<uint32_t>(profiles.size()));
    for (const auto& [name, profile] : profiles) WriteWString(out, name);
    WriteWString(out, current ? current->name : std::u16string());
  });
  if (current) current->Save();
  return written;
}

bool ProfileList::Select(const std::u16string& name) {
  auto found = profiles.find(name);
  if (found == profiles.end()) return false;
  // Saving comes first even when the chosen player is already current, because Activate then reads
  // the file back and would discard unsaved changes.
  if (current) current->Save();
  current = found->second;
  current->Activate();
  Save();
  return true;
}

ProfileBase* ProfileList::Add(const std::u16string& name) {
  // Null means the name was empty, too long or taken. On success the list keeps ownership of the
  // returned profile, which is not made current.
  if (!ValidName(name) || profiles.count(name)) return nullptr;
  ProfileBase* profile = creator->CreateProfile();
  profile->base_directory = creator->base_directory;
  profile->SetName(name);
  profiles[name] = profile;
  // A file that an earlier player of this name left behind must not become this one's.
  profile->DeleteFile();
  Save();
  return profile;
}

bool ProfileList::Rename(const std::u16string& from, const std::u16string& to) {
  auto found = profiles.find(from);
  if (found == profiles.end()) return false;
  // This must precede the check for a taken name, which would refuse a player's own name.
  if (from == to) return true;
  if (!ValidName(to) || profiles.count(to)) return false;
  ProfileBase* profile = found->second;
  // A profile that is not current holds only defaults until its file is read.
  if (profile != current) profile->Load();
  // The map is touched only after the file has been renamed, so a failure leaves the key and the
  // profile's name in agreement.
  if (!profile->Rename(to)) return false;
  profiles.erase(found);
  profiles[to] = profile;
  Save();
  return true;
}

bool ProfileList::Remove(const std::u16string& name) {
  auto found = profiles.find(name);
  if (found == profiles.end()) return false;
  ProfileBase* profile = found->second;
  if (profile == current) {
    // With Ann, Bob and Cy listed, removing a current Bob selects Cy and removing a current Cy
    // selects Bob; removing the sole player leaves none. Select saves the outgoing profile, so its
    // file must be deleted after this step.
    auto next = std::next(found);
    if (next != profiles.end()) Select(next->first);
    else if (found != profiles.begin()) Select(std::prev(found)->first);
    else current = nullptr;
  }
  profiles.erase(name);
  profile->DeleteFile();
  delete profile;
  Save();
  return true;
}

// ---------------------------------------------------------------------------- TopScoreList

TopScoreList::TopScoreList(ProfileCreator* creator_) : creator(creator_) {
  CreateDirectories(creator->UsersDataDirectory());
  if (!Load()) Save();
  // A valid file may list no tables; adding one here guarantees that a constructed list has a
  // first table.
  if (tables.empty()) tables.push_back(creator->CreateTopScore());
}

TopScoreList::~TopScoreList() {
  for (TopScore* table : tables) delete table;
  tables.clear();
}

std::string TopScoreList::FilePath() const { return JoinPath(creator->UsersDataDirectory(), "topscores.hsf"); }

bool TopScoreList::Load() {
  cMemoryStream bytes;
  ReadWholeFile(FilePath(), bytes);
  if (bytes.GetSize() == 0) return false;
  bytes.Seek(0, kSeekBegin);

  uint32_t count = 0;
  // min_table_bytes must not exceed the smallest table the creator's type can write, or a good
  // file would be refused.
  bool ok = ReadHeader(bytes, creator->list_magic, creator->list_version) && ReadU32(bytes, count) &&
            CountFits(bytes, count, creator->min_table_bytes);
  std::vector<TopScore*> read;
  for (uint32_t i = 0; ok && i < count; ++i) {
    TopScore* table = creator->CreateTopScore();
    ok = table->Load(bytes);
    // The table is stored even if its load failed, so that the cleanup below deletes it as well.
    read.push_back(table);
  }
  if (!ok) {
    for (TopScore* table : read) delete table;
    KeepAside(FilePath(), bytes);
    return false;
  }
  // The old tables are deleted only after a complete read, so a failed load leaves them usable.
  for (TopScore* table : tables) delete table;
  tables = std::move(read);
  return true;
}

bool TopScoreList::Save() {
  if (tables.empty()) tables.push_back(creator->CreateTopScore());
  return ProfileFiles::WriteSafely(FilePath(), [&](cStream& out) {
    WriteHeader(out, creator->list_magic, creator->list_version);
    WriteU32(out, static_cast<uint32_t>(tables.size()));
    for (TopScore* table : tables) table->Save(out);
  });
}

// ---------------------------------------------------------------------------- ProfileManager

ProfileManager::~ProfileManager() {
  // Deleting the player list also saves the current player. The creator goes last because both
  // lists hold a pointer to it.
  delete profiles;
  profiles = nullptr;
  delete top_scores;
  top_scores = nullptr;
  delete creator;
  creator = nullptr;
}

void ProfileManager::Setup(ProfileCreator* creator_) {
  // The lists point at the creator: they go before a replaced one does.
  delete profiles;
  profiles = nullptr;
  delete top_scores;
  top_scores = nullptr;
  // Passing the same creator again keeps it and rebuilds both lists from disk; passing null just
  // removes everything.
  if (creator != creator_) delete creator;
  creator = creator_;
  if (!creator) return;
  top_scores = new TopScoreList(creator);
  profiles = new ProfileList(creator);
}

void ProfileManager::SaveAll() {
  // Both lists are absent before Setup and after a Setup with null.
  if (top_scores) top_scores->Save();
  if (profiles) profiles->Save();
}

// ---------------------------------------------------------------------------- StockProfileCreator

namespace {
class StockProfile : public ProfileBase {
 public:
  // Changing this version makes Load refuse the profile files written with the former one.
  StockProfile() : ProfileBase("KTPRF", 102) {}
};
}  // namespace

// One magic and version serve both the player list and the score file, so changing either
// invalidates both.
StockProfileCreator::StockProfileCreator(std::string base_directory_)
    : ProfileCreator(std::move(base_directory_), "KTPMF", 116) {}

// Both factory methods hand over ownership: the list that asked for the object deletes it.
ProfileBase* StockProfileCreator::CreateProfile() { return new StockProfile(); }

TopScore* StockProfileCreator::CreateTopScore() { return new TopScore(); }
