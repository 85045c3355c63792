// The collect minigame: the shuffle, selecting and swapping, locking and fading, and the
// whole game solved with the mouse.
#include <algorithm>

#include "game/minigames/minigame_fixture.h"
#include "game/play/campaign/minigames/mg_collect.h"

namespace minigame_test {
namespace {

// Drives a board of sixteen tiles, each with a picture, a frame and a stone, from the shuffle to
// the closing of the window. The tests click on frame centres, run frames and read the game's own
// fields. m_phase ties them together: 0 is rest, 1 a running swap, 2 the fade of locked tiles, and
// 3 or more the end of the game. A tile number is also the number of its home, so a tile is solved
// when both agree. Tests that click must open the game first.
class CollectTest : public MinigameTest {
 protected:
  void SetUp() override {
    MinigameTest::SetUp();
    collect = Make<MGCollect>("minigame_0");
    ASSERT_NE(collect, nullptr);
  }
  // The tile whose frame stands on the home of tile `home`; -1 for none.
  int TileAtHomeOf(int home) {
    // The depth is left out and the limit is on the squared distance, so a frame counts within
    // about 5.5 units of the home. With neighbouring homes 100 units apart, one position cannot
    // match two homes.
    for (int i = 0; i < MGCollect::kTiles; ++i) {
      const Vec3 d = Centre(collect->m_frames[i]) - collect->m_home_boxes[home].centre;
      if (d.x * d.x + d.y * d.y < 30.0f) return i;
    }
    return -1;
  }
  void ClickTile(int tile) { ClickGui(Centre(collect->m_frames[tile])); }
  bool Idle() {
    // Phase 0 alone is not enough: the check that follows a swap may still be pending and could
    // start a fade.
    return FramesUntil([this] { return collect->m_phase == 0 && !collect->m_check_pending; });
  }
  // Sets a tile (its picture and frame) on a home by hand.
  void PlaceAt(int tile, int home) {
    // The picture and the frame must move together, since clicks and TileAtHomeOf go by the frame.
    collect->MoveTileTo(collect->m_pictures[tile], collect->m_home_boxes[home].centre);
    collect->MoveTileTo(collect->m_frames[tile], collect->m_home_boxes[home].centre);
  }

  MGCollect* collect = nullptr;
};

TEST_F(CollectTest, NoTileIsHomeAfterTheShuffleWhateverTheSeed) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    // Reseeding before each shuffle ties a failure to the seed in its message.
    GlobalRandom().Reset(seed);
    collect->Shuffle();
    for (int i = 0; i < MGCollect::kTiles; ++i)
      ASSERT_FALSE(collect->IsTileHome(i)) << "seed " << seed << " tile " << i;
  }
  ASSERT_TRUE(OpenAndWait());
  // A few frames give a wrongly placed tile the time to lock, which the three checks below would
  // show.
  Frames(5);
  EXPECT_EQ(collect->m_phase, 0) << "a tile locked before the first swap";
  EXPECT_TRUE(collect->m_fading.empty());
  EXPECT_EQ(collect->m_remaining, 16);
}

TEST_F(CollectTest, ReselectingTheTileCancelsWithoutASound) {
  ASSERT_TRUE(OpenAndWait());
  Silence(collect->m_select_sound);
  ClickTile(5);
  EXPECT_EQ(collect->m_first, 5);
  EXPECT_TRUE(Playing(collect->m_select_sound));
  EXPECT_EQ(*collect->m_frames[5]->GetProperty("checked"), "true");
  // The first click's sound may still be playing, so it is stopped before the second click is
  // judged.
  Silence(collect->m_select_sound);
  ClickTile(5);
  EXPECT_EQ(collect->m_first, -1);
  EXPECT_EQ(collect->m_phase, 0);
  EXPECT_FALSE(Playing(collect->m_select_sound));
  EXPECT_FALSE(Playing(collect->m_change_sound));
}

TEST_F(CollectTest, ASwapTakesAMillisecondAUnitAndClicksDuringItAreIgnored) {
  ASSERT_TRUE(OpenAndWait());
  // Tiles standing on homes (0, 0) and (0, 3), 300 units apart.
  const int a = TileAtHomeOf(0), b = TileAtHomeOf(3), c = TileAtHomeOf(10);
  ClickTile(a);
  Silence(collect->m_change_sound);
  ClickTile(b);
  EXPECT_TRUE(Playing(collect->m_change_sound));
  ASSERT_EQ(collect->m_phase, 1);
  // At a thousandth of a second a unit, 300 units take 0.3 seconds.
  EXPECT_NEAR(collect->m_swap_duration, 0.3f, 1e-4f);
  ClickTile(c);
  EXPECT_EQ(collect->m_phase, 1);
  EXPECT_EQ(collect->m_first, a);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(collect->m_first, -1) << "the click during the swap selected a tile";
  // The lookup does not ask whether a frame is visible, so it also serves if the swap happens to
  // lock one of the tiles.
  EXPECT_EQ(TileAtHomeOf(0), b);
  EXPECT_EQ(TileAtHomeOf(3), a);
  EXPECT_EQ(*collect->m_frames[a]->GetProperty("checked"), "false");
  EXPECT_EQ(*collect->m_frames[b]->GetProperty("checked"), "false");
}

