// The chip manager: the pool of a level, the spawn chances of stones and keys, the
// reshuffle modes and the chips they leave alone, the spell's destroy and the swap hint.
#include <gtest/gtest.h>

#include <algorithm>

#include "chips_fixture.h"

namespace {
using chips_test::ChipsTest;
using game_test::kFrameSeconds;

// Drives the chip manager through a level's life: BuildGrid fills its pool, spawns move chips from
// the free list to cells, and special counters limit stones and keys. A reshuffle saves the
// attribute sets of the chips it may take and flies them off, so frames must run until
// any_reshuffling clears before the empty cells are spawned again. The manager is a singleton
// whose counters, saved sets and wave are read directly. Other tests call its spell destroy and
// swap hint on chips prepared in particular states.
class ChipManagerTest : public ChipsTest {
 protected:
  // Copies each chip's attributes and sorts the copies, so two boards compare equal when they hold
  // the same sets in any arrangement. Duplicates are kept, so a set dealt twice or lost shows up.
  static std::vector<std::vector<int>> Sets(const std::vector<Chip*>& chips) {
    std::vector<std::vector<int>> sets;
    for (Chip* c : chips) sets.emplace_back(c->attributes, c->attributes + kAttrCount);
    std::sort(sets.begin(), sets.end());
    return sets;
  }
  // Chips come in cell order with empty cells skipped, so an index matches the cell's index only
  // on a full board.
  std::vector<Chip*> BoardChips() {
    std::vector<Chip*> chips;
    for (Cell* cell : CellManager::Instance()->cells)
      if (cell->chip) chips.push_back(static_cast<Chip*>(cell->chip));
    return chips;
  }
  // Every flight ends and every emptied cell gets a new chip.
  void ReshuffleAndRefill(int mode) {
    ChipManager::Instance()->Reshuffle(mode);
    // The cap of 2000 frames, 40 seconds of play, stops a flight that never ends from hanging the
    // test.
    for (int n = 0; n < 2000 && ChipManager::Instance()->any_reshuffling; ++n) Step();
    for (Cell* cell : CellManager::Instance()->cells)
      if (!cell->chip) SpawnAt(cell, 0);
  }
};

TEST_F(ChipManagerTest, ALevelStartsWithAFreeHiddenChipPerCellAndTwoPreviews) {
  BuildGrid(8, 5);
  ChipManager* manager = ChipManager::Instance();
  ASSERT_EQ(manager->pool.size(), 40u);
  EXPECT_EQ(manager->free_list.size(), 40u);
  for (Chip* chip : manager->pool) {
    EXPECT_TRUE(chip->free);
    EXPECT_FALSE(chip->shown);
    EXPECT_FALSE(chip->preview);
  }
  // The previews stand apart from the pool, whose chips all have the flag off, so the 40 counted
  // above are all for the board.
  for (Chip* preview : manager->previews) {
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->preview);
    EXPECT_FALSE(preview->shown);
  }
  // The refill takes chips from the back of the free list and grows the pool when empty.
  FillWithoutRuns();
  EXPECT_TRUE(manager->free_list.empty());
  // Forty chips fill forty cells from the back of the list, so the first cell holds the last chip
  // of the pool.
  EXPECT_EQ(CellAt(0)->chip, manager->pool[39]);
  int colour = 0;
  const float at[2] = {0, 0};
  EXPECT_NE(manager->Spawn(nullptr, at, &colour), nullptr);
  EXPECT_EQ(manager->pool.size(), 41u);
  manager->refill_enabled = false;
  EXPECT_EQ(manager->Spawn(nullptr, at, &colour), nullptr) << "no chip while refill is off";
}

