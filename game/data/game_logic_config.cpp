/*
 * Loads the game's settings from four XML resources into one object as it is constructed: numeric
 * factors, locations with their stages, key colours and dialogues. The constructor opens the
 * resources one after another and hands each root node, or null when there is none, to a reading
 * step along with the resource's name for the log. A step empties the lists it fills, copies what
 * it needs out of the tree, then logs and replaces unusable values, so a damaged file still leaves
 * a filled-in configuration. Stage titles and dialogue lines are looked up in the GUI's text
 * manager during reading, so that manager must have its texts before construction.
 */
#include "game/data/game_logic_config.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/core/log.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/text.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"

namespace {
// The GUI system itself must already exist here; only an absent text manager is tolerated, and it
// gives an empty text.
std::u16string Text(const std::string& id) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  return texts ? texts->GetText(id) : std::u16string();
}

// The colours that stand in for missing key colours, by chip colour.
const Color kFallbackKeyColors[GameFactors::kMinKeyColors] = {
    {0.93f, 0.33f, 0.24f, 1.0f}, {0.40f, 0.76f, 0.29f, 1.0f}, {0.29f, 0.53f, 0.93f, 1.0f},
    {0.98f, 0.80f, 0.25f, 1.0f}, {0.72f, 0.40f, 0.90f, 1.0f},
};

// A factor that later code divides by or moves with: replaced when it is not above 0.
void KeepPositive(float& value, float safe, const std::string& file, const char* element, const char* attribute) {
  // NaN fails this comparison too, so it is replaced just like 0 or a negative number.
  if (value > 0.0f) return;
  LOG_ERROR("%s: \"%s\" \"%s\" is %g, not above 0; %g is used instead", file.c_str(), element, attribute, value, safe);
  value = safe;
}

// Appends zeros until the list has an entry for every upgrade level. A longer list is left as it
// is, and only a completely empty one is logged.
void PadList(std::vector<float>& list, const std::string& file, const char* what) {
  if (list.size() >= GameFactors::kUpgradeLevels) return;
  if (list.empty()) LOG_ERROR("%s: no upgrade list \"%s\"; every level reads 0", file.c_str(), what);
  list.resize(GameFactors::kUpgradeLevels, 0.0f);
}

// A list of five: 0, 0 (levels 0 and 1 have no effect), then upgrade_1..upgrade_3.
std::vector<float> UpgradeRow(XmlNode* e) {
  return {0.0f, 0.0f, ReadFloatAttribute(e, "upgrade_1", 0.0f), ReadFloatAttribute(e, "upgrade_2", 0.0f),
          ReadFloatAttribute(e, "upgrade_3", 0.0f)};
}

// A goods grant is the goods name and one digit, the level the shop offers, 1 to 4.
bool ValidGrant(const std::string& grant) { return grant.size() >= 2 && grant.back() >= '1' && grant.back() <= '4'; }
}  // namespace

// A level outside the list reads 0, the same as "no effect", so callers need no range check. With
// {0, 0, 10, 20, 30}, level 2 gives 10, while levels -1 and 5 give 0.
float GameFactors::UpgradeValue(const std::vector<float>& list, int level) {
  if (level < 0 || static_cast<size_t>(level) >= list.size()) return 0.0f;
  return list[static_cast<size_t>(level)];
}

// The list number is the position among the "upgrade" elements other than "time" and "mana", as
// ReadFactors stores them. An unknown number reads 0, like an unknown level.
float GameFactors::UpgradeValue(int list, int level) const {
  if (list < 0 || static_cast<size_t>(list) >= upgrade_lists.size()) return 0.0f;
  return UpgradeValue(upgrade_lists[static_cast<size_t>(list)], level);
}

int GameConfigData::StageCount() const {
  int count = 0;
  for (const LocationInfo& location : locations) count += static_cast<int>(location.stages.size());
  return count;
}

