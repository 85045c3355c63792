// Golden pictures of a level: the intro's sparks along the move lines, play in the middle of
// a cascade, and the complete message.
#include "engine/gui/gui_static.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

class LevelPicturesTest : public LevelTest {};

TEST_F(LevelPicturesTest, TheIntroPlayAndTheWin) {
  Stage().keys_count = 1;
  ASSERT_TRUE(Start());
  Step(20);
  ASSERT_EQ(Phase(), LevelPhase::Intro);
  EXPECT_TRUE(Golden(Screen(), "level_intro"));

  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  ASSERT_TRUE(PlayOneMove());
  Step(8);
  EXPECT_TRUE(Golden(Screen(), "level_cascade"));

  for (int moves = 0; moves < 40 && Phase() == LevelPhase::Play; ++moves)
    if (!PlayOneMove()) break;
  ASSERT_TRUE(StepUntil([&] { return Phase() != LevelPhase::Play && Phase() != LevelPhase::Complete; }, 400));
  Step(12);
  ASSERT_TRUE(logic->level_screen->complete_message->visible);
  EXPECT_TRUE(Golden(Screen(), "level_complete"));
}

// A won level's close: the screen brightens, the stage's rune lights beside the ones won
// before, and the prompt waits for a click.
TEST_F(LevelPicturesTest, TheClosingRuneAndItsPrompt) {
  Stage(0, 1).keys_count = 1;
  ASSERT_TRUE(Start(0, 1));
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  ASSERT_TRUE(PlayOneMove());
  GamePanel::Instance()->level_complete = true;
  ASSERT_TRUE(StepToClosing(1500));
  ASSERT_TRUE(StepUntil([&] { return logic->level_screen->press_key->visible; }, 600));
  Step(40);
  EXPECT_EQ(logic->GetState(), GameLogicState::LevelOutro);
  EXPECT_TRUE(Golden(Screen(), "level_closing"));
}

}  // namespace
}  // namespace level_test
