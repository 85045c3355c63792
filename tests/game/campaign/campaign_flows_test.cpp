// The campaign's main flows as the trail of states each one takes, through the running
// program: the first entry with the location's intro, a stage played from the map, a won
// level opening the next stage or a new location, a failed level, the campaign's end, a
// trophy during the results, a hint over the map, and the way back to the menu.
#include "game/campaign/campaign_fixture.h"

#include <algorithm>

#include "engine/core/resource_handle.h"
#include "engine/render/model_instance.h"
#include "game/framework/game_form.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"

namespace campaign_test {
namespace {

namespace S = GameLogicState;

class CampaignFlowsTest : public CampaignTest {
 protected:
  // A profile that has seen the intro of location `location` and stands at its stage.
  void StandAt(int location, int stage) {
    profile->reached_location = location;
    profile->current_location = location;
    profile->reached_stage = stage;
    profile->intro_shown = true;
  }
  // Every stage dialogue of the small campaign already seen.
  void SeenAllDialogues() {
    for (const LocationInfo& l : config->locations)
      for (const StageInfo& s : l.stages) profile->dialogs_seen[s.text_id] = true;
  }
};

TEST_F(CampaignFlowsTest, ANewPlayerSeesTheIntroThenTheFirstDialogueThenTheMap) {
  StartCampaign();
  EXPECT_EQ(State(), S::ComicsQueue);
  EXPECT_TRUE(logic->stage_screen->visible) << "the map waits under the pages";
  ASSERT_TRUE(AnswerComics());
  ASSERT_EQ(State(), S::StageDialog);
  EXPECT_TRUE(profile->intro_shown);
  ASSERT_TRUE(SkipDialogue());
  ASSERT_TRUE(RunUntilState(S::StageMap, 100));
  EXPECT_EQ(Steps(), (Trail{S::StageMap, S::ComicsQueue, S::StageDialog, S::StageMapIntro, S::StageMap}));
  EXPECT_TRUE(profile->dialogs_seen[config->locations[0].stages[0].text_id]);
  EXPECT_EQ(logic->GetLocationIndex(), 0);
  EXPECT_EQ(logic->GetStageIndex(), 0);
}

TEST_F(CampaignFlowsTest, AWonStageOpensTheNextStageOfTheLocation) {
  StandAt(0, 0);
  SeenAllDialogues();
  StartCampaign();
  ASSERT_TRUE(RunUntilState(S::StageMap, 10));
  ForgetTrail();
  ASSERT_TRUE(PlayFromTheMap());
  EXPECT_EQ(Steps(), (Trail{S::Shop, S::FadeToLevel, S::HideMap, S::StartLevel, S::Level}));
  EXPECT_FALSE(logic->stage_screen->visible);
  ForgetTrail();
  ASSERT_TRUE(WinTheLevel());
  ASSERT_TRUE(LeaveTheResults());
  ASSERT_TRUE(LeaveTheLevel());
  ASSERT_TRUE(RunUntilState(S::StageMap, 600));
  EXPECT_EQ(Steps(), (Trail{S::ComputeResults, S::Results, S::LevelWon, S::LevelOutro, S::LeaveLevel, S::MedalAward,
                            S::StageDialog, S::StageMap}));
  EXPECT_EQ(profile->reached_stage, 1);
  EXPECT_EQ(logic->GetStageIndex(), 1);
  EXPECT_TRUE(logic->stage_screen->visible);
  EXPECT_FALSE(logic->level_screen->visible);
  EXPECT_EQ(profile->won_levels, (std::vector<int32_t>{0}));
}

TEST_F(CampaignFlowsTest, TheLastStageOfALocationOpensTheNextWithItsIntroAndDialogue) {
  StandAt(0, 1);
  SeenAllDialogues();
  profile->dialogs_seen.erase(config->locations[1].stages[0].text_id);
  StartCampaign();
  ASSERT_TRUE(RunUntilState(S::StageMap, 10));
  ASSERT_EQ(logic->GetStageIndex(), 1);
  ASSERT_TRUE(PlayFromTheMap());
  ForgetTrail();
  ASSERT_TRUE(WinTheLevel());
  ASSERT_TRUE(LeaveTheResults());
  ASSERT_TRUE(LeaveTheLevel());
  ASSERT_TRUE(RunUntilState(S::ComicsQueue, 600));
  EXPECT_EQ(profile->reached_location, 1);
  EXPECT_EQ(profile->reached_stage, 0);
  EXPECT_FALSE(profile->intro_shown);
  ASSERT_TRUE(AnswerComics());
  ASSERT_EQ(State(), S::StageDialog);
  ASSERT_TRUE(SkipDialogue());
  ASSERT_TRUE(RunUntilState(S::StageMap, 300));
  EXPECT_EQ(Steps(), (Trail{S::ComputeResults, S::Results, S::LevelWon, S::LevelOutro, S::LeaveLevel, S::MedalAward,
                            S::ComicsQueue, S::StageDialog, S::StageMapIntro, S::StageMap}));
  EXPECT_EQ(logic->GetLocationIndex(), 1);
  EXPECT_EQ(logic->GetStageIndex(), 0);
  EXPECT_TRUE(profile->intro_shown);
}

TEST_F(CampaignFlowsTest, AFailedLevelGoesBackToTheMap) {
  StandAt(0, 0);
  SeenAllDialogues();
  config->locations[0].stages[0].time = 3.0f;
  StartCampaign();
  ASSERT_TRUE(PlayFromTheMap());
  ForgetTrail();
  ASSERT_TRUE(RunUntilState(S::StageMap, 1500));
  EXPECT_EQ(Steps(), (Trail{S::LevelFailed, S::StageMap}));
  EXPECT_TRUE(logic->stage_screen->visible);
  EXPECT_EQ(profile->reached_stage, 0);
  EXPECT_TRUE(profile->won_levels.empty());
}

TEST_F(CampaignFlowsTest, TheLastStageEndsTheCampaignWithTheFinalComicsAndCredits) {
  StandAt(3, 0);
  SeenAllDialogues();
  StartCampaign();
  ASSERT_TRUE(PlayFromTheMap());
  ForgetTrail();
  ASSERT_TRUE(WinTheLevel());
  ASSERT_TRUE(LeaveTheResults());
  ASSERT_TRUE(LeaveTheLevel());
  ASSERT_TRUE(RunUntilState(S::FinalDialog, 600));
  EXPECT_EQ(logic->dialog_screen->GetProperty("dialog_id") ? *logic->dialog_screen->GetProperty("dialog_id") : "",
            "dialog_66");
  ASSERT_TRUE(SkipDialogue());
  ASSERT_TRUE(RunUntilState(S::ComicsQueue, 100));
  EXPECT_EQ(logic->comics_queue.size() + (logic->overlay ? 1u : 0u), 3u) << "two final pages and the credits";
  ASSERT_TRUE(AnswerComics(6000));
  ASSERT_TRUE(RunUntilState(S::ReturnToMenu, 300));
  EXPECT_EQ(Steps(),
            (Trail{S::ComputeResults, S::Results, S::LevelWon, S::LevelOutro, S::LeaveLevel, S::MedalAward,
                   S::FinalStage, S::FinalDialog, S::FinalComics, S::ComicsQueue, S::ExitToMenu, S::ReturnToMenu}));
  EXPECT_EQ(theGame::instance->CurrentState(), theGame::instance->menu_state.Get());
}

TEST_F(CampaignFlowsTest, ATrophyDuringTheResultsWaitsAndComesBackBeforeTheCampaignGoesOn) {
  StandAt(0, 0);
  SeenAllDialogues();
  // The fifth level won gives the first "wins" trophy.
  profile->won_levels = {1000, 2000, 3000, 4000};
  profile->trophies[kTrophyWins] = 0;
  StartCampaign();
  ASSERT_TRUE(PlayFromTheMap());
  ForgetTrail();
  ASSERT_TRUE(WinTheLevel());
  EXPECT_TRUE(logic->IsTrophySuspended()) << "the room waits behind the results";
  EXPECT_FALSE(logic->IsTrophyScreenShown());
  ASSERT_TRUE(FramesUntil([&] { return logic->complete_screen->IsWorking(); }, 300));
  logic->complete_screen->Close();
  ASSERT_TRUE(RunUntilState(S::TrophyResumed, 300));
  EXPECT_TRUE(logic->IsTrophyScreenShown());
  EXPECT_EQ(logic->saved_state, S::LevelWon);
  logic->stage_screen->m_trophy_screen->SetFormState(GameForm::kHidden);
  ASSERT_TRUE(RunUntilState(S::LevelOutro, 100));
  EXPECT_EQ(Steps(), (Trail{S::ComputeResults, S::NewTrophy, S::Results, S::TrophySuspended, S::Results,
                            S::TrophyResumed, S::LevelWon, S::LevelOutro}));
  EXPECT_EQ(profile->trophies[kTrophyWins], 1);
}

// A trophy the results' own bonus wins opens over them and waits behind them; when they
// close it comes back holding the input: its presentation takes a click, its button closes it.
TEST_F(CampaignFlowsTest, ATrophyTheResultsWinComesBackTakingClicksOnceTheyClose) {
  StandAt(0, 0);
  SeenAllDialogues();
  profile->trophies[kTrophyScores] = 0;
  StartCampaign();
  ASSERT_TRUE(PlayFromTheMap());
  ForgetTrail();
  // Just short of the first score grade: the results' bonus crosses it.
  ASSERT_TRUE(WinTheLevel(80, [] { GamePanel::Instance()->score = 499999; }));
  EXPECT_TRUE(logic->IsTrophySuspended());
  ASSERT_TRUE(FramesUntil([&] { return logic->complete_screen->IsWorking(); }, 300));
  // The results took the input from the level's screen (as from a hint over it) and hand
  // it back there on closing.
  logic->complete_screen->previous_capture = logic->level_screen;
  logic->complete_screen->FindChild("back_to_game")->FireEvent("on_click");
  ASSERT_TRUE(RunUntilState(S::TrophyResumed, 300));
  EXPECT_EQ(Steps(),
            (Trail{S::ComputeResults, S::Results, S::NewTrophy, S::TrophySuspended, S::Results, S::TrophyResumed}));
  TrophyScreen* room = logic->stage_screen->m_trophy_screen;
  // The room on top holds the input: a click elsewhere must not reach the level's panel
  // under it (its menu button would open the in-game menu over the room).
  EXPECT_EQ(User()->captured_child, room);
  GUIWindow* back = room->FindChild("back_button");
  ASSERT_NE(back, nullptr);
  for (int click = 0; click < 10 && room->visible; ++click) {
    Frames(60);
    const ModelInstance* model = back->visual.GetModel();
    if (back->visible && model) {
      const BoundingBox& b = model->bounds.world;
      Click(static_cast<int>((b.min.x + b.max.x) * 0.5f), static_cast<int>(768.0f - (b.min.y + b.max.y) * 0.5f));
    } else {
      Click(512, 384);
    }
  }
  EXPECT_TRUE(FramesUntil([&] { return !room->visible; }, 100)) << "clicks reach the room";
  ASSERT_TRUE(RunUntilState(S::LevelOutro, 300));
  EXPECT_EQ(profile->trophies[kTrophyScores], 1);
}

TEST_F(CampaignFlowsTest, AHintOverTheMapKeepsTheMapAndReturnsToIt) {
  StandAt(0, 1);
  SeenAllDialogues();
  profile->hint_bits[24] = false;
  StartCampaign();
  ASSERT_TRUE(RunUntilState(S::HintShown, 10));
  EXPECT_TRUE(logic->IsHintShown());
  // Not within the first second.
  Click(512, 384);
  EXPECT_EQ(State(), S::HintShown);
  Frames(50);
  Click(512, 384);
  EXPECT_EQ(State(), S::StageMap);
  EXPECT_TRUE(logic->stage_screen->visible);
  EXPECT_TRUE(FramesUntil([&] { return !logic->IsHintShown(); }, 100)) << "the hint's forms close";
  EXPECT_EQ(State(), S::StageMap);
  EXPECT_EQ(Steps(), (Trail{S::Start, S::StageMap, S::HintShown, S::StageMap}));
  EXPECT_TRUE(profile->hint_bits[24]);
}

TEST_F(CampaignFlowsTest, ExitToTheMenuAfterALevelAddsOneScoreRecordAndSaves) {
  StandAt(0, 0);
  SeenAllDialogues();
  config->locations[0].stages[0].time = 3.0f;
  profile->total_score = 123456;
  StartCampaign();
  ASSERT_TRUE(PlayFromTheMap());
  ASSERT_TRUE(RunUntilState(S::StageMap, 1500));
  ZantoroTopScore* table = ZantoroTopScore::current;
  ASSERT_NE(table, nullptr);
  const auto records = table->records;
  auto count_ours = [&] {
    return std::count_if(table->records.begin(), table->records.end(),
                         [&](const auto& r) { return r.first == 123456 && r.second == profile->name; });
  };
  const auto ours = count_ours();
  ForgetTrail();
  ASSERT_TRUE(FramesUntil([&] { return logic->stage_screen->IsWorking(); }, 200));
  GUIWindow* back = logic->stage_screen->FindChild("back_button");
  if (back) back->FireEvent("on_click");
  else logic->SetState(S::ExitToMenu);
  EXPECT_EQ(count_ours(), ours + 1) << "recorded before the fade completes";
  ASSERT_TRUE(RunUntilState(S::ReturnToMenu, 300));
  EXPECT_EQ(Steps(), (Trail{S::ExitToMenu, S::ReturnToMenu}));
  EXPECT_EQ(count_ours(), ours + 1);
  EXPECT_EQ(theGame::instance->CurrentState(), theGame::instance->menu_state.Get());
}

TEST_F(CampaignFlowsTest, AStageWhoseLevelIsMissingReturnsToTheMap) {
  StandAt(0, 0);
  SeenAllDialogues();
  config->locations[0].stages[0].name = "level_that_is_not_there";
  StartCampaign();
  ASSERT_TRUE(FramesUntil([&] { return logic->stage_screen->IsWorking(); }, 200));
  ForgetTrail();
  logic->SetState(S::Shop);
  ASSERT_TRUE(RunUntilState(S::StageMap, 300));
  EXPECT_EQ(Steps(), (Trail{S::Shop, S::FadeToLevel, S::HideMap, S::StartLevel, S::Level, S::StageMap}));
  EXPECT_FALSE(logic->level_screen->visible);
  EXPECT_TRUE(logic->stage_screen->visible);
}

// A map with clips that loop for ever still ends its intro; the location's own arrival
// clip is waited for.
TEST_F(CampaignFlowsTest, TheMapIntroWaitsForTheArrivalClipOnlyNotForLoopingOnes) {
  StandAt(1, 0);
  StageScreen* map = logic->stage_screen;
  auto* clips = new GameForm("map_clips", map);
  clips->LoadLayout(FormHandle("test\\forms\\map_clips"));
  clips->SetVisible(true);
  for (const char* loop : {"shake", "working"}) clips->SetAnimationLoop(loop, true);
  clips->PlayAnimation("shake");
  map->SetVisible(true);
  logic->SetLocation(1);
  logic->SetStage(0);
  // The campaign's own step after each frame (the game stays in the menu's state here).
  auto step = [&] {
    Frames();
    logic->Update(game_test::kFrameSeconds);
  };
  ASSERT_TRUE(map->IsPlayingAnimation("shake"));
  // No arrival clip: on at once.
  logic->state = S::StageDialog;
  step();
  ASSERT_EQ(State(), S::StageMapIntro);
  step();
  EXPECT_EQ(State(), S::StageMap);
  // With one: on once it has ended, the loops still running.
  logic->map_animation = "stage_0_play";
  logic->state = S::StageDialog;
  step();
  ASSERT_EQ(State(), S::StageMapIntro);
  EXPECT_TRUE(map->IsPlayingAnimation("stage_0_play"));
  step();
  EXPECT_EQ(State(), S::StageMapIntro);
  for (int i = 0; i < 100 && State() == S::StageMapIntro; ++i) step();
  EXPECT_EQ(State(), S::StageMap);
  EXPECT_FALSE(map->IsPlayingAnimation("stage_0_play"));
  logic->map_animation.clear();
  delete clips;
}

}  // namespace
}  // namespace campaign_test