// Reads everything first and checks it afterwards. A missing root or element travels on as null,
// so the attribute readers must accept a null element and return the fallback named in the call.
void GameConfigData::ReadFactors(XmlNode* root, const std::string& file) {
  if (!root) LOG_ERROR("%s is missing; the game factors keep their defaults", file.c_str());
  auto element = [&](const char* name) { return root ? root->FindByPath(name) : nullptr; };

  XmlNode* chip = element("chip_factors");
  // The fallback 0 also marks a missing value: KeepPositive below turns a speed or swap time of 0
  // into its safe constant. The acceleration is not checked and may stay 0.
  chip_speed = ReadFloatAttribute(chip, "chip_speed", 0.0f);
  chip_acceleration = ReadFloatAttribute(chip, "chip_acceleration", 0.0f);
  chip_swap_time = ReadFloatAttribute(chip, "chip_swap_time", 0.0f);

  XmlNode* logic = element("game_logic_factors");
  hint_time = ReadFloatAttribute(logic, "hint_time", 0.0f);
  chain_reaction_time = ReadFloatAttribute(logic, "chain_reaction_time", 0.0f);
  ReadVec2Attribute(&level_position, logic, "level_position", Vec2());

  coin_speed = ReadFloatAttribute(element("game_panel_factors"), "coin_speed", 0.0f);

  XmlNode* connection = element("connection_factors");
  lightning_height = ReadFloatAttribute(connection, "lightning_height", 0.0f);
  lightning_time = ReadFloatAttribute(connection, "lightning_time", 0.0f);

  XmlNode* keys = element("key_factors");
  key_y_spread_min = ReadFloatAttribute(keys, "y_spread_min", 0.0f);
  key_y_spread_max = ReadFloatAttribute(keys, "y_spread_max", 0.0f);
  key_y_max = ReadFloatAttribute(keys, "y_max", 0.0f);
  key_speed = ReadFloatAttribute(keys, "speed", 0.0f);

  XmlNode* sand = element("sand_factors");
  XmlNode* columns = sand ? sand->FindAttribute("column_count") : nullptr;
  // A missing attribute takes 128 silently. Text that is not a number becomes 0 through atoi,
  // which the check for fewer than 2 columns below logs and replaces.
  sand_column_count = columns ? std::atoi(columns->value.c_str()) : 128;
  sand_max_diff = ReadFloatAttribute(sand, "max_diff", 0.25f);
  sand_leak_speed = ReadFloatAttribute(sand, "leak_speed", 0.04f);
  sand_mass_speed = ReadFloatAttribute(sand, "mass_speed", 5.0f);
  sand_col_speed = ReadFloatAttribute(sand, "col_speed", 5.0f);
  ReadVec2Attribute(&sand_size, sand, "size", Vec2(700.0f, 30.0f));
  sand_mass = ReadFloatAttribute(sand, "mass", 0.03f);
  sand_dust_speed = ReadFloatAttribute(sand, "dust_speed", 300.0f);
  sand_dust_acceleration = ReadFloatAttribute(sand, "dust_acceleration", 1000.0f);

  // The loop below only appends, so without clearing, a second read would add its rows behind the
  // old ones.
  time_upgrades.clear();
  mana_upgrades.clear();
  upgrade_lists.clear();
  if (XmlNode* upgrade = element("upgrade")) {
    // The order of the elements matters: every list that is not "time" or "mana" is known later
    // only by its position. The sequence time, A, mana, B makes A list 0 and B list 1, so swapping
    // A and B in the file swaps their meaning.
    for (XmlNode* e = upgrade->first_child; e; e = e->next) {
      const std::vector<float> row = UpgradeRow(e);
      // A second "time" or "mana" adds its five values after the first's.
      if (e->name == "time") time_upgrades.insert(time_upgrades.end(), row.begin(), row.end());
      else if (e->name == "mana") mana_upgrades.insert(mana_upgrades.end(), row.begin(), row.end());
      else upgrade_lists.push_back(row);
    }
  }

  // Chips that never move, a swap that divides by 0, a lightning strip of no height.
  KeepPositive(chip_speed, kSafeChipSpeed, file, "chip_factors", "chip_speed");
  KeepPositive(chip_swap_time, kSafeChipSwapTime, file, "chip_factors", "chip_swap_time");
  KeepPositive(lightning_height, kSafeLightningHeight, file, "connection_factors", "lightning_height");
  KeepPositive(lightning_time, kSafeLightningTime, file, "connection_factors", "lightning_time");
  // The sand's columns are spaced by 1 / (count - 1), and levelling repeats until no two
  // neighbours differ by more than max_diff: neither may be 0.
  if (sand_column_count < 2) {
    LOG_ERROR("%s: \"sand_factors\" \"column_count\" is %d, below 2; 128 is used instead", file.c_str(),
              sand_column_count);
    sand_column_count = 128;
  }
  KeepPositive(sand_max_diff, 0.25f, file, "sand_factors", "max_diff");

  PadList(time_upgrades, file, "time");
  PadList(mana_upgrades, file, "mana");
  if (upgrade_lists.size() < kUpgradeListCount) {
    LOG_ERROR("%s: \"upgrade\" holds %zu lists besides \"time\" and \"mana\", not %d; the missing ones read 0",
              file.c_str(), upgrade_lists.size(), static_cast<int>(kUpgradeListCount));
    // The lists added here are empty. The padding loop has to come after this, since it gives them
    // their zeros.
    upgrade_lists.resize(kUpgradeListCount);
  }
  for (std::vector<float>& list : upgrade_lists) PadList(list, file, "further");
}

