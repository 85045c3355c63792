// The totems and the in-game menu in a played level: the first charge's tutorial stops the
// clock until the spell's target is taken, a damaged totem list or a flask without
// capacity leave play running, and the menu freezes the level, toggles full screen and
// leaves the level.
#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/render/render_settings.h"
#include "game/framework/options_window.h"
#include "platform/dinput.h"
#include "platform/testing/input.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

class LevelTotemsTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    for (auto& totem : profile->totems) totem.second = 2;
  }
  void TearDown() override {
    GamePanel* panel = GamePanel::Instance();
    if (panel->menu->visible) panel->menu->SetFormState(GameForm::kHidden);
    panel->UncheckTotems();
    LevelTest::TearDown();
  }
  // Into play, with the first fill landed and the board at rest.
  void Play() {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
    ASSERT_TRUE(StepUntilSettled(600));
  }
  int LitButtons() {
    int lit = 0;
    for (GUIWindow* button : GamePanel::Instance()->totem_buttons) lit += button && button->visible;
    return lit;
  }
  static void Press(GUIWindow* button) {
    button->SetProperty("checked", "true");
    button->FireEvent("on_click");
  }
};

TEST_F(LevelTotemsTest, TheFirstChargeStopsTheClockUntilTheTotemTutorialEnds) {
  profile->hint_bits[25] = false;
  profile->hint_bits[27] = false;
  profile->chosen_totems = {2};
  Play();
  GamePanel* panel = GamePanel::Instance();
  Selector* selector = Selector::Instance();
  panel->mana = panel->mana_capacity * 0.25f;
  Step();
  ASSERT_EQ(logic->GetState(), GameLogicState::TotemHint);
  EXPECT_FALSE(selector->input_enabled);
  const float stopped = panel->elapsed;
  Step(30);
  EXPECT_FLOAT_EQ(panel->elapsed, stopped);
  EXPECT_EQ(Phase(), LevelPhase::Play) << "the board goes on";

  // The press shows the second hint at a chip that is no key chip; only that cell counts.
  Press(panel->totem_buttons[0]);
  EXPECT_TRUE(profile->hint_bits[27]);
  EXPECT_EQ(logic->GetState(), GameLogicState::TotemHint);
  ASSERT_NE(selector->tutorial_target, nullptr);
  ASSERT_NE(selector->tutorial_target->GetChip(), nullptr);
  EXPECT_NE(selector->tutorial_target->GetChip()->GetAttribute(kAttrKey), 1);
  EXPECT_TRUE(selector->input_enabled);
  EXPECT_EQ(panel->SelectedTotemType(), 2);
  // While the second hint is up the selection cannot change.
  panel->totem_buttons[0]->SetProperty("checked", "false");
  panel->totem_buttons[0]->FireEvent("on_click");
  EXPECT_EQ(*panel->totem_buttons[0]->GetProperty("checked"), "true");
  EXPECT_EQ(panel->SelectedTotemType(), 2);
  Step(30);
  EXPECT_FLOAT_EQ(panel->elapsed, stopped);

  // The spell takes its target: back to the level, and the clock runs again.
  panel->EndTotemHint();
  EXPECT_EQ(logic->GetState(), GameLogicState::Level);
  EXPECT_EQ(selector->tutorial_target, nullptr);
  Step(5);
  EXPECT_GT(panel->elapsed, stopped);
}

TEST_F(LevelTotemsTest, ADamagedTotemListOrAFlaskWithoutCapacityLeavesTheLevelRunning) {
  profile->chosen_totems = {7, -1, 2, 3, 1, 4, 0};
  Play();
  GamePanel* panel = GamePanel::Instance();
  panel->mana = panel->mana_capacity;
  Step(3);
  EXPECT_EQ(LitButtons(), 5);
  EXPECT_EQ(Phase(), LevelPhase::Play);

  panel->mana_capacity = 0.0f;
  panel->mana = 10.0f;
  const float elapsed = panel->elapsed;
  Step(3);
  EXPECT_EQ(panel->charged_slots, 0);
  EXPECT_EQ(LitButtons(), 0);
  EXPECT_EQ(Phase(), LevelPhase::Play);
  EXPECT_GT(panel->elapsed, elapsed);
}

TEST_F(LevelTotemsTest, ALevelStartsWithThePlayersInputOnWhateverTheLastOneLeft) {
  // A level that ended during the totem tutorial left the input off.
  Selector::Instance()->input_enabled = false;
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Selector::Instance()->input_enabled);
}

