/*
 * Holds one player's campaign state and moves it to and from a stream. SaveData and LoadData carry
 * the fields as untagged values in one fixed order. A body that reads whole passes through
 * Normalise, which fits list sizes, levels and campaign positions to the constants and to
 * GameLogicConfig, before it replaces the live fields. Reset gives the starting values, both to a
 * new profile and to one whose body fails to read. The creator at the end makes these profiles and
 * the score table that goes with them.
 */
#include "game/data/game_profile.h"

#include <algorithm>

#include "engine/core/config.h"
#include "engine/core/log.h"
#include "engine/core/stream.h"
#include "engine/core/string_readers.h"
#include "engine/core/text.h"
#include "game/data/game_logic_config.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/profile_streams.h"

using namespace ProfileStreams;

// The first two positions swap: chosen 0 (linear) gives pair 1, chosen 1 (point) gives pair 0, and
// discard is 2 in both. A plain cast between the enums would exchange the linear and point bombs.
BonusPair BonusPairOf(ChosenBonus bonus) {
  switch (bonus) {
    case kChosenBonusLinear: return kBonusPairLinear;
    case kChosenBonusPoint: return kBonusPairPoint;
    case kChosenBonusDiscard: return kBonusPairDiscard;
  }
  // Reached only by a value outside the three enumerators, such as a bad integer cast to the enum;
  // pair 0 is still a valid index.
  return kBonusPairPoint;
}

ChosenBonus ChosenBonusOf(BonusPair pair) {
  switch (pair) {
    case kBonusPairPoint: return kChosenBonusPoint;
    case kBonusPairLinear: return kChosenBonusLinear;
    case kBonusPairDiscard: return kChosenBonusDiscard;
  }
  return kChosenBonusLinear;
}

Profile* Profile::current = nullptr;

// The text must match exactly: "True" or "1" leaves developer mode off.
bool Profile::DeveloperMode() { return cConfig::Instance()->Get("developer_mode") == "true"; }

// Reset gives the fixed-size lists their sizes, so they can be indexed before anything is loaded.
Profile::Profile() : ProfileBase("KTPRF", 102) { Reset(); }

Profile::~Profile() {
  // LoadData's temporary profile is destroyed through here as well; the test keeps it from
  // clearing the real current profile.
  if (current == this) current = nullptr;
}

void Profile::Activate() {
  // Set before the base call, so that code running during the load already finds this profile as
  // the current one.
  current = this;
  ProfileBase::Activate();
}

void Profile::SetName(const std::u16string& name_) {
  ProfileBase::SetName(name_);
  if (DeveloperMode()) Reset();
}

bool Profile::SaveFile() { return Save(); }

void Profile::Reset() {
  reserved_pair[0] = reserved_pair[1] = 0;
  developer = DeveloperMode();
  current_location = reached_location = reached_stage = 0;
  spell_free_streak = spells_this_level = coins_collected = 0;
  won_levels.clear();
  best_medals.clear();
  reserved_int = 0;
  intro_shown = false;
  trophies.assign(kTrophies, 0);
  coins = total_score = 0;
  boosts.assign(kLevelPairs, LevelPair(0, 0));
  bonuses.assign(kLevelPairs, LevelPair(0, 0));
  totems.assign(kLevelPairs, LevelPair(0, 0));
  reserved_strings.clear();
  chosen_totems.clear();
  chosen_bonuses.clear();
  hint_bits.assign(kHintBits, false);
  minigames_done.clear();
  if (developer) {
    coins = 10000;
    // Every location open: the campaign counts this as done.
    reached_location = static_cast<int32_t>(GameLogicConfig::Instance()->locations.size());
    intro_shown = true;
  }
}

