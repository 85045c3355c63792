// The puzzle minigame: the fit distance, picking the piece on top, the border, the centre
// piece, and the whole window put together with the mouse.
#include <cmath>

#include "engine/gui/gui_button.h"
#include "game/framework/engine_helpers.h"
#include "game/minigames/minigame_fixture.h"
#include "game/play/campaign/minigames/mg_puzzle.h"

namespace minigame_test {
namespace {

class PuzzleTest : public MinigameTest {
 protected:
  void SetUp() override {
    MinigameTest::SetUp();
    puzzle = Make<MGPuzzle>("minigame_4");
    ASSERT_NE(puzzle, nullptr);
    ASSERT_TRUE(OpenAndWait());
  }
  GUIWindow* Piece(int i) { return puzzle->m_pieces[static_cast<size_t>(i)]; }
  // Puts piece i (and its shadow) with its centre at the point.
  void Put(int i, const Vec3& at) {
    Matrix4 m = Piece(i)->world_matrix;
    const Vec3 c = Centre(Piece(i));
    m.Translate(Vec3(at.x - c.x, at.y - c.y, 0.0f));
    Piece(i)->SetWorldMatrix(m);
    puzzle->m_shadows[static_cast<size_t>(i)]->SetWorldMatrix(m);
    minigame::FreshBox(Piece(i));
  }
  // Presses and releases at a pixel, with the press and the release a frame each.
  void PressAndRelease(int x, int y) {
    MoveCursor(x, y);
    Frames();
    MouseButton(true);
    Frames();
    MouseButton(false);
    Frames();
  }
  void DragPieceHome(int i) {
    const Vec3 from = Centre(Piece(i)), to = Centre(puzzle->m_places[static_cast<size_t>(i)]);
    // The cursor keeps its offset on the piece; the pixel grid loses less than a unit.
    Drag(from, from + (to - from), 6);
  }