// Every child of the root becomes a location and every child of a location becomes a stage,
// whatever the element is called. A stage with bad values is repaired and kept, because dropping
// it would shift the index of all stages after it.
void GameConfigData::ReadStages(XmlNode* root, const std::string& file) {
  locations.clear();
  if (!root) {
    LOG_ERROR("%s is missing; the campaign has no locations", file.c_str());
    return;
  }
  for (XmlNode* l = root->first_child; l; l = l->next) {
    LocationInfo location;
    // "start" may repeat: every occurrence is one more comic page, in order.
    for (XmlNode* a = l->first_attribute; a; a = a->next) {
      // Unlike "start", a repeated "minigame" is not collected; the last one wins.
      if (a->name == "start") location.start.push_back(a->value);
      else if (a->name == "minigame") location.minigame = a->value;
    }
    // The location is appended only at the end of the loop body, so the present size is the index
    // it will get. The stage index below works the same way.
    const int location_index = static_cast<int>(locations.size());
    // A location's minigame opens with the map of the location before it.
    if (location_index == 0 && !location.minigame.empty()) {
      LOG_ERROR("%s: location 0 names the minigame \"%s\", but the first location can have none; it is left out",
                file.c_str(), location.minigame.c_str());
      location.minigame.clear();
    }
    for (XmlNode* s = l->first_child; s; s = s->next) {
      StageInfo stage;
      const int stage_index = static_cast<int>(location.stages.size());
      // Names of the attributes present on this stage. They let the checks after the loop tell an
      // attribute that is absent from one that is written as 0.
      std::set<std::string> given;
      auto number = [&](const XmlNode* a) { return std::atoi(a->value.c_str()); };
      // Walks the attributes instead of looking each up by name, because "enable_goods" may occur
      // several times and each occurrence adds a grant.
      for (XmlNode* a = s->first_attribute; a; a = a->next) {
        const std::string name = a->name;
        given.insert(name);
        if (name == "back") stage.back = a->value;
        else if (name == "name") stage.name = a->value;
        else if (name == "text_id") {
          stage.text_id = a->value;
          // The title is looked up once, at load: a text_id of "desert" asks for the text
          // "desert_title".
          stage.title = Text(stage.text_id + "_title");
        } else if (name == "dialog") stage.dialog = a->value;
        else if (name == "time") stage.time = ReadFloatAttribute(s, "time", 0.0f);
        else if (name == "mana") stage.mana = ReadFloatAttribute(s, "mana", 0.0f);
        else if (name.size() == 7 && name.compare(0, 6, "coins_") == 0 && name[6] >= '0' && name[6] <= '3')
          stage.coins[name[6] - '0'] = number(a);
        else if (name == "enable_goods") {
          // For example "bomb3" is kept, while "bomb", "bomb0" and a lone "3" are left out. Only
          // the form is checked here, not whether such goods exist.
          if (ValidGrant(a->value)) {
            stage.enable_goods.push_back(a->value);
          } else {
            LOG_ERROR("%s: location %d, stage %d: the goods grant \"%s\" does not end in a level 1-4; it is left out",
                      file.c_str(), location_index, stage_index, a->value.c_str());
          }
        } else if (name == "keys_count") stage.keys_count = number(a);
        else if (name == "ice") stage.ice = number(a);
        else if (name == "tough") stage.tough = number(a);
        else if (name == "stone") stage.stone = number(a);
        else if (name == "music") stage.music = a->value;
      }

      // The level's clock and mana bar divide by these.
      auto positive = [&](float& value, const char* name, float safe) {
        // Zero, negative, NaN, infinite and missing values all fall through to the replacement;
        // the set of given names only chooses which message is logged. This must run after the
        // attribute loop has filled both the set and the value.
        if (given.count(name) && value > 0.0f && std::isfinite(value)) return;
        if (given.count(name))
          LOG_ERROR("%s: location %d, stage %d: \"%s\" is %g, not a finite number above 0; %g is used instead",
                    file.c_str(), location_index, stage_index, name, value, safe);
        else
          LOG_ERROR("%s: location %d, stage %d: no \"%s\"; %g is used", file.c_str(), location_index, stage_index, name,
                    safe);
        value = safe;
      };
      positive(stage.time, "time", kSafeStageTime);
      positive(stage.mana, "mana", kSafeStageMana);
      for (const char* name : {"coins_0", "coins_1", "coins_2", "coins_3", "keys_count", "ice", "tough", "stone"})
        if (!given.count(name))
          LOG_WARNING("%s: location %d, stage %d: no \"%s\"; 0 is used", file.c_str(), location_index, stage_index,
                      name);
      location.stages.push_back(std::move(stage));
    }
    locations.push_back(std::move(location));
  }
}

