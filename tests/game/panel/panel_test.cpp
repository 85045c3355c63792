// The level panel's start, clock and counters: the goal of a level without keys, the
// upgrade factors, the medal stages one per frame, the time-ending alarm, keys beyond the
// goal, the flask display and Escape opening the in-game menu.
#include <gtest/gtest.h>

#include "engine/core/sound/sound_manager.h"
#include "engine/render/animation_state.h"
#include "game/framework/options_window.h"
#include "game/panel/panel_fixture.h"
#include "game/play/level/board/cell.h"
#include "platform/dinput.h"
#include "platform/testing/input.h"

namespace panel_test {
namespace {

// Starts the level with a chosen profile, goal or upgrade list, then moves the clock, the keys and
// the mana by direct calls and reads the panel's fields and texts. Update takes the seconds to
// add, so a test can jump to any moment of the level, and a step of 0 lets the panel react without
// time passing. The upgrade lists are shared config and are put back after the test. The goal
// count belongs to the shared CellManager, so the tests that change it set it back to 0
// themselves.
class LevelPanelTest : public PanelTest {
 protected:
  void TearDown() override {
    GameLogicConfig::Instance()->time_upgrades = saved_time;
    GameLogicConfig::Instance()->mana_upgrades = saved_mana;
    PanelTest::TearDown();
  }
  void SetUp() override {
    PanelTest::SetUp();
    saved_time = GameLogicConfig::Instance()->time_upgrades;
    saved_mana = GameLogicConfig::Instance()->mana_upgrades;
  }
  bool AlarmPlaying() { return cSoundManager::Instance()->IsPlaying(panel->time_ending_sound); }
  std::vector<float> saved_time, saved_mana;
};

TEST_F(LevelPanelTest, ALevelWithoutGoalKeysHasAGoalOfOneHundred) {
  CellManager::Instance()->goal_count = 0;
  StartLevel();
  EXPECT_EQ(panel->goal, 100);
  EXPECT_EQ(PanelText("keys_left"), "0");
  EXPECT_EQ(PanelText("keys_center"), "/");
  EXPECT_EQ(PanelText("keys_right"), "100");

  // A real goal count is taken as it is; the 100 replaces only a count of 0.
  CellManager::Instance()->goal_count = 7;
  StartLevel();
  EXPECT_EQ(panel->goal, 7);
  CellManager::Instance()->goal_count = 0;
}

TEST_F(LevelPanelTest, UpgradeFactorsScaleTimeAndManaAndAnEntryOfZeroLeavesThem) {
  GameLogicConfig* config = GameLogicConfig::Instance();
  // The number owned is the index into the list: 2 owned finds 1.5, and 120 s become 180 s. For
  // mana the factor divides the capacity, so 2.0 turns 100 into 50 and a flask fills sooner.
  config->time_upgrades = {0.0f, 0.0f, 1.5f, 0.0f, 2.0f};
  config->mana_upgrades = {0.0f, 0.0f, 2.0f, 0.0f, 4.0f};
  struct Case {
    int owned;
    float time;
    float mana;
  };
  for (const Case c : {Case{0, 120.0f, 100.0f}, Case{1, 120.0f, 100.0f}, Case{2, 180.0f, 50.0f},
                       Case{3, 120.0f, 100.0f}, Case{4, 240.0f, 25.0f}}) {
    SCOPED_TRACE(c.owned);
    // Both boosts get the same count, so one case reads the same place in both lists.
    profile->boosts[kBoostClock].second = c.owned;
    profile->boosts[kBoostMana].second = c.owned;
    StartLevel();
    EXPECT_FLOAT_EQ(panel->time_limit, c.time);
    EXPECT_FLOAT_EQ(panel->mana_capacity, c.mana);
  }
  // A list without entries (no "upgrade" element) is a factor of 1 too.
  config->time_upgrades.clear();
  config->mana_upgrades.clear();
  StartLevel();
  EXPECT_FLOAT_EQ(panel->time_limit, 120.0f);
  EXPECT_FLOAT_EQ(panel->mana_capacity, 100.0f);
}

TEST_F(LevelPanelTest, TheStartTakesScoreAndCoinsFromTheProfile) {
  profile->total_score = 12345;
  profile->coins = 42;
  StartLevel();
  EXPECT_EQ(panel->score, 12345);
  EXPECT_EQ(PanelText("score"), "12345");
  EXPECT_EQ(PanelText("coins_number"), "42");
  EXPECT_EQ(PanelText("level_name"), "Lantern Lane");
}

TEST_F(LevelPanelTest, SeveralThresholdsInOneFrameAdvanceOneMedalStagePerFrame) {
  StartLevel();
  // The stage is -1 until the first threshold is passed, which sets the first medal apart from no
  // medal.
  EXPECT_EQ(panel->timer_stage, -1);
  // Past 11/12 of the time in one step: the stages still pass one by one.
  panel->Update(stage.time * 0.95f);
  EXPECT_EQ(panel->timer_stage, 0);
  // The second 4 shows that the stage stops there however many frames follow.
  for (int expected : {1, 2, 3, 4, 4}) {
    panel->Update(0.0f);
    EXPECT_EQ(panel->timer_stage, expected);
  }
  EXPECT_FALSE(panel->time_up);
  // 114 s and 120 s more would make 234 s, but the clock is held at the limit of 120 s.
  panel->Update(stage.time);
  EXPECT_TRUE(panel->time_up);
  EXPECT_FLOAT_EQ(panel->elapsed, stage.time) << "the clock stops at the limit";
}

TEST_F(LevelPanelTest, TheAlarmStartsOnceAtElevenTwelfthsAndStopsAtTheEndOnHideAndOnTheNextStart) {
  ASSERT_TRUE(panel->time_ending_sound) << "audio\\game\\time_ending is missing";
  auto run_to_alarm = [&] {
    StartLevel();
    panel->Update(stage.time * 0.9f);  // below 11/12
    // The stages pass one per frame, so these empty steps let them catch up with the 108 s; they
    // stop at 3 because the last threshold is at 110 s.
    for (int i = 0; i < 5; ++i) panel->Update(0.0f);
    EXPECT_EQ(panel->timer_stage, 3);
    EXPECT_FALSE(panel->alarm_started);
    // 2.4 s more make 110.4 s, just past the threshold, so the stage and the alarm change in this
    // very frame.
    panel->Update(stage.time * 0.02f);  // past 11/12
    EXPECT_EQ(panel->timer_stage, 4);
    EXPECT_TRUE(panel->alarm_started);
    EXPECT_TRUE(AlarmPlaying());
  };
  auto settle = [&] { Frames(1); };  // the sound manager drops stopped entries

  run_to_alarm();
  panel->StopLevelEffects();
  settle();
  EXPECT_FALSE(AlarmPlaying()) << "level end";

  // The alarm is started afresh before each way of stopping it, or the later checks would find it
  // already silent.
  run_to_alarm();
  panel->Hide();
  settle();
  EXPECT_FALSE(AlarmPlaying()) << "hide";

  run_to_alarm();
  panel->StartLevel(stage);
  settle();
  EXPECT_FALSE(AlarmPlaying()) << "next start";
  // The flag has to be cleared with the sound, or the next level would take its alarm as already
  // played.
  EXPECT_FALSE(panel->alarm_started);
}

TEST_F(LevelPanelTest, KeysBeyondTheGoalKeepCountingAndTheLevelStaysComplete) {
  CellManager::Instance()->goal_count = 3;
  StartLevel();
  GameItem key;
  key.kind = GameItem::kGoalKey;
  for (int i = 1; i <= 5; ++i) {
    panel->OnChipEvent(key);
    EXPECT_EQ(panel->keys, i);
    // The level is complete from the third key on, and the fourth and fifth must not undo it.
    EXPECT_EQ(panel->level_complete, i >= 3) << i;
  }
  EXPECT_EQ(PanelText("keys_left"), "5");
  EXPECT_EQ(PanelText("keys_right"), "3");
  // A new start has to clear the completion, or the next level would begin as won.
  StartLevel();
  EXPECT_FALSE(panel->level_complete);
  CellManager::Instance()->goal_count = 0;
}

TEST_F(LevelPanelTest, TheFlaskFollowsTheManaAtTwelveFramesASecondAndARestartClimbsFromTheStart) {
  StartLevel();
  ASSERT_NE(panel->flask, nullptr) << "colba_full has no model";
  // Once the panel is working its flask runs the clip "main".
  ASSERT_TRUE(FramesUntil([this] { return panel->panel_form->GetFormState() == GameForm::kWorking; }));
  panel->Update(kDt);
  ASSERT_FALSE(panel->start_pending);
  EXPECT_EQ(panel->flask->current, "main");
  // The flask shows its level by its place in the clip, so the clip's length is the reading of a
  // full flask.
  const float range = static_cast<float>(panel->flask->clips[panel->flask->current].end -
                                         panel->flask->clips[panel->flask->current].start);
  // One step is 12 * 0.02 = 0.24 of the clip; a very short clip would reach its end too soon to
  // tell a step from a jump.
  ASSERT_GT(range, 2.0f);
  panel->mana = panel->mana_capacity;
  // A drain of 0 takes no mana but still moves the display one step towards it.
  panel->DrainMana(0.0f);
  EXPECT_NEAR(panel->flask->time, 12.0f * kDt, 1e-4f) << "one frame's step towards the full flask";

  // A thousand steps could cover 240 units of the clip; the time must stop at the clip's end and
  // not run past it.
  for (int i = 0; i < 1000; ++i) panel->DrainMana(0.0f);
  EXPECT_FLOAT_EQ(panel->flask->time, range);
  panel->DrainMana(-1000000.0f);
  // The jump back and the first step happen in the same call, so the time reads 0.24 and not 0.
  EXPECT_NEAR(panel->flask->time, 12.0f * kDt, 1e-4f) << "restarted from its first frame";
}

TEST_F(LevelPanelTest, EscapeOpensTheInGameMenu) {
  StartLevel();
  ASSERT_FALSE(panel->IsOptionsShown());
  platform_testing::SendKey(DIK_ESCAPE, true);
  Frames(1);
  // The key is still held down here, and the panel sees it in its own Update, which the test has
  // to call.
  panel->Update(kDt);
  EXPECT_TRUE(panel->IsOptionsShown());
  GameForm* menu = panel->menu;
  ASSERT_TRUE(FramesUntil([menu] { return menu->IsWorking(); }));
  // Let go before the menu is closed, so that a held key cannot act on the panel again.
  platform_testing::SendKey(DIK_ESCAPE, false);
  Frames(1);

  // "back_to_game" closes it.
  GUIWindow* back = Find(menu, "back_to_game");
  ASSERT_NE(back, nullptr);
  back->FireEvent("on_click");
  ASSERT_TRUE(FramesUntil([menu] { return !menu->visible; }));
  EXPECT_FALSE(panel->IsOptionsShown());
}

TEST_F(LevelPanelTest, ExitToMenuClosesTheMenuAndAsksTheCampaignToLeave) {
  StartLevel();
  panel->OnMenuButton(nullptr);
  GUIWindow* exit = Find(panel->menu, "exit_to_menu");
  ASSERT_NE(exit, nullptr);
  exit->FireEvent("on_click");
  // The request reaches the campaign at once, while the menu still needs some frames to close.
  EXPECT_EQ(logic->state, GameLogicState::ExitToMenu);
  ASSERT_TRUE(FramesUntil([this] { return !panel->menu->visible; }));
}

TEST_F(LevelPanelTest, TheHintFormStartsHidden) {
  EXPECT_FALSE(panel->hint_form->visible);
  EXPECT_EQ(panel->hint_form->GetFormState(), GameForm::kHidden);
  GUIWindow* text = panel->hint_form->FindChild("icons_popup_text");
  ASSERT_NE(text, nullptr) << "the hover text moves into the hint form";
  // Find searches the whole tree below the panel, so this shows that the text was moved and not
  // copied.
  EXPECT_EQ(Find(panel->panel_form, "icons_popup_text"), nullptr);
}

}  // namespace
}  // namespace panel_test
