// The chip states: swap and swap-and-back timing, the fall that shows a chip at its first
// marker, the score delay by reason, survival under ice, the score sound once per frame,
// the mana of a scored chip, the bombs a pivot becomes, and the reshuffle flight.
#include <gtest/gtest.h>

#include <cmath>

#include "chips_fixture.h"
#include "game/play/level/board/motion_path.h"

namespace {
using chips_test::ChipsTest;
using chips_test::kLightningTime;
using chips_test::kSwapTime;
using game_test::kFrameSeconds;

// Puts chips into a state directly or through MarkAndScore, steps the board frame by frame and
// reads back state, position, cell and attributes. Times are counted in whole frames of 0.02 s
// against the factors the fixture fixes, so most timing checks allow a frame or two of rounding.
// Idle is also the state of a chip that has been freed, so tests that wait for it look at the free
// flag to tell survival from removal.
class ChipStatesTest : public ChipsTest {
 protected:
  // Frames until the chip is idle again; -1 when it does not get there.
  int FramesUntilIdle(Chip* chip, int limit = 500) {
    // A step is taken before the first look, so the result counts the frames run and is at least
    // 1, even for a chip that was idle at the call.
    for (int n = 1; n <= limit; ++n) {
      Step();
      if (chip->StateId() == kChipIdle) return n;
    }
    return -1;
  }
};

TEST_F(ChipStatesTest, ASwapTakesTheSwapTimeWhateverTheDistanceAndAnUnswapTwiceIt) {
  // 0.2 / 0.02 is 10 frames. Rounding matters because a float quotient just under 10 would be cut
  // to 9 by the cast alone.
  const int swap_frames = static_cast<int>(std::lround(kSwapTime / kFrameSeconds));
  // Both lengths must take the same 10 frames, an average of 2 units a frame for the short path
  // and 30 for the long one.
  for (float length : {20.0f, 300.0f}) {
    SCOPED_TRACE(length);
    BuildGrid(1, 1);
    Chip* chip = Put(CellAt(0), 0);
    MotionPath path(0);
    path.MakeLine(Vec3(0, 0, 0), Vec3(length, 0, 0));

    chip->StartSwap(&path);
    EXPECT_EQ(chip->StateId(), kChipSwapping);
    const int frames = FramesUntilIdle(chip);
    EXPECT_NEAR(frames, swap_frames, 1);
    EXPECT_NEAR(chip->X(), length, 0.01f) << "it ends at the path's end";

    // The chip stands at the far end here, yet the same path is passed. The trip out and back
    // finishes at the path's first point, x = 0, after about 20 frames.
    chip->StartUnswap(&path);
    EXPECT_NEAR(FramesUntilIdle(chip), 2 * swap_frames, 2);
    EXPECT_NEAR(chip->X(), 0.0f, 0.01f) << "and back";
    EXPECT_TRUE(chip->shown) << "an ordinary chip stays shown";
  }
}

TEST_F(ChipStatesTest, APreviewChipHidesAfterItsSwapAndBack) {
  BuildGrid(1, 1);
  Chip* preview = ChipManager::Instance()->previews[0];
  // The preview is shown first, because one that was hidden from the start would pass the last
  // check without the swap doing anything.
  preview->SetShown(true);
  MotionPath path(0);
  path.MakeLine(Vec3(0, 0, 0), Vec3(50, 0, 0));
  preview->StartUnswap(&path);
  // Rejects the -1 that means the chip never became idle, which would make the check on shown
  // meaningless.
  ASSERT_GT(FramesUntilIdle(preview), 0);
  EXPECT_FALSE(preview->shown);
}

TEST_F(ChipStatesTest, AFallingChipIsHiddenUntilItPassesItsFirstMarker) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 0);
  chip->SetShown(false);
  // Cleared beforehand so that finding it set after StartMove proves the move itself raised it.
  Selector::Instance()->cascade_requested = false;
  auto* path = new MotionPath(0);
  path->MakeLine(Vec3(0, 100, 0), Vec3(0, 0, 0));
  const float base[2] = {0, 60}, entry[2] = {0, 20};
  chip->StartMove(path, 0, base, entry, true);
  EXPECT_TRUE(Selector::Instance()->cascade_requested) << "a move asks for a cascade check";
  EXPECT_FALSE(chip->HasEnteredBoard());

  // 400 units a second: 8 a frame.
  int shown_at = -1, entered_at = -1;
  // The whole path is 100 units, so at 8 a frame the chip lands in frame 13, inside the limit of
  // 20 and after both markers.
  for (int n = 1; n <= 20 && chip->StateId() == kChipMoving; ++n) {
    Step();
    if (chip->shown && shown_at < 0) shown_at = n;
    if (chip->HasEnteredBoard() && entered_at < 0) entered_at = n;
  }
  EXPECT_EQ(shown_at, 5) << "40 units travelled: the base at y 60 is passed";
  EXPECT_EQ(entered_at, 10) << "80 units: the entry at y 20";
  EXPECT_EQ(chip->StateId(), kChipIdle);
  EXPECT_NEAR(chip->Y(), 0.0f, 0.01f);
}

