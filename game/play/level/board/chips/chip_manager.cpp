/*
 * Keeps a level's chips in a pool that is reused instead of rebuilt. StartLevel makes one chip per
 * cell and lists every index as free; Spawn takes one, resets it, attaches it to the cell and
 * gives it its specials; Update puts the index back once the chip is free and released. Reshuffle
 * links to Spawn through saved_sets: it stores the attributes of the chips it removes, and later
 * spawns draw from those sets before any new special is rolled. The constructor also registers the
 * manager as the board's current chip source.
 */
#include "game/play/level/board/chips/chip_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/delete_all.h"
#include "engine/core/random.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_system.h"
#include "engine/render/model_instance.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_bomb.h"
#include "game/play/level/board/chips/chip_explosion.h"
#include "game/play/level/board/chips/chip_items.h"
#include "game/play/level/board/chips/chip_tuning.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/gameplay_random.h"

namespace {
// The highlight is a ring 300 units across, kWaveWidth on each side of its peak. 1280 is the
// diagonal of 1024 by 768, so the peak reaches the farthest corner as the time runs out.
constexpr float kWaveSeconds = 1.5f;
constexpr float kWaveWidth = 150.0f;
constexpr float kScreenDiagonal = 1280.0f;

const char* const kResidentSounds[] = {
    "audio\\game\\chip_ice_destroy", "audio\\game\\chip_tough_destroy", "audio\\game\\powerup_simple",
    "audio\\game\\powerup_linear",   "audio\\game\\powerup_discard",
};

// The mark matters as well as the state: DestroyChip sets it before scoring, so a struck chip no
// longer counts as idle here.
bool IdleOnBoard(const Chip* chip) { return chip->shown && !chip->marked && chip->StateId() == kChipIdle; }
}  // namespace

ChipManager::ChipManager() {
  prototypes[kProtoMain] = new ChipMain();
  prototypes[kProtoKey] = new ChipKey();
  prototypes[kProtoIce] = new ChipIce();
  prototypes[kProtoTough] = new ChipTough();
  prototypes[kProtoBomb] = new ChipBomb();

  if (ModelInstance* chip_model = GUISystem::FindModel("chips\\chips\\i_chip")) chip_model->ComputeBounds(chip_bounds);

  for (const char* name : kResidentSounds) sounds.emplace_back(name);

  const FormHandle glow("chips\\crystals_glow");
  for (int k = 1; k <= 5; ++k) {
    ChipModelGroup& group = glow_groups[k - 1];
    const char tag[] = {'_', char('0' + k), '_', '\0'};  // "_1_".."_5_"
    group.LoadTagged(glow, tag);
    group.SetAnimationLoop("main", true);
    group.Play("main");
  }
  // AddModel skips a null model, and the tracks bind only to models already in the group, so the
  // model has to be added first.
  crystal_group.AddModel(GUISystem::FindModel("chips\\chips_2\\w_chip_crystal_sfx_01"));
  crystal_group.LoadAlphaTracks(FormHandle("chips\\chips_2"));

  // With no time left, the first Update ends this wave; until then StartWave does nothing.
  wave_running = true;
  wave_time = 0.0f;
  BoardChipSource::current = this;
}

ChipManager::~ChipManager() {
  // Only its own registration is withdrawn, so a manager that has registered since stays in place.
  if (BoardChipSource::current == this) BoardChipSource::current = nullptr;
  DeleteAllAndClear(explosions);
  // At exit the cells may be gone already: the chips leave them alone.
  for (Chip* chip : pool) chip->cell = nullptr;
  DeletePool();
  for (ChipItem*& p : prototypes) {
    delete p;
    p = nullptr;
  }
}

// The free list holds indices into the pool, so both must be emptied together. Saved sets and
// blasts are left to the caller.
void ChipManager::DeletePool() {
  DeleteAllAndClear(pool);
  for (Chip*& p : previews) {
    delete p;
    p = nullptr;
  }
  free_list.clear();
}

// Stones have no entry, because a stone is a value of the colour attribute and not an attribute of
// its own.
SpecialCount* ChipManager::CountOf(int attribute) {
  switch (attribute) {
    case kAttrKey: return &key;
    case kAttrTough: return &tough;
    case kAttrIce: return &ice;
    default: return nullptr;
  }
}

