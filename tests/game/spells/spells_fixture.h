// The spells on a level of the harness: totem levels of the test's profile, a totem chosen
// as the panel chooses it, clicks on the board's chips and the spell followed through its
// form to the strike and the end.
#pragma once

#include <vector>

#include "game/framework/options_window.h"
#include "game/play/level/board/spell.h"
#include "tests/game/level/level_fixture.h"

namespace spells_test {

inline Chip* ChipOf(const Cell* cell) { return static_cast<Chip*>(cell->GetChip()); }
// One attribute of the cell's chip changed as the developer keys change it.
inline void Change(Cell* cell, int attribute, int value) {
  ChipOf(cell)->SetAttribute(attribute, value);
  ChipOf(cell)->Refresh();
}

class SpellsTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    profile->totems.assign(Profile::kLevelPairs, LevelPair{0, 0});
    selector = Selector::Instance();
  }
  void TearDown() override {
    if (GamePanel* panel = GamePanel::instance) {
      panel->selected_totem_type = -1;
      if (panel->IsOptionsShown()) panel->menu->SetFormState(GameForm::kHidden);
    }
    LevelTest::TearDown();
  }

  void Own(int type, int level) { profile->totems[static_cast<size_t>(type)] = {level, level}; }
  // The first stage started and played until its board rests.
  void StartResting() {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400)) << "phase " << Phase();
    ASSERT_TRUE(Rest());
  }
  bool Rest(int limit = 600) {
    return StepUntil(
        [&] {
          ChipManager::Instance()->RefreshIdle();
          return selector->IsIdle() && ChipManager::Instance()->all_idle && CellManager::Instance()->AllSettled() &&
                 !CellManager::Instance()->HasEmpty();
        },
        limit);
  }
  // The totem chosen on the panel; the selector takes it up in the next frame.
  void Choose(int type) {
    GamePanel::Instance()->selected_totem_type = type;
    Step();
  }
  Spell* SpellOf(int type) { return selector->spells[static_cast<size_t>(type)]; }
  // The played cells holding idle plain gems (no key, ice, iron or stone), in board order.
  std::vector<Cell*> IdleCells() {
    std::vector<Cell*> out;
    for (Cell* cell : CellManager::Instance()->cells) {
      if (!cell->IsPlayed() || !cell->HasIdleChip()) continue;
      const BoardChip* chip = cell->GetChip();
      if (chip->GetAttribute(kAttrKey) == 0 && chip->GetAttribute(kAttrTough) == 0 &&
          chip->GetAttribute(kAttrIce) == 0 && chip->GetColour() < 5)
        out.push_back(cell);
    }
    return out;
  }
  void ClickOn(const Cell* cell) { ClickGui(ChipAt(cell)); }
  static void RightClick() {
    platform_testing::SendMouseButton(1, true);
    Frames();
    platform_testing::SendMouseButton(1, false);
    Frames();
  }
  // Frames until the spell's strike has run (its form began to disappear).
  bool StepToStrike(Spell* spell, int limit = 400) {
    return StepUntil([&] { return spell->last_form_state == GameForm::kDisappearing || !spell->armed; }, limit) &&
           spell->armed;
  }
  bool StepToEnd(int limit = 600) {
    return StepUntil([&] { return selector->current_spell == nullptr; }, limit);
  }

  Selector* selector = nullptr;
};

}  // namespace spells_test
