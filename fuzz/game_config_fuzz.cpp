// The game's configuration as the program reads it at start-up: the first byte chooses the
// file (by its value modulo 4: 0 the game factors, 1 the stages, 2 the key colours, 3 the
// dialogues), the rest is the document, parsed by the XML reader and handed to the game's
// reader. Whatever the document holds, what is read is safe to use: every value the level
// divides by is above 0, every list the code indexes holds its entries, and no location
// before the second names a minigame.
#include <cmath>
#include <cstdlib>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "fuzz/fuzz_support.h"
#include "game/data/game_logic_config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

namespace {
bool Positive(float value) { return value > 0.0f; }

void CheckFactors(const GameConfigData& c) {
  if (!Positive(c.chip_speed) || !Positive(c.chip_swap_time) || !Positive(c.lightning_height) ||
      !Positive(c.lightning_time) || !Positive(c.sand_max_diff) || c.sand_column_count < 2)
    std::abort();
  if (c.time_upgrades.size() < GameFactors::kUpgradeLevels || c.mana_upgrades.size() < GameFactors::kUpgradeLevels)
    std::abort();
  if (c.upgrade_lists.size() < kUpgradeListCount) std::abort();
  for (const auto& list : c.upgrade_lists)
    if (list.size() < GameFactors::kUpgradeLevels) std::abort();
  // Out-of-range lookups read 0 rather than past a list.
  for (int list : {-1, 0, static_cast<int>(kUpgradeListCount), 1 << 30})
    for (int level : {-1, 0, 4, 5, 1 << 30}) {
      volatile float v = c.UpgradeValue(list, level);
      (void)v;
    }
}

void CheckStages(const GameConfigData& c) {
  int count = 0;
  for (size_t l = 0; l < c.locations.size(); ++l) {
    const LocationInfo& location = c.locations[l];
    if (l == 0 && !location.minigame.empty()) std::abort();
    fuzz::Touch(location.start);
    for (const StageInfo& stage : location.stages) {
      if (!Positive(stage.time) || !Positive(stage.mana) || !std::isfinite(stage.time)) std::abort();
      for (const std::string& grant : stage.enable_goods)
        if (grant.empty() || grant.back() < '1' || grant.back() > '4') std::abort();
      fuzz::Touch(stage.name);
      ++count;
    }
  }
  if (c.StageCount() != count) std::abort();
}

void CheckColors(const GameConfigData& c) {
  if (c.GetKeyColors().size() < GameFactors::kMinKeyColors) std::abort();
}

void CheckDialogs(const GameConfigData& c) {
  for (const auto& [name, dialog] : c.dialogs) {
    fuzz::Touch(name);
    // Every speaker of a line is among the dialogue's heroes, each named once.
    for (const DialogLine& line : dialog.lines) {
      size_t found = 0;
      for (const std::string& hero : dialog.heroes) found += hero == line.hero;
      if (found != 1) std::abort();
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int file = data[0] % 4;
  ResourceSource source;
  source.stream.Reset(fuzz::NewMemoryStream(data + 1, size - 1));
  cXmlResource resource("fuzz\\game_config", source);
  resource.AddRef();
  XmlNode* root = &resource.Document().root;
  GameConfigData config;
  switch (file) {
    case 0:
      config.ReadFactors(root, "fuzz\\game_factors");
      CheckFactors(config);
      break;
    case 1:
      config.ReadStages(root, "fuzz\\stages");
      CheckStages(config);
      break;
    case 2:
      config.ReadColors(root, "fuzz\\colors");
      CheckColors(config);
      break;
    default:
      config.ReadDialogs(root, "fuzz\\dialogs");
      CheckDialogs(config);
      break;
  }
  resource.Release();
  return 0;
}
