// Whole levels through the harness: a scripted game to a win, one left alone to its time
// out, and a stage whose level is missing.
#include "tests/game/level/level_fixture.h"

#include "engine/gui/gui_system.h"
#include "game/framework/message_boxes.h"
#include "game/play/flow/complete_screen.h"
#include "game/play/level/board/move_line.h"

namespace level_test {
namespace {

struct GameResult {
  int phase, state, score, keys;
  float mana;
  int final_score;  // with the results screen's bonuses
  bool operator==(const GameResult&) const = default;
};

class LevelGamesTest : public LevelTest {
 protected:
  GameResult Result() {
    GamePanel* panel = GamePanel::Instance();
    return {Phase(), logic->GetState(), panel->score, panel->keys, panel->mana, panel->score};
  }
  // Plays the board's own moves until the level leaves play; a won level's results are
  // closed at once. The score and keys are the board's, the final score the results'.
  GameResult PlayToTheEnd() {
    for (int moves = 0; moves < 60 && Phase() == LevelPhase::Play; ++moves)
      if (!PlayOneMove()) break;
    // The board's game ends here: its score and keys, before the results screen's bonuses.
    const GameResult played = Result();
    StepUntil(
        [&] {
          if (logic->GetState() == GameLogicState::Results && logic->complete_screen)
            logic->complete_screen->SetFormState(GameForm::kHidden);
          return Phase() == LevelPhase::Closing ||
                 (Phase() == LevelPhase::Done && logic->GetState() != GameLogicState::Results);
        },
        1500);
    GameResult result = Result();
    result.score = played.score;
    result.keys = played.keys;
    return result;
  }
};

TEST_F(LevelGamesTest, AScriptedGameIsWonTheSameWayEveryTime) {
  GameResult first;
  for (int run = 0; run < 2; ++run) {
    Stage().keys_count = 2;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400)) << "phase " << Phase();
    const GameResult result = PlayToTheEnd();
    EXPECT_EQ(result.phase, LevelPhase::Closing);
    EXPECT_EQ(result.state, GameLogicState::LevelOutro);
    // The seeded board and the board's own first moves give this game.
    EXPECT_EQ(result.keys, 2);
    EXPECT_EQ(result.score, 1620);
    EXPECT_FLOAT_EQ(result.mana, 48.0f);
    // With the results screen's time and mana bonuses on top.
    EXPECT_EQ(result.final_score, 10433);
    if (run == 0) first = result;
    else EXPECT_EQ(result, first) << "the same seed and clicks give the same game";
    TearDown();
    SetUp();
  }
}

TEST_F(LevelGamesTest, ALevelLeftAloneRunsOutOfTime) {
  StageInfo& stage = Stage();
  stage.time = 5.0f;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::ClearOut; }, 800));
  EXPECT_EQ(logic->GetState(), GameLogicState::LevelFailed);
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Done; }, 800));
  EXPECT_EQ(logic->GetState(), GameLogicState::StageMap);
  EXPECT_EQ(GamePanel::Instance()->keys, 0);
  EXPECT_EQ(GamePanel::Instance()->score, 0) << "the first fill makes no run";
  EXPECT_TRUE(GamePanel::Instance()->time_up);
}

TEST_F(LevelGamesTest, AStageWhoseLevelIsMissingDoesNotStart) {
  Stage().name = "level_that_is_not_there";
  EXPECT_FALSE(Start());
  EXPECT_EQ(logic->GetState(), GameLogicState::StageMap);
  EXPECT_FALSE(logic->level_screen->visible);
}

}  // namespace
}  // namespace level_test
