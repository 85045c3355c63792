// Golden pictures of the chips as the board draws them: every colour, the stone, keys,
// ice, tough shells and each bomb kind in each of its variants; and the bombs' three
// clips ("appear", "working" and "disappear").
#include <gtest/gtest.h>

#include "chips_fixture.h"
#include "game/play/level/board/chips/chip_bomb.h"

namespace {
using chips_test::ChipsTest;

// Draws the chips, the previews and the marks where the level screen will.
class BoardView : public GUIWindow {
 public:
  using GUIWindow::GUIWindow;
  bool Render() override {
    if (!visible) return false;
    ChipManager::Instance()->DrawChips();
    ChipManager::Instance()->DrawPreview();
    ExplosionManager::Instance()->Render();
    return true;
  }
};

class ChipPicturesTest : public ChipsTest {
 protected:
  void SetUp() override {
    ChipsTest::SetUp();
    // Only the board is drawn: the menu and the logo step aside.
    for (GUIWindow* w : User()->children) {
      if (w->visible) hidden.push_back(w);
      w->SetVisible(false);
    }
    Window("game_logic_window")->SetVisible(true);
    view = new BoardView("chips_test_view", Window("chip_window"));
    ChipManager::Instance()->wave_running = false;
    spacing = 70.0f;
    board_centre = Vec2(512.0f, 384.0f);
  }
  void TearDown() override {
    delete view;
    Window("game_logic_window")->SetVisible(false);
    for (GUIWindow* w : hidden) w->SetVisible(true);
    ChipsTest::TearDown();
  }
  // The board and the program advance together.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      Frames();
    }
  }
  Chip* Make(int column, int row, int colour, int key = 0, int tough = 0, int ice = 0, int bomb = 0) {
    Chip* chip = Put(CellAt(column, row), colour);
    const int values[kAttrCount] = {colour, key, tough, ice, bomb};
    for (int a = 0; a < kAttrCount; ++a) chip->SetAttribute(a, values[a]);
    chip->Refresh();
    return chip;
  }

  std::vector<GUIWindow*> hidden;
  BoardView* view = nullptr;
};

TEST_F(ChipPicturesTest, EveryChipKindAndOverlay) {
  BuildGrid(8, 5);
  for (int c = 0; c < 5; ++c) {
    Make(c, 4, c);           // plain
    Make(c, 3, c, 1);        // a key
    Make(c, 2, c, 0, 0, 1);  // ice
    Make(c, 1, c, 0, 1, 0);  // a tough shell
    Make(c, 0, c, 1, 0, 1);  // a key under ice
  }
  Make(5, 4, kColourStone);
  Make(6, 4, kColourStone);
  Make(7, 4, 4, 1, 1, 0);  // a key in a tough shell
  // The bombs in their three variants: the profile's level when a chip's bomb layer is made
  // picks its variant.
  for (int v = 0; v < 3; ++v) {
    SetOwned(2 + v, 2 + v, 2 + v);
    Make(5 + v, 3, 0, 0, 0, 0, kBombSimple);
    Make(5 + v, 2, 1, 0, 0, 0, kBombCross);
    Make(5 + v, 1, 2, 0, 0, 0, kBombDiscard);
  }
  Make(5, 0, 3, 0, 0, 1, kBombSimple);  // a bomb under ice
  Make(6, 0, 1, 0, 1, 0, kBombCross);   // a bomb in a tough shell
  Make(7, 0, 2, 0, 1, 1);               // ice on a tough shell
  Run(40);
  EXPECT_TRUE(Golden(Screen(), "../../game/chips/golden/board"));
}

TEST_F(ChipPicturesTest, ABombsAppearWorkingAndDisappearClips) {
  SetOwned(3, 3, 3);
  BuildGrid(3, 3);
  const int kinds[3] = {kBombSimple, kBombCross, kBombDiscard};
  std::vector<Chip*> working;
  for (int r = 0; r < 3; ++r) working.push_back(Make(1, r, r, 0, 0, 0, kinds[r]));
  Run(40);
  std::vector<Chip*> appearing;
  for (int r = 0; r < 3; ++r) appearing.push_back(Make(0, r, r, 0, 0, 0, kinds[r]));
  for (int r = 0; r < 3; ++r) {
    Cell* cell = CellAt(2, r);
    const float at[2] = {cell->x, cell->y};
    auto* kind = static_cast<ChipBombKind*>(static_cast<ChipBomb*>(working[r]->layers[kSlotBomb])->Kind(kinds[r]));
    ExplosionManager::Instance()->AddItem(at, kind->CopyForExplosion());
  }
  Run(4);
  for (Chip* chip : appearing) {
    auto* bomb = static_cast<ChipBomb*>(chip->layers[kSlotBomb]);
    EXPECT_TRUE(static_cast<ChipBombKind*>(bomb->current_kind)->appearing);
  }
  for (Chip* chip : working)
    EXPECT_FALSE(static_cast<ChipBombKind*>(static_cast<ChipBomb*>(chip->layers[kSlotBomb])->current_kind)->appearing);
  EXPECT_EQ(ExplosionManager::Instance()->entries.size(), 3u) << "the copies still disappear";
  EXPECT_TRUE(Golden(Screen(), "../../game/chips/golden/bomb_clips"));
  Run(100);
  EXPECT_TRUE(ExplosionManager::Instance()->IsEmpty()) << "and are gone when \"disappear\" has played";
}
}  // namespace
