// The rotation minigame: what each button turns, the turn's motion, the symbols and the
// match sound, and the game solved with the mouse.
#include <array>
#include <map>
#include <queue>

#include "game/minigames/minigame_fixture.h"
#include "game/minigames/rotation_solver.h"
#include "game/play/campaign/minigames/mg_round.h"

namespace minigame_test {
namespace {

// Drives the nine-chip grid through OnTurnButton or mouse clicks and reads the result from m_grid,
// the chips' places on screen and the lit symbols. Turn runs frames until both the motion and the
// check that follows it are over, so grid and symbols can be compared only after it returns.
// Solved lays out the finished grid by hand, as a known start for the sound and scramble tests.
// Cells turns the grid into the array that SolveRotation searches, which gives the last test its
// clicks.
class RotationTest : public MinigameTest {
 protected:
  void SetUp() override {
    MinigameTest::SetUp();
    round = Make<MGRound>("minigame_1");
    ASSERT_NE(round, nullptr);
    ASSERT_TRUE(round->m_valid);
  }
  void Turn(int button) {
    round->OnTurnButton(round->m_turn_buttons[button]);
    ASSERT_TRUE(FramesUntil([this] { return !round->m_turning && !round->m_check_pending; }, 100));
  }
  // Every chip back on its point, as the layout draws them, with the symbols lit.
  void Solved() {
    // Chip 0 belongs in the centre and the others around it, the same arrangement as the goal in
    // SolveRotation.
    const int start[3][3] = {{8, 1, 2}, {7, 0, 3}, {6, 5, 4}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        GUIWindow* chip = round->m_chips[start[r][c]];
        chip->SetWorldMatrix(Matrix4::identity);
        minigame::FreshBox(chip);
        round->m_grid[r][c] = chip;
      }
    // The symbols must agree with the grid just laid out, or chips that merely stay in place could
    // pass for new arrivals.
    for (GUIWindow* s : round->m_symbols) s->SetVisible(true);
  }
  // The chip numbers by cell, row by row.
  std::array<int, 9> Cells() {
    std::array<int, 9> out{};
    // Cell k is row k / 3, column k % 3, so k = 5 is row 1, column 2, the numbering SolveRotation
    // uses.
    for (int k = 0; k < 9; ++k) out[k] = IndexOfWindow(round->m_chips, round->m_grid[k / 3][k % 3]);
    return out;
  }

