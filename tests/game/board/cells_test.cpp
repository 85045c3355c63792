// Board cells: the goal count, the first chip's level properties, centring, neighbours,
// swaps and the settle flags.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {
using namespace board_test;

TEST(CellsTest, GoalCountsKeyCellsUnlessTheStageGivesACount) {
  Level l = Grid(3, 1);
  l.cells[0].key = 1;
  l.cells[1].key = 2;  // a double key is no goal cell
  l.cells[2].key = 1;
  // With a count of 0 the goal comes from the cells: keys 1, 2, 1 give 2, and cell 0 keeps its
  // key. With a count of 3 the goal is that count itself, whatever the cells hold, and cell 0
  // loses its key.
  struct Case {
    int keys_count;
    int goal;
    int key_of_cell0;
  } cases[] = {{0, 2, 1}, {3, 3, 0}};
  for (const Case& c : cases) {
    Build(l, c.keys_count);
    EXPECT_EQ(CellManager::Instance()->GoalCount(), c.goal) << "keys_count " << c.keys_count;
    EXPECT_EQ(At(0)->key, c.key_of_cell0) << "keys_count " << c.keys_count;
    if (c.keys_count != 0) {
      EXPECT_EQ(At(1)->key, 0) << "a stage count clears every key property";
    }
  }
}

TEST(CellsTest, OnlyTheFirstChipTakesTheLevelProperties) {
  Level l = Grid(2, 1);
  l.cells[0] = CellAt(0, 0);
  l.cells[0].colour = 3;
  l.cells[0].key = 2;
  l.cells[0].ice = 1;
  l.cells[0].tough = 1;
  l.cells[0].bomb = 2;
  Build(l);
  TestChipSource chips;
  TestChip* first = chips.Add(At(0), 1);
  EXPECT_EQ(first->GetColour(), 3) << "a forced colour";
  EXPECT_EQ(first->GetAttribute(kAttrKey), 2);
  EXPECT_EQ(first->GetAttribute(kAttrIce), 1);
  EXPECT_EQ(first->GetAttribute(kAttrTough), 1);
  EXPECT_EQ(first->GetAttribute(kAttrBomb), 2);
  // TestChip's constructor writes its colour straight into the attributes, so this list holds only
  // what the cell set on attaching: colour comes last and replaces the 1 the chip was made with.
  EXPECT_EQ(first->set_order, (std::vector<int>{kAttrKey, kAttrBomb, kAttrIce, kAttrTough, kAttrColour}));
  EXPECT_EQ(first->refreshes, 1);
  EXPECT_EQ(first->cell, At(0));

  // The cell is emptied so that the next chip comes to a cell whose properties are already handed
  // out. Its refresh count of 0 shows that such a chip is attached as it is.
  At(0)->AttachChip(nullptr);
  TestChip* second = chips.Add(At(0), 1);
  EXPECT_EQ(second->GetColour(), 1) << "the second chip keeps its own colour";
  EXPECT_EQ(second->GetAttribute(kAttrIce), 0);
  EXPECT_EQ(second->refreshes, 0);

  TestChip* plain = chips.Add(At(1), 4);
  EXPECT_EQ(plain->GetColour(), 4) << "colour 0 keeps the chip's colour";
}

TEST(CellsTest, TheBoxSpanningTheCellsAndTheLevelPositionIsCentred) {
  // Played cells from x 0 to 100 and y 0 to 50, a spawn cell far away that does not count.
  std::vector<CellRecord> cells = {CellAt(0, 0), CellAt(100, 50), CellAt(1000, 1000, 1)};
  struct Case {
    Vec2 level_position;
    Vec2 first_cell;
  } cases[] = {
      // Outside the cells the box reaches out to the position: (0,0)-(512,384) is centred,
      // not the cells alone.
      {Vec2(512, 384), Vec2(256, 192)},
      {Vec2(-100, 0), Vec2(-100, -25)},
      {Vec2(50, 25), Vec2(0, 0)},      // the cells' own centre: nothing moves
      {Vec2(30, 10), Vec2(-20, -15)},  // inside the cells' box: their centre goes there
  };
  // The shift is the level position minus the centre of the box. For (-100, 0) the box runs from
  // (-100, 0) to (100, 50), its centre is (0, 25), and cell 0 moves from (0, 0) to (-100, -25).
  for (const Case& c : cases) {
    CellManager::Instance()->BuildCells(cells, 0, c.level_position);
    EXPECT_FLOAT_EQ(At(0)->x, c.first_cell.x) << c.level_position.x;
    EXPECT_FLOAT_EQ(At(0)->y, c.first_cell.y) << c.level_position.x;
    EXPECT_FLOAT_EQ(At(2)->x - At(0)->x, 1000.0f) << "the spawn cell moves with the board";
  }
}

