// The match search along links: open and closed links, runs over the seam, marking with
// its pivots and lightnings, the whole-board check, the refill's colour test and the
// any-move test with its hint.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board_fixture.h"
#include "engine/render/model_instance.h"

namespace {
using namespace board_test;

// Cells in a row, the links given, and a swap connection for every consecutive pair of a
// link.
Level LinkLevel(int cells, const std::vector<std::vector<uint32_t>>& links) {
  Level l;
  for (int i = 0; i < cells; ++i) l.cells.push_back(CellAt(i * 56.0f, 0));
  std::set<std::pair<uint32_t, uint32_t>> joined;
  // Writing the bound as i + 1 < link.size() keeps an empty or one-cell link from wrapping the
  // unsigned size, so such a link simply gives no connections.
  for (const auto& link : links)
    for (size_t i = 0; i + 1 < link.size(); ++i) {
      // Ordering the pair lets links that share two neighbours, in either direction, share one
      // connection. The closing step 3, 0 of a closed link {0, 1, 2, 3, 0} is stored as 0, 3.
      auto pair = std::minmax(link[i], link[i + 1]);
      if (joined.insert(pair).second)
        l.connections.push_back(Join(static_cast<int>(pair.first), static_cast<int>(pair.second)));
    }
  l.links = links;
  return l;
}

// Colours by cell: a digit is an idle chip, a letter a chip of that colour in motion
// ('a' = 0), '.' an empty cell, 's' a stone.
void Fill(TestChipSource& chips, const std::string& colours) {
  // The position in the string is the cell index, so the string must not be longer than the board
  // has cells.
  for (size_t i = 0; i < colours.size(); ++i) {
    const char c = colours[i];
    if (c == '.') continue;
    if (c == 's') {
      chips.Add(At(static_cast<int>(i)), kColourStone);
    } else if (c >= 'a' && c <= 'e') {
      // 'b' gives colour 1, the same as the digit '1', but in motion. In "11b" all three chips
      // therefore have one colour and differ only in state.
      chips.Add(At(static_cast<int>(i)), c - 'a')->state = kChipMoving;
    } else {
      chips.Add(At(static_cast<int>(i)), c - '0');
    }
  }
}

// Gives one character per cell, in index order. The chip pointer is tested first, so an empty cell
// reads as '-' just like an unmarked chip.
std::string Marked(size_t cells) {
  std::string s;
  for (size_t i = 0; i < cells; ++i)
    s += At(static_cast<int>(i))->chip && At(static_cast<int>(i))->chip->marked ? 'x' : '-';
  return s;
}

class MatchSearchTest : public ::testing::Test {
 protected:
  // These values sit on a shared manager, so they are set before each test. The restart test below
  // relies on 0.35 as the time a fresh lightning starts with.
  void SetUp() override {
    ConnectionManager::Instance()->lightning_height = 20.0f;
    ConnectionManager::Instance()->lightning_time = 0.35f;
  }
};

// The result counts the other chips of the run, not the origin: a run of three gives 2, and
// anything shorter gives 0. The lightnings are the connections between neighbours in the run, so a
// loop of four in one colour lights three of its four connections.
TEST_F(MatchSearchTest, RunsThroughACell) {
  const std::vector<uint32_t> open4{0, 1, 2, 3}, open5{0, 1, 2, 3, 4}, open6{0, 1, 2, 3, 4, 5};
  const std::vector<uint32_t> loop4{0, 1, 2, 3, 0}, loop5{0, 1, 2, 3, 4, 0};
  struct Case {
    const char* name;
    std::vector<uint32_t> link;
    std::string colours;
    int at;
    int want;
    std::string marked;  // after the same search with marking
    size_t lightnings;
  } cases[] = {
      {"open run of three", open4, "1112", 1, 2, "xxx-", 2},
      {"open run of three, at its end", open4, "1112", 0, 2, "xxx-", 2},
      {"two alike only", open4, "1121", 1, 0, "----", 0},
      {"run of four", open5, "31111", 2, 3, "-xxxx", 3},
      {"run of five", open6, "111112", 0, 4, "xxxxx-", 4},
      {"a stone breaks the run", open5, "11s11", 1, 0, "-----", 0},
      {"a stone is no origin", open4, "sss1", 0, 0, "----", 0},
      {"a gap breaks the run", open5, "11.11", 0, 0, "-----", 0},
      {"a chip in motion is no part of it", open4, "11b2", 0, 0, "----", 0},
      {"closed: up to the seam (X-Y-Z-W-X, 1 2 1 1, at Z)", loop4, "1211", 2, 2, "x-xx", 2},
      // From X the run passes the seam; the part before it flashes W-X as well.
      {"closed: over the seam, at X", loop4, "1211", 0, 2, "x-xx", 2},
      {"closed: one colour all round", loop4, "2222", 1, 3, "xxxx", 3},
      {"closed: one colour all round, five cells", loop5, "33333", 0, 4, "xxxxx", 4},
      {"closed: no seam crossing", loop5, "21112", 2, 2, "-xxx-", 2},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.colours.size());
    Build(LinkLevel(n, {c.link}));
    TestChipSource chips;
    Fill(chips, c.colours);
    Link* link = LinkManager::Instance()->Links()[0];
    // The search without marking has to come first. After the marking call the chips would already
    // carry marks, and the check that nothing was marked could not tell the two calls apart.
    EXPECT_EQ(link->FindMatchAt(At(c.at), false), c.want) << c.name;
    EXPECT_EQ(Marked(n), std::string(n, '-')) << c.name << ": a search without marking marks nothing";
    EXPECT_EQ(link->FindMatchAt(At(c.at), true), c.want) << c.name;
    EXPECT_EQ(Marked(n), c.marked) << c.name;
    EXPECT_EQ(ConnectionManager::Instance()->active.size(), c.lightnings) << c.name;
  }
}

