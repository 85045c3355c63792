// The sample levels in the game: every one loads and passes the board's checks, and a
// seeded first fill leaves a move on each; damaged level files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "board_fixture.h"
#include "engine/core/resource_manager.h"
#include "game/play/level/board/level_check.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"
#include "tools/formats/level.h"

namespace {
using namespace board_test;
namespace fs = std::filesystem;

// The sample levels' names, from their sources.
std::vector<std::string> SampleLevels() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(BRINDLEMARCH_SOURCE_DIR) / "content/data/levels"))
    if (entry.path().extension() == ".level") names.push_back("levels\\" + entry.path().stem().string());
  // The order of directory entries is unspecified, so sorting makes the levels run in the same
  // order everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// Takes the steps in the same order as the fixture's Build: connections, lines and links name
// cells by index, so the cells come first, and the neighbours come last, as they follow from the
// connections. The centre is another one, further left.
void BuildLevel(const LevelResource& level) {
  CellManager::Instance()->BuildCells(level.cells, 0, Vec2(362, 384));
  ConnectionManager::Instance()->Load(level.connections);
  MoveLineManager::Instance()->BuildLines(level.move_lines);
  LinkManager::Instance()->Load(level.links);
  CellManager::Instance()->BuildNeighbours();
}

// The whole first fill from the seed, every chip then resting in its cell.
void FirstFill(TestChipSource& chips, uint32_t seed) {
  chips.chips.clear();
  chips.spawns.clear();
  // The seed decides the colours drawn, so it is set before the pass; the same seed on the same
  // level gives the same board.
  GameplayRandom().Reset(seed);
  std::vector<Cell*> filled;
  MoveLineManager::Instance()->Update(filled);
  for (auto& chip : chips.chips) chip->Land();
}

class LevelsTest : public game_test::GameFixture {};

TEST_F(LevelsTest, EverySampleLevelLoadsAndPassesTheChecks) {
  const std::vector<std::string> names = SampleLevels();
  // Raise this with each level added. It also catches an empty folder, for which the loop would
  // check nothing and pass.
  EXPECT_EQ(names.size(), 55u);
  for (const std::string& name : names) {
    LevelHandle handle(name);
    ASSERT_TRUE(handle) << name;
    auto* level = static_cast<LevelResource*>(handle.Get());
    EXPECT_FALSE(level->cells.empty()) << name;
    EXPECT_TRUE(CheckLevel(name, *level)) << name;
    EXPECT_FALSE(level->move_lines.empty()) << name;
    EXPECT_FALSE(level->links.empty()) << name;
  }
}

TEST_F(LevelsTest, ASeededFirstFillLeavesAMoveOnEveryLevel) {
  TestChipSource chips;
  for (const std::string& name : SampleLevels()) {
    LevelHandle handle(name);
    ASSERT_TRUE(handle) << name;
    const auto& level = *static_cast<LevelResource*>(handle.Get());
    BuildLevel(level);
    // The seed is part of the test: another one fills the boards differently and may leave a level
    // without a move.
    FirstFill(chips, 20261219);
    size_t empty = 0;
    for (Cell* c : CellManager::Instance()->cells)
      if (c->IsPlayed() && !c->chip) ++empty;
    EXPECT_EQ(empty, 0u) << name << ": one pass fills every played cell";
    EXPECT_FALSE(LinkManager::Instance()->NoMovesLeft()) << name;
    EXPECT_NE(LinkManager::Instance()->hint_connection, nullptr) << name;
  }
}

TEST_F(LevelsTest, TheFirstFillOfTheFirstLevelIsTheStoredOne) {
  LevelHandle handle("levels\\level_0_01");
  ASSERT_TRUE(handle);
  BuildLevel(*static_cast<LevelResource*>(handle.Get()));
  TestChipSource chips;
  FirstFill(chips, 1);
  // One digit per played cell, which holds for colours 0 to 9; six rows of six make the 36
  // characters.
  std::string colours;
  for (Cell* c : CellManager::Instance()->cells)
    if (c->IsPlayed()) colours += static_cast<char>('0' + c->GetColour());
  EXPECT_EQ(colours,
            "003343"
            "224321"
            "202034"
            "300423"
            "021132"
            "114223")
      << "played cells in file order";
  // Spawn::cell is the cell the chip was attached to, not the spawn cell above the column. With
  // index y * 6 + x the first column is filled as 30, 24, 18, 12, 6, 0.
  std::string order;
  for (const Spawn& s : chips.spawns) order += std::to_string(s.cell) + " ";
  // Each column from the bottom up, the columns in the order of their lines.
  EXPECT_EQ(order, "30 24 18 12 6 0 31 25 19 13 7 1 32 26 20 14 8 2 33 27 21 15 9 3 34 28 22 16 10 4 35 29 23 17 11 5 ")
      << "spawns, in the order the pass makes them";
}

