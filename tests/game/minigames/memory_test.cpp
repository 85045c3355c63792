// The memory minigame: trials and answers, lit icons, completion at the sixth trial, and a
// layout with fewer icon pairs than the sample's.
#include <algorithm>

#include "engine/render/model_instance.h"
#include "game/minigames/minigame_fixture.h"
#include "game/play/campaign/minigames/mg_remember_pictures.h"

namespace minigame_test {
namespace {

// Plays the memory game in trials: three pictures are drawn from a pool and shown on cards, then
// the matching icons must be clicked. m_trial_phase leads the tests: 1 is a trial just started, 2
// the cards on show, 4 the wait for answers and 5 completion. Right answers leave the pool for
// good, while a wrong click refills it. The game completes when a trial starts with fewer pictures
// than it needs. Each test calls Build before opening the game.
class MemoryTest : public MinigameTest {
 protected:
  void Build(const std::string& layout = MGRememberPictures::kLayout) {
    // The game is made directly, not by its name, so that a test can pass its own layout; the
    // campaign link must then be set by hand. The fixture's game pointer owns the object, and
    // memory is a second, typed pointer to it.
    game = new MGRememberPictures(layout);
    game->m_logic = Logic();
    memory = static_cast<MGRememberPictures*>(game);
  }
  bool Answering() {
    // Completion also ends the wait, so true does not prove that answers are being taken.
    return FramesUntil([this] { return memory->m_trial_phase == 4 || memory->m_trial_phase == 5; }, 500);
  }
  void ClickIcon(int n) { ClickGui(Centre(memory->m_icons[static_cast<size_t>(n)].off)); }
  // What the three cards show: the frame of each picture window's model.
  std::vector<int> ShownPictures() {
    std::vector<int> out;
    for (GUIWindow* w : memory->m_shown_pictures)
      out.push_back(static_cast<int>(minigame::MainModel(w)->texture_animation.phases[0]));
    return out;
  }
  int WrongIcon() {
    // Takes the first icon that is neither asked for now nor solved earlier. The result is -1 when
    // there is none, which must not be passed to ClickIcon, as it would index far outside the
    // list.
    for (int n = 0; n < static_cast<int>(memory->m_icons.size()); ++n)
      if (std::find(memory->m_answers.begin(), memory->m_answers.end(), n) == memory->m_answers.end() &&
          !memory->m_icons[static_cast<size_t>(n)].solved)
        return n;
    return -1;
  }
  // Plays trials by what the cards showed until the game completes; the number of trials.
  // With by_cards, the player reads the pictures off the cards; a layout whose card sheet
  // holds fewer pictures is played by the trial's numbers.
  int PlayToTheEnd(int& openings, bool by_cards, bool golden = false) {
    int trials = 0;
    // A layout of sixteen needs five trials, so ten is merely a stop for a game that never
    // completes.
    while (trials < 10) {
      if (!FramesCountingCompletions([this] { return memory->m_trial_phase == 2 || memory->m_trial_phase == 5; },
                                     openings, 500))
        return -1;
      if (memory->m_trial_phase == 5) break;
      ++trials;
      // This is a copy, because the third right click may start a new trial that draws other
      // answers while the loop below still runs.
      const std::vector<int> seen = by_cards ? ShownPictures() : memory->m_answers;
      EXPECT_EQ(seen, memory->m_answers) << "a card shows another picture than its number";
      if (golden && trials == 3) {
        Frames(3);
        EXPECT_TRUE(Golden(Screen(), "minigame_memory_cards"));
      }
      if (!Answering()) return -1;
      for (size_t k = 0; k < seen.size(); ++k) {
        ClickIcon(seen[k]);
        // The condition holds at once, so this samples the completion text without running a
        // frame.
        FramesCountingCompletions([] { return true; }, openings);
        // Eight icons are picked by now, six from the first two trials and two from this one; the
        // frames let them light up.
        if (golden && trials == 3 && k == 1) {
          Frames(30);
          EXPECT_TRUE(Golden(Screen(), "minigame_memory"));
        }
      }
    }
    return trials;
  }