TEST_F(ChipManagerTest, SpawnChancesOfStonesAndKeys) {
  struct Case {
    SpecialCount c;
    int count_rule, key_rule;
  };
  // Below the limit the first rule agrees with 100 / (count * count + 2) rounded down: count 2
  // gives 16 and count 3 gives 9. Where the last field is 0, the key rule agrees with 500 / (total
  // + 1) capped at 99: total 7 gives 62, and total 3 gives 125, so 99. The row with count 0 and
  // total 3 of 3 parts them: 50 for the first, 0 for keys.
  for (const Case& t :
       {Case{{0, 0, 3, 0}, 50, 99}, Case{{1, 1, 3, 0}, 33, 99}, Case{{2, 2, 3, 0}, 16, 99}, Case{{3, 3, 3, 0}, 0, 0},
        Case{{0, 3, 3, 0}, 50, 0}, Case{{0, 0, 0, 0}, 0, 0}, Case{{3, 3, 10, 0}, 9, 99}, Case{{9, 9, 12, 0}, 1, 50},
        Case{{2, 2, 5, 400}, 16, 99}, Case{{5, 5, 9, 1000}, 3, 99}, Case{{7, 7, 9, 0}, 1, 62}}) {
    EXPECT_EQ(ChipManager::CountChance(t.c), t.count_rule) << t.c.count << "/" << t.c.limit;
    EXPECT_EQ(ChipManager::KeyChance(t.c), t.key_rule) << t.c.count << " " << t.c.total << "/" << t.c.limit;
  }
}

TEST_F(ChipManagerTest, StonesStopAtTheLimitAndKeysAtTheStagesCount) {
  StageInfo stage;
  stage.stone = 3;
  stage.keys_count = 2;
  BuildGrid(10, 10, stage);
  for (Cell* cell : CellManager::Instance()->cells) SpawnAt(cell, 1);
  ChipManager* manager = ChipManager::Instance();
  EXPECT_EQ(manager->stone.count, 3) << "a hundred spawns reach the limit";
  EXPECT_EQ(manager->key.total, 2);
  // Counts the chips themselves, so a manager counter that drifted from the board would be
  // noticed.
  int stones = 0, keys = 0;
  for (Chip* chip : BoardChips()) {
    stones += chip->Colour() == kColourStone;
    keys += chip->attributes[kAttrKey] != 0;
  }
  EXPECT_EQ(stones, 3);
  EXPECT_EQ(keys, 2);
  // Keys that were collected do not come back: the total counts them.
  for (Chip* chip : BoardChips())
    if (chip->attributes[kAttrKey]) chip->SetAttribute(kAttrKey, 0);
  // Clearing the attribute lowers the count at once, while the total stays at the limit of 2 and
  // keeps the chance at 0.
  EXPECT_EQ(manager->key.count, 0);
  EXPECT_EQ(ChipManager::KeyChance(manager->key), 0);
}

TEST_F(ChipManagerTest, ACellsKeyIceOrToughKeepsAStoneAway) {
  StageInfo stage;
  // Above the 60 cells, so the limit cannot be what keeps the stones away.
  stage.stone = 100;
  std::vector<CellRecord> records;
  // Ten cells to a row, each with exactly one of three flags. Cell 13 lies at x 350, y 250 and
  // gets the second flag, as 13 % 3 is 1.
  for (int i = 0; i < 60; ++i)
    records.push_back(
        CellRecord{200.0f + (i % 10) * 50.0f, 200.0f + (i / 10) * 50.0f, 0, 0, i % 3 == 0, 0, i % 3 == 1, i % 3 == 2});
  BuildGrid(10, 6, stage, records);
  for (Cell* cell : CellManager::Instance()->cells) EXPECT_NE(SpawnAt(cell, 1)->Colour(), kColourStone);
}

TEST_F(ChipManagerTest, ReshuffleModeOneDealsEverySavedSetOnce) {
  SetOwned(4, 4, 4);
  BuildGrid(6, 5);
  FillWithoutRuns();
  std::vector<Chip*> chips = BoardChips();
  chips[3]->SetAttribute(kAttrKey, 2);
  chips[7]->SetAttribute(kAttrIce, 1);
  chips[11]->SetAttribute(kAttrTough, 1);
  chips[12]->SetAttribute(kAttrColour, kColourStone);
  chips[20]->SetAttribute(kAttrBomb, kBombDiscard);
  for (Chip* c : chips) c->Refresh();
  // Taken before the reshuffle, while the chips still carry their attributes.
  const auto before = Sets(chips);
  const int keys = ChipManager::Instance()->key.count;

  ChipManager::Instance()->Reshuffle(1);
  EXPECT_EQ(ChipManager::Instance()->saved_sets.size(), 30u);
  for (int n = 0; n < 2000 && ChipManager::Instance()->any_reshuffling; ++n) Step();
  // Every cell has to be empty first, since each of the 30 spawns below uses up one saved set.
  for (Cell* cell : CellManager::Instance()->cells) ASSERT_EQ(cell->chip, nullptr);
  for (Cell* cell : CellManager::Instance()->cells) SpawnAt(cell, 0);
  EXPECT_TRUE(ChipManager::Instance()->saved_sets.empty());
  EXPECT_EQ(Sets(BoardChips()), before) << "the same sets, in new places";
  EXPECT_EQ(ChipManager::Instance()->key.count, keys) << "keys are carried over uncounted";
}