TEST_F(LevelsTest, DamagedLevelsAreRefusedWithTheRule) {
  // A good small level: spawn cell 2 above cell 0, cell 0 beside cell 1.
  formats::LevelFile good;
  good.version = 11;
  good.cells = {{0, 0, 0}, {56, 0, 0}, {0, 56, 1}};
  good.connections = {{0, 1}, {2, 0, {0, 0}, {0, 0}, 1}};
  good.move_lines = {{2, 0}};
  good.links = {{0, 1}};
  struct Case {
    const char* name;
    std::function<void(formats::LevelFile&)> damage;
    const char* rule;  // in the log line; null: the file does not read at all
    size_t cut = 0;    // bytes cut off the end
  } cases[] = {
      {"good", [](formats::LevelFile&) {}, nullptr},
      {"missing_connection",
       [](formats::LevelFile& l) {
         // Cells 1 and 2 both exist, but each is joined only to cell 0, so the step from 1 to 2
         // breaks the rule.
         l.links = {{0, 1, 2}};
       },
       "has no connection to the next cell"},
      {"line_without_connection",
       [](formats::LevelFile& l) {
         l.move_lines = {{2, 1}};
       },
       "has no connection to the next cell"},
      {"bad_connection_index", [](formats::LevelFile& l) { l.connections[0].b = 3; },
       "names a cell that does not exist"},
      {"negative_index", [](formats::LevelFile& l) { l.connections[1].a = -1; }, "names a cell that does not exist"},
      {"bad_line_index",
       [](formats::LevelFile& l) {
         l.move_lines = {{2, 7}};
       },
       "names a cell that does not exist"},
      {"bad_link_index",
       [](formats::LevelFile& l) {
         l.links = {{0, 0x7fffffff}};
       },
       "names a cell that does not exist"},
      {"short_line", [](formats::LevelFile& l) { l.move_lines = {{2}}; }, "fewer than two cells"},
      {"line_from_played_cell",
       [](formats::LevelFile& l) {
         // Cells 0 and 1 are joined, so the played start is the only thing wrong with this line.
         l.move_lines = {{0, 1}};
       },
       "starts at a played cell"},
      {"no_cells", [](formats::LevelFile& l) { l = formats::LevelFile(); }, "holds no cells"},
      {"truncated", [](formats::LevelFile&) {}, "holds no cells", 9},
      {"huge_counts", [](formats::LevelFile&) {}, "holds no cells"},
  };
  const fs::path dir = Home() / "damaged";
  fs::create_directories(dir / "levels");
  for (const Case& c : cases) {
    formats::LevelFile level = good;
    c.damage(level);
    std::string bytes = formats::EncodeLevel(level);
    bytes.resize(bytes.size() - c.cut);
    // The count becomes 0x7fffffff while the file keeps its length, so it promises far more cells
    // than its bytes can hold. The level then comes out empty and is refused as one without cells.
    if (std::string(c.name) == "huge_counts") bytes.replace(13, 4, "\xff\xff\xff\x7f", 4);  // the cell count
    // The temporary stream closes at the end of the statement, so each file is complete before the
    // folder is added as a group.
    std::ofstream(dir / "levels" / (std::string(c.name) + ".blf"), std::ios::binary) << bytes;
  }
  cResourceManager::Instance()->AddGroup(dir.string());
  for (const Case& c : cases) {
    const std::string name = std::string("levels\\") + c.name;
    // Made anew for each case and before the load, so it covers both loading and check, and no
    // earlier case's line can satisfy the search.
    test_support::LogCapture log;
    LevelHandle handle(name);
    // Even a file cut short gives a valid handle, to an empty level; it is CheckLevel that refuses
    // it.
    ASSERT_TRUE(handle) << name;
    const auto& level = *static_cast<LevelResource*>(handle.Get());
    const bool ok = CheckLevel(name, level);
    // A null rule means the level must pass, as the undamaged one does.
    EXPECT_EQ(ok, c.rule == nullptr) << name;
    // The rule's text is looked for too, or a level refused for some other reason would count as a
    // hit.
    if (c.rule) {
      EXPECT_TRUE(log.Contains("Level \"" + name + "\" is not played")) << log.Text();
      EXPECT_TRUE(log.Contains(c.rule)) << log.Text();
    }
  }
}

}  // namespace