void ChipManager::StartLevel(const StageInfo& stage, int cell_count) {
  // Blasts go before the pool, since a cross blast is created with a pointer to its bomb chip.
  DeleteAllAndClear(explosions);
  saved_sets.clear();
  DeletePool();
  all_idle = true;
  cell_count = std::max(0, cell_count);
  pool.resize(static_cast<size_t>(cell_count));
  free_list.resize(static_cast<size_t>(cell_count));
  for (int i = 0; i < cell_count; ++i) {
    pool[i] = new Chip(false);
    free_list[i] = i;
  }
  const float origin[2] = {0.0f, 0.0f};
  const int colour = 0;
  for (Chip*& p : previews) {
    p = new Chip(true);
    p->Reset(origin, &colour);
  }
  // The counts are set after the old chips are deleted and the new ones built, so the level starts
  // from zero whatever those steps did to them.
  stone = {0, 0, stage.stone, 0};
  ice = {0, 0, stage.ice, 0};
  tough = {0, 0, stage.tough, 0};
  key = {0, 0, stage.keys_count, 0};
  key.bonus = static_cast<int>(chip_tuning::UpgradeValue(kUpgradeCrystals, chip_tuning::OwnedBoost(kBoostCrystals)));
}

// The previews become null here, which makes ShowSwapHint and DrawPreview do nothing until
// StartLevel builds new ones.
void ChipManager::Clear() {
  DeleteAllAndClear(pool);
  for (Chip*& p : previews) {
    delete p;
    p = nullptr;
  }
  free_list.clear();
}

