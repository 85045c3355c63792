// The results screen at its end, over the first stage of the sample campaign with the level
// panel beside it.
#include <gtest/gtest.h>

#include <string>

#include "game/data/zantoro_top_score.h"
#include "game/level/level_fixture.h"
#include "game/play/flow/complete_screen.h"

namespace {

class ResultsGoldenTest : public level_test::LevelTest {};

TEST_F(ResultsGoldenTest, TheResultsScreenAtItsEnd) {
  ASSERT_TRUE(Start(0, 0));
  ASSERT_TRUE(StepUntil([this] { return Phase() == LevelPhase::Play; }, 900));
  // The level is over: the board rests under the results.
  Screen_()->phase = LevelPhase::Done;
  GamePanel* panel = GamePanel::Instance();
  panel->elapsed = panel->time_limit * 0.3f;
  panel->mana = panel->mana_capacity * 0.6f;
  panel->score = 8450;
  profile->name = game_test::kPlayer;
  ZantoroTopScore::current->stages[1] = StageBest();

  auto* screen = new CompleteScreen();
  screen->SetProperty("score", "8450");
  screen->SetProperty("user_time", std::to_string(panel->elapsed));
  screen->SetProperty("level_time", std::to_string(panel->time_limit));
  screen->SetProperty("medal", "medal_gold");
  screen->SetProperty("coins", "25");
  screen->SetProperty("level_id", "1");
  screen->SetProperty("bonus", "true");
  screen->Open();
  ASSERT_TRUE(FramesUntil([screen] { return screen->stage == CompleteScreen::kLastStage; }, 900));
  Frames(30);
  MoveCursor(600, 740);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "results_end"));
  delete screen;
}

}  // namespace