// LoadData must read the same types in the same order, so a field added, moved or removed here
// needs the same change there. The fields developer and replaying are left out on purpose of the
// format: LoadData fills them from the configuration and the live profile.
void Profile::SaveData(cStream& out) {
  WriteI32(out, reserved_pair[0]);
  WriteI32(out, reserved_pair[1]);
  WriteI32(out, coins);
  WriteI32(out, total_score);
  WriteVectorPair(out, boosts);
  WriteVectorPair(out, bonuses);
  WriteVectorPair(out, totems);
  WriteVectorInt(out, chosen_totems);
  WriteVectorInt(out, chosen_bonuses);
  WriteI32(out, reached_location);
  WriteI32(out, reached_stage);
  WriteI32(out, current_location);
  WriteVectorInt(out, trophies);
  WriteI32(out, reserved_int);
  const uint8_t intro = intro_shown ? 1 : 0;
  out.Write(&intro, 1);
  WriteI32(out, spell_free_streak);
  WriteI32(out, spells_this_level);
  WriteVectorInt(out, won_levels);
  WriteI32(out, coins_collected);
  WriteMapIntInt(out, best_medals);
  WriteVectorString(out, reserved_strings);
  WriteVectorBool(out, hint_bits);
  WriteMapStringBool(out, dialogs_seen);
  WriteMapStringBool(out, minigames_done);
}

bool Profile::LoadData(cStream& in) {
  // Read into a copy, so that a body that ends early leaves this profile as it was.
  Profile read;
  // Normalise names the player in its log lines, and it runs on the copy.
  read.name = name;
  uint8_t intro = 0;
  // The chain stops at the first read that fails, so no later field is filled from misplaced
  // bytes.
  const bool ok = ReadI32(in, read.reserved_pair[0]) && ReadI32(in, read.reserved_pair[1]) && ReadI32(in, read.coins) &&
                  ReadI32(in, read.total_score) && ReadVectorPair(in, read.boosts) &&
                  ReadVectorPair(in, read.bonuses) && ReadVectorPair(in, read.totems) &&
                  ReadVectorInt(in, read.chosen_totems) && ReadVectorInt(in, read.chosen_bonuses) &&
                  ReadI32(in, read.reached_location) && ReadI32(in, read.reached_stage) &&
                  ReadI32(in, read.current_location) && ReadVectorInt(in, read.trophies) &&
                  ReadI32(in, read.reserved_int) && in.Read(&intro, 1) == 1 && ReadI32(in, read.spell_free_streak) &&
                  ReadI32(in, read.spells_this_level) && ReadVectorInt(in, read.won_levels) &&
                  ReadI32(in, read.coins_collected) && ReadMapIntInt(in, read.best_medals) &&
                  ReadVectorString(in, read.reserved_strings) && ReadVectorBool(in, read.hint_bits) &&
                  ReadMapStringBool(in, read.dialogs_seen) && ReadMapStringBool(in, read.minigames_done);
  if (!ok) {
    LOG_ERROR("The profile of %s does not read whole; it starts again from its defaults", ToUtf8(name).c_str());
    // Reset does not touch dialogs_seen or replaying, so both keep what this profile held before
    // the load.
    Reset();
    return false;
  }
  read.intro_shown = intro != 0;
  read.developer = DeveloperMode();
  read.replaying = replaying;
  read.base_directory = base_directory;
  read.Normalise();
  // Everything but the base part and the process-wide reference.
  ProfileBase& base = *this;
  // The assignment below overwrites the base part too, so that part is set aside first and put
  // back afterwards.
  const ProfileBase kept = base;
  *this = read;
  base = kept;
  return true;
}

