// Golden pictures of the level in the phases the other level pictures leave out: a tutorial
// hint over the board, a combo popup, the in-game menu over the frozen level, a board
// without moves and the time running out.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/gui/gui_static.h"
#include "engine/render/model_instance.h"
#include "game/framework/options_window.h"
#include "platform/dinput.h"
#include "tests/game/level/level_fixture.h"
#include "tests/game/screens/labels.h"

namespace level_test {
namespace {

class LevelScreensTest : public LevelTest {
 protected:
  void TearDown() override {
    GamePanel* panel = GamePanel::Instance();
    if (panel->menu->visible) panel->menu->SetFormState(GameForm::kHidden);
    for (GameForm* popup : panel->combo_popups)
      if (popup) popup->SetFormState(GameForm::kHidden);
    LevelTest::TearDown();
  }
  void Play() {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
    ASSERT_TRUE(StepUntilSettled(600));
  }
  void Picture(const char* name) {
    MoveCursor(1010, 10);
    Step(2);
    EXPECT_TRUE(Golden(Screen(), name));
  }
};

// The first two tutorial hints the level raises itself: the key to bring down (the help
// text and an arrow) and the first swap (the help text and the "click here" frame).
TEST_F(LevelScreensTest, TheTutorialHintsOverTheBoard) {
  struct Case {
    int hint;
    const char* golden;
    bool click_here_frame;
  };
  const Case cases[] = {{1, "level_hint_key", false}, {0, "level_hint_swap", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    if (&c != cases) {
      TearDown();
      SetUp();
    }
    Stage().keys_count = 1;
    profile->hint_bits[static_cast<size_t>(c.hint)] = false;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StepUntil([&] { return logic->IsHintShown() && logic->help && logic->help->IsWorking(); }, 1200));
    ASSERT_NE(logic->click_here, nullptr);
    EXPECT_EQ(logic->click_here->FindChild("click_here_window")->visible, c.click_here_frame);
    Step(20);
    Picture(c.golden);
  }
}

// Where it starts and where an arrow over it sends it, the help text stays on the screen,
// clear of the arrow.
TEST_F(LevelScreensTest, TheHelpTextStaysOnTheScreenClearOfTheArrow) {
  const Vec3 targets[] = {{400.0f, 300.0f, 0.0f}, {400.0f, 150.0f, 0.0f}, {400.0f, 620.0f, 0.0f}};
  for (const Vec3& at : targets) {
    SCOPED_TRACE(testing::Message() << "target " << at.x << "," << at.y);
    logic->ShowHint(13, false, &at);
    Frames(2);
    ModelInstance* panel = logic->help->FindChild("game_help_window")->visual.GetModel();
    ModelInstance* arrow = logic->click_here->FindChild("arrow_left")->visual.GetModel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(arrow, nullptr);
    const BoundingBox& p = panel->bounds.world;
    EXPECT_GE(p.min.x, 0.0f);
    EXPECT_LE(p.max.x, 1024.0f);
    EXPECT_GE(p.min.y, 0.0f);
    EXPECT_LE(p.max.y, 768.0f);
    const BoundingBox& a = arrow->bounds.world;
    const bool covered = a.min.x < p.max.x && p.min.x < a.max.x && a.min.y < p.max.y && p.min.y < a.max.y;
    EXPECT_FALSE(covered) << "arrow " << a.min.y << ".." << a.max.y << ", panel " << p.min.y << ".." << p.max.y;
    logic->HideHints();
    Frames(10);
  }
}

TEST_F(LevelScreensTest, AComboPopupOverTheBoard) {
  Play();
  GamePanel* panel = GamePanel::Instance();
  panel->ShowCombo(6);
  GameForm* popup = panel->current_popup;
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(StepUntil([&] { return popup->IsWorking(); }, 100));
  Picture("level_combo");
}

TEST_F(LevelScreensTest, TheInGameMenuOverTheFrozenLevel) {
  Play();
  platform_testing::SendKey(DIK_ESCAPE, true);
  Step();
  platform_testing::SendKey(DIK_ESCAPE, false);
  Step();
  GamePanel* panel = GamePanel::Instance();
  ASSERT_TRUE(panel->IsOptionsShown());
  ASSERT_TRUE(StepUntil([&] { return panel->menu->IsWorking(); }, 100));
  EXPECT_TRUE(screens_test::LabelsFit(panel->menu));
  Picture("level_game_menu");
}

// A board recoloured so that no swap makes a line: colours step by one along a row and by
// two up a column, so no colour comes twice within three cells of a line. The level says
// so and reshuffles.
TEST_F(LevelScreensTest, TheNoMoreMovesMessage) {
  Play();
  std::set<int> xs, ys;
  for (Cell* cell : CellManager::Instance()->cells) {
    xs.insert(static_cast<int>(std::lround(cell->x)));
    ys.insert(static_cast<int>(std::lround(cell->y)));
  }
  auto index = [](const std::set<int>& values, float v) {
    return static_cast<int>(std::distance(values.begin(), values.find(static_cast<int>(std::lround(v)))));
  };
  for (Cell* cell : CellManager::Instance()->cells) {
    auto* chip = static_cast<Chip*>(cell->GetChip());
    if (!cell->IsPlayed() || !chip) continue;
    chip->SetAttribute(kAttrColour, (index(xs, cell->x) + 2 * index(ys, cell->y)) % 5);
    chip->Refresh();
  }
  ASSERT_TRUE(LinkManager::Instance()->NoMovesLeft()) << "the recoloured board has a move";
  Selector* selector = Selector::Instance();
  selector->no_moves_due = true;
  ASSERT_TRUE(StepUntil([&] { return selector->no_moves_form->IsWorking(); }, 200));
  Step(10);
  Picture("level_no_moves");
}

TEST_F(LevelScreensTest, TheTimeIsUpMessage) {
  Stage().time = 5.0f;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Failed; }, 1500));
  ASSERT_TRUE(StepUntil([&] { return logic->level_screen->failed_message->IsWorking(); }, 200));
  EXPECT_EQ(logic->GetState(), GameLogicState::LevelFailed);
  Picture("level_time_up");
}

}  // namespace
}  // namespace level_test
