// The sliding-bars minigame: dragging along the axis, blocking, snapping, the bounds, a
// bar whose clip does not move it along its axis, and the lock opened with the mouse.
#include <cmath>

#include "game/minigames/minigame_fixture.h"
#include "game/play/campaign/minigames/mg_lock.h"

namespace minigame_test {
namespace {

// The sample lock: board_0 the key bar (row 2), board_1 and board_4 short uprights,
// board_2 a long one, board_3 and board_5 cross bars. A cell is 70 units.
constexpr float kCell = 70.0f;

class LockTest : public MinigameTest {
 protected:
  void SetUp() override {
    MinigameTest::SetUp();
    lock = Make<MGLock>("minigame_3");
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(lock->m_bars.size(), 6u);
    ASSERT_TRUE(OpenAndWait());
  }
  // Drags bar n by (dx, dy) GUI units from its centre.
  void DragBar(int n, float dx, float dy, int steps = 10) {
    const Vec3 from = Centre(lock->m_bars[n]);
    Drag(from, from + Vec3(dx, dy, 0.0f), steps);
  }

  MGLock* lock = nullptr;
};

TEST_F(LockTest, ABarFollowsTheCursorAlongItsAxisAndSnapsToAWholePosition) {
  const Vec3 start = Centre(lock->m_bars[5]);
  DragBar(5, kCell, 0.0f);
  EXPECT_EQ(lock->GetPosition(5), 3.0f);
  EXPECT_NEAR(Centre(lock->m_bars[5]).x, start.x + kCell, 0.01f);
  EXPECT_NEAR(Centre(lock->m_bars[5]).y, start.y, 0.01f);
  DragBar(5, -kCell * 1.4f, 5.0f);
  EXPECT_EQ(lock->GetPosition(5), 2.0f) << "1.4 cells back from 3 leaves 1.6, which rounds to 2";
  // An upright follows the cursor up.
  DragBar(4, 3.0f, kCell);
  EXPECT_EQ(lock->GetPosition(4), 1.0f);
}

TEST_F(LockTest, ADragIntoAnotherBarIsRefusedAndTurnsTheFlagOver) {
  // The key bar stands 8 units left of board_1: a step of 4 goes, the next one hits.
  const Vec3 from = Centre(lock->m_bars[0]);
  MoveCursor(PixelX(from.x), PixelY(from.y));
  Frames();
  MouseButton(true);
  Frames();
  ASSERT_EQ(lock->m_dragged, lock->m_bars[0]);
  MoveCursor(PixelX(from.x) + 4, PixelY(from.y));
  Frames();
  const float moved = lock->GetPosition(0);
  EXPECT_NEAR(moved, 4.0f / kCell, 1e-4f);
  EXPECT_TRUE(lock->m_moved);
  EXPECT_FALSE(lock->m_direction) << "moving right points the flag down";
  MoveCursor(PixelX(from.x) + 20, PixelY(from.y));
  Frames();
  EXPECT_EQ(lock->GetPosition(0), moved) << "the blocked step was taken";
  EXPECT_TRUE(lock->m_direction) << "the blocked step turns the flag over";
  MouseButton(false);
  Frames();
  EXPECT_EQ(lock->GetPosition(0), 0.0f);
  EXPECT_EQ(lock->m_dragged, nullptr);
}

TEST_F(LockTest, ReleasingSnapsHalfUpAndABlockedSnapFallsBackByTheFlag) {
  struct Case {
    int bar;
    float position;
    bool direction;
    float expected;
  };
  // board_5 runs free over its whole row; the key bar at 0.6 rounds into board_1.
  const Case cases[] = {
      {5, 2.5f, false, 3.0f}, {5, 2.49f, true, 2.0f}, {5, 0.2f, true, 0.0f},
      {0, 0.6f, false, 0.0f}, {0, 0.6f, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bar " << c.bar << " at " << c.position << " flag " << c.direction);
    lock->SetPosition(0, 0.0f);
    lock->SetPosition(5, 2.0f);
    lock->SetPosition(c.bar, c.position);
    lock->m_dragged = lock->m_bars[c.bar];
    lock->m_direction = c.direction;
    lock->Snap();
    EXPECT_EQ(lock->GetPosition(c.bar), c.expected);
  }
  lock->m_dragged = nullptr;
  lock->SetPosition(0, 0.0f);
}

TEST_F(LockTest, ABarCannotGoBelowItsFirstPosition) {
  DragBar(5, -6.0f * kCell, 0.0f, 12);
  EXPECT_EQ(lock->GetPosition(5), 0.0f);
  DragBar(4, 0.0f, -3.0f * kCell);
  EXPECT_EQ(lock->GetPosition(4), 0.0f);
}

TEST_F(LockTest, AKeyBarPastItsLastFrameDoesNotOpenTheLockUntilItIsBack) {
  const float last = lock->LastFrame(0);
  ASSERT_EQ(last, 4.0f) << "a one-second clip of four frames";
  lock->SetPosition(0, last + 0.3f);
  Frames(3);
  EXPECT_FALSE(lock->m_complete);
  EXPECT_FALSE(game->m_complete_window->visible);
  lock->SetPosition(0, last);
  Frames();
  EXPECT_TRUE(lock->m_complete);
}

TEST_F(LockTest, ABarWhoseClipDoesNotMoveItAlongItsLabelledAxisStaysPut) {
  // board_5 slides along x; labelled upright, its y axis has no length.
  lock->m_bars[5]->SetProperty("vert", "1");
  DragBar(5, 2.0f * kCell, 0.0f);
  EXPECT_TRUE(std::isfinite(lock->GetPosition(5)));
  EXPECT_EQ(lock->GetPosition(5), 2.0f);
  DragBar(5, 5.0f, kCell);
  EXPECT_EQ(lock->GetPosition(5), 2.0f);
  EXPECT_TRUE(std::isfinite(Centre(lock->m_bars[5]).x));
}

TEST_F(LockTest, APlayerOpensTheLockWithTheMouse) {
  // Upright 4 up, the bottom bar left, the long upright down two, the short one down two,
  // then the key bar out.
  struct Move {
    int bar;
    float dx, dy;
    float expected;
  };
  const Move moves[] = {
      {4, 0, kCell, 1}, {3, -kCell, 0, 1}, {2, 0, -2 * kCell, 0}, {1, 0, -2 * kCell, 1}, {0, 4 * kCell, 0, 4}};
  int openings = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.bar);
    if (m.bar == 1) {
      // Mid-game, the key bar's way half cleared and a bar in the hand.
      const Vec3 from = Centre(lock->m_bars[1]);
      MoveCursor(PixelX(from.x), PixelY(from.y));
      Frames();
      MouseButton(true);
      Frames();
      MoveCursor(PixelX(from.x), PixelY(from.y - kCell));
      Frames(2);
      EXPECT_TRUE(Golden(Screen(), "minigame_lock"));
      MoveCursor(PixelX(from.x), PixelY(from.y - 2 * kCell));
      Frames();
      MouseButton(false);
      Frames();
    } else {
      DragBar(m.bar, m.dx, m.dy);
    }
    EXPECT_EQ(lock->GetPosition(m.bar), m.expected);
  }
  ASSERT_TRUE(FramesCountingCompletions([this] { return !game->visible; }, openings));
  EXPECT_EQ(openings, 1);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(ToMainMenu(), "false");
}

}  // namespace
}  // namespace minigame_test