  MGRememberPictures* memory = nullptr;
};

TEST_F(MemoryTest, AWrongClickAfterTwoRightOnesPutsTheThreeBackAndStartsANewTrial) {
  Build();
  ASSERT_TRUE(OpenAndWait());
  ASSERT_EQ(memory->m_icons.size(), 16u);
  ASSERT_TRUE(Answering());
  const std::vector<int> answers = memory->m_answers;
  // Sixteen pictures less the three drawn.
  EXPECT_EQ(memory->m_pool.size(), 13u);
  ClickIcon(answers[0]);
  ClickIcon(answers[1]);
  EXPECT_EQ(memory->m_correct, 2);
  EXPECT_FALSE(memory->m_icons[answers[0]].clickable);
  Silence(memory->m_wrong_sound);
  Silence(memory->m_showpics_sound);
  ClickIcon(WrongIcon());
  EXPECT_TRUE(Playing(memory->m_wrong_sound));
  // The next trial has started at once, drawing from all sixteen pictures again, and the
  // two picked icons are at rest again.
  EXPECT_EQ(memory->m_trial_phase, 1);
  EXPECT_TRUE(Playing(memory->m_showpics_sound));
  // The pool and the new answers together must give every picture once. Had the three not been put
  // back, the second draw would leave ten in the pool instead of thirteen.
  std::vector<int> all = memory->m_pool;
  all.insert(all.end(), memory->m_answers.begin(), memory->m_answers.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_TRUE(memory->m_icons[answers[0]].clickable);
  EXPECT_TRUE(memory->m_icons[answers[1]].clickable);
  EXPECT_FALSE(memory->m_icons[answers[0]].solved);
  EXPECT_EQ(memory->m_pool.size(), 13u);
}

TEST_F(MemoryTest, LitIconsAndClicksOutsideTheAnswerPhaseAreIgnored) {
  Build();
  ASSERT_TRUE(OpenAndWait());
  // The answers are already drawn in this phase, so the click below hits a right icon and is
  // ignored for its timing alone.
  ASSERT_TRUE(FramesUntil([this] { return memory->m_trial_phase == 2; }, 300));
  ClickIcon(memory->m_answers[0]);
  EXPECT_EQ(memory->m_correct, 0) << "a click while the pictures show";
  EXPECT_TRUE(memory->m_icons[memory->m_answers[0]].clickable);
  ASSERT_TRUE(Answering());
  ClickIcon(memory->m_answers[0]);
  EXPECT_EQ(memory->m_correct, 1);
  Frames(30);
  EXPECT_TRUE(memory->m_icons[memory->m_answers[0]].on->visible) << "a picked icon lights up";
  Silence(memory->m_click_sound);
  ClickIcon(memory->m_answers[0]);
  EXPECT_EQ(memory->m_correct, 1);
  EXPECT_FALSE(Playing(memory->m_click_sound));
  // Still the same trial: the repeated click counted neither as right nor as wrong.
  EXPECT_EQ(memory->m_trial_phase, 4);
}

TEST_F(MemoryTest, APlayerSolvesFiveTrialsAndTheSixthStartCompletes) {
  Build();
  ASSERT_TRUE(OpenAndWait());
  int openings = 0;
  // The pool shrinks from 16 through 13, 10, 7 and 4 to 1, which is five trials.
  EXPECT_EQ(PlayToTheEnd(openings, true, true), 5);
  ASSERT_EQ(memory->m_trial_phase, 5);
  ASSERT_EQ(memory->m_pool.size(), 1u);
  EXPECT_TRUE(Playing(memory->m_showpics_sound));
  EXPECT_FALSE(minigame::MainModel(memory->m_cover_top)->animation.playing) << "the covers stay closed";
  EXPECT_EQ(minigame::MainModel(memory->m_cover_top)->animation.time, 0.0f);
  // The picture left in the pool was never asked, yet its icon is no longer clickable either.
  EXPECT_FALSE(memory->m_icons[memory->m_pool[0]].clickable) << "the last picture lights up with the others";
  ASSERT_TRUE(FramesCountingCompletions([this] { return !game->visible; }, openings));
  EXPECT_EQ(openings, 1);
  EXPECT_TRUE(Marked());
  for (const auto& icon : memory->m_icons) EXPECT_TRUE(icon.on->visible);
}

TEST_F(MemoryTest, ALayoutWithTenIconPairsAsksOnlyItsOwnPictures) {
  Build("test\\forms\\memory_ten");
  ASSERT_EQ(memory->m_icons.size(), 10u);
  ASSERT_TRUE(OpenAndWait());
  // The game takes input before the first trial draws, so the pool is still full here.
  EXPECT_EQ(memory->m_pool.size(), 10u);
  int openings = 0;
  // Ten pictures go to 7, 4 and 1, so the fourth start completes the game.
  EXPECT_EQ(PlayToTheEnd(openings, false), 3);
  EXPECT_EQ(memory->m_trial_phase, 5);
  ASSERT_TRUE(FramesCountingCompletions([this] { return !game->visible; }, openings));
  EXPECT_TRUE(Marked());
}

}  // namespace
}  // namespace minigame_test