// The refill asks what would happen if a given colour stood in the cell, so the cell itself may be
// empty. In ".1b" colour 1 at cell 0 finds cells 1 and 2 and gives 2. In ".2.1" on the loop only
// cell 3 matches, across the seam, and a single neighbour gives 0.
TEST_F(MatchSearchTest, TheRefillsColourTestCountsChipsInMotionAndNotTheCellItself) {
  struct Case {
    const char* name;
    std::vector<uint32_t> link;
    std::string colours;
    int at;
    int colour;
    int want;
  } cases[] = {
      {"a chip in motion counts", {0, 1, 2}, ".1b", 0, 1, 2},
      {"the cell's own chip is not examined", {0, 1, 2}, "311", 0, 1, 2},
      {"another colour", {0, 1, 2}, ".11", 0, 2, 0},
      {"over the seam", {0, 1, 2, 3, 0}, ".2.1", 0, 1, 0},
      {"over the seam, both sides", {0, 1, 2, 3, 0}, ".1.1", 0, 1, 2},
  };
  for (const Case& c : cases) {
    Build(LinkLevel(static_cast<int>(c.colours.size()), {c.link}));
    TestChipSource chips;
    Fill(chips, c.colours);
    EXPECT_EQ(LinkManager::Instance()->Links()[0]->FindMatchForColour(At(c.at), c.colour), c.want) << c.name;
    EXPECT_EQ(LinkManager::Instance()->CheckColourAt(At(c.at), c.colour), c.want >= 2 ? c.want : 0) << c.name;
  }
  // Two equal chips and a third in motion: no match yet for the search at a cell.
  Build(LinkLevel(3, {{0, 1, 2}}));
  TestChipSource chips;
  Fill(chips, "11b");
  // The same layout, asked as a refill colour, would count the moving chip and find a run. A
  // search at a cell skips it, so the match has to wait until the chip has landed.
  EXPECT_EQ(LinkManager::Instance()->CheckAtCell(At(0), false), 0);
}

TEST_F(MatchSearchTest, WholeBoardCheckMarksEachRunOnce) {
  Build(LinkLevel(4, {{0, 1, 2, 3}}));
  TestChipSource chips;
  Fill(chips, "1112");
  // CheckAll adds up the results of the single cells: cells 0, 1 and 2 each find 2, and cell 3
  // finds nothing, which makes 6.
  EXPECT_EQ(LinkManager::Instance()->CheckAll(false), 6) << "every cell of the run finds it";
  EXPECT_EQ(LinkManager::Instance()->CheckAll(true), 2)
      << "once marked, the other cells see a marked origin in an unswapped cell";
  EXPECT_EQ(Marked(4), "xxx-");
  EXPECT_EQ(LinkManager::Instance()->CheckAll(true), 0) << "a marked origin that was not swapped is no origin";
  // Being swapped lifts the block on a marked origin for this one cell. Cells 0 and 2 stay
  // blocked, so the total is 2 and not 6. It also shows that marked chips still count as members
  // of a run.
  At(1)->swapped = true;
  EXPECT_EQ(LinkManager::Instance()->CheckAll(true), 2) << "a swapped one is";
}

