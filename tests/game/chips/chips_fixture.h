// A board for the chip tests, on the running program: a grid of cells with connections
// between neighbours and one link per row and per column, a chip pool for it, a profile
// of our own with chosen bonus levels, fixed motion factors, both generators restarted,
// and the board stepped directly at the program's fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/level_resource.h"
#include "engine/core/random.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/timer.h"
#include "engine/render/model_instance.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/chips/chip_states.h"
#include "game/play/level/board/chips/explosion_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/particle_manager.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"
#include "support/game_fixture.h"

namespace chips_test {

constexpr float kSpacing = 50.0f;
constexpr float kSwapTime = 0.2f;
constexpr float kLightningTime = 0.3f;
constexpr float kChipSpeed = 400.0f;

class ChipsTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_FLOAT_EQ(cTimerManager::Instance()->GetFrameTime(), game_test::kFrameSeconds);
    GameFactors& f = *GameLogicConfig::Instance();
    saved_factors = f;
    f.chip_speed = kChipSpeed;
    f.chip_acceleration = 0.0f;
    f.chip_swap_time = kSwapTime;
    f.lightning_time = kLightningTime;
    saved_profile = Profile::current;
    Profile::current = &profile;
    SetOwned(0, 0, 0);
    GameplayRandom().Reset();
    GlobalRandom().Reset();
    ExplosionManager::Instance()->Clear();
    Selector::Instance()->cascade_requested = false;
    // A flask that never fills: no bonus, sound or trophy of its own in the chip tests.
    GamePanel* panel = GamePanel::Instance();
    saved_capacity = panel->mana_capacity;
    panel->mana_capacity = 1e9f;
    panel->mana = 0.0f;
  }
  void TearDown() override {
    ChipManager::Instance()->StartLevel(StageInfo{}, 0);
    ChipManager::Instance()->refill_enabled = false;
    ExplosionManager::Instance()->Clear();
    CellManager::Instance()->BuildCells({}, 0, Vec2(512, 384));
    GamePanel::Instance()->mana_capacity = saved_capacity;
    GamePanel::Instance()->mana = 0.0f;
    Profile::current = saved_profile;
    static_cast<GameFactors&>(*GameLogicConfig::Instance()) = saved_factors;
    GameFixture::TearDown();
  }

  // Owned levels of the simple, cross and discard bonuses.
  void SetOwned(int simple, int cross, int discard) {
    profile.bonuses.assign(Profile::kLevelPairs, LevelPair{0, 0});
    profile.bonuses[0] = {simple, simple};
    profile.bonuses[1] = {cross, cross};
    profile.bonuses[2] = {discard, discard};
  }

  // A w x h grid, cell index = row * w + column, rows upwards, `spacing` apart.
  void BuildGrid(int w, int h, const StageInfo& stage = StageInfo{}, std::vector<CellRecord> records = {}) {
    width = w;
    if (records.empty())
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
          records.push_back(CellRecord{200.0f + c * spacing, 200.0f + r * spacing, 0, 0, 0, 0, 0, 0});
    ChipManager::Instance()->StartLevel(stage, static_cast<int>(records.size()));
    ChipManager::Instance()->refill_enabled = true;
    const Vec2 centre = board_centre.x >= 0 ? board_centre
                                            : Vec2(200.0f + (w - 1) * spacing / 2, 200.0f + (h - 1) * spacing / 2);
    CellManager::Instance()->BuildCells(records, stage.keys_count, centre);
    std::vector<ConnectionRecord> connections;
    auto connect = [&](int a, int b) { connections.push_back(ConnectionRecord{a, b, {0, 0}, {0, 0}, 0}); };
    std::vector<std::vector<uint32_t>> links;
    for (int r = 0; r < h; ++r) {
      links.emplace_back();
      for (int c = 0; c < w; ++c) {
        links.back().push_back(r * w + c);
        if (c + 1 < w) connect(r * w + c, r * w + c + 1);
      }
    }
    for (int c = 0; c < w; ++c) {
      links.emplace_back();
      for (int r = 0; r < h; ++r) {
        links.back().push_back(r * w + c);
        if (r + 1 < h) connect(r * w + c, (r + 1) * w + c);
      }
    }
    ConnectionManager::Instance()->Load(connections);
    LinkManager::Instance()->Load(links);
    CellManager::Instance()->BuildNeighbours();
  }
  Cell* CellAt(int index) { return CellManager::Instance()->cells[index]; }
  Cell* CellAt(int column, int row) { return CellAt(row * width + column); }

  // The refill's chip for the cell: saved sets and special rolls apply.
  static Chip* SpawnAt(Cell* cell, int colour) {
    const float at[2] = {cell->x, cell->y};
    return ChipManager::Instance()->Spawn(cell, at, &colour);
  }
  // A shown, idle chip of the colour on the cell.
  Chip* Put(Cell* cell, int colour) {
    const float at[2] = {cell->x, cell->y};
    Chip* chip = ChipManager::Instance()->Spawn(cell, at, &colour);
    chip->SetAttribute(kAttrColour, colour);
    chip->Refresh();
    return chip;
  }
  // Every cell filled with colours that make no run: (column + 2 x row) mod 5 differs along
  // rows and columns for three in a row.
  void FillWithoutRuns() {
    for (int i = 0; i < static_cast<int>(CellManager::Instance()->cells.size()); ++i)
      Put(CellAt(i), (i % width + 2 * (i / width)) % 5);
  }

  // One board frame: the chips (and their blasts), then the explosion marks.
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      ChipManager::Instance()->Update();
      ExplosionManager::Instance()->Update();
    }
  }
  // Marks the chip as a match or a hit of the reason would, and scores it.
  static void MarkAndScore(Chip* chip, int reason) {
    chip->marked = true;
    chip->destroy_reason = reason;
    chip->Score();
  }
  static size_t SoundEntries() { return cSoundManager::Instance()->GetEntryCount(); }
  static float Mana() { return GamePanel::Instance()->mana; }

  Profile profile;
  Profile* saved_profile = nullptr;
  GameFactors saved_factors;
  float saved_capacity = 1.0f;
  int width = 0;
  float spacing = kSpacing;
  Vec2 board_centre{-1.0f, -1.0f};  // the cells' own centre unless set
};

}  // namespace chips_test
