// The campaign around its minigames: a due minigame on entering, its dialogues before and
// after, leaving it for the main menu, and the developer's keys on the stage map.
#include "game/data/game_logic_config.h"
#include "game/minigames/minigame_fixture.h"
#include "game/play/campaign/minigames/mg_lock.h"
#include "game/play/flow/dialog_screen.h"
#include "tests/game/campaign/idle_campaign.h"

namespace minigame_test {
namespace {

// Runs the real campaign around a minigame. The campaign's state tells which step it is on, its
// overlay holds the running minigame, and the dialogue screen is closed by hand in place of a
// reading player.
class CampaignMinigameTest : public MinigameTest {
 protected:
  void SetUp() override {
    MinigameTest::SetUp();
    // The base set-up comes first because the profile has to exist before the campaign is attached
    // to it.
    logic = campaign_test::IdleCampaign();
    profile->logic = logic;
  }
  void TearDown() override {
    // Hints are put away while the campaign and the base fixture's objects are still in place.
    logic->HideHints();
    MinigameTest::TearDown();
  }
  // Frames of the program, the campaign's own step after each.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames();
      logic->Update(game_test::kFrameSeconds);
    }
  }
  template <class Condition>
  bool StepUntil(Condition condition, int limit = 300) {
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no frame and one met on the final step still counts.
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }
  std::string DialogId() { return *logic->dialog_screen->GetProperty("dialog_id"); }
  // The player reads the dialogue to its end.
  void EndDialog() {
    ASSERT_TRUE(logic->IsDialogShown());
    // This only hides the screen. The campaign notices on its next update, so callers step once
    // before they look at the state.
    logic->dialog_screen->SetFormState(GameForm::kHidden);
  }
  // A profile that has reached the location of the sliding bars, whose minigame is due.
  void ReachTheLockLocation() {
    const auto& locations = GameLogicConfig::Instance()->locations;
    // The helper relies on entry 4 of the configuration being the location with minigame_3. A
    // reordered list fails here, at the cause, and not later in a state check.
    ASSERT_GT(locations.size(), 4u);
    ASSERT_EQ(locations[4].minigame, "minigame_3");
    profile->reached_location = 4;
    profile->current_location = 4;
    profile->intro_shown = true;
  }
  // Gives null both when there is no overlay and when the overlay is something other than the
  // sliding bars.
  MGLock* Lock() { return dynamic_cast<MGLock*>(logic->overlay); }

  GameLogic* logic = nullptr;
};

// Follows the whole chain of states: MinigameIntro, Minigame, DialogReturn and ComicsQueue, with a
// dialogue closed by hand before and after the game.
TEST_F(CampaignMinigameTest, ADueMinigameRunsBetweenItsDialoguesAndIsMarkedDone) {
  ReachTheLockLocation();
  logic->Enter();
  EXPECT_EQ(logic->state, GameLogicState::MinigameIntro);
  ASSERT_NE(Lock(), nullptr);
  EXPECT_EQ(Lock()->m_logic, logic);
  EXPECT_EQ(DialogId(), "dialog_b_minigame_3");
  EXPECT_FALSE(Lock()->visible) << "the minigame waits for its dialogue";
  EndDialog();
  Step();
  EXPECT_EQ(logic->state, GameLogicState::Minigame);
  MGLock* lock = Lock();
  ASSERT_TRUE(StepUntil([lock] { return lock->IsWorking(); }));
  EXPECT_EQ(profile->saves, 1);
  // Moving bar 0 to its last frame solves the puzzle, so the minigame ends without any dragging.
  lock->SetPosition(0, lock->LastFrame(0));
  // The campaign deletes the minigame during this wait, so the lock pointer is not used after it;
  // the checks go through logic->overlay.
  ASSERT_TRUE(StepUntil([this] { return logic->state != GameLogicState::Minigame; }, 400));
  EXPECT_EQ(logic->state, GameLogicState::DialogReturn);
  EXPECT_EQ(logic->overlay, nullptr) << "the campaign deletes the minigame";
  EXPECT_TRUE(profile->minigames_done["minigame_3"]);
  EXPECT_EQ(DialogId(), "dialog_minigame_3");
  EndDialog();
  Step();
  EXPECT_EQ(logic->state, GameLogicState::ComicsQueue) << "the location's pages follow";
}

TEST_F(CampaignMinigameTest, TheBackButtonOfTheMinigameLeavesTheCampaignForTheMainMenu) {
  ReachTheLockLocation();
  logic->Enter();
  EndDialog();
  Step();
  ASSERT_EQ(logic->state, GameLogicState::Minigame);
  MGLock* lock = Lock();
  ASSERT_TRUE(StepUntil([lock] { return lock->IsWorking(); }));
  logic->HideHints();
  // The click is sent only once the minigame is working and the hints are hidden, so that it
  // reaches the button.
  ClickGui(Centre(lock->FindChild("back_button")));
  ASSERT_TRUE(StepUntil([this] { return logic->state != GameLogicState::Minigame; }, 200));
  EXPECT_EQ(logic->state, GameLogicState::ExitToMenu);
  EXPECT_EQ(logic->overlay, nullptr);
  // The count is asked first because operator[] would insert a missing entry. A missing mark and a
  // false one are equally good here.
  EXPECT_FALSE(profile->minigames_done.count("minigame_3") && profile->minigames_done["minigame_3"]);
}

TEST_F(CampaignMinigameTest, ADoneMinigameIsNotDueAgain) {
  ReachTheLockLocation();
  profile->minigames_done["minigame_3"] = true;
  logic->Enter();
  EXPECT_NE(logic->state, GameLogicState::MinigameIntro);
  // The overlay may hold some other window at this point, so the test only rules out a minigame.
  EXPECT_EQ(dynamic_cast<MGCommon*>(logic->overlay), nullptr);
}

TEST_F(CampaignMinigameTest, TheKeysOneToFiveReplayAMinigameOnTheMapOnlyForTheDeveloper) {
  profile->reached_location = 5;
  profile->current_location = 1;
  profile->intro_shown = true;
  // Every map hint seen, so that the map takes keys at once.
  profile->hint_bits.assign(Profile::kHintBits, true);
  for (const char* name : {"minigame_0", "minigame_1", "minigame_2", "minigame_3", "minigame_4"})
    profile->minigames_done[name] = true;
  logic->Enter();
  ASSERT_TRUE(StepUntil([this] { return logic->state == GameLogicState::StageMap; }));
  // The key stays down through one frame and one campaign update, so that the campaign sees it
  // pressed, and is released before the next step.
  auto press = [this](BYTE dik) {
    platform_testing::SendKey(dik, true);
    Frames();
    logic->Update(game_test::kFrameSeconds);
    platform_testing::SendKey(dik, false);
    Step();
  };
  // The plain player comes first because his key press must leave the map as it was; the
  // developer's press leaves the map, so it has to be the last.
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer);
    profile->developer = developer;
    press(DIK_3);
    if (!developer) {
      EXPECT_EQ(logic->state, GameLogicState::StageMap);
      EXPECT_EQ(logic->overlay, nullptr);
      continue;
    }
    EXPECT_EQ(logic->state, GameLogicState::MinigameIntro);
    ASSERT_NE(dynamic_cast<MGCommon*>(logic->overlay), nullptr);
    // The keys count from one and the minigames from zero, so key 3 starts minigame_2.
    EXPECT_EQ(logic->overlay->name, "minigame_2");
    // A replay takes back the done mark that was set for all five minigames above.
    EXPECT_FALSE(profile->minigames_done["minigame_2"]);
  }
}

}  // namespace
}  // namespace minigame_test
