// The minigames' common base: rounding and list search, opening, leaving by the back
// button, the completion protocol, and the completion text's life.
#include <algorithm>

#include "game/minigames/minigame_fixture.h"
#include "game/play/campaign/minigames/mg_lock.h"

namespace minigame_test {
namespace {

// Checks two small helpers, then takes the five minigames through what their base gives them:
// creation by name, opening, leaving by the back button, completion and the removal of the
// completion text. The loops make, use and delete one game after another within a single test,
// sharing the fixture's profile and campaign object, so leftovers of one pass must be cleared
// before the next.
TEST(MinigameHelpers, RoundHalfUpRoundsHalvesUpAndCutsNegativesTowardZero) {
  struct Case {
    float x, expected;
  };
  // The values fit adding a half and cutting the fraction: 2.49 becomes 2.99 and gives 2, -0.7
  // becomes -0.2 and gives 0, where rounding down would give -1.
  for (const Case& c : {Case{2.5f, 3.0f}, Case{2.49f, 2.0f}, Case{0.0f, 0.0f}, Case{-0.7f, 0.0f}, Case{3.0f, 3.0f},
                        Case{0.5f, 1.0f}, Case{-1.5f, -1.0f}})
    EXPECT_EQ(RoundHalfUp(c.x), c.expected) << c.x;
}

TEST(MinigameHelpers, IndexOfWindowFindsTheFirstEqualElement) {
  const std::vector<int> numbers = {4, 7, 9, 7};
  EXPECT_EQ(IndexOfWindow(numbers, 7), 1);
  EXPECT_EQ(IndexOfWindow(numbers, 5), -1);
  EXPECT_EQ(IndexOfWindow(std::vector<int>(), 5), -1);
}

// The place in the list equals the number in the name; the loops use it for the hint's kind and
// text.
const char* const kNames[] = {"minigame_0", "minigame_1", "minigame_2", "minigame_3", "minigame_4"};

TEST_F(MinigameTest, TheCampaignMakesEachGameByNameAndNothingForOtherNames) {
  EXPECT_EQ(CreateMinigame("minigame_5", Logic()), nullptr);
  EXPECT_EQ(CreateMinigame("", Logic()), nullptr);
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(kNames[n]);
    Make<MGCommon>(kNames[n]);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->name, kNames[n]);
    EXPECT_EQ(game->m_logic, Logic());
    EXPECT_EQ(game->m_hint_kind, 19 + n);
    EXPECT_FALSE(game->visible) << "made hidden";
    EXPECT_NE(game->FindChild("back_button"), nullptr);
    delete game;
    // The fixture deletes game at the end, so a pointer left here would be deleted twice.
    game = nullptr;
  }
}

TEST_F(MinigameTest, OpeningSavesTheProfileFirstThenShowsTheGamesHint) {
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(kNames[n]);
    // The campaign object outlives each game, so a hint from the pass before would still be on
    // show.
    Logic()->HideHints();
    profile->saves = 0;
    Make<MGCommon>(kNames[n]);
    // The hint is kept on show because the checks below read it.
    ASSERT_TRUE(OpenAndWait(false));
    const std::string hint = ToUtf8(FindGUIText("minigame_" + std::to_string(n) + "_help"));
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(profile->saves, 1);
    // The profile noted the hint's text at the moment of saving, which reveals the order of the
    // two steps.
    EXPECT_NE(profile->hint_at_save, hint) << "the hint came before the save";
    ASSERT_TRUE(Logic()->IsHintShown());
    EXPECT_EQ(HintText(Logic()), hint);
    EXPECT_EQ(ToMainMenu(), "false");
    EXPECT_EQ(User()->captured_child, game) << "the game holds the input while open";
    delete game;
    game = nullptr;
  }
}

TEST_F(MinigameTest, TheBackButtonLeavesForTheMainMenuAndMarksNothing) {
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(kNames[n]);
    Make<MGCommon>(kNames[n]);
    ASSERT_TRUE(OpenAndWait());
    ClickGui(Centre(game->FindChild("back_button")));
    EXPECT_EQ(ToMainMenu(), "true");
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(Marked());
    // Stricter than the check above, which would also accept an entry set to false.
    EXPECT_TRUE(profile->minigames_done.empty());
    EXPECT_FALSE(Playing(game->m_complete_sound));
    delete game;
    game = nullptr;
  }
}

TEST_F(MinigameTest, SolvingPlaysTheSoundShowsTheTextAndMarksOnlyOnceTheTextHasGone) {
  MGLock* lock = Make<MGLock>("minigame_3");
  ASSERT_TRUE(OpenAndWait());
  Silence(game->m_complete_sound);
  // Putting the key bar on its last frame solves the lock without a drag; the next frame notices
  // it.
  lock->SetPosition(0, lock->LastFrame(0));
  Frames();
  EXPECT_TRUE(lock->m_complete);
  EXPECT_TRUE(Playing(game->m_complete_sound));
  EXPECT_TRUE(game->m_complete_window->visible);
  Frames(10);
  EXPECT_TRUE(game->m_complete_window->visible);
  EXPECT_FALSE(Marked()) << "marked while the text shows";
  EXPECT_TRUE(game->visible);
  ASSERT_TRUE(FramesUntil([this] { return !game->m_complete_window->visible; }));
  // One more frame lets the game see that the text has gone and mark itself done.
  Frames();
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(Closed());
  EXPECT_EQ(ToMainMenu(), "false");
}

TEST_F(MinigameTest, TheCompletionTextGoesWithItsGame) {
  auto completes = [] {
    // The text is a direct child of the user window and not of its game, so it has to be removed
    // along with the game. Counting against the number before allows for other windows of that
    // name.
    return std::count_if(User()->children.begin(), User()->children.end(),
                         [](GUIWindow* w) { return w->name == "complete"; });
  };
  const auto before = completes();
  for (const char* name : kNames) {
    Make<MGCommon>(name);
    EXPECT_EQ(completes(), before + 1);
    delete game;
    game = nullptr;
    EXPECT_EQ(completes(), before) << name;
  }
}

}  // namespace
}  // namespace minigame_test
