// Bomb blasts: the growing front of the simple blast and its nearest-first order, the
// discard blast's colour, the cross blast's rays along both links through the bomb, chips
// that fall into reach, and a blast that ends while another runs.
#include <gtest/gtest.h>

#include <cmath>

#include "chips_fixture.h"
#include "game/play/level/board/chips/chip_explosion.h"
#include "game/play/level/board/motion_path.h"

namespace {
using chips_test::ChipsTest;
using chips_test::kSpacing;

class ChipExplosionTest : public ChipsTest {
 protected:
  Chip* ChipAt(int column, int row) { return static_cast<Chip*>(CellAt(column, row)->chip); }
  // Runs the blast alone; returns the frame (from 1) in which each cell's chip was hit.
  std::vector<int> RunBlast(ChipExplosion& blast, int* frames_run) {
    const size_t n = CellManager::Instance()->cells.size();
    std::vector<int> hit(n, 0);
    int frame = 0;
    bool running = true;
    while (running && frame < 1000) {
      ++frame;
      running = blast.Update();
      for (size_t i = 0; i < n; ++i) {
        BoardChip* chip = CellAt(static_cast<int>(i))->chip;
        if (chip && chip->marked && hit[i] == 0) hit[i] = frame;
      }
    }
    *frames_run = frame;
    return hit;
  }
};

TEST_F(ChipExplosionTest, ASimpleBlastReachesChipsAsItsFrontGrows) {
  BuildGrid(5, 1);
  FillWithoutRuns();
  const float centre[2] = {CellAt(0)->x, CellAt(0)->y};
  ChipExplosionSimple blast(centre, 150.0f);
  ASSERT_EQ(blast.cells.size(), 3u) << "cells at 0, 50 and 100; 150 is not below the radius";
  int frames = 0;
  const std::vector<int> hit = RunBlast(blast, &frames);
  // 1000 units a second at 0.02 s a frame: 20 units a frame.
  EXPECT_EQ(hit, (std::vector<int>{1, 3, 5, 0, 0})) << "the chip 100 away at 0.1 s";
  EXPECT_EQ(frames, 8) << "over after 0.15 s";
  EXPECT_EQ(ChipAt(0, 0)->destroy_reason, kDestroySimple);
}

TEST_F(ChipExplosionTest, EntriesAtOneDistanceKeepTheirCellOrder) {
  std::vector<ChipExplosion::CellEntry> entries;
  Cell* cells[5];
  for (int i = 0; i < 5; ++i) cells[i] = reinterpret_cast<Cell*>(static_cast<uintptr_t>(0x1000 + 16 * i));
  for (int i : {0, 1, 2, 3, 4}) entries.push_back({i % 2 ? 10.0f : 30.0f, cells[i]});
  ChipExplosion::SortEntries(entries);
  std::vector<Cell*> order;
  for (const auto& e : entries) order.push_back(e.cell);
  EXPECT_EQ(order, (std::vector<Cell*>{cells[1], cells[3], cells[0], cells[2], cells[4]}));
}

TEST_F(ChipExplosionTest, ADiscardBlastTakesOnlyShownChipsOfItsColour) {
  BuildGrid(5, 1);
  const int colours[5] = {2, 1, 2, kColourStone, 2};
  for (int i = 0; i < 5; ++i) Put(CellAt(i), colours[i]);
  ChipAt(4, 0)->SetShown(false);
  const float centre[2] = {CellAt(2)->x, CellAt(2)->y};
  ChipExplosionDiscard blast(2, centre, 500.0f);
  int frames = 0;
  const std::vector<int> hit = RunBlast(blast, &frames);
  EXPECT_GT(hit[0], 0);
  EXPECT_GT(hit[2], 0);
  EXPECT_EQ(hit[1], 0) << "another colour";
  EXPECT_EQ(hit[3], 0) << "a stone";
  EXPECT_EQ(hit[4], 0) << "a hidden chip";
  EXPECT_EQ(ChipAt(0, 0)->destroy_reason, kDestroyDiscard);
}

TEST_F(ChipExplosionTest, ChipsThatAreBusyAreSparedAndAFallingChipIsHit) {
  BuildGrid(3, 1);
  FillWithoutRuns();
  Chip* scoring = ChipAt(0, 0);
  MarkAndScore(scoring, kDestroySpell);
  scoring->marked = false;  // scoring, but not marked: only the state spares it
  Chip* falling = ChipAt(2, 0);
  auto* path = new MotionPath(0);
  path->MakeLine(falling->Position() + Vec3(0, 500, 0), falling->Position());
  const float none[2] = {0, 0};
  falling->StartMove(path, 0, none, none, false);
  const float centre[2] = {CellAt(1)->x, CellAt(1)->y};
  ChipExplosionSimple blast(centre, 200.0f);
  int frames = 0;
  const std::vector<int> hit = RunBlast(blast, &frames);
  EXPECT_EQ(hit[0], 0);
  EXPECT_GT(hit[1], 0);
  EXPECT_GT(hit[2], 0) << "a chip falling into its cell";
}

TEST_F(ChipExplosionTest, ACrossBlastRunsAlongBothLinksThroughTheBomb) {
  BuildGrid(11, 11);
  FillWithoutRuns();
  Chip* bomb = ChipAt(5, 5);
  bomb->marked = true;  // the bomb itself is being scored
  ChipExplosionCross blast(bomb, 400.0f);
  ASSERT_EQ(blast.rays.size(), 2u) << "a ray per link through the bomb";
  int frames = 0;
  RunBlast(blast, &frames);
  EXPECT_EQ(frames, 20) << "the front reaches the ray length in 0.4 s";
  // The rays run at 500 units a second while the blast lasts: 200 units each way, which
  // reaches the chips 4 cells away and not those 5 away.
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) {
      Chip* chip = ChipAt(c, r);
      if (chip == bomb) continue;
      const int d = std::abs(c - 5) + std::abs(r - 5);
      const bool expected = (c == 5 || r == 5) && d <= 4;
      EXPECT_EQ(chip->marked, expected) << c << "," << r;
      if (chip->marked) {
        EXPECT_EQ(chip->destroy_reason, kDestroyCross);
      }
    }
}

TEST_F(ChipExplosionTest, ABlastThatEndsIsDeletedAndTheNextStillRunsThatFrame) {
  BuildGrid(3, 1);
  ChipManager* manager = ChipManager::Instance();
  const float centre[2] = {0, 0};
  manager->AddSimpleExplosion(centre, 10.0f);
  manager->AddSimpleExplosion(centre, 100.0f);
  manager->AddDiscardExplosion(1, centre, 100.0f);
  Step();
  ASSERT_EQ(manager->explosions.size(), 2u) << "the first ended in its first frame";
  EXPECT_FLOAT_EQ(manager->explosions[0]->front, 20.0f) << "the one behind it ran in the same frame";
  EXPECT_FLOAT_EQ(manager->explosions[1]->front, 20.0f);
  Step(4);
  EXPECT_TRUE(manager->explosions.empty());
  manager->AddSimpleExplosion(centre, 0.0f);
  Step();
  EXPECT_TRUE(manager->explosions.empty()) << "an empty blast ends too";
}
}  // namespace