void ChipManager::Update() {
  ++frame;
  wave_time -= cTimerManager::Instance()->GetFrameTime();
  // The wave ends with its time, whether or not the board is drawn: a new one may start
  // from then on, and starting one takes a number from the generator.
  if (wave_time <= 0.0f) wave_running = false;
  all_idle = true;
  any_reshuffling = false;
  // Walking by index and reading the size again each time keeps the loop valid if the pool grows
  // during a chip's Update.
  for (size_t i = 0; i < pool.size(); ++i) {
    Chip* chip = pool[i];
    chip->Update(true);
    if (chip->free && chip->released) {
      const int index = static_cast<int>(i);
      // A chip stays free over many frames, so its index is looked up first; a duplicate would
      // hand the same chip to two cells.
      if (std::find(free_list.begin(), free_list.end(), index) == free_list.end()) free_list.push_back(index);
    } else {
      all_idle = all_idle && chip->StateId() == kChipIdle;
      any_reshuffling = any_reshuffling || chip->StateId() == kChipReshuffling;
    }
  }
  for (Chip* p : previews)
    if (p) p->Update(true);
  // A finished blast is erased without advancing i, because the next one slides into its place.
  for (size_t i = 0; i < explosions.size();) {
    if (explosions[i]->Update()) {
      ++i;
    } else {
      delete explosions[i];
      explosions.erase(explosions.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void ChipManager::DrawChips() {
  // Half way through, p is 0.5 and front is 490. A chip 640 from the origin gets h = 1, the peak;
  // at 565 and at 715 it gets 0.5, and at 490 or 790 nothing.
  const float p = std::clamp((kWaveSeconds - wave_time) / kWaveSeconds, 0.0f, 1.0f);
  const float front = kScreenDiagonal * p - kWaveWidth;
  for (Chip* chip : pool) {
    if (!chip->shown) continue;
    chip->Draw();
    if (wave_running) {
      const float dx = chip->X() - wave_origin.x, dy = chip->Y() - wave_origin.y;
      float h = std::clamp((std::sqrt(dx * dx + dy * dy) - front) / kWaveWidth, 0.0f, 2.0f);
      // Folds the range 1 to 2 back down, so the highlight rises and falls evenly around the peak.
      if (h > 1.0f) h = 2.0f - h;
      chip->RenderHighlight(h);
    }
  }
}

void ChipManager::DrawPreview() {
  for (Chip* p : previews)
    if (p && p->shown) p->Draw();
}

Chip* ChipManager::AllocateChip() {
  // A new chip is not put on the free list; Update adds its index once it is free and released.
  // Indices stay valid because single chips are never removed from the pool.
  if (free_list.empty()) {
    pool.push_back(new Chip(false));
    return pool.back();
  }
  const int index = free_list.back();
  free_list.pop_back();
  return pool[index];
}

// Falls with the square of the number present: 50 for none, 33 for one, 16 for two, 9 for three,
// and 0 from ten on through integer division.
int ChipManager::CountChance(const SpecialCount& c) {
  if (c.limit - c.count <= 0) return 0;
  return std::max(0, 100 / (c.count * c.count + 2));
}

// The limit is checked against the total, not the present count. Without a bonus the chance stays
// at 99 up to four keys, then drops to 83 at five and 50 at nine.
int ChipManager::KeyChance(const SpecialCount& c) {
  if (c.limit - c.total <= 0) return 0;
  return std::min(99, (c.bonus + 500) / (c.count + 1));
}

BoardChip* ChipManager::SpawnChip(Cell* cell, const float position[2], const int* colour) {
  return Spawn(cell, position, colour);
}

// Returns null while refilling is off, so callers must check. A chip with the reshuffle colour
// skips both the saved sets and the rolls.
Chip* ChipManager::Spawn(Cell* cell, const float position[2], const int* colour) {
  if (!refill_enabled) return nullptr;
  Chip* chip = AllocateChip();
  chip->Reset(position, colour);
  if (cell) cell->AttachChip(chip);
  chip->SetShown(true);
  if (chip->Colour() == kColourReshuffle) {
    chip->SetAttribute(kAttrColour, kColourReshuffle);
    chip->Refresh();
    return chip;
  }
  RandomGenerator& random = GameplayRandom();
  // Each saved set is used once, in random order, and brings its own specials, so nothing is
  // rolled on top of it.
  if (!saved_sets.empty()) {
    const size_t r = static_cast<size_t>(random.Next()) % saved_sets.size();
    chip->SetAttributes(saved_sets[r].data());
    saved_sets.erase(saved_sets.begin() + static_cast<std::ptrdiff_t>(r));
    chip->Refresh();
    return chip;
  }
  // All chances are taken before the first roll, so a special set below cannot alter the later
  // chances of the same spawn.
  const int stone_chance = CountChance(stone), ice_chance = CountChance(ice), tough_chance = CountChance(tough);
  const int key_chance = KeyChance(key);
  // The roll stands apart from the attribute tests so that it is made whatever layers the chip
  // has; this keeps the use of the gameplay generator steady.
  const bool stone_rolled = random.NextChance(static_cast<unsigned>(stone_chance));
  if (stone_rolled && chip->attributes[kAttrKey] == 0 && chip->attributes[kAttrIce] == 0 &&
      chip->attributes[kAttrTough] == 0)
    chip->SetAttribute(kAttrColour, kColourStone);
  if (chip->Colour() != kColourStone) {
    if (key_chance != 0 && random.NextChance(static_cast<unsigned>(key_chance))) chip->SetAttribute(kAttrKey, 1);
    // Ice is rolled only after the tough roll fails, so at most one of the two shells is added
    // here, though either may come with a key.
    if (random.NextChance(static_cast<unsigned>(tough_chance))) {
      chip->SetAttribute(kAttrTough, 1);
    } else if (random.NextChance(static_cast<unsigned>(ice_chance))) {
      chip->SetAttribute(kAttrIce, 1);
    }
  }
  chip->Refresh();
  return chip;
}

// With equal false it finds the first chip whose attribute differs from value. Chips without a
// cell or not idle are passed over.
Chip* ChipManager::FindChip(int attribute, int value, bool equal) const {
  if (attribute < 0 || attribute >= kAttrCount) return nullptr;
  for (Chip* chip : pool) {
    if (!chip->cell || chip->StateId() != kChipIdle) continue;
    if ((chip->attributes[attribute] == value) == equal) return chip;
  }
  return nullptr;
}

// Mode 0 recolours the chips and saves nothing. Modes from 1 up save each idle chip's attributes
// for Spawn; from 2 up stones, tough shells and ice are stripped from the sets, and mode 3 may
// also add bombs.
void ChipManager::Reshuffle(int mode) {
  any_reshuffling = true;
  std::vector<int> bombs;
  if (chip_tuning::OwnedBonus(kBonusPairLinear) > 1) bombs.push_back(kBombCross);
  if (chip_tuning::OwnedBonus(kBonusPairDiscard) > 1) bombs.push_back(kBombDiscard);
  if (chip_tuning::OwnedBonus(kBonusPairPoint) > 1) bombs.push_back(kBombSimple);
  RandomGenerator& random = GameplayRandom();

  if (mode == 0) {
    for (Chip* chip : pool) {
      // A chip that scores, moves or is being blasted finishes where it is.
      if (!chip->free && !IdleOnBoard(chip)) continue;
      chip->SetAttribute(kAttrColour, kColourReshuffle);
      chip->StartReshuffle();
    }
    return;
  }
  // The saved set is edited directly, so the counts are lowered by hand. Going from three ice
  // chips to two raises CountChance from 9 to 16.
  auto lose_one = [](SpecialCount& c, bool total) {
    c.count = std::max(0, c.count - 1);
    if (total) c.total = std::max(0, c.total - 1);
  };
  for (Chip* chip : pool) {
    if (!IdleOnBoard(chip)) continue;
    saved_sets.emplace_back(chip->attributes, chip->attributes + kAttrCount);
    chip->StartReshuffle();
    std::vector<int>& set = saved_sets.back();
    if (mode >= 2) {
      if (set[kAttrColour] == kColourStone) {
        set[kAttrColour] = random.Next() % 5;
        lose_one(stone, true);
      }
      if (set[kAttrTough] != 0) {
        set[kAttrTough] = 0;
        lose_one(tough, true);
      }
      if (set[kAttrIce] != 0) {
        set[kAttrIce] = 0;
        lose_one(ice, true);
      }
    }
    // The draw is made only in mode 3 with a bomb kind available; about one set in ten gets a
    // bomb.
    if (mode == 3 && !bombs.empty() && random.Next() % 10 == 0)
      set[kAttrBomb] = bombs[static_cast<size_t>(random.Next()) % bombs.size()];
  }
}

// The previews copy only position and colour, so layers such as ice do not show. Both are set up
// before either starts to move.
void ChipManager::ShowSwapHint(Connection* connection) {
  if (!connection || !previews[0] || !previews[1]) return;
  Cell* a_cell = connection->GetCell(0);
  Cell* b_cell = connection->GetCell(1);
  if (!a_cell || !b_cell || !a_cell->chip || !b_cell->chip) return;
  const BoardChip* ends[2] = {a_cell->chip, b_cell->chip};
  const MotionPath* paths[2] = {connection->GetPath(a_cell, b_cell), connection->GetPath(b_cell, a_cell)};
  for (int i = 0; i < 2; ++i) {
    Chip* p = previews[i];
    p->SetShown(true);
    const Vec2 at = ends[i]->GetPosition();
    p->SetPosition(Vec3(at.x, at.y, 0.0f));
    p->SetAttribute(kAttrColour, ends[i]->GetColour());
    p->Refresh();
  }
  for (int i = 0; i < 2; ++i) previews[i]->StartUnswap(paths[i]);
}

void ChipManager::StartWave() {
  if (wave_running) return;
  wave_running = true;
  wave_time = kWaveSeconds;
  wave_origin = Vec3(0.0f, static_cast<float>(Random() % 768), 0.0f);
}

void ChipManager::StartKeyGlow() {
  for (Chip* chip : pool)
    if (chip->shown) chip->StartKeyGlow(0.0f);
}

void ChipManager::RefreshIdle() {
  all_idle = true;
  for (Chip* chip : pool) all_idle = all_idle && chip->StateId() == kChipIdle;
}

void ChipManager::StopShaking(int) {
  for (Chip* chip : pool) chip->SetAnimationLoop("shake", false);
}

// The mark and the reason are set before Score runs, and the mark makes a second call on the same
// chip return false.
bool ChipManager::DestroyChip(Chip* chip) {
  if (!chip || !chip->shown || chip->StateId() != kChipIdle || chip->marked) return false;
  chip->marked = true;
  chip->destroy_reason = kDestroySpell;
  chip->Score();
  return true;
}

// The list owns the blasts; Update deletes each one when its own Update returns false.
void ChipManager::AddSimpleExplosion(const float centre[2], float radius) {
  explosions.push_back(new ChipExplosionSimple(centre, radius));
}

void ChipManager::AddCrossExplosion(Chip* bomb, float radius) {
  explosions.push_back(new ChipExplosionCross(bomb, radius));
}

void ChipManager::AddDiscardExplosion(int colour, const float centre[2], float radius) {
  explosions.push_back(new ChipExplosionDiscard(colour, centre, radius));
}