TEST_F(ChipStatesTest, AMatchedChipWaitsTheLightningTimeAndAHitChipGoesAtOnce) {
  BuildGrid(2, 1);
  FillWithoutRuns();
  Chip* matched = static_cast<Chip*>(CellAt(0)->chip);
  Chip* blasted = static_cast<Chip*>(CellAt(1)->chip);
  MarkAndScore(matched, kDestroyMatch);
  MarkAndScore(blasted, kDestroySimple);

  Step();
  EXPECT_TRUE(blasted->free) << "a chip hit by a bomb goes in the next frame";
  EXPECT_FALSE(matched->free);
  const int frames = FramesUntilIdle(matched);
  // One frame was already stepped before the count began, hence the + 1. The tolerance of 0.021 s
  // around 0.3 s accepts a total of 14 to 16 frames.
  EXPECT_NEAR((frames + 1) * kFrameSeconds, kLightningTime, kFrameSeconds + 0.001f);
  EXPECT_TRUE(matched->free);
}

TEST_F(ChipStatesTest, IceTakesAMatchButNotASpell) {
  BuildGrid(2, 1);
  FillWithoutRuns();
  struct Case {
    int reason;
    bool survives;
  };
  // The spell comes last because it is the one case that frees the chip. The first two leave it on
  // the cell for the next round.
  for (const Case& c : {Case{kDestroyMatch, true}, Case{kDestroySimple, true}, Case{kDestroySpell, false}}) {
    SCOPED_TRACE(c.reason);
    Cell* cell = CellAt(0);
    // A survivor of the previous case is used again with new ice, and a new chip is put down only
    // if the cell is empty.
    Chip* chip = cell->chip ? static_cast<Chip*>(cell->chip) : Put(cell, 1);
    chip->SetAttribute(kAttrIce, 1);
    chip->Refresh();
    MarkAndScore(chip, c.reason);
    FramesUntilIdle(chip);
    EXPECT_EQ(chip->attributes[kAttrIce], 0) << "the ice breaks in every case";
    EXPECT_EQ(!chip->free, c.survives);
    EXPECT_EQ(cell->chip == chip, c.survives);
    EXPECT_FALSE(chip->marked);
  }
}

TEST_F(ChipStatesTest, TenChipsScoredInOneFramePlayOneSound) {
  BuildGrid(5, 2);
  FillWithoutRuns();
  const SoundHandle score("audio\\game\\chip_score");
  ASSERT_TRUE(score) << "the score sound is built";
  for (Cell* cell : CellManager::Instance()->cells) MarkAndScore(static_cast<Chip*>(cell->chip), kDestroyMatch);
  const int frames = static_cast<int>(kLightningTime / kFrameSeconds);
  // Stops about one frame short of the lightning time (0.3 / 0.02 is 15), so the sound count below
  // is taken before the chips finish.
  Step(frames - 1);
  const size_t before = SoundEntries();
  int freed_in_one_frame = 0;
  // The loop ends at the first frame in which chips go. If six went in one frame and four in the
  // next, the count would stop at 6 and fail.
  for (int n = 0; n < 4 && freed_in_one_frame == 0; ++n) {
    Step();
    for (Chip* chip : ChipManager::Instance()->pool) freed_in_one_frame += chip->free && chip->released;
  }
  EXPECT_EQ(freed_in_one_frame, 10) << "all ten finish in the same frame";
  EXPECT_EQ(SoundEntries(), before + 1);
}

TEST_F(ChipStatesTest, EveryScoredChipGivesTwoUnitsOfMana) {
  BuildGrid(3, 1);
  FillWithoutRuns();
  Chip* lost = static_cast<Chip*>(CellAt(0)->chip);
  Chip* iced = static_cast<Chip*>(CellAt(1)->chip);
  iced->SetAttribute(kAttrIce, 1);
  iced->Refresh();
  const float before = Mana();
  MarkAndScore(lost, kDestroySimple);
  MarkAndScore(iced, kDestroySimple);
  // Chips hit with this reason finish in the first step, so two steps cover both without waiting
  // for the lightning time.
  Step(2);
  EXPECT_TRUE(lost->free);
  EXPECT_FALSE(iced->free);
  EXPECT_FLOAT_EQ(Mana() - before, 4.0f) << "a destroyed and a surviving chip, 2.0 each";
}