void GameConfigData::ReadColors(XmlNode* root, const std::string& file) {
  key_colors.clear();
  XmlNode* list = root ? root->FindByPath("key_colors") : nullptr;
  if (!root) LOG_ERROR("%s is missing", file.c_str());
  else if (!list) LOG_ERROR("%s has no \"key_colors\"", file.c_str());
  for (XmlNode* e = list ? list->first_child : nullptr; e; e = e->next) {
    // Taken by the position this entry will have. The remainder keeps the index inside the table
    // when the file lists more colours than there are stock ones, starting again from the first.
    const Color& fallback = kFallbackKeyColors[key_colors.size() % kMinKeyColors];
    int r = 0, g = 0, b = 0;
    XmlNode* a = e->FindAttribute("color");
    // All three numbers must be read: "255 128" yields only 2 and counts as bad. The bad entry
    // still takes a slot, so the colours after it keep their positions.
    if (!a || std::sscanf(a->value.c_str(), "%d %d %d", &r, &g, &b) != 3) {
      LOG_ERROR("%s: key colour %zu has no \"color\" of three numbers; a stock colour is used", file.c_str(),
                key_colors.size());
      key_colors.push_back(fallback);
      continue;
    }
    // Channels written as 0 to 255 become fractions: "255 128 0" gives 1.0, about 0.502 and 0.0,
    // with full opacity.
    key_colors.emplace_back(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
  }
  // Guarantees at least kMinKeyColors entries. Colours already read stay in place: after two of
  // them, filling starts with the stock colour at index 2. Extra colours are kept.
  if (key_colors.size() < kMinKeyColors) {
    LOG_ERROR("%s: %zu key colours, not %d; stock colours fill the rest", file.c_str(), key_colors.size(),
              kMinKeyColors);
    while (key_colors.size() < kMinKeyColors) key_colors.push_back(kFallbackKeyColors[key_colors.size()]);
  }
}

void GameConfigData::ReadDialogs(XmlNode* root, const std::string& file) {
  dialogs.clear();
  if (!root) {
    LOG_ERROR("%s is missing; there are no dialogues", file.c_str());
    return;
  }
  for (XmlNode* d = root->first_child; d; d = d->next) {
    // Two dialogues of one name add to the same entry.
    DialogInfo& dialog = dialogs[ReadStringAttribute(d, "name", "")];
    for (XmlNode* l = d->first_child; l; l = l->next) {
      DialogLine line;
      line.hero = ReadStringAttribute(l, "hero", "");
      // The attribute holds a text id, not the words themselves; the text found for it is stored
      // as UTF-8.
      line.text = ToUtf8(Text(ReadStringAttribute(l, "text", "")));
      // The heroes are kept without repeats in the order they first speak, across all dialogues
      // sharing the name. Lines by A, B, A give the heroes A, B and three lines.
      bool known = false;
      for (const std::string& hero : dialog.heroes) known = known || hero == line.hero;
      if (!known) dialog.heroes.push_back(line.hero);
      // Moved last, since the hero's name in the line is still needed for the check above.
      dialog.lines.push_back(std::move(line));
    }
  }
}

GameLogicConfig::GameLogicConfig() {
  auto read = [this](const char* name, void (GameConfigData::*step)(XmlNode*, const std::string&)) {
    // The handle lives until the step returns, and the root belongs to its document. A step must
    // therefore copy values and never keep a node pointer.
    XmlHandle resource(name);
    XmlNode* root = resource ? &static_cast<cXmlResource*>(resource.Get())->Document().root : nullptr;
    (this->*step)(root, name);
  };
  // Each step fills members of its own, so none relies on the results of another; only the summary
  // logged at the end needs them all finished.
  read("game_config\\game_factors", &GameConfigData::ReadFactors);
  read("game_config\\stages", &GameConfigData::ReadStages);
  read("game_data\\colors", &GameConfigData::ReadColors);
  read("game_config\\dialogs", &GameConfigData::ReadDialogs);
  LOG_MESSAGE("Game configuration: %zu locations, %d stages, %zu dialogues", locations.size(), StageCount(),
              dialogs.size());
}

GameLogicConfig::~GameLogicConfig() = default;