class InGameMenuTest : public LevelTotemsTest {
 protected:
  GUIWindow* MenuChild(const char* name) { return GamePanel::Instance()->menu->FindChild(name); }
  void OpenWithEscape() {
    platform_testing::SendKey(DIK_ESCAPE, true);
    Step();
    platform_testing::SendKey(DIK_ESCAPE, false);
    Step();
  }
};

TEST_F(InGameMenuTest, HoldsOnlyControlsThatHandTheInputBack) {
  GameOptions* menu = GamePanel::Instance()->menu;
  for (const char* name : {"back_to_game", "help_button", "full_screen", "exit_to_menu"})
    EXPECT_NE(menu->FindChild(name), nullptr) << name;
  // The options dialog's own ending buttons would close it without giving the input back.
  for (const char* name : {"ok_btn", "cancel_btn", "defaults_btn"}) EXPECT_EQ(menu->FindChild(name), nullptr) << name;
}

TEST_F(InGameMenuTest, EscapeFreezesTheLevelAndBackToGameGivesItsInputBack) {
  Play();
  GamePanel* panel = GamePanel::Instance();
  GameOptions* menu = panel->menu;
  OpenWithEscape();
  ASSERT_TRUE(panel->IsOptionsShown());
  EXPECT_EQ(menu->parent->captured_child, menu);
  const float elapsed = panel->elapsed;
  const unsigned frame = ChipManager::Instance()->Frame();
  Step(20);
  EXPECT_FLOAT_EQ(panel->elapsed, elapsed);
  EXPECT_EQ(ChipManager::Instance()->Frame(), frame);

  MenuChild("back_to_game")->FireEvent("on_click");
  ASSERT_TRUE(StepUntil([&] { return !menu->visible; }, 100));
  EXPECT_NE(menu->parent->captured_child, menu);
  Step(3);
  EXPECT_GT(panel->elapsed, elapsed);
  // The board takes clicks again.
  Cell* cell = nullptr;
  for (Cell* c : CellManager::Instance()->cells)
    if (c->IsPlayed() && c->HasIdleChip() && c->GetChip()->GetColour() != kColourStone &&
        c->GetChip()->GetAttribute(kAttrIce) == 0) {
      cell = c;
      break;
    }
  ASSERT_NE(cell, nullptr);
  ClickGui(ChipAt(cell));
  EXPECT_EQ(Selector::Instance()->SelectedCell(), cell);
}

TEST_F(InGameMenuTest, FullScreenSwitchesFromInsideTheMenuAndTheLevelGoesOn) {
  Play();
  GamePanel* panel = GamePanel::Instance();
  panel->OnMenuButton(nullptr);
  ASSERT_TRUE(StepUntil([&] { return panel->menu->IsWorking(); }, 100));
  GUIWindow* box = MenuChild("full_screen");
  const bool saved = g_video_fullscreen;
  for (const char* wanted : {"true", "false"}) {
    SCOPED_TRACE(wanted);
    box->SetProperty("checked", wanted);
    box->FireEvent("on_click");
    EXPECT_EQ(g_video_fullscreen, std::string(wanted) == "true");
    EXPECT_EQ(App()->IsFullScreen(), std::string(wanted) == "true") << "switched inside the click";
    Step(2);
    EXPECT_TRUE(panel->IsOptionsShown());
    EXPECT_EQ(Phase(), LevelPhase::Play);
  }
  g_video_fullscreen = saved;
  MenuChild("back_to_game")->FireEvent("on_click");
  ASSERT_TRUE(StepUntil([&] { return !panel->menu->visible; }, 100));
  const float elapsed = panel->elapsed;
  Step(3);
  EXPECT_GT(panel->elapsed, elapsed);
}

TEST_F(InGameMenuTest, ExitToMenuLeavesTheLevel) {
  Play();
  GamePanel* panel = GamePanel::Instance();
  panel->OnMenuButton(nullptr);
  ASSERT_TRUE(StepUntil([&] { return panel->menu->IsWorking(); }, 100));
  MenuChild("exit_to_menu")->FireEvent("on_click");
  EXPECT_EQ(logic->GetState(), GameLogicState::ExitToMenu);
  EXPECT_FALSE(panel->active);
  EXPECT_EQ(logic->level_screen->GetFormState(), GameForm::kDisappearing);
  // The menu returns once the campaign's fade has covered the screen.
  EXPECT_TRUE(StepUntil([&] { return logic->GetState() == GameLogicState::ReturnToMenu; }, 100));
  ASSERT_TRUE(StepUntil([&] { return !logic->level_screen->visible && !panel->menu->visible; }, 100));
  EXPECT_NE(panel->menu->parent->captured_child, panel->menu);
}

}  // namespace
}  // namespace level_test
