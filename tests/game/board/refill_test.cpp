// Move lines and the refill: trees merged from the lines, spawn points, the fill order,
// spawn colours that complete no run, passes that stop at a falling chip.
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"

namespace {
using namespace board_test;

// Cells at the given points; straight swap connections for the given pairs.
Level Cells(const std::vector<Vec2>& points, const std::vector<std::pair<int, int>>& joins, int spawn_cell = -1) {
  Level l;
  for (size_t i = 0; i < points.size(); ++i)
    l.cells.push_back(CellAt(points[i].x, points[i].y, static_cast<int>(i) == spawn_cell ? 1 : 0));
  for (auto [a, b] : joins) l.connections.push_back(Join(a, b, a == spawn_cell || b == spawn_cell ? 1 : 0));
  return l;
}

std::string Cells(const std::vector<Cell*>& cells) {
  std::string s;
  for (Cell* c : cells) s += std::to_string(CellManager::Instance()->IndexOf(c)) + " ";
  return s;
}

TEST(RefillTest, LinesMergeIntoTreesByTheirCommonStart) {
  // 0 spawn; 1 below it; 2 and 3 below 1; 4 a second start beside 0, joined to 1.
  Level l = Cells({{0, 168}, {0, 112}, {0, 56}, {56, 56}, {56, 168}}, {{0, 1}, {1, 2}, {1, 3}, {4, 1}});
  l.lines = {{0, 1, 2}, {0, 1, 3}, {4, 1, 2}};
  Build(l);
  MoveLineManager* lines = MoveLineManager::Instance();
  ASSERT_EQ(lines->roots.size(), 2u);
  MoveLineNode* root = lines->roots[0];
  EXPECT_EQ(root->cell, At(0));
  ASSERT_EQ(root->children.size(), 1u) << "the common start is shared";
  MoveLineNode* middle = root->children[0];
  EXPECT_EQ(middle->depth, 1);
  ASSERT_EQ(middle->children.size(), 2u);
  EXPECT_EQ(middle->children[0]->cell, At(2));
  EXPECT_EQ(middle->children[1]->cell, At(3));
  EXPECT_EQ(middle->children[1]->parent, middle);
  MoveLineNode* second = lines->roots[1];
  EXPECT_EQ(second->cell, At(4));
  ASSERT_EQ(second->children.size(), 1u);
  EXPECT_EQ(second->children[0]->cell, At(1)) << "cell 1 belongs to both trees";

  ASSERT_EQ(lines->GetLinePaths().size(), 3u) << "one path per line";
  const MotionPath* path = lines->GetLinePaths()[0];
  EXPECT_EQ(path->Points().size(), 5u) << "two 3-point connection paths joined at their shared point";
  EXPECT_FLOAT_EQ(path->Length(), 112.0f);

  ASSERT_EQ(lines->spawn_points.size(), 2u);
  const SpawnPoint& sp = lines->spawn_points[0];
  EXPECT_FLOAT_EQ(sp.base.x, At(0)->x);
  EXPECT_FLOAT_EQ(sp.base.y, At(0)->y);
  EXPECT_FLOAT_EQ(sp.entry.y, At(1)->y);
  EXPECT_FLOAT_EQ(sp.step.x, 0.0f);
  EXPECT_FLOAT_EQ(sp.step.y, 56.0f) << "one connection length away from the board";
  // Diagonal: the unit vector times the diagonal connection's length.
  EXPECT_NEAR(lines->spawn_points[1].step.x, 56.0f, 1e-3f);
  EXPECT_NEAR(lines->spawn_points[1].step.y, 56.0f, 1e-3f);
}

TEST(RefillTest, AnEmptyTreeFillsInOnePassLeavesFirst) {
  // Spawn cell 0 above 1; 1 above 2 and 3 (a fork); 2 above 4.
  Level l = Cells({{0, 168}, {0, 112}, {0, 56}, {56, 56}, {0, 0}}, {{0, 1}, {1, 2}, {1, 3}, {2, 4}}, 0);
  l.lines = {{0, 1, 2, 4}, {0, 1, 3}};
  Build(l);
  TestChipSource chips;
  std::vector<Cell*> filled;
  MoveLineManager::Instance()->Update(filled);
  EXPECT_EQ(Cells(filled), "4 3 2 1 ") << "every node after its children; the root is never filled";
  const SpawnPoint& sp = MoveLineManager::Instance()->spawn_points[0];
  ASSERT_EQ(chips.spawns.size(), 4u);
  for (size_t i = 0; i < chips.spawns.size(); ++i) {
    EXPECT_FLOAT_EQ(chips.spawns[i].position.x, sp.base.x) << i;
    EXPECT_FLOAT_EQ(chips.spawns[i].position.y, sp.base.y + 56.0f * static_cast<float>(i))
        << "each chip one step further out than the one before";
    TestChip* chip = chips.chips[i].get();
    EXPECT_FALSE(chip->shown) << "hidden until it passes the spawn cell";
    EXPECT_EQ(chip->state, kChipMoving);
    ASSERT_NE(chip->move_path, nullptr);
    EXPECT_FLOAT_EQ(chip->move_path->Points().back().y, chip->cell->y) << "it falls all the way to its cell";
    EXPECT_FALSE(chip->HasEnteredBoard()) << "its entry marker lies ahead";
  }
  // The fall path of the last chip starts where it was spawned, then runs through the spawn cell.
  const MotionPath* path = chips.chips[3]->move_path;
  EXPECT_FLOAT_EQ(path->Points().front().y, sp.base.y + 3 * 56.0f);
  EXPECT_FLOAT_EQ(path->Points()[1].y, sp.base.y);
  EXPECT_EQ(At(0)->chip, nullptr);

  // New chips queue behind the ones still on their way in.
  chips.refill_enabled = false;
  MoveLineManager::Instance()->Update(filled);
  EXPECT_FLOAT_EQ(sp.current.y, sp.base.y + 4 * 56.0f);
}

TEST(RefillTest, ChipsFallToTheNearestEmptyCellBelowThem) {
  Level l = Cells({{0, 168}, {0, 112}, {0, 56}, {0, 0}}, {{0, 1}, {1, 2}, {2, 3}}, 0);
  l.lines = {{0, 1, 2, 3}};
  Build(l);
  TestChipSource chips;
  TestChip* top = chips.Add(At(1), 2);
  std::vector<Cell*> filled;
  MoveLineManager::Instance()->Update(filled);
  EXPECT_EQ(At(3)->chip, top) << "the bottom cell takes the chip above it";
  EXPECT_EQ(At(1)->chip, static_cast<BoardChip*>(chips.chips[2].get()));
  ASSERT_NE(top->move_path, nullptr);
  EXPECT_FLOAT_EQ(top->move_path->Points().front().y, At(1)->y) << "from where the chip stood";
  EXPECT_FLOAT_EQ(top->move_path->Length(), 112.0f);
  EXPECT_EQ(Cells(filled), "3 2 1 ");
}

TEST(RefillTest, APassThatStopsAtAFallingChipStillReportsItsCells) {
  // Spawn 0 above 1; 1 above 2 and 3; 2 above 4. Cell 2 holds an idle chip, cell 1 one
  // still falling: 4 takes 2's chip, then 3 must wait for 1's chip.
  Level l = Cells({{0, 168}, {0, 112}, {0, 56}, {56, 56}, {0, 0}}, {{0, 1}, {1, 2}, {1, 3}, {2, 4}}, 0);
  l.lines = {{0, 1, 2, 4}, {0, 1, 3}};
  Build(l);
  TestChipSource chips;
  TestChip* resting = chips.Add(At(2), 1);
  TestChip* falling = chips.Add(At(1), 3);
  falling->state = kChipMoving;
  std::vector<Cell*> filled;
  MoveLineManager::Instance()->Update(filled);
  EXPECT_EQ(At(4)->chip, resting);
  EXPECT_EQ(At(3)->chip, nullptr) << "waits for the falling chip";
  EXPECT_TRUE(chips.spawns.empty());
  EXPECT_EQ(Cells(filled), "4 ") << "the chip on its way to cell 4 must be checked when it lands";

  // While the chip it waits for falls, the node stays skipped; once it rests it comes down.
  filled.clear();
  resting->Land();
  MoveLineManager::Instance()->Update(filled);
  EXPECT_EQ(At(3)->chip, nullptr);
  falling->Land();
  MoveLineManager::Instance()->Update(filled);
  EXPECT_EQ(At(3)->chip, falling);
}

TEST(RefillTest, ARootCellIsNeverRefilled) {
  // A line that starts at a played cell: its first cell stays empty for good.
  Level l = Cells({{0, 56}, {0, 0}}, {{0, 1}});
  l.lines = {{0, 1}};
  Build(l);
  TestChipSource chips;
  std::vector<Cell*> filled;
  for (int i = 0; i < 3; ++i) {
    MoveLineManager::Instance()->Update(filled);
    for (auto& chip : chips.chips) chip->Land();
  }
  EXPECT_NE(At(1)->chip, nullptr);
  EXPECT_EQ(At(0)->chip, nullptr);
  EXPECT_EQ(chips.spawns.size(), 1u);
  CellManager::Instance()->UpdateSettled();
  EXPECT_TRUE(CellManager::Instance()->HasEmpty());
}

TEST(RefillTest, NothingIsFilledWhileRefillIsOffOrChipsAreReshuffled) {
  Level l = Grid(2, 2);
  Build(l);
  TestChipSource chips;
  std::vector<Cell*> filled;
  chips.any_reshuffling = true;
  MoveLineManager::Instance()->Update(filled);
  chips.any_reshuffling = false;
  chips.refill_enabled = false;
  MoveLineManager::Instance()->Update(filled);
  EXPECT_TRUE(filled.empty());
  EXPECT_TRUE(chips.spawns.empty());
  BoardChipSource::current = nullptr;
  MoveLineManager::Instance()->Update(filled);
  EXPECT_TRUE(filled.empty()) << "no chip source at all";
}

TEST(RefillTest, SpawnColoursCompleteNoRun) {
  // Cell 0 at the end of five links, each holding two chips of one colour: 0 1 2 3 4.
  Level l;
  l.cells.push_back(CellAt(0, 0));
  for (int k = 0; k < 5; ++k) {
    l.cells.push_back(CellAt(56, k * 56.0f));
    l.cells.push_back(CellAt(112, k * 56.0f));
    l.connections.push_back(Join(0, 1 + 2 * k));
    l.connections.push_back(Join(1 + 2 * k, 2 + 2 * k));
    l.links.push_back({0, static_cast<uint32_t>(1 + 2 * k), static_cast<uint32_t>(2 + 2 * k)});
  }
  Build(l);
  TestChipSource chips;
  for (int k = 0; k < 4; ++k) {
    chips.Add(At(1 + 2 * k), k);
    chips.Add(At(2 + 2 * k), k);
  }
  MoveLineManager* lines = MoveLineManager::Instance();
  for (uint32_t seed = 0; seed < 50; ++seed) {
    GameplayRandom().Reset(seed);
    EXPECT_EQ(lines->ChooseSpawnColour(At(0)), 4) << "only colour 4 is left";
  }
  // With all five colours excluded, any of the five is drawn.
  chips.Add(At(9), 4);
  chips.Add(At(10), 4);
  for (uint32_t seed = 0; seed < 20; ++seed) {
    GameplayRandom().Reset(seed);
    RandomGenerator copy(seed);
    EXPECT_EQ(lines->ChooseSpawnColour(At(0)), copy.Next() % 5) << seed;
  }
  // Chips still falling count.
  static_cast<TestChip*>(At(10)->chip)->state = kChipMoving;
  At(9)->chip->attributes[kAttrColour] = 1;
  GameplayRandom().Reset(7);
  EXPECT_EQ(lines->ChooseSpawnColour(At(0)), 4) << "colour 4 is free again, the only one";
}

TEST(RefillTest, TheFirstFillOfASeededGeneratorIsTheSameEveryRun) {
  // A 5 x 5 board: the colours the whole first fill gives, row by row from the top.
  TestChipSource chips;
  auto fill = [&chips] {
    Build(Grid(5, 5));
    chips.chips.clear();  // the cells that held them are gone
    GameplayRandom().Reset(1234);
    std::vector<Cell*> filled;
    MoveLineManager::Instance()->Update(filled);
    std::string colours;
    for (int i = 0; i < 25; ++i) colours += static_cast<char>('0' + At(i)->GetColour());
    return std::make_pair(colours, filled.size());
  };
  const auto [first, count] = fill();
  EXPECT_EQ(count, 25u);
  EXPECT_EQ(fill().first, first);
  EXPECT_EQ(first,
            "14223"
            "42112"
            "33404"
            "13442"
            "40042")
      << "the stored table";
  // No run of three stands anywhere on the filled board.
  EXPECT_EQ(LinkManager::Instance()->CheckAll(false), 0);
}

}  // namespace
