// Player files: the profile list ("usersdata\profiles.pmf"), one file per profile
// ("usersdata\profiles\<digits>.prf") and the score tables ("usersdata\topscores.hsf").
// A ProfileCreator, handed to the ProfileManager once at start-up, decides which profile
// and table classes are made and which header the list files carry.
//
// Every file is written through a temporary file beside it, flushed and renamed over the
// old one, so a failed or interrupted save keeps the previous file whole. A list file that
// does not read is kept aside as "<name>.bad" before an empty list replaces it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/singleton.h"

class cStream;
class ProfileBase;

// One score table. The framework's table holds only its header fields; the game's table
// derives from it.
class TopScore {
 public:
  virtual ~TopScore() = default;
  virtual void Save(cStream& out);
  // False when the table does not read whole.
  virtual bool Load(cStream& in);
  virtual bool Less(const TopScore& other) const { return score < other.score; }

  uint8_t value[8] = {};
  std::u16string name;
  float score = 0.0f;
};

class ProfileCreator {
 public:
  ProfileCreator(std::string base_directory_, std::string list_magic_, uint32_t list_version_);
  virtual ~ProfileCreator() = default;
  // The caller owns what these return.
  virtual ProfileBase* CreateProfile() = 0;
  virtual TopScore* CreateTopScore() = 0;

  // base directory + "\usersdata"
  std::string UsersDataDirectory() const;

  std::string base_directory;
  std::string list_magic;  // 5 characters
  uint32_t list_version;
  // Bytes one stored score table takes at least: a score file's table count is refused
  // when the bytes after its header cannot hold that many.
  uint32_t min_table_bytes = 16;
};

class ProfileBase {
 public:
  ProfileBase(std::string magic_, uint32_t version_);
  // Load; when that fails, Save.
  virtual void Activate();
  // Writes the profile file; false (and the previous file kept) when the write failed.
  virtual bool Save();
  virtual void SaveData(cStream& out);
  virtual bool LoadData(cStream& in);
  virtual void SetName(const std::u16string& name_);
  virtual ~ProfileBase() = default;

  std::string GetFilePath() const;
  // True when the file was read and LoadData accepted it.
  bool Load();
  // Writes the file of the new name, and deletes the old one only once that is done. On a
  // failed write the old name and file stay.
  bool Rename(const std::u16string& new_name);
  void DeleteFile();

  std::u16string name;
  std::string base_directory;
  std::string magic;
  uint32_t version;
};

class ProfileList {
 public:
  // Longest player name, in UTF-16 units.
  static constexpr size_t kMaxNameLength = 20;

  // Reads the list file; a missing, empty or damaged one is replaced by an empty list.
  explicit ProfileList(ProfileCreator* creator_);
  // The current profile saves its file; the profiles are deleted.
  ~ProfileList();
  ProfileList(const ProfileList&) = delete;
  ProfileList& operator=(const ProfileList&) = delete;

  std::string FilePath() const;
  bool Load();
  // Writes the list, then the current profile's file. False when the list was not written.
  bool Save();
  bool Select(const std::u16string& name);
  // Null for a name that exists, is empty or is longer than kMaxNameLength.
  ProfileBase* Add(const std::u16string& name);
  bool Rename(const std::u16string& from, const std::u16string& to);
  bool Remove(const std::u16string& name);

  const std::map<std::u16string, ProfileBase*>& Profiles() const { return profiles; }
  size_t Count() const { return profiles.size(); }
  ProfileBase* Current() const { return current; }

 private:
  ProfileCreator* creator;  // not owned
  std::map<std::u16string, ProfileBase*> profiles;
  ProfileBase* current = nullptr;
};

class TopScoreList {
 public:
  // Bytes the smallest stored framework table takes (its raw value, an empty name and its
  // score): the creator's min_table_bytes unless it knows larger tables.
  static constexpr uint32_t kMinTableBytes = 16;

  explicit TopScoreList(ProfileCreator* creator_);
  ~TopScoreList();
  TopScoreList(const TopScoreList&) = delete;
  TopScoreList& operator=(const TopScoreList&) = delete;

  std::string FilePath() const;
  bool Load();
  bool Save();

  std::vector<TopScore*> tables;  // owned

 private:
  ProfileCreator* creator;  // not owned
};

class ProfileManager : public Singletone<ProfileManager> {
 public:
  ProfileManager() = default;
  // Deletes the profile list (the current profile saves once more), the tables, the creator.
  ~ProfileManager() override;

  // Takes the creator; builds the score tables, then the profile list, from it.
  void Setup(ProfileCreator* creator_);
  void SaveAll();

  ProfileCreator* creator = nullptr;
  TopScoreList* top_scores = nullptr;
  ProfileList* profiles = nullptr;
};

// The creator the framework offers until the game brings its own: profiles without game
// fields ("KTPRF" 102) and the framework's score table, under the list header "KTPMF" 116.
class StockProfileCreator : public ProfileCreator {
 public:
  explicit StockProfileCreator(std::string base_directory_);
  ProfileBase* CreateProfile() override;
  TopScore* CreateTopScore() override;
};

namespace ProfileFiles {
// Writes path through a temporary file beside it: write(stream), flush, rename over path.
// False, with a log line, when anything failed; the previous file then stays whole.
bool WriteSafely(const std::string& path, const std::function<void(cStream&)>& write);
// Called between the writing and the rename of every save (tests stop the process there).
extern void (*before_commit_hook)(const std::string& path);
}  // namespace ProfileFiles