TEST_F(MatchSearchTest, PivotsCollectTheirRuns) {
  // Rows 0-1-2 and 3-4-5 over columns 0-3-6, 1-4-7, 2-5-8 of a 3 x 3 board.
  const std::vector<std::vector<uint32_t>> links = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}};
  struct Case {
    const char* name;
    std::string colours;
    int swapped;
    std::vector<int> lengths;  // AddMatch calls on the swapped cell's chip
    size_t run_chips;          // chips of the first run handed over
  } cases[] = {
      {"a run of three",
       "111"
       "234"
       "324",
       0,
       {2},
       3},
      {"an L of two runs of three",
       "111"
       "123"
       "134",
       0,
       {2, 2},
       3},
      {"a T of two runs of three",
       "111"
       "213"
       "314",
       1,
       {2, 2},
       3},
      {"a run in an unswapped cell makes no pivot",
       "111"
       "234"
       "324",
       4,
       {},
       0},
  };
  for (const Case& c : cases) {
    // LinkLevel puts all nine cells in one row. The 3 x 3 shape exists in the links alone, which
    // is enough because the search follows links and not positions.
    Build(LinkLevel(9, links));
    TestChipSource chips;
    Fill(chips, c.colours);
    // The flag must be set before CheckAll, since it decides which chip is handed the matches. In
    // the last case the swapped cell 4 holds colour 3, outside the run of 1s, so nobody receives
    // one.
    At(c.swapped)->swapped = true;
    LinkManager::Instance()->CheckAll(true);
    auto* pivot = static_cast<TestChip*>(At(c.swapped)->chip);
    std::vector<int> lengths;
    for (const Match& m : pivot->matches) lengths.push_back(m.length);
    EXPECT_EQ(lengths, c.lengths) << c.name;
    if (!pivot->matches.empty()) {
      EXPECT_EQ(pivot->matches[0].run_size, c.run_chips) << c.name;
    }
    if (pivot->matches.size() == 2) {
      EXPECT_NE(pivot->matches[0].link, pivot->matches[1].link) << c.name << ": one link each";
      // The corner chip was already marked by the first link's search. The second run must still
      // contain it, giving 3 and not 2.
      EXPECT_EQ(pivot->matches[1].run_size, 3u) << c.name << ": each link's search hands over its whole run";
    }
  }
  // Runs of four and five on one link give 3 (a simple bomb) and 4 (a discard bomb).
  for (int run : {4, 5}) {
    std::vector<uint32_t> row;
    for (int i = 0; i < run; ++i) row.push_back(static_cast<uint32_t>(i));
    Build(LinkLevel(run, {row}));
    TestChipSource chips;
    Fill(chips, std::string(static_cast<size_t>(run), '2'));
    // Cell 1 lies inside the run, not at its end, so the search has to look both ways to reach the
    // full length.
    At(1)->swapped = true;
    LinkManager::Instance()->CheckAll(true);
    auto* pivot = static_cast<TestChip*>(At(1)->chip);
    // CheckAll meets the same run from several cells, yet the pivot must receive it once. A second
    // entry would count one run as two.
    ASSERT_EQ(pivot->matches.size(), 1u);
    EXPECT_EQ(pivot->matches[0].length, run - 1);
  }
}

TEST_F(MatchSearchTest, LightningsRestartWithoutASecondEntry) {
  Build(LinkLevel(4, {{0, 1, 2, 3}}));
  TestChipSource chips;
  Fill(chips, "1112");
  ConnectionManager* connections = ConnectionManager::Instance();
  LinkManager::Instance()->Links()[0]->FindMatchAt(At(0), true);
  ASSERT_EQ(connections->active.size(), 2u);
  Connection* first = connections->active.front();
  EXPECT_EQ(first, connections->Find(At(0), At(1)));
  EXPECT_EQ(first->lightning_chips[0], At(0)->chip);
  // The timer is wound down by hand, so that a restart to 0.35 can be told from a timer that was
  // merely left alone.
  first->lightning_timer = 0.01f;
  // The chip at cell 0 is marked by now, and a marked chip in an unswapped cell starts no search.
  // Without this flag the second call would find nothing and restart nothing.
  At(0)->swapped = true;
  LinkManager::Instance()->Links()[0]->FindMatchAt(At(0), true);
  EXPECT_EQ(connections->active.size(), 2u) << "a lit connection is not listed twice";
  EXPECT_FLOAT_EQ(first->lightning_timer, 0.35f) << "its timer starts again";
  ASSERT_NE(first->lightning, nullptr);
  // The lightning is a band along the connection's path with two vertices for each path point, so
  // a path of 3 points needs 6.
  EXPECT_EQ(first->lightning->mesh->vertex_count, 2 * static_cast<int>(first->path_ab->Points().size()));
}

TEST_F(MatchSearchTest, ScoringTakesMarkedChipsNotYetScoring) {
  Build(LinkLevel(4, {{0, 1, 2, 3}}));
  TestChipSource chips;
  Fill(chips, "1112");
  LinkManager::Instance()->CheckAll(true);
  // The chip at cell 2 is marked but already scoring, so ScoreMarked must pass it over. Cell 3 is
  // passed over for another reason: its colour 2 is not in the run and was not marked.
  static_cast<TestChip*>(At(2)->chip)->state = kChipScoring;
  LinkManager::Instance()->ScoreMarked();
  std::vector<int> scored;
  for (int i = 0; i < 4; ++i) scored.push_back(static_cast<TestChip*>(At(i)->chip)->scored);
  EXPECT_EQ(scored, (std::vector<int>{1, 1, 0, 0}));
}