  MGRound* round = nullptr;
};

// The cases run on from one another without a reset, so chips and places are read afresh before
// each turn. A is the centre in each case, and B and C are two neighbours on the ring around it.
TEST_F(RotationTest, EachButtonTurnsItsThreeCellsOneStep) {
  // Button: the cells A, B, C (row, column); A's chip goes to B, B's to C, C's to A.
  struct Case {
    int button;
    int a[2], b[2], c[2];
  };
  const Case cases[] = {
      {0, {1, 1}, {0, 1}, {0, 2}}, {1, {1, 1}, {0, 2}, {1, 2}}, {2, {1, 1}, {1, 2}, {2, 2}},
      {3, {1, 1}, {2, 2}, {2, 1}}, {4, {1, 1}, {2, 1}, {2, 0}}, {5, {1, 1}, {2, 0}, {1, 0}},
      {6, {1, 1}, {1, 0}, {0, 0}}, {7, {1, 1}, {0, 0}, {0, 1}},
  };
  ASSERT_TRUE(OpenAndWait());
  for (const Case& t : cases) {
    SCOPED_TRACE(t.button);
    GUIWindow* x = round->m_grid[t.a[0]][t.a[1]];
    GUIWindow* y = round->m_grid[t.b[0]][t.b[1]];
    GUIWindow* z = round->m_grid[t.c[0]][t.c[1]];
    // The places must be taken before the turn, because the chip windows themselves move.
    const Vec3 at_a = Centre(x), at_b = Centre(y), at_c = Centre(z);
    const std::array<int, 9> before = Cells();
    Turn(t.button);
    EXPECT_EQ(round->m_grid[t.b[0]][t.b[1]], x);
    EXPECT_EQ(round->m_grid[t.c[0]][t.c[1]], y);
    EXPECT_EQ(round->m_grid[t.a[0]][t.a[1]], z);
    EXPECT_NEAR(Centre(x).x, at_b.x, 0.01f);
    EXPECT_NEAR(Centre(x).y, at_b.y, 0.01f);
    EXPECT_NEAR(Centre(y).x, at_c.x, 0.01f);
    EXPECT_NEAR(Centre(z).y, at_a.y, 0.01f);
    const std::array<int, 9> after = Cells();
    int unchanged = 0;
    // A chip number occurs once in the grid, so the three turned cells must differ and 9 - 3 = 6
    // stay equal.
    for (int k = 0; k < 9; ++k) unchanged += before[k] == after[k];
    EXPECT_EQ(unchanged, 6) << "only the three cells turn";
  }
}

TEST_F(RotationTest, HalfwayThroughATurnEachChipHasCoveredHalfItsWay) {
  ASSERT_TRUE(OpenAndWait());
  GUIWindow* x = round->m_grid[1][1];
  GUIWindow* y = round->m_grid[0][1];
  GUIWindow* z = round->m_grid[0][2];
  const Vec3 a = Centre(x), b = Centre(y), c = Centre(z);
  ClickGui(Centre(round->m_turn_buttons[0]));
  ASSERT_TRUE(round->m_turning);
  // The timer runs down; the small margin keeps a rounding error just above 0.4 from costing one
  // more frame.
  ASSERT_TRUE(FramesUntil([this] { return round->m_turn_timer <= 0.4f + 1e-4f; }, 60));
  EXPECT_NEAR(round->m_turn_timer, 0.4f, 0.01f);
  const float t = (MGRound::kTurnSeconds - round->m_turn_timer) / MGRound::kTurnSeconds;
  // On a straight path at even speed a chip has covered the share t of the way to its next cell: A
  // to B, B to C, C to A.
  for (auto [chip, from, to] : {std::tuple{x, a, b}, std::tuple{y, b, c}, std::tuple{z, c, a}}) {
    EXPECT_NEAR(Centre(chip).x, from.x + (to.x - from.x) * t, 0.05f);
    EXPECT_NEAR(Centre(chip).y, from.y + (to.y - from.y) * t, 0.05f);
  }
  // A click while it turns does nothing.
  round->OnTurnButton(round->m_turn_buttons[3]);
  // An accepted click would have started the timer again from kTurnSeconds.
  EXPECT_NEAR(round->m_turn_timer, 0.4f, 0.01f);
  ASSERT_TRUE(FramesUntil([this] { return !round->m_turning; }, 60));
  EXPECT_EQ(round->m_grid[0][1], x);
}

TEST_F(RotationTest, TheMatchSoundPlaysOncePerArrivalAndLeavingDarkensTheSymbol) {
  ASSERT_TRUE(OpenAndWait());
  Solved();
  Silence(round->m_match_sound);
  // The first turn takes three chips off their points; six stay on theirs.
  Turn(0);
  EXPECT_FALSE(Playing(round->m_match_sound)) << "chips that stayed on their points played it again";
  int lit = 0;
  for (GUIWindow* s : round->m_symbols) lit += s->visible;
  EXPECT_EQ(lit, 6);
  // In the solved grid button 0's cells (1,1), (0,1) and (0,2) hold chips 0, 1 and 2.
  for (int chip : {0, 1, 2}) EXPECT_FALSE(round->m_symbols[chip]->visible) << chip;
  // Three cells turn in a ring, so after two turns chip 0 stands on (0,2), 1 on (1,1) and 2 on
  // (0,1), none of them at home.
  Turn(0);
  EXPECT_FALSE(Playing(round->m_match_sound));
  // The third brings them back, which solves the game.
  Turn(0);
  EXPECT_TRUE(Playing(round->m_match_sound));
  for (GUIWindow* s : round->m_symbols) EXPECT_TRUE(s->visible);
  EXPECT_TRUE(round->m_complete);
  round->OnTurnButton(round->m_turn_buttons[1]);
  EXPECT_FALSE(round->m_turning) << "a click after completion turned";
}

TEST_F(RotationTest, OpeningScramblesUntilNoChipIsOnItsPoint) {
  for (uint32_t seed : {1u, 2u, 3u, 99u}) {
    GlobalRandom().Reset(seed);
    // Starting from the solved grid, nothing but the scramble can take the chips off their points.
    Solved();
    round->Open();
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(round->m_symbols[i]->visible) << "seed " << seed << " chip " << i;
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(round->IsChipOnPoint(i));
    round->SetFormState(GameForm::kHidden);
  }
}

TEST_F(RotationTest, APlayerSolvesTheGameWithTheButtons) {
  ASSERT_TRUE(OpenAndWait());
  const std::vector<int> path = SolveRotation(Cells());
  // SolveRotation returns an empty path both for a solved grid and for one it cannot solve, and
  // neither would test the play.
  ASSERT_FALSE(path.empty());
  int openings = 0;
  for (size_t k = 0; k < path.size(); ++k) {
    ClickGui(Centre(round->m_turn_buttons[path[k]]));
    ASSERT_TRUE(round->m_turning);
    if (k == path.size() / 2) {
      // Mid-game, in the middle of a turn.
      ASSERT_TRUE(FramesUntil([this] { return round->m_turn_timer <= 0.4f; }, 60));
      EXPECT_TRUE(Golden(Screen(), "minigame_rotation"));
    }
    ASSERT_TRUE(FramesCountingCompletions([this] { return !round->m_turning && !round->m_check_pending; }, openings));
    // The path is the shortest, so it cannot pass through the solved grid before its last click.
    EXPECT_EQ(round->m_complete, k + 1 == path.size());
  }
  ASSERT_TRUE(FramesCountingCompletions([this] { return !game->visible; }, openings));
  // The count runs through all turns and the closing of the game, so a completion reported twice
  // would show here.
  EXPECT_EQ(openings, 1);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(ToMainMenu(), "false");
}

}  // namespace
}  // namespace minigame_test