// The steps depend on their order: lists get their sizes first, then values are clamped, and the
// reached location is corrected before it is used as an index.
void Profile::Normalise() {
  const std::string who = ToUtf8(name);
  // Entries that fit keep their positions: filling up and cutting both happen at the end of the
  // list.
  auto resize = [&](auto& list, size_t size, auto fill, const char* what) {
    if (list.size() == size) return;
    LOG_WARNING("The profile of %s holds %zu %s, not %zu; the list is %s", who.c_str(), list.size(), what, size,
                list.size() < size ? "filled up" : "cut");
    list.resize(size, fill);
  };
  resize(hint_bits, kHintBits, false, "hint bits");
  resize(trophies, kTrophies, 0, "trophies");
  resize(boosts, kLevelPairs, LevelPair(0, 0), "boost levels");
  resize(bonuses, kLevelPairs, LevelPair(0, 0), "bonus levels");
  resize(totems, kLevelPairs, LevelPair(0, 0), "totem levels");

  auto clamp = [&](int32_t& value, int32_t low, int32_t high, const char* what) {
    if (value >= low && value <= high) return;
    const int32_t corrected = std::clamp(value, low, high);
    LOG_WARNING("The profile of %s holds %s %d, outside %d-%d; %d is used", who.c_str(), what, value, low, high,
                corrected);
    value = corrected;
  };
  for (int32_t& grade : trophies) clamp(grade, 0, kMaxMedal, "the trophy grade");
  for (auto& [level, medal] : best_medals) clamp(medal, 0, kMaxMedal, "the medal");
  // Only the owned half of each pair is limited; the offered half stays as it was read.
  for (std::vector<LevelPair>* pairs : {&boosts, &bonuses, &totems})
    for (LevelPair& pair : *pairs) clamp(pair.second, 0, kMaxLevel, "the owned level");

  // A bad type is dropped, not clamped, since clamping would turn it into a different valid
  // choice: with five totem types, 7 would become totem 4. The order of the others is kept.
  auto keep_types = [&](std::vector<int32_t>& list, int32_t count, const char* what) {
    std::vector<int32_t> kept;
    for (int32_t type : list) {
      if (type < 0 || type >= count) {
        LOG_WARNING("The profile of %s holds the %s %d, outside 0-%d; it is dropped", who.c_str(), what, type,
                    count - 1);
        continue;
      }
      kept.push_back(type);
    }
    list = std::move(kept);
  };
  keep_types(chosen_totems, kTotemTypes, "chosen totem");
  keep_types(chosen_bonuses, kChosenBonuses, "chosen bonus");

  // The campaign indexes its locations and stages with these.
  const std::vector<LocationInfo>& locations = GameLogicConfig::Instance()->locations;
  const int32_t location_count = static_cast<int32_t>(locations.size());
  // The upper limit is the count itself, one past the last index, because that value marks a
  // finished campaign. With 6 locations a stored 9 becomes 6; the stage count below is then 0 and
  // the reached stage becomes 0.
  clamp(reached_location, 0, location_count, "the reached location");
  const int32_t stages = reached_location < location_count
                             ? static_cast<int32_t>(locations[reached_location].stages.size())
                             : 0;
  clamp(reached_stage, 0, std::max(stages - 1, 0), "the reached stage");
  // With no locations the upper limit would be -1, below the lower one, which std::clamp does not
  // allow; std::max holds it at 0.
  clamp(current_location, 0, std::max(location_count - 1, 0), "the current location");
}

float Profile::GetUpgradeValue(const int& upgrade) const {
  return GetUpgradeValue(*GameLogicConfig::Instance(), upgrade);
}

// The one index picks both the upgrade list and the bonus pair, so it counts in BonusPair order,
// not ChosenBonus order. With bonuses[1] = {3, 2}, upgrade 1 gives the level 2 value of list 1.
float Profile::GetUpgradeValue(const GameFactors& factors, int upgrade) const {
  if (upgrade < 0 || upgrade >= static_cast<int>(bonuses.size())) return 0.0f;
  return factors.UpgradeValue(upgrade, bonuses[static_cast<size_t>(upgrade)].second);
}

GameProfileCreator::GameProfileCreator(std::string base_directory_)
    : ProfileCreator(std::move(base_directory_), "KTPMF", 116) {
  // This comes to 24 bytes per table, so a count of 10 needs at least 240 bytes after the header.
  min_table_bytes = ZantoroTopScore::kMinTableBytes;
}

ProfileBase* GameProfileCreator::CreateProfile() { return new Profile(); }

// Creating a table also makes it ZantoroTopScore::current, as its constructor ends by setting
// that.
TopScore* GameProfileCreator::CreateTopScore() { return new ZantoroTopScore(); }
