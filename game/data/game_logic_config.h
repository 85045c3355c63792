// The game's tuning values and the description of the campaign: the board's motion and
// timing factors, the sand and key-flight factors, the upgrade lists, the key colours, the
// locations with their stages, and the dialogues. Read once, on first use, from
// "game_config\game_factors", "game_config\stages", "game_data\colors" and
// "game_config\dialogs"; read-only afterwards.
//
// Each file has one wrapping element; its children are the file's entries. Values that
// later code divides by or indexes with are checked as they are read: a bad one is logged
// with its file (and location and stage) and replaced by a safe value. A stage is never
// dropped, since its place gives its level key, its level and its page on the map.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/singleton.h"

class XmlNode;

// The further upgrade lists (the "upgrade" children other than "time" and "mana") count by
// their order in the file. The first three follow the profile's bonus pairs.
enum UpgradeList : int {
  kUpgradePointExplosion = 0,   // simple-bomb radius; the explosion totem by its level
  kUpgradeLinearExplosion = 1,  // cross-bomb ray length
  kUpgradeColorDiscard = 2,     // discard radius; the discard totem by its level
  kUpgradeCrystals = 3,         // key spawn bonus
  kUpgradeListCount = 4,        // the lists the code indexes
};

// Everything the board, the panel and the sand read of "game_config\game_factors" and
// "game_data\colors". Tests and tools may fill one by hand.
struct GameFactors {
  // An upgrade list holds one value per owned level 0-4; levels 0 and 1 read 0.
  static constexpr int kUpgradeLevels = 5;
  static constexpr int kMinKeyColors = 5;  // indexed by chip colour 0-4

  float chip_speed = 0.0f;
  float chip_acceleration = 0.0f;
  float chip_swap_time = 0.0f;
  float hint_time = 0.0f;
  float chain_reaction_time = 0.0f;
  Vec2 level_position;

  std::vector<float> time_upgrades;
  std::vector<float> mana_upgrades;
  std::vector<std::vector<float>> upgrade_lists;  // by UpgradeList, then by owned level

  std::vector<Color> key_colors;  // by chip colour

  float coin_speed = 0.0f;
  float lightning_height = 0.0f;
  float lightning_time = 0.0f;

  int32_t sand_column_count = 128;
  float sand_max_diff = 0.25f;
  float sand_leak_speed = 0.04f;
  float sand_mass_speed = 5.0f;
  float sand_col_speed = 5.0f;
  Vec2 sand_size = Vec2(700.0f, 30.0f);
  float sand_mass = 0.03f;
  float sand_dust_speed = 300.0f;
  float sand_dust_acceleration = 1000.0f;

  float key_y_spread_min = 0.0f;
  float key_y_spread_max = 0.0f;
  float key_y_max = 0.0f;
  float key_speed = 0.0f;

  // The list's value at an owned level; 0 for a level the list does not hold.
  static float UpgradeValue(const std::vector<float>& list, int level);
  // Further upgrade list `list` at `level`; 0 when either is missing.
  float UpgradeValue(int list, int level) const;
};

struct StageInfo {
  std::string back;      // "backgrounds\<back>\<back>"
  std::string name;      // "levels\<name>"
  std::string text_id;   // also the key of "dialogue seen" in the profile
  std::string dialog;    // key of GameLogicConfig::dialogs
  std::u16string title;  // text of text_id + "_title"
  float time = 0.0f;     // seconds, > 0
  float mana = 0.0f;     // > 0
  int32_t coins[4] = {};
  std::vector<std::string> enable_goods;  // goods name + level digit 1-4, in file order
  int32_t keys_count = 0;
  int32_t ice = 0;
  int32_t tough = 0;
  int32_t stone = 0;
  std::string music;  // "audio\music\<music>"
};

struct LocationInfo {
  std::vector<std::string> start;  // comic pages shown when the location begins
  std::vector<StageInfo> stages;
  std::string minigame;  // "minigame_0".."minigame_4", empty for none
};

struct DialogLine {
  std::string hero;
  std::string text;  // localized, UTF-8
};

struct DialogInfo {
  std::vector<std::string> heroes;  // distinct speakers in order of first appearance
  std::vector<DialogLine> lines;
};

// The configuration as read, without the singleton: GameLogicConfig is one of these, and
// tests read their own fixtures into one.
struct GameConfigData : GameFactors {
  // Values that replace bad or missing ones.
  static constexpr float kSafeStageTime = 120.0f;
  static constexpr float kSafeStageMana = 100.0f;
  static constexpr float kSafeChipSpeed = 400.0f;
  static constexpr float kSafeChipSwapTime = 0.2f;
  static constexpr float kSafeLightningHeight = 20.0f;
  static constexpr float kSafeLightningTime = 0.35f;

  // Level key of a stage: location x 1000 + stage.
  static int LevelKey(int location, int stage) { return location * 1000 + stage; }

  std::vector<Color> GetKeyColors() const { return key_colors; }
  std::vector<std::vector<float>> GetUpgradeLists() const { return upgrade_lists; }
  int StageCount() const;

  // One step per resource; `root` is the document element, `file` names the resource in
  // log lines. A null root is a missing resource: logged, and the defaults stay (padded
  // where later code indexes them).
  void ReadFactors(XmlNode* root, const std::string& file);
  void ReadStages(XmlNode* root, const std::string& file);
  void ReadColors(XmlNode* root, const std::string& file);
  void ReadDialogs(XmlNode* root, const std::string& file);

  std::vector<LocationInfo> locations;
  std::map<std::string, DialogInfo> dialogs;
};

class GameLogicConfig : public Singletone<GameLogicConfig>, public GameConfigData {
 public:
  // Reads "game_config\game_factors", "game_config\stages", "game_data\colors" and
  // "game_config\dialogs", in that order, each released before the next is opened.
  GameLogicConfig();
  ~GameLogicConfig() override;
};