TEST_F(CollectTest, ASwapThatBringsBothTilesHomeLocksThemTogether) {
  ASSERT_TRUE(OpenAndWait());
  // Tiles 6 and 9 on each other's homes; the other fourteen each one home further on.
  std::vector<int> others;
  for (int i = 0; i < MGCollect::kTiles; ++i)
    if (i != 6 && i != 9) others.push_back(i);
  // The shift leaves none of the fourteen at home: tile 5 goes to home 7, and tile 15 wraps round
  // to home 0. So the fading list can hold just 6 and 9.
  for (size_t k = 0; k < others.size(); ++k) PlaceAt(others[k], others[(k + 1) % others.size()]);
  PlaceAt(6, 9);
  PlaceAt(9, 6);
  ClickTile(6);
  Silence(collect->m_match_sound);
  ClickTile(9);
  ASSERT_TRUE(FramesUntil([this] { return collect->m_phase == 2; }));
  EXPECT_TRUE(Playing(collect->m_match_sound));
  ASSERT_EQ(collect->m_fading.size(), 2u);
  Frames(12);
  ASSERT_EQ(collect->m_fading.size(), 2u);
  EXPECT_EQ(collect->m_fading[0].timer, collect->m_fading[1].timer);
  // The tiles stay opaque until half a second is left, then fade evenly: a timer of 0.25 gives an
  // alpha of 0.5. After twelve frames the fade must be under way but not over.
  const float alpha = std::clamp(2.0f * collect->m_fading[0].timer, 0.0f, 1.0f);
  EXPECT_GT(alpha, 0.0f);
  EXPECT_LT(alpha, 1.0f);
  for (int tile : {6, 9}) {
    EXPECT_FLOAT_EQ(collect->m_stones[tile]->own_color.a, alpha);
    EXPECT_FLOAT_EQ(collect->m_frames[tile]->own_color.a, alpha);
    EXPECT_FLOAT_EQ(collect->m_pictures[tile]->own_color.r, 0.7f);
  }
  ASSERT_TRUE(Idle());
  EXPECT_EQ(collect->m_remaining, 14);
  EXPECT_FALSE(collect->m_frames[6]->visible);
  EXPECT_FALSE(collect->m_frames[9]->visible);
  EXPECT_TRUE(collect->m_stones[6]->visible) << "the stone stays, fully transparent";
  EXPECT_EQ(collect->m_stones[6]->own_color.a, 0.0f);
}

TEST_F(CollectTest, APlayerSolvesTheGameAndTheSixteenthLockCompletesItOnce) {
  ASSERT_TRUE(OpenAndWait());
  int openings = 0;
  int swaps = 0;
  bool golden_taken = false;
  // The cap of 20 swaps ends the loop if the game never reaches its final phases.
  while (collect->m_phase < 3 && swaps < 20) {
    // The first tile not yet locked is brought home by swapping with the tile on its home.
    int tile = -1;
    for (int i = 0; i < MGCollect::kTiles && tile < 0; ++i)
      if (collect->m_frames[i]->visible && !collect->IsTileHome(i)) tile = i;
    ASSERT_GE(tile, 0);
    // The tile found here cannot be a locked one, because a locked tile stands on its own home and
    // not on this one.
    const int other = TileAtHomeOf(tile);
    ASSERT_GE(other, 0);
    ClickTile(tile);
    // The count may step from 11 to 9 when a swap locks two tiles, hence a limit and a flag
    // instead of an exact number.
    if (!golden_taken && collect->m_remaining <= 10) {
      // Mid-game: some stones lifted, one tile picked.
      Frames(2);
      EXPECT_TRUE(Golden(Screen(), "minigame_collect"));
      golden_taken = true;
    }
    ClickTile(other);
    ++swaps;
    // The first wait covers the swap and its check, the second the fade, if there is one. Both
    // count the completion text, so a second showing between swaps would not be missed.
    ASSERT_TRUE(
        FramesCountingCompletions([this] { return collect->m_phase != 1 && !collect->m_check_pending; }, openings));
    ASSERT_TRUE(FramesCountingCompletions([this] { return collect->m_phase != 2; }, openings));
  }
  // Fourteen swaps with one tile each and a last one with two make sixteen. Tiles that stand on
  // each other's homes lock in pairs, so fewer swaps may do.
  EXPECT_LE(swaps, 15) << "each swap brings one tile home, the last one two";
  EXPECT_EQ(collect->m_remaining, 0);
  EXPECT_TRUE(golden_taken);
  ASSERT_TRUE(FramesCountingCompletions([this] { return !game->visible; }, openings));
  EXPECT_EQ(openings, 1);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(collect->m_phase, 4);
  EXPECT_EQ(ToMainMenu(), "false");
}

}  // namespace
}  // namespace minigame_test
