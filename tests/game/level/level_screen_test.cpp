// The level screen's phases through the harness: the intro's and the path's timing, a
// message box or a trophy that freezes the board and the clock, and an end that is both
// complete and out of time.
#include <algorithm>
#include <ostream>
#include <string>

#include "engine/gui/gui_static.h"
#include "game/framework/message_boxes.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/move_line.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

class LevelScreenTest : public LevelTest {};

TEST_F(LevelScreenTest, TheIntroAndThePathTakeTheirTime) {
  ASSERT_TRUE(Start());
  float longest = 0.0f;
  for (const MotionPath* line : MoveLineManager::Instance()->GetLinePaths())
    longest = std::max(longest, line->Length());
  int intro = 0;
  while (Phase() == LevelPhase::Intro && intro < 400) {
    Step();
    ++intro;
  }
  ASSERT_EQ(Phase(), LevelPhase::PathAppear);
  EXPECT_GE(intro * kDt, std::max(1.0f, longest / GameScreen::kIntroSpeed));
  int path = 0;
  while (Phase() == LevelPhase::PathAppear && path < 400) {
    Step();
    ++path;
  }
  ASSERT_EQ(Phase(), LevelPhase::Play);
  EXPECT_NEAR(path * kDt, 2.0f, 2 * kDt) << "the path is in and the background dimmed after 2 s";
  EXPECT_FLOAT_EQ(Screen_()->background_colour.r, GameScreen::kDimmed);
}

// What can come up over a level in play: each freezes the board and the clock while the
// background goes on dimming, and play goes on once it is gone.
struct Cover {
  const char* name;
  void (*open)(GameLogic* logic);
  bool (*shown)(GameLogic* logic);
  void (*close)(GameLogic* logic);
};

const Cover kCovers[] = {
    {"message box", [](GameLogic*) { ShowOkBox(u"Paused", u"A box over the level"); },
     [](GameLogic*) { return IsMessageBoxOpen(); },
     [](GameLogic*) { OkBoxInstance()->SetFormState(GameForm::kHidden); }},
    // A trophy won in play: the score passes the first grade of the score trophy.
    {"trophy",
     [](GameLogic*) {
       Profile::current->trophies[static_cast<size_t>(TrophyKindIndex("scores"))] = 0;
       GamePanel::Instance()->AddScore(500000, nullptr);
     },
     [](GameLogic* logic) { return logic->IsTrophyScreenShown() && logic->GetState() == GameLogicState::NewTrophy; },
     [](GameLogic* logic) { logic->stage_screen->m_trophy_screen->SetFormState(GameForm::kHidden); }},
};

void PrintTo(const Cover& cover, std::ostream* os) { *os << cover.name; }

class LevelCoverTest : public LevelScreenTest, public testing::WithParamInterface<Cover> {};

TEST_P(LevelCoverTest, FreezesTheBoardAndTheClockWhileTheBackgroundDims) {
  const Cover& cover = GetParam();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  Step(5);
  GamePanel* panel = GamePanel::Instance();
  cover.open(logic);
  ASSERT_TRUE(cover.shown(logic));
  const float elapsed = panel->elapsed;
  const unsigned frame = ChipManager::Instance()->Frame();
  // Behind it the background still dims towards play's brightness.
  Screen_()->background_colour = Color(0.8f, 0.8f, 0.8f, 1.0f);
  Step(10);
  ASSERT_TRUE(cover.shown(logic));
  EXPECT_FLOAT_EQ(panel->elapsed, elapsed);
  EXPECT_EQ(ChipManager::Instance()->Frame(), frame);
  EXPECT_LT(Screen_()->background_colour.r, 0.8f);
  EXPECT_EQ(Phase(), LevelPhase::Play);
  cover.close(logic);
  Step(3);
  EXPECT_EQ(logic->GetState(), GameLogicState::Level);
  EXPECT_GT(panel->elapsed, elapsed);
  EXPECT_NE(ChipManager::Instance()->Frame(), frame);
}

