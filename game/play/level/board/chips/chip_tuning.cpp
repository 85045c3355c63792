/*
 * Reads the settings from the configuration and the owned levels from the current profile at each
 * call, so a changed value counts from the next call on.
 */
#include "game/play/level/board/chips/chip_tuning.h"

#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"

namespace chip_tuning {
namespace {
const GameLogicConfig& Config() { return *GameLogicConfig::Instance(); }

// An entry outside the list counts as level 0, so a profile with fewer pairs needs no special
// care.
int OwnedOf(const std::vector<LevelPair>& pairs, int entry) {
  if (entry < 0 || entry >= static_cast<int>(pairs.size())) return 0;
  return pairs[entry].second;
}
}  // namespace

float ChipSpeed() { return Config().chip_speed; }
float ChipAcceleration() { return Config().chip_acceleration; }
float ChipSwapTime() { return Config().chip_swap_time; }
float LightningTime() { return Config().lightning_time; }
float SandMass() { return Config().sand_mass; }

int OwnedBonus(int entry) { return Profile::current ? OwnedOf(Profile::current->bonuses, entry) : 0; }
int OwnedBoost(int entry) { return Profile::current ? OwnedOf(Profile::current->boosts, entry) : 0; }

float UpgradeValue(int list, int level) { return Config().UpgradeValue(list, level); }

// Cross, entry 1, owned at level 3 reads list 1 at level 3.
float BonusUpgradeValue(int entry) { return UpgradeValue(entry, OwnedBonus(entry)); }
}  // namespace chip_tuning