TEST_F(ChipManagerTest, ReshuffleModeTwoStripsStonesIceAndTough) {
  BuildGrid(5, 2);
  FillWithoutRuns();
  std::vector<Chip*> chips = BoardChips();
  chips[0]->SetAttribute(kAttrColour, kColourStone);
  chips[1]->SetAttribute(kAttrIce, 1);
  chips[2]->SetAttribute(kAttrTough, 1);
  chips[3]->SetAttribute(kAttrKey, 1);
  ChipManager* manager = ChipManager::Instance();
  ReshuffleAndRefill(2);
  int keys = 0;
  for (Chip* chip : BoardChips()) {
    EXPECT_NE(chip->Colour(), kColourStone);
    // Stones get an ordinary colour again, one of 0 to 4.
    EXPECT_GE(chip->Colour(), 0);
    EXPECT_LT(chip->Colour(), 5);
    EXPECT_EQ(chip->attributes[kAttrIce], 0);
    EXPECT_EQ(chip->attributes[kAttrTough], 0);
    keys += chip->attributes[kAttrKey];
  }
  EXPECT_EQ(keys, 1) << "keys stay";
  // The counters have to fall along with the attributes: a stone still counted would lower the
  // chance of later ones.
  EXPECT_EQ(manager->stone.count, 0);
  EXPECT_EQ(manager->ice.count, 0);
  EXPECT_EQ(manager->tough.count, 0);
}

TEST_F(ChipManagerTest, ReshuffleModeThreeAddsOnlyOwnedBombs) {
  struct Case {
    int simple, cross, discard;
    std::vector<int> allowed;
  };
  // Owning level 1 is not enough for a bomb to be dealt; levels 2 and 3 are. With 2, 0, 2 only the
  // simple and discard bombs may appear.
  for (const Case& c : {Case{0, 0, 0, {}}, Case{1, 1, 1, {}}, Case{0, 3, 0, {kBombCross}},
                        Case{2, 0, 2, {kBombSimple, kBombDiscard}}}) {
    SCOPED_TRACE(c.simple * 100 + c.cross * 10 + c.discard);
    SetOwned(c.simple, c.cross, c.discard);
    BuildGrid(10, 10);
    FillWithoutRuns();
    ReshuffleAndRefill(3);
    int bombs = 0;
    for (Chip* chip : BoardChips()) {
      const int bomb = chip->attributes[kAttrBomb];
      if (bomb == kBombNone) continue;
      ++bombs;
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), bomb), c.allowed.end()) << bomb;
    }
    if (c.allowed.empty()) {
      EXPECT_EQ(bombs, 0);
    } else {
      // The draw is random, so anything from 3 to 24 bombs passes around the expected ten.
      EXPECT_GT(bombs, 2) << "about one in ten of a hundred";
      EXPECT_LT(bombs, 25);
    }
  }
}

// A chip that scores, falls or is being blasted finishes where it is: saved and dealt
// again, it would come back while its scoring never ends.
TEST_F(ChipManagerTest, AReshuffleLeavesBusyChipsWhereTheyAre) {
  BuildGrid(4, 1);
  FillWithoutRuns();
  Chip* scoring = static_cast<Chip*>(CellAt(0)->chip);
  Chip* marked = static_cast<Chip*>(CellAt(1)->chip);
  MarkAndScore(scoring, kDestroyMatch);
  // Only the flag is set and the state stays idle, so this chip shows that the mark alone is
  // enough to be left out.
  marked->marked = true;
  ChipManager::Instance()->Reshuffle(1);
  // Four chips less the scoring and the marked one.
  EXPECT_EQ(ChipManager::Instance()->saved_sets.size(), 2u);
  EXPECT_EQ(scoring->StateId(), kChipScoring);
  EXPECT_EQ(marked->StateId(), kChipIdle);
  Step(static_cast<int>(chips_test::kLightningTime / kFrameSeconds) + 2);
  EXPECT_TRUE(scoring->free) << "its scoring finished";
}