INSTANTIATE_TEST_SUITE_P(Covers, LevelCoverTest, testing::ValuesIn(kCovers),
                         [](const testing::TestParamInfo<Cover>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(LevelScreenTest, CompleteAndTimeUpInOneFrameCountsAsComplete) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  GamePanel* panel = GamePanel::Instance();
  panel->level_complete = true;
  panel->time_up = true;
  Step();
  EXPECT_TRUE(Phase() == LevelPhase::Complete || Phase() == LevelPhase::ClearOut) << Phase();
  EXPECT_NE(logic->GetState(), GameLogicState::LevelFailed);
}

// The key-chip hint waits for a key chip with the player's input on, then shows at it.
TEST_F(LevelScreenTest, TheKeyHintNeverFreezesABoardWithoutKeys) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  ChipManager* chips = ChipManager::Instance();
  ASSERT_TRUE(StepUntil(
      [&] {
        chips->RefreshIdle();
        return chips->all_idle && !CellManager::Instance()->HasEmpty();
      },
      400));
  // The hint is new to the player only once the board holds no key chip.
  for (Chip* chip : chips->pool) chip->attributes[kAttrKey] = 0;
  profile->hint_bits[1] = false;
  Selector* selector = Selector::Instance();
  Screen_()->ChooseTutorialHint();
  EXPECT_TRUE(selector->input_enabled);
  EXPECT_EQ(Phase(), LevelPhase::Play);
  EXPECT_FALSE(profile->hint_bits[1]);

  Cell* cell = *std::find_if(CellManager::Instance()->cells.begin(), CellManager::Instance()->cells.end(),
                             [](const Cell* c) { return c->IsPlayed() && c->GetChip(); });
  cell->GetChip()->attributes[kAttrKey] = 1;
  Screen_()->ChooseTutorialHint();
  EXPECT_EQ(Phase(), LevelPhase::HintWait);
  EXPECT_EQ(logic->GetState(), GameLogicState::HintShown);
  EXPECT_TRUE(profile->hint_bits[1]);
  EXPECT_TRUE(logic->IsHintShown());
}

// The prompt of the close takes a button already held: the level is left in the frame the
// prompt shows, without a new press.
TEST_F(LevelScreenTest, AButtonAlreadyHeldEndsClosingAsSoonAsThePromptShows) {
  Stage().keys_count = 1;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  GamePanel::Instance()->level_complete = true;
  ASSERT_TRUE(StepToClosing(1500));
  MouseButton(true);
  GUIStatic* prompt = Screen_()->press_key;
  ASSERT_TRUE(StepUntil([&] { return prompt->visible || logic->GetState() == GameLogicState::LeaveLevel; }, 600));
  EXPECT_TRUE(prompt->visible);
  EXPECT_EQ(logic->GetState(), GameLogicState::LeaveLevel);
  MouseButton(false);
  Step();
}

// A swap that makes no line shows its hint at once, pointing at the chip moved; a press
// after its second gives play back.
TEST_F(LevelScreenTest, AWrongSwapShowsItsHintAtOnce) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StepUntil([&] { return Phase() == LevelPhase::Play; }, 400));
  ASSERT_TRUE(StepUntilSettled(600));
  profile->hint_bits[4] = false;
  Cell* first = nullptr;
  Cell* second = nullptr;
  ASSERT_TRUE(FindWrongSwap(first, second));
  ClickGui(ChipAt(first));
  ClickGui(ChipAt(second));
  ASSERT_TRUE(Selector::Instance()->wrong_swap);
  Step();
  EXPECT_TRUE(profile->hint_bits[4]);
  EXPECT_EQ(logic->GetState(), GameLogicState::HintShown);
  EXPECT_EQ(Phase(), LevelPhase::HintWait);
  // A press after its second takes it away, and play goes on in the level.
  Step(70);
  ClickStepping(100, 700);
  Step(10);
  EXPECT_FALSE(logic->IsHintShown());
  EXPECT_EQ(logic->GetState(), GameLogicState::Level);
  EXPECT_EQ(Phase(), LevelPhase::Play);
}

}  // namespace
}  // namespace level_test