TEST_F(MatchSearchTest, NoMovesLeftTriesTheSwapsAndKeepsTheFirstThatWorks) {
  // A row 0..4 linked as one: 1 1 2 1 x. Swapping cells 2 and 3 gives 1 1 1 2.
  struct Case {
    const char* name;
    std::string colours;
    int iced;  // cell whose chip is iced, -1 none
    bool none_left;
    // The expected hint joins this cell to the next one; -1 means that no hint is expected.
    int hint_a;
  } cases[] = {
      {"a swap that makes a run", "11213", -1, false, 2},
      {"its only move needs an iced chip", "11213", 3, true, -1},
      {"or a stone", "112s3", -1, true, -1},
      {"nothing to make", "12345", -1, true, -1},
  };
  for (const Case& c : cases) {
    Build(LinkLevel(5, {{0, 1, 2, 3, 4}}));
    TestChipSource chips;
    Fill(chips, c.colours);
    // Ice on cell 3 blocks the swap of 2 and 3. No other neighbouring swap in 1 1 2 1 3 brings
    // three 1s together, so no move is left.
    if (c.iced >= 0) At(c.iced)->chip->attributes[kAttrIce] = 1;
    LinkManager* links = LinkManager::Instance();
    EXPECT_EQ(links->NoMovesLeft(), c.none_left) << c.name;
    if (c.hint_a < 0) {
      EXPECT_EQ(links->hint_connection, nullptr) << c.name;
    } else {
      EXPECT_EQ(links->hint_connection, ConnectionManager::Instance()->Find(At(c.hint_a), At(c.hint_a + 1))) << c.name;
    }
    EXPECT_EQ(Marked(5), "-----") << c.name;
    // Cell 2 takes part in the swap that succeeds, so its colour shows whether that swap was
    // undone even when the search stops early.
    EXPECT_EQ(At(2)->GetColour(), c.colours[2] == 's' ? kColourStone : c.colours[2] - '0')
        << c.name << ": the trial swaps are undone";
  }
  // A path connection is never tried.
  Level l = LinkLevel(5, {{0, 1, 2, 3, 4}});
  // These are the colours of the first case, which has a move. Only the flag on the connections
  // differs, so it alone must cause the opposite answer.
  for (ConnectionRecord& r : l.connections) r.flag = 1;
  Build(l);
  TestChipSource chips;
  Fill(chips, "11213");
  EXPECT_TRUE(LinkManager::Instance()->NoMovesLeft());
}

TEST_F(MatchSearchTest, RaysAlongALinkFollowItsConnections) {
  Build(LinkLevel(4, {{0, 1, 2, 3}}));
  TestChipSource chips;
  Fill(chips, "1234");
  LinkManager* links = LinkManager::Instance();
  Link* link = links->Links()[0];
  // The caller owns the returned path. From place 1 towards the end it covers 1-2 and 2-3, two
  // connections of 56, hence 112; backwards only 1-0 remains.
  std::unique_ptr<MotionPath> forward(links->BuildPathAlongLink(link, 1, +1));
  EXPECT_FLOAT_EQ(forward->Length(), 112.0f);
  EXPECT_FLOAT_EQ(forward->Points().back().x, At(3)->x);
  EXPECT_TRUE(forward->trail_on);
  std::unique_ptr<MotionPath> backward(links->BuildPathAlongLink(link, 1, -1));
  EXPECT_FLOAT_EQ(backward->Length(), 56.0f);
  EXPECT_FLOAT_EQ(backward->Points().back().x, At(0)->x);
  std::unique_ptr<MotionPath> none(links->BuildPathAlongLink(link, 3, +1));
  ASSERT_EQ(none->Points().size(), 2u) << "at the link's end: the cell twice";
  EXPECT_FLOAT_EQ(none->Points()[0].x, At(3)->x);

  std::vector<CrossRay> rays;
  links->BuildCrossRays(At(1)->chip, rays, 80.0f, 0.001f);
  // Cell 1 lies on a single link, so there is one entry. It holds two arms, and the first is the
  // forward one of length 112.
  ASSERT_EQ(rays.size(), 1u);
  EXPECT_EQ(rays[0].link, link);
  EXPECT_FLOAT_EQ(rays[0].rays[0]->Length(), 112.0f);
  EXPECT_EQ(rays[0].effects[0], nullptr) << "no particle system loaded: no effect copies";
  // The rays are plain pointers that BuildCrossRays leaves to the caller, so both arms are deleted
  // here.
  for (CrossRay& r : rays) {
    delete r.rays[0];
    delete r.rays[1];
  }
}

}  // namespace