TEST(CellsTest, NeighboursSkipSpawnCellsAndPathConnectionsAndKeepDuplicates) {
  Level l;
  l.cells = {CellAt(0, 0), CellAt(56, 0), CellAt(112, 0), CellAt(0, 56, 1)};
  // Cells 0 and 1 are joined twice, once each way round, so each lists the other twice. Flag 1
  // keeps cells 1 and 2 apart, and the fourth record is skipped for its spawn cell although its
  // flag is 0.
  l.connections = {Join(0, 1), Join(1, 0), Join(1, 2, 1), Join(3, 0), Join(0, 2, 2)};
  Build(l);
  EXPECT_EQ(At(0)->neighbours, (std::vector<Cell*>{At(1), At(1), At(2)})) << "flag 2 still makes neighbours";
  EXPECT_EQ(At(1)->neighbours, (std::vector<Cell*>{At(0), At(0)}));
  EXPECT_EQ(At(2)->neighbours, (std::vector<Cell*>{At(0)}));
  EXPECT_TRUE(At(3)->neighbours.empty());
}

TEST(CellsTest, SwapsAndPicking) {
  Level l = Grid(2, 1);
  Build(l);
  TestChipSource chips;
  TestChip* a = chips.Add(At(0), 1);
  EXPECT_FALSE(At(0)->SwapChips(*At(1))) << "one cell is empty";
  EXPECT_EQ(At(0)->chip, a);
  TestChip* b = chips.Add(At(1), 2);
  ASSERT_TRUE(At(0)->SwapChips(*At(1)));
  EXPECT_EQ(At(0)->chip, b);
  EXPECT_EQ(At(1)->chip, a);
  EXPECT_EQ(a->cell, At(1));

  Connection* c = ConnectionManager::Instance()->Find(At(0), At(1));
  ASSERT_NE(c, nullptr);
  // SwapChips has already exchanged the chips, so StartSwap only has to set them travelling: b now
  // belongs to cell 0 and takes the path from cell 1 to it.
  At(0)->StartSwap(*c);
  EXPECT_TRUE(At(0)->swapped && At(1)->swapped);
  EXPECT_EQ(b->swap_path, c->GetPath(At(1), At(0))) << "each chip travels from the cell it came from";
  EXPECT_EQ(a->swap_path, c->GetPath(At(0), At(1)));
  EXPECT_EQ(c->GetPath(At(0), At(0)), nullptr);

  // The swap spell can pick an empty cell.
  At(1)->AttachChip(nullptr);
  // StartSwap set both flags, so they are cleared by hand; otherwise the check below could not
  // tell whether StartSwapWith had touched them.
  At(0)->swapped = At(1)->swapped = false;
  MotionPath mine(0), theirs(0);
  At(0)->StartSwapWith(&mine, *At(1), &theirs);
  EXPECT_FALSE(At(0)->swapped) << "nothing happens with an empty cell";

  const Vec2 p = At(0)->Position();
  EXPECT_TRUE(At(0)->Contains(Vec2(p.x + 19, p.y - 19))) << "the box edge counts";
  EXPECT_FALSE(At(0)->Contains(Vec2(p.x + 19.5f, p.y)));
  EXPECT_EQ(At(1)->GetColour(), kColourNone);
}

TEST(CellsTest, SettleFlags) {
  Level l = Grid(2, 1);
  Build(l);
  CellManager* cells = CellManager::Instance();
  cells->UpdateSettled();
  EXPECT_TRUE(cells->AllSettled()) << "no chips: settled";
  EXPECT_TRUE(cells->HasEmpty());
  TestChipSource chips;
  TestChip* a = chips.Add(At(0), 1);
  chips.Add(At(1), 2);
  // The spawn cells hold no chips and do not count.
  cells->UpdateSettled();
  EXPECT_TRUE(cells->AllSettled());
  EXPECT_FALSE(cells->HasEmpty());
  // The state is set by hand, as GetStateId returns it directly; one moving chip is enough to
  // unsettle the board though the other is idle.
  a->state = kChipMoving;
  cells->UpdateSettled();
  EXPECT_FALSE(cells->AllSettled());
}

}  // namespace
