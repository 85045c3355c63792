// The level source: what a grid, its fall modes and a circle make, and every rule a level
// must keep, each broken once and reported at its line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/content/levels.h"

namespace {
using content::Diagnostics;
using content::kBoardCentreX;
using content::kBoardCentreY;
using content::LevelSource;

// One error per line, streamed into the assertions so that a failing test shows what the reader or
// the checker reported.
std::string AllErrors(const Diagnostics& d) {
  std::string out;
  for (const content::Diagnostic& e : d.Errors()) out += e.Text() + "\n";
  return out;
}

// Reads and, when the reading worked, checks.
bool Make(const std::string& text, LevelSource& out, Diagnostics& d) {
  // The && keeps the checker off a level that was only half read. The two names differ on purpose:
  // the slash path must come back as the file of each diagnostic, the backslash name inside its
  // message, and BrokenLevelTest compares both.
  return content::ReadLevelSource(text, "levels/test.level", "levels\\test", out, d) && content::CheckLevel(out, d);
}

// Relies on cell_names running parallel to level.cells, so the result also indexes the cells. It
// is -1 for an unknown name, and the callers cast it to size_t, so they must ask for a cell the
// source makes.
int IndexOf(const LevelSource& l, const std::string& name) {
  for (size_t i = 0; i < l.cell_names.size(); ++i)
    if (l.cell_names[i] == name) return static_cast<int>(i);
  return -1;
}

// Turns cell indices into names so that expectations read like the source. An index past the end
// makes at() throw, which fails the test instead of reading a wrong name.
std::vector<std::string> Names(const LevelSource& l, const std::vector<uint32_t>& list) {
  std::vector<std::string> out;
  for (uint32_t i : list) out.push_back(l.cell_names.at(i));
  return out;
}

// Cells are named by row and column from 0 at the top left, so the key "k" sits in r1c1. This
// level passes every check, which lets the out-of-range test below damage one record at a time.
const char kSquare[] =
    "grid\n"
    "  . . .\n"
    "  . k .\n"
    "  . . .\n"
    "end\n";

TEST(LevelSourceTest, AGridMakesCentredCellsTheirConnectionsLinksAndFedColumns) {
  LevelSource l;
  Diagnostics d;
  ASSERT_TRUE(Make(kSquare, l, d)) << AllErrors(d);
  const auto& cells = l.level.cells;
  ASSERT_EQ(cells.size(), 12u);  // nine cells and a spawn cell above each column
  const auto& middle = cells[static_cast<size_t>(IndexOf(l, "r1c1"))];
  EXPECT_EQ(middle.x, kBoardCentreX);
  EXPECT_EQ(middle.y, kBoardCentreY);
  EXPECT_EQ(middle.key, 1);
  EXPECT_EQ(l.KeyCells(), 1);
  // y is up: the top row lies above the centre, its spawn cell one pitch higher.
  const auto& corner = cells[static_cast<size_t>(IndexOf(l, "r0c0"))];
  // One pitch is 62, so the outer columns and rows of a 3 x 3 grid lie 62 from the centre, and the
  // spawn cell above the top row lies 2 * 62 = 124 from it.
  EXPECT_EQ(corner.x, kBoardCentreX - 62);
  EXPECT_EQ(corner.y, kBoardCentreY + 62);
  const auto& spawn = cells[static_cast<size_t>(IndexOf(l, "sr0c0"))];
  EXPECT_EQ(spawn.type, 1);
  EXPECT_EQ(spawn.y, kBoardCentreY + 124);

  int swaps = 0, paths = 0;
  // Flag 0 marks a connection two chips can swap over; the others are paths, used for falling
  // alone. Three rows with 2 neighbouring pairs and three columns with 2 give 6 + 6 = 12 swaps;
  // each spawn cell adds one path down to its column.
  for (const auto& c : l.level.connections) (c.flag == 0 ? swaps : paths) += 1;
  EXPECT_EQ(swaps, 12);
  EXPECT_EQ(paths, 3);
  ASSERT_EQ(l.level.move_lines.size(), 3u);
  // A move line starts at its spawn cell and runs downwards. Only its first step is a path; the
  // steps below it reuse the swap connections between the played cells.
  EXPECT_EQ(Names(l, l.level.move_lines[0]), (std::vector<std::string>{"sr0c0", "r0c0", "r1c0", "r2c0"}));
  ASSERT_EQ(l.level.links.size(), 6u);
  // The rows' links come first, from the top, then the columns' from the left: index 1 is the
  // middle row and index 3 the first column.
  EXPECT_EQ(Names(l, l.level.links[1]), (std::vector<std::string>{"r1c0", "r1c1", "r1c2"}));
  EXPECT_EQ(Names(l, l.level.links[3]), (std::vector<std::string>{"r0c0", "r1c0", "r2c0"}));

  const std::string bytes = content::EncodeLevelSource(l);
  // The tag follows four leading bytes, and the version is the single byte right after it, at 4 +
  // 5 = 9.
  EXPECT_EQ(bytes.substr(4, 5), "WZBLF");
  EXPECT_EQ(static_cast<int>(bytes[9]), content::kLevelVersion);
}

TEST(LevelSourceTest, HolesInAColumnGetASpawnCellOrAPathAcrossOrNothing) {
  // The column has cells in rows 0, 2 and 3 and a hole in row 1. "spawn" feeds the part below the
  // hole from a spawn cell of its own; "bridge" carries the one line across it, so r0c0 to r2c0
  // becomes a path. Either way there are 2 paths. "none" makes no lines at all.
  const struct {
    const char* fall;
    std::vector<std::vector<std::string>> lines;
    int paths;
  } cases[] = {
      {"spawn", {{"sr0c0", "r0c0"}, {"sr2c0", "r2c0", "r3c0"}}, 2},
      {"bridge", {{"sr0c0", "r0c0", "r2c0", "r3c0"}}, 2},
      {"none", {}, 0},
  };
  for (const auto& c : cases) {
    LevelSource l;
    Diagnostics d;
    // Only the reading is tested: the "none" case leaves its cells without a move line, which the
    // checker refuses under "level-fed".
    ASSERT_TRUE(content::ReadLevelSource(std::string("fall ") + c.fall + "\ngrid\n  .\n  -\n  .\n  .\nend\n", "f",
                                         "levels\\f", l, d))
        << AllErrors(d);
    std::vector<std::vector<std::string>> lines;
    for (const auto& line : l.level.move_lines) lines.push_back(Names(l, line));
    EXPECT_EQ(lines, c.lines) << c.fall;
    int paths = 0;
    // Adding the flags counts the paths, since a swap connection adds 0 and a path 1.
    for (const auto& k : l.level.connections) paths += k.flag;
    EXPECT_EQ(paths, c.paths) << c.fall;
  }
}

TEST(LevelSourceTest, ACircleIsAClosedLoopOfArcs) {
  LevelSource l;
  Diagnostics d;
  ASSERT_TRUE(content::ReadLevelSource("circle o 4 100\n", "f", "levels\\f", l, d)) << AllErrors(d);
  ASSERT_EQ(l.level.cells.size(), 4u);
  // From the top, clockwise.
  EXPECT_NEAR(l.level.cells[0].y - kBoardCentreY, 100, 1e-3);
  EXPECT_NEAR(l.level.cells[1].x - kBoardCentreX, 100, 1e-3);
  ASSERT_EQ(l.level.links.size(), 1u);
  // The first cell is repeated at the end to close the loop, so 4 cells make 4 connections, the
  // last from cell 3 back to cell 0.
  EXPECT_EQ(l.level.links[0], (std::vector<uint32_t>{0, 1, 2, 3, 0}));
  ASSERT_EQ(l.level.connections.size(), 4u);
  // A quarter arc from the top to the right: the controls run along the tangents, 4/3
  // tan(pi/8) of the radius long.
  const float reach = 4.0f / 3.0f * std::tan(3.14159265f / 8.0f) * 100.0f;
  // Controls are offsets from their own ends, not board positions. With a radius of 100 the reach
  // is about 55.2: the first control lies that far right of the top cell, the second that far
  // above the right-hand cell.
  const auto& arc = l.level.connections[0];
  EXPECT_NEAR(arc.control_a[0], reach, 1e-3);
  EXPECT_NEAR(arc.control_a[1], 0, 1e-3);
  EXPECT_NEAR(arc.control_b[0], 0, 1e-3);
  EXPECT_NEAR(arc.control_b[1], reach, 1e-3);
}

// One level with a single fault and the diagnostic it must give. The message is a fragment to be
// found in the full text, and line counts from 1 in source, with 0 for a fault of the whole level,
// such as its width.
struct BrokenLevel {
  const char* what;
  std::string source;
  int line;
  const char* rule;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenLevel. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenLevel& c, std::ostream* os) { *os << c.what; }

const std::string kGrid = "grid\n  . . .\n  . . .\n  . . .\nend\n";  // lines 1 to 5

const BrokenLevel kBrokenLevels[] = {
    {"move line from a played cell", kGrid + "line r0c0 r1c0\n", 6, "level-move-line",
     "starts at \"r0c0\", which is played"},
    {"move line of one cell", kGrid + "spawn t 0 300\nline t\n", 7, "level-move-line", "has 1 cells"},
    {"move line through a spawn cell", kGrid + "spawn t 0 300\nspawn u 62 300\nconnect t u path\nline t u\n", 9,
     "level-move-line", "runs through the spawn cell \"u\""},
    {"move line without its connection", kGrid + "spawn t 200 0\nline t r1c2\n", 7, "level-connection",
     "no connection joins \"t\" and \"r1c2\""},
    {"link without its connection", kGrid + "link r0c0 r1c1 r2c2\n", 6, "level-connection",
     "no connection joins \"r0c0\" and \"r1c1\""},
    {"link too short to match", kGrid + "link r0c0 r0c1\n", 6, "level-link", "has 2 cells"},
    {"link holding a spawn cell", kGrid + "link sr0c0 r0c0 r1c0\n", 6, "level-link", "holds the spawn cell"},
    {"link holding a cell twice", kGrid + "link r0c0 r0c1 r0c0 r1c0\n", 6, "level-link", "holds \"r0c0\" twice"},
    {"cell no move line feeds", kGrid + "cell lone 200 0\nconnect lone r1c2\n", 6, "level-fed",
     "no move line feeds \"lone\""},
    {"key off every link",
     kGrid + "cell lone 200 0 k\nconnect lone r1c2\nspawn ls 200 62\nconnect ls lone path\nline ls lone\n", 6,
     "level-goal", "lies on no link"},
    {"nothing can swap", "grid\n  i i i\n  i s i\n  i i i\nend\n", 0, "level-swap", "no two neighbours"},
    {"overlapping cells", kGrid + "cell near 10 10\n", 6, "level-geometry", "overlap"},
    {"board too wide", "grid\n  . . . . . . . . . . . .\nend\n", 0, "level-geometry", "the cells span 682 x 0"},
    {"unknown directive", kGrid + "wall 1 2\n", 6, "level", "unknown directive \"wall\""},
    {"unknown cell", kGrid + "link r0c0 r0c1 r9c9\n", 6, "level", "no cell \"r9c9\""},
    {"second cell of a name", kGrid + "cell r0c0 300 0\n", 6, "level", "a second cell \"r0c0\""},
    {"unknown mark", "grid\n  . . .\n  . q .\nend\n", 3, "level", "unknown mark \"q\""},
    {"stone with a colour", "grid\n  . s2 .\nend\n", 2, "level", "more than one colour or stone"},
    {"rows of different widths", "grid\n  . .\n  . . .\nend\n", 3, "level", "every row of the grid has 2 columns"},
    {"grid without end", "grid\n  . . .\n", 1, "level", "the grid has no \"end\""},
    {"curve short of numbers", kGrid + "connect r0c0 r2c2 curve 1 2\n", 6, "level", "write \"connect"},
};

class BrokenLevelTest : public ::testing::TestWithParam<BrokenLevel> {};

// Either step of Make may refuse the level: unknown words and marks stop the reading, broken rules
// the check.
TEST_P(BrokenLevelTest, FailsAtItsLineWithItsRule) {
  const BrokenLevel& c = GetParam();
  LevelSource l;
  Diagnostics d;
  EXPECT_FALSE(Make(c.source, l, d));
  bool found = false;
  // One error must match in file, line, rule and message together. Further errors are allowed, as
  // one fault can break more than one rule.
  for (const content::Diagnostic& e : d.Errors())
    found = found ||
            (e.file == "levels/test.level" && e.line == c.line && e.rule == c.rule &&
             e.message.find("level \"levels\\test\": ") == 0 && e.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.rule << ": ..." << c.message << "\ngot:\n"
                     << AllErrors(d);
}

// GoogleTest accepts only letters, digits and underscores in a case name and needs each name to be
// unique, so no two "what" texts may become equal here: "link too short to match" turns into
// "link_too_short_to_match".
INSTANTIATE_TEST_SUITE_P(Table, BrokenLevelTest, ::testing::ValuesIn(kBrokenLevels),
                         [](const ::testing::TestParamInfo<BrokenLevel>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The source cannot name a cell that is not there, but the records are checked as they
// are written: an index out of range never reaches a level file.
TEST(LevelSourceTest, RecordsNamingCellsOutOfRangeAreRefused) {
  // The square has 12 cells, so 11 is the last valid index and 12 the first refused one.
  // 4000000000 does not fit a signed 32-bit integer; the message must still show it unsigned.
  const struct {
    const char* what;
    void (*damage)(formats::LevelFile&);
    const char* message;
  } cases[] = {
      {"connection", [](formats::LevelFile& f) { f.connections[0].b = 99; }, "connection 0 joins cells"},
      {"negative end", [](formats::LevelFile& f) { f.connections[1].a = -1; }, "connection 1 joins cells -1"},
      {"move line", [](formats::LevelFile& f) { f.move_lines[0].push_back(12); }, "move line 0 names cell 12 of 12"},
      {"link", [](formats::LevelFile& f) { f.links[2][1] = 4000000000u; }, "link 2 names cell 4000000000"},
  };
  for (const auto& c : cases) {
    LevelSource l;
    Diagnostics d;
    // The level has to pass undamaged first, so that the refusal below can only come from the
    // changed record.
    ASSERT_TRUE(Make(kSquare, l, d)) << AllErrors(d);
    c.damage(l.level);
    EXPECT_FALSE(content::CheckLevel(l, d)) << c.what;
    bool found = false;
    for (const content::Diagnostic& e : d.Errors())
      found = found || (e.rule == "level-index" && e.message.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << c.what << ":\n" << AllErrors(d);
  }
}

}  // namespace