TEST_F(ChipManagerTest, ASpellDestroysOnlyIdleShownUnmarkedChips) {
  // The first three chips each break one condition, being marked, moving or hidden, so each
  // refusal has a single cause.
  BuildGrid(4, 1);
  FillWithoutRuns();
  ChipManager* manager = ChipManager::Instance();
  Chip* marked = static_cast<Chip*>(CellAt(0)->chip);
  marked->marked = true;
  Chip* moving = static_cast<Chip*>(CellAt(1)->chip);
  auto* path = new MotionPath(0);
  path->MakeLine(Vec3(0, 0, 0), Vec3(0, 100, 0));
  const float none[2] = {0, 0};
  moving->StartMove(path, 0, none, none, false);
  Chip* hidden = static_cast<Chip*>(CellAt(2)->chip);
  hidden->SetShown(false);
  Chip* idle = static_cast<Chip*>(CellAt(3)->chip);
  EXPECT_FALSE(manager->DestroyChip(marked));
  EXPECT_FALSE(manager->DestroyChip(moving));
  EXPECT_FALSE(manager->DestroyChip(hidden));
  EXPECT_TRUE(manager->DestroyChip(idle));
  EXPECT_EQ(idle->destroy_reason, kDestroySpell);
  // The first call has already taken the chip out of the idle, unmarked state that the second
  // would need.
  EXPECT_FALSE(manager->DestroyChip(idle)) << "not twice";
}

// The highlight wave ends with its time, also while the board is not drawn: otherwise no
// new wave could start (and draw its origin from the generator) until the next drawing.
TEST_F(ChipManagerTest, AWaveRunsOutWithItsTimeWithoutADrawing) {
  BuildGrid(2, 1);
  FillWithoutRuns();
  ChipManager* manager = ChipManager::Instance();
  Step();
  EXPECT_FALSE(manager->wave_running) << "the level's opening wave has no time to run";
  manager->StartWave();
  ASSERT_TRUE(manager->wave_running);
  // Read straight after the start, before any frame runs, as the full length to measure the frames
  // against.
  const float seconds = manager->wave_time;
  int frames = 0;
  while (manager->wave_running && frames < 1000) {
    Step();
    ++frames;
  }
  EXPECT_FALSE(manager->wave_running);
  // A wave can only end on a frame, so the measured time may be off by up to one frame.
  EXPECT_NEAR(frames * game_test::kFrameSeconds, seconds, game_test::kFrameSeconds);
  // A value put in by hand, to show that starting a wave sets the time afresh and does not go on
  // from what it finds.
  manager->wave_time = 1.0f;
  manager->StartWave();
  EXPECT_TRUE(manager->wave_running);
  EXPECT_FLOAT_EQ(manager->wave_time, seconds) << "a new wave starts";
}

TEST_F(ChipManagerTest, TheSwapHintPlaysBothPreviewsThereAndBack) {
  BuildGrid(2, 1);
  FillWithoutRuns();
  Connection* connection = ConnectionManager::Instance()->Find(CellAt(0), CellAt(1));
  ChipManager* manager = ChipManager::Instance();
  manager->ShowSwapHint(connection);
  Chip* a = manager->previews[0];
  Chip* b = manager->previews[1];
  EXPECT_TRUE(a->shown);
  EXPECT_EQ(a->Colour(), CellAt(0)->chip->GetColour());
  EXPECT_EQ(b->Colour(), CellAt(1)->chip->GetColour());
  // The state that carries a preview over and back in one go, so the hint needs no second call.
  EXPECT_EQ(a->StateId(), kChipUnswapping);
  bool crossed = false;
  for (int n = 0; n < 200 && a->shown; ++n) {
    Step();
    // Cells are 50 apart, so passing 40 means the preview has nearly reached the second cell. The
    // flag keeps this, as the preview is back at the start when the loop ends.
    crossed = crossed || a->X() > CellAt(0)->x + 40.0f;
  }
  EXPECT_TRUE(crossed) << "the first preview went over to the second cell";
  EXPECT_FALSE(a->shown);
  EXPECT_FALSE(b->shown);
  // The position is still readable after the preview hides, and it must be that of its own cell.
  EXPECT_NEAR(a->X(), CellAt(0)->x, 0.01f) << "and came back";
}
}  // namespace
