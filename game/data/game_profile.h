// The game's profile: everything the campaign keeps about one player between sessions. The
// selected profile is the current one (Profile::current), which the whole game reads and
// changes in place; ProfileManager::SaveAll writes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/framework/profile.h"

struct GameFactors;

// {offered, owned}: the shop level of one goods. Owned is 0 while never offered, 1 once
// offered (no effect yet), 2-4 for the tiers bought.
using LevelPair = std::pair<int32_t, int32_t>;

// Indexes of the boost level pairs, by goods.
enum BoostIndex : int { kBoostCoins = 0, kBoostClock = 1, kBoostMana = 2, kBoostScroll = 3, kBoostCrystals = 4 };

// The three bombs are counted in two orders, and the two must never be mixed: the bonus
// level pairs (and the further upgrade lists) go point, linear, discard; the bonuses chosen
// into the shop's slots go linear, point, discard.
enum BonusPair : int { kBonusPairPoint = 0, kBonusPairLinear = 1, kBonusPairDiscard = 2 };
enum ChosenBonus : int { kChosenBonusLinear = 0, kChosenBonusPoint = 1, kChosenBonusDiscard = 2 };
BonusPair BonusPairOf(ChosenBonus bonus);
ChosenBonus ChosenBonusOf(BonusPair pair);

class Profile : public ProfileBase {
 public:
  static constexpr int kLevelPairs = 5;     // per pair vector
  static constexpr int kTrophies = 10;      // by TrophyKind
  static constexpr int kHintBits = 28;      // by tutorial hint id
  static constexpr int kTotemTypes = 5;     // chosen totems are 0-4
  static constexpr int kChosenBonuses = 3;  // chosen bonuses are 0-2
  static constexpr int kMaxLevel = 4;       // owned levels are 0-4
  static constexpr int kMaxMedal = 3;       // medals and trophy grades are 0-3

  // The selected profile; null when no profile is selected.
  static Profile* current;

  // Whether the configuration turns developer values on ("developer_mode" = "true"). Off
  // by default; no name turns it on.
  static bool DeveloperMode();

  Profile();
  ~Profile() override;

  // Becomes the current profile, then loads its file (or writes it when it does not read).
  void Activate() override;
  void SaveData(cStream& out) override;
  // Reads the body; a body that does not read whole leaves the defaults and answers false
  // (the file is then rewritten). Fixed-size lists come back at their sizes and stored
  // values outside their ranges are corrected, each with a log line.
  bool LoadData(cStream& in) override;
  // Stores the name; in developer mode a new name starts from the developer values.
  void SetName(const std::u16string& name_) override;
  // Writes the profile file (the main menu and the minigames call it when they open).
  virtual bool SaveFile();

  // The defaults; the developer values on top in developer mode. Dialogues seen stay.
  void Reset();

  // Further upgrade list `upgrade` at the owned level of bonus pair `upgrade`; 0 when the
  // list or the level is missing.
  float GetUpgradeValue(const int& upgrade) const;
  float GetUpgradeValue(const GameFactors& factors, int upgrade) const;

  int32_t reserved_pair[2] = {0, 0};
  bool developer = false;  // not stored
  int32_t current_location = 0;
  int32_t reached_location = 0;  // the number of locations when the campaign is done
  int32_t reached_stage = 0;
  int32_t spell_free_streak = 0;
  int32_t spells_this_level = 0;
  int32_t coins_collected = 0;
  std::vector<int32_t> won_levels;         // level keys, each once
  std::map<int32_t, int32_t> best_medals;  // level key -> medal 0-3
  int32_t reserved_int = 0;
  bool intro_shown = false;
  bool replaying = false;         // not stored
  std::vector<int32_t> trophies;  // kTrophies grades 0-3
  int32_t coins = 0;
  int32_t total_score = 0;
  std::vector<LevelPair> boosts;   // by BoostIndex
  std::vector<LevelPair> bonuses;  // by BonusPair
  std::vector<LevelPair> totems;   // by totem type
  std::vector<std::string> reserved_strings;
  std::vector<int32_t> chosen_totems;   // totem types
  std::vector<int32_t> chosen_bonuses;  // ChosenBonus values
  std::vector<bool> hint_bits;          // kHintBits
  std::map<std::string, bool> dialogs_seen;
  std::map<std::string, bool> minigames_done;

 private:
  // Sizes and ranges after a load; logs every correction.
  void Normalise();
};

// The game's creator: Profile and ZantoroTopScore under the list header "KTPMF" 116.
class GameProfileCreator : public ProfileCreator {
 public:
  explicit GameProfileCreator(std::string base_directory_);
  ProfileBase* CreateProfile() override;
  TopScore* CreateTopScore() override;
};
