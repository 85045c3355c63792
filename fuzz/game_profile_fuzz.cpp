// The game's player files as the program reads them: the first byte chooses the file
// (0: the profile list, 1: a profile's file, 2: the score tables, by its value modulo 3),
// the rest is its contents. Whatever a file holds, what is read is whole (fixed-size lists
// at their sizes, stored values in their ranges, at most ten records), and what is written
// back reads again the same.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "fuzz/fuzz_support.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/profile_streams.h"

namespace {
// The sample campaign's shape, which the profile's ranges follow.
void ShapeCampaign() {
  // The configuration is a process-wide singleton, so the shape set here once holds for every
  // input, and CheckWhole takes its limits from the same object.
  GameLogicConfig* config = GameLogicConfig::Instance();
  config->locations.clear();
  for (size_t stages : {4, 6, 9, 9, 13, 14}) {
    LocationInfo location;
    location.stages.resize(stages);
    config->locations.push_back(location);
  }
}

// Saving leaves the stream at its end, so it is rewound before the read. The saved bytes serve as
// the profile's identity: two profiles count as equal when their bodies match.
std::string Body(Profile& p) {
  cMemoryStream s;
  p.SaveData(s);
  std::string bytes(s.GetSize(), '\0');
  s.Seek(0, 0);
  s.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

void CheckWhole(const Profile& p) {
  const int32_t locations = static_cast<int32_t>(GameLogicConfig::Instance()->locations.size());
  if (p.trophies.size() != Profile::kTrophies || p.hint_bits.size() != Profile::kHintBits) std::abort();
  for (const auto* pairs : {&p.boosts, &p.bonuses, &p.totems}) {
    if (pairs->size() != Profile::kLevelPairs) std::abort();
    for (const LevelPair& pair : *pairs)
      if (pair.second < 0 || pair.second > Profile::kMaxLevel) std::abort();
  }
  for (int32_t grade : p.trophies)
    if (grade < 0 || grade > Profile::kMaxMedal) std::abort();
  for (const auto& [level, medal] : p.best_medals)
    if (medal < 0 || medal > Profile::kMaxMedal) std::abort();
  for (int32_t type : p.chosen_totems)
    if (type < 0 || type >= Profile::kTotemTypes) std::abort();
  for (int32_t type : p.chosen_bonuses)
    if (type < 0 || type >= Profile::kChosenBonuses) std::abort();
  // The reached location may equal the location count, one past the last, while the current one
  // must be a real index. With six locations that is 0 to 6 against 0 to 5.
  if (p.reached_location < 0 || p.reached_location > locations) std::abort();
  if (p.current_location < 0 || p.current_location >= locations) std::abort();
  // A reached location past the last has no entry to index, so it counts as having one stage and
  // only stage 0 passes. Reached location 2 has 9 stages and allows 0 to 8.
  const int32_t stages = p.reached_location < locations
                             ? static_cast<int32_t>(
                                   GameLogicConfig::Instance()->locations[p.reached_location].stages.size())
                             : 1;
  if (p.reached_stage < 0 || p.reached_stage >= stages) std::abort();
  fuzz::Touch(p.won_levels);
  for (const std::string& s : p.reserved_strings) fuzz::Touch(s);
  for (const auto& [key, seen] : p.dialogs_seen) fuzz::Touch(key);
  for (const auto& [key, done] : p.minigames_done) fuzz::Touch(key);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  ShapeCampaign();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path base = fuzz::WorkDirectory() / "base";
  std::error_code ec;
  // Each input starts from an empty directory; otherwise files saved for the previous input would
  // be read as part of this one.
  std::filesystem::remove_all(base, ec);
  GameProfileCreator creator(base.string());
  const int file = data[0] % 3;

  if (file == 1) {
    cMemoryStream* in = fuzz::NewMemoryStream(data + 1, size - 1);
    Profile p;
    // The result is ignored on purpose: a load that fails part way must still leave a profile that
    // passes CheckWhole and can be saved.
    p.LoadData(*in);
    delete in;
    CheckWhole(p);
    const std::string body = Body(p);
    cMemoryStream again;
    again.Write(body.data(), static_cast<uint32_t>(body.size()));
    again.Seek(0, 0);
    Profile q;
    // Here the load has to succeed, since the bytes come from SaveData itself. It runs before the
    // comparison, which saves the second profile again.
    if (!q.LoadData(again) || Body(q) != body) std::abort();
    return 0;
  }

  const char* name = file == 0 ? "profiles.pmf" : "topscores.hsf";
  fuzz::WriteFile(base / "usersdata" / name, data + 1, size - 1);
  if (file == 0) {
    // The names are copied out because the first list is gone before the second one reads the file
    // it saved.
    std::vector<std::u16string> names;
    {
      ProfileList list(&creator);
      for (const auto& [n, profile] : list.Profiles()) names.push_back(n);
      if (list.Current() && Profile::current != list.Current()) std::abort();
      if (!list.Save()) std::abort();
    }
    ProfileList again(&creator);
    std::vector<std::u16string> read;
    for (const auto& [n, profile] : again.Profiles()) read.push_back(n);
    if (read != names) std::abort();
    return 0;
  }

  std::vector<std::string> tables;
  {
    TopScoreList list(&creator);
    // One table is exempt from the size bound because the list must hold one even for an empty
    // file. Every further table has to be paid for by input bytes, so a huge count cannot create
    // tables from nothing.
    if (list.tables.empty() || (list.tables.size() - 1) * ZantoroTopScore::kMinTableBytes > size) std::abort();
    for (TopScore* t : list.tables) {
      auto* table = dynamic_cast<ZantoroTopScore*>(t);
      if (!table || table->records.size() > ZantoroTopScore::kMaxRecords) std::abort();
      for (const auto& [score, holder] : table->records) fuzz::Touch(holder.data(), holder.size() * 2);
      cMemoryStream s;
      table->Save(s);
      tables.emplace_back(s.GetSize(), '\0');
      s.Seek(0, 0);
      s.Read(tables.back().data(), s.GetSize());
    }
    // After loading, the current score table has to be the last one in the list.
    if (ZantoroTopScore::current != list.tables.back()) std::abort();
    if (!list.Save()) std::abort();
  }
  TopScoreList again(&creator);
  // The counts are compared first because the loop below indexes both lists with the same number.
  if (again.tables.size() != tables.size()) std::abort();
  for (size_t i = 0; i < tables.size(); ++i) {
    cMemoryStream s;
    again.tables[i]->Save(s);
    std::string bytes(s.GetSize(), '\0');
    s.Seek(0, 0);
    s.Read(bytes.data(), s.GetSize());
    if (bytes != tables[i]) std::abort();
  }
  return 0;
}