  MGPuzzle* puzzle = nullptr;
};

TEST_F(PuzzleTest, APieceWithinEightUnitsOfItsPlaceSnapsInAndOneAtEightStaysLoose) {
  struct Case {
    float offset;
    bool fits;
  };
  for (const Case& c : {Case{7.9f, true}, Case{8.0f, false}}) {
    SCOPED_TRACE(c.offset);
    const int i = c.fits ? 10 : 11;
    const Vec3 place = Centre(puzzle->m_places[i]);
    Put(i, place + Vec3(c.offset, 0.0f, 0.0f));
    Silence(puzzle->m_fit_sound);
    Silence(puzzle->m_release_sound);
    PressAndRelease(PixelX(place.x + c.offset), PixelY(place.y));
    EXPECT_EQ(puzzle->m_fitted[i], c.fits);
    EXPECT_EQ(Playing(puzzle->m_fit_sound), c.fits);
    EXPECT_EQ(Playing(puzzle->m_release_sound), !c.fits);
    EXPECT_NEAR(Centre(Piece(i)).x, place.x + (c.fits ? 0.0f : c.offset), 1e-3f);
    EXPECT_EQ(puzzle->m_shadows[i]->visible, !c.fits);
    EXPECT_EQ(Piece(i)->own_color.r, c.fits ? 1.0f : 0.8f);
  }
  // A placed piece lies under every loose one, above the board's decorations.
  const auto& kids = game->children;
  const int placed = IndexOfWindow(kids, Piece(10)), loose = IndexOfWindow(kids, Piece(11));
  EXPECT_LT(placed, loose);
  EXPECT_LT(IndexOfWindow(kids, game->FindChild("frame")), placed);
  EXPECT_EQ(kids[0], game->FindChild("frame_shadow"));
  // and takes no more clicks.
  const Vec3 at = Centre(Piece(10));
  PressAndRelease(PixelX(at.x), PixelY(at.y));
  EXPECT_EQ(puzzle->m_dragged, nullptr);
}

TEST_F(PuzzleTest, OfTwoPiecesUnderTheCursorTheOneOnTopIsPicked) {
  const Vec3 spot(150.0f, 400.0f, 0.0f);
  Put(3, spot);
  Put(40, spot);
  for (int top : {40, 3}) {
    SCOPED_TRACE(top);
    Piece(top)->MoveToFront(false);
    MoveCursor(PixelX(spot.x), PixelY(spot.y));
    Frames();
    Silence(puzzle->m_click_sound);
    MouseButton(true);
    Frames();
    EXPECT_EQ(puzzle->m_dragged, Piece(top));
    EXPECT_EQ(puzzle->m_dragged_shadow, puzzle->m_shadows[top]);
    EXPECT_TRUE(Playing(puzzle->m_click_sound));
    EXPECT_EQ(game->children.back(), Piece(top)) << "the picked piece is drawn on top";
    MouseButton(false);
    Frames();
    EXPECT_EQ(puzzle->m_dragged, nullptr);
  }
}

TEST_F(PuzzleTest, ADraggedPieceIsHeldInsideTheBorder) {
  const Vec3 from = Centre(Piece(0));
  const float left = puzzle->m_border[0], bottom = puzzle->m_border[1];
  ASSERT_LT(left, from.x);
  // Far past the bottom left corner of the screen, then held still for a frame.
  Drag(from, Vec3(-300.0f, -300.0f, 0.0f), 10);
  EXPECT_NEAR(Centre(Piece(0)).x, left, 0.01f);
  EXPECT_NEAR(Centre(Piece(0)).y, bottom, 0.01f);
  // The shadow went with it.
  EXPECT_EQ(puzzle->m_shadows[0]->world_matrix.m[3][0], Piece(0)->world_matrix.m[3][0]);
}

TEST_F(PuzzleTest, TheCentrePieceIsPlacedLitAndCannotBePicked) {
  EXPECT_TRUE(puzzle->m_fitted[MGPuzzle::kCentrePiece]);
  EXPECT_EQ(Piece(MGPuzzle::kCentrePiece)->own_color.r, 1.0f);
  const Vec3 at = Centre(Piece(MGPuzzle::kCentrePiece));
  MoveCursor(PixelX(at.x), PixelY(at.y));
  Frames();
  MouseButton(true);
  Frames();
  EXPECT_EQ(puzzle->m_dragged, nullptr);
  MouseButton(false);
  Frames();
}

TEST_F(PuzzleTest, APlayerPutsTheWindowTogetherAndTheFortyNinthFitCompletes) {
  int openings = 0;
  int placed = 1;
  for (int i = 0; i < MGPuzzle::kPieces; ++i) {
    if (puzzle->m_fitted[i]) continue;
    SCOPED_TRACE(i);
    DragPieceHome(i);
    ASSERT_TRUE(puzzle->m_fitted[i]);
    ++placed;
    EXPECT_EQ(puzzle->m_solved_count, placed == MGPuzzle::kPieces ? MGPuzzle::kPieces : 0);
    if (placed == 30) {
      // Mid-game: a piece in the hand over the half-made window.
      int next = i + 1;
      while (puzzle->m_fitted[next]) ++next;
      const Vec3 from = Centre(Piece(next));
      MoveCursor(PixelX(from.x), PixelY(from.y));
      Frames();
      MouseButton(true);
      Frames();
      MoveCursor(PixelX(from.x + 60), PixelY(from.y + 40));
      Frames(2);
      EXPECT_TRUE(Golden(Screen(), "minigame_puzzle"));
      MouseButton(false);
      Frames();
    }
    FramesCountingCompletions([] { return true; }, openings);
  }
  EXPECT_TRUE(Playing(puzzle->m_fit_sound));
  EXPECT_TRUE(game->m_complete_window->visible);
  ASSERT_TRUE(FramesCountingCompletions([this] { return !game->visible; }, openings));
  EXPECT_EQ(openings, 1);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(ToMainMenu(), "false");
}

}  // namespace
}  // namespace minigame_test