// The pivot's match total is the sum of its runs' lengths - 1: a run of 4 gives 3, a run
// of 5 gives 4 on one link, an L or T of two runs of 3 gives 4 on two links.
TEST_F(ChipStatesTest, BombMakingByPivotTotalLinksAndOwnedLevel) {
  for (int total = 2; total <= 7; ++total)
    for (int links = 1; links <= 2; ++links)
      for (int owned = 0; owned <= 4; ++owned) {
        // Totals 2 and 7 keep this value at any level, and so does every total while the owned
        // level is 0 or 1.
        int expected = kBombNone;
        if (owned > 1) {
          if (total == 3) expected = kBombSimple;
          // Total 4 is the one case where the links decide: a straight run of 5 has one link and
          // makes a discard bomb, two crossing runs of 3 make a cross bomb.
          if (total == 4) expected = links == 1 ? kBombDiscard : kBombCross;
          if (total == 5 || total == 6) expected = kBombCross;
        }
        const int levels[3] = {owned, owned, owned};
        EXPECT_EQ(ChipScore::BombForMatch(total, links, levels), expected)
            << "total " << total << ", links " << links << ", owned " << owned;
      }
  // Each bomb needs its own bonus.
  const int only_simple[3] = {2, 0, 0}, only_cross[3] = {0, 2, 0}, only_discard[3] = {0, 0, 2};
  // The levels are ordered simple, cross, discard. A missing bonus is not replaced by another
  // owned one: total 4 on one link needs discard, so owning cross gives nothing.
  EXPECT_EQ(ChipScore::BombForMatch(3, 1, only_cross), kBombNone);
  EXPECT_EQ(ChipScore::BombForMatch(4, 1, only_cross), kBombNone);
  EXPECT_EQ(ChipScore::BombForMatch(4, 2, only_discard), kBombNone);
  EXPECT_EQ(ChipScore::BombForMatch(5, 1, only_simple), kBombNone);
  EXPECT_EQ(ChipScore::BombForMatch(4, 3, only_cross), kBombNone);
}

TEST_F(ChipStatesTest, ThePivotOfARunOfFourBecomesASimpleBombAndStays) {
  SetOwned(2, 0, 0);
  BuildGrid(4, 2);
  FillWithoutRuns();
  // Only row 0 is recoloured. Row 1 holds colours 2, 3, 4 and 0, and columns of two cells are too
  // short for a run, so the four chips form the only match.
  for (int c = 0; c < 4; ++c) {
    static_cast<Chip*>(CellAt(c, 0)->chip)->SetAttribute(kAttrColour, 1);
    CellAt(c, 0)->chip->Refresh();
  }
  Cell* pivot_cell = CellAt(1, 0);
  // Must be set before CheckAll, since the test expects the check to gather the match on this
  // cell's chip, with 4 - 1 = 3 as its total.
  pivot_cell->swapped = true;
  EXPECT_GT(LinkManager::Instance()->CheckAll(true), 0);
  auto* pivot = static_cast<Chip*>(pivot_cell->chip);
  EXPECT_EQ(pivot->match_total, 3);
  LinkManager::Instance()->ScoreMarked();
  Step(static_cast<int>(kLightningTime / kFrameSeconds) + 2);
  EXPECT_EQ(pivot_cell->chip, pivot);
  EXPECT_EQ(pivot->attributes[kAttrBomb], kBombSimple);
  EXPECT_FALSE(pivot->marked);
  for (int c : {0, 2, 3}) EXPECT_EQ(CellAt(c, 0)->chip, nullptr) << c;
}

TEST_F(ChipStatesTest, AReshuffleFlightSwingsOutBelowTheScreenAndReleasesTheChip) {
  BuildGrid(1, 1);
  Chip* chip = Put(CellAt(0), 0);
  const float x = chip->X();
  chip->SetAttribute(kAttrKey, 1);
  chip->Refresh();
  GameplayRandom().Reset();
  // The draw is made on a temporary copy, so the real generator does not advance and the flight
  // gets the same first value. Any other draw between the reset and StartReshuffle would break
  // this prediction.
  const bool right = RandomGenerator(GameplayRandom()).NextBool();
  chip->StartReshuffle();
  EXPECT_EQ(chip->attributes[kAttrKey], 0) << "the key is taken off directly";
  EXPECT_EQ(chip->StateId(), kChipReshuffling);
  float lowest = chip->Y();
  // The 2000 frames are only a stop for a flight that never ends. The lowest point is followed
  // each frame because the final position alone would not show it.
  for (int n = 0; n < 2000 && !chip->free; ++n) {
    Step();
    lowest = std::min(lowest, chip->Y());
  }
  EXPECT_TRUE(chip->free);
  EXPECT_NEAR(lowest, -100.0f, 0.5f);
  EXPECT_NEAR(chip->X(), x + (right ? 100.0f : -100.0f), 0.5f);

  // A free chip only logs.
  chip->StartReshuffle();
  EXPECT_EQ(chip->StateId(), kChipIdle);
}
}  // namespace
