// The map's diary: the bookmark row of a place, the page of a stage with its medal times,
// rewards and marks, and the newspapers, on the built map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_fixture.h"

namespace map_test {
namespace {

// Drives the campaign map's diary through its windows and checks which are shown, what they read
// and which are enabled. A test sets the profile and the current place with Progress, opens the
// map, turns pages or opens a newspaper, then compares the result with a table or with the
// configuration. Progress has to come before OpenMap, since the opened page and its bookmark row
// are expected to match it. Tests that loop over cases hide the screen at the end of a pass, so
// the next case opens it afresh. The enum names the three looks a bookmark can have.
enum Mark { kHidden, kOpen, kShut };

TEST_F(MapTest, BookmarkRowFollowsTheProgress) {
  const struct {
    int reached_location, reached_stage, location, page;
    int open_up_to, pages;  // bookmarks 0..open_up_to open, then shut up to pages - 1
    int arrow;              // the page the arrow marks, -1 for none
  } cases[] = {
      {2, 3, 2, 1, 3, 9, 3},     // the place being played: the arrow on the stage to play
      {2, 3, 2, 3, 3, 9, -1},    // its page open: no arrow
      {3, 0, 1, 2, 5, 6, -1},    // a place done: all open, no arrow
      {0, 0, 0, 0, 0, 4, -1},    // a new profile
      {6, 0, 5, 4, 13, 14, -1},  // the campaign done
      {4, 12, 4, 0, 12, 13, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reached_location << "/" << c.reached_stage << " at " << c.location);
    Progress(c.reached_location, c.reached_stage, c.location, c.page);
    ASSERT_TRUE(OpenMap());
    EXPECT_EQ(screen->m_selected_page, c.page);
    for (int p = 0; p < 14; ++p) {
      GUIWindow* in = screen->m_bookmark_in[p];
      const bool open_page = p == c.page;
      // For the first case (open_up_to 3, pages 9) bookmarks 0 to 3 are open, 4 to 8 shut and 9 to
      // 13 hidden.
      const Mark want = p <= c.open_up_to ? kOpen : p < c.pages ? kShut : kHidden;
      EXPECT_EQ(Shown(screen->m_bookmark[p]), want != kHidden) << "bookmark " << p;
      EXPECT_EQ(Shown(screen->m_bookmark_out[p]), open_page) << "bookmark " << p;
      // The page being read shows its "out" window in place of the "in" one, so the two are never
      // expected together.
      EXPECT_EQ(Shown(in), want != kHidden && !open_page) << "bookmark " << p;
      if (want != kHidden) {
        // Open and shut bookmarks are both visible; the enabled flag is what tells them apart.
        EXPECT_EQ(in->enabled, want == kOpen) << "bookmark " << p;
      }
      EXPECT_EQ(Shown(screen->m_arrow_level[p]), p == c.arrow) << "arrow " << p;
    }
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(MapTest, PagesOfALocationAreItsConfiguredStages) {
  // A campaign of another shape than the sample's: a short first location and one longer
  // than the book has bookmarks.
  auto& locations = Locations();
  locations[0].stages.resize(2);
  // New entries are copies of the last configured stage, so the added pages have complete data.
  locations[1].stages.resize(18, locations[1].stages.back());
  // Comes after the resizing, which may move the stages in memory and would leave a stage picked
  // earlier dangling.
  Progress(2, 0, 0);
  ASSERT_TRUE(OpenMap());
  for (int p = 0; p < 14; ++p) EXPECT_EQ(Shown(screen->m_bookmark[p]), p < 2) << "bookmark " << p;
  // Location 2 is reached but none of its stages, so the last stage lies in location 1. Its index
  // there is 17, beyond the 14 bookmarks, hence page 13.
  screen->OpenLastStage();
  EXPECT_EQ(logic->GetLocationIndex(), 1);
  EXPECT_EQ(screen->m_selected_page, 13) << "the last bookmark the book has";
  for (int p = 0; p < 14; ++p) EXPECT_TRUE(Shown(screen->m_bookmark[p])) << "bookmark " << p;
}

// A won medal keeps its own row and drops the rows below it: silver (2) hides bronze, gold (3)
// hides silver and bronze, while bronze (1) hides nothing.
TEST_F(MapTest, PageShowsTheRowsOfTheMedalsNotYetWon) {
  const struct {
    int medal;
    bool gold, silver, bronze;
    const char* corner;  // the bookmark's mark, null for none
    const char* clip;
  } cases[] = {{0, true, true, true, nullptr, nullptr},
               {1, true, true, true, "bronze", "bronze"},
               {2, true, true, false, "silver", "silver"},
               {3, true, false, false, "gold", "gold"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medal);
    Progress(1, 4, 1, 0);
    // Key 1002 is stage 2 of location 1, the page opened below.
    profile->best_medals = {{1002, c.medal}};
    ASSERT_TRUE(OpenMap());
    screen->OnBookmark(screen->m_bookmark_in[2]);
    for (GUIWindow* w : screen->m_gold) EXPECT_EQ(Shown(w), c.gold) << w->name;
    for (GUIWindow* w : screen->m_silver) EXPECT_EQ(Shown(w), c.silver) << w->name;
    for (GUIWindow* w : screen->m_bronze) EXPECT_EQ(Shown(w), c.bronze) << w->name;
    // The null test must come first, because building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(Shown(screen->m_corner_gold[2]), c.corner && std::string(c.corner) == "gold");
    EXPECT_EQ(Shown(screen->m_corner_silver[2]), c.corner && std::string(c.corner) == "silver");
    EXPECT_EQ(Shown(screen->m_corner_bronze[2]), c.corner && std::string(c.corner) == "bronze");
    for (const char* clip : {"bronze", "silver", "gold"})
      EXPECT_EQ(screen->IsPlayingAnimation(clip), c.clip && std::string(c.clip) == clip) << clip;
    screen->SetFormState(GameForm::kHidden);
  }
}

// Gold, silver and bronze times are a third, a half and two thirds of the stage's time, with
// fractions of a second cut off: 200 s gives 66.67, shown as 01:06. Clock level 3 picks the factor
// 2.0, so 90 s counts as 180 and gives 01:00, 01:30 and 02:00.
TEST_F(MapTest, PageShowsTheMedalTimesAndRewards) {
  const struct {
    float time;
    int clock_level;
    const char* gold[3];
    const char* silver[3];
    const char* bronze[3];
  } cases[] = {{90, 0, {"00", ":", "30"}, {"00", ":", "45"}, {"01", ":", "00"}},
               // An upgrade entry of 0 counts as no upgrade.
               {90, 1, {"00", ":", "30"}, {"00", ":", "45"}, {"01", ":", "00"}},
               {90, 3, {"01", ":", "00"}, {"01", ":", "30"}, {"02", ":", "00"}},
               {200, 0, {"01", ":", "06"}, {"01", ":", "40"}, {"02", ":", "13"}}};
  SetTimeUpgrades({0.0f, 0.0f, 1.5f, 2.0f, 3.0f});
  StageInfo& stage = Stage(0, 1);
  // Coins are indexed by medal number, 1 for bronze up to 3 for gold. Three different amounts make
  // a mixed-up row fail.
  stage.coins[1] = 11;
  stage.coins[2] = 22;
  stage.coins[3] = 33;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " s, clock " << c.clock_level);
    stage.time = c.time;
    profile->boosts[kBoostClock].second = c.clock_level;
    Progress(0, 3, 0, 0);
    ASSERT_TRUE(OpenMap());
    screen->OnBookmark(screen->m_bookmark_in[1]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Text(screen->m_gold[i]), c.gold[i]);
      EXPECT_EQ(Text(screen->m_silver[i]), c.silver[i]);
      EXPECT_EQ(Text(screen->m_bronze[i]), c.bronze[i]);
    }
    EXPECT_EQ(Text(screen->m_gold[3]), "33");
    EXPECT_EQ(Text(screen->m_silver[3]), "22");
    EXPECT_EQ(Text(screen->m_bronze[3]), "11");
    screen->SetFormState(GameForm::kHidden);
  }
}

// Goes through real clicks at screen pixels rather than calling OnBookmark, so the enabled state
// of a bookmark counts too.
TEST_F(MapTest, PagesClickedInTurnShowTheirOwnStage) {
  Progress(2, 5, 2, 0);
  ASSERT_TRUE(OpenMap());
  const StageInfo& s3 = GameLogicConfig::Instance()->locations[2].stages[3];
  const StageInfo& s5 = GameLogicConfig::Instance()->locations[2].stages[5];
  Click(kBookmarkX, BookmarkY(3));
  EXPECT_EQ(screen->m_selected_page, 3);
  EXPECT_EQ(logic->GetStageIndex(), 3);
  EXPECT_EQ(Text(screen->m_gold[3]), std::to_string(s3.coins[3]));
  EXPECT_TRUE(Shown(Child(s3.name)));
  EXPECT_TRUE(ShowsText(screen->m_journal_text, s3.text_id + "_desc"));
  Click(kBookmarkX, BookmarkY(5));
  EXPECT_EQ(screen->m_selected_page, 5);
  EXPECT_EQ(Text(screen->m_gold[3]), std::to_string(s5.coins[3]));
  // Turning the page must also hide the window named after the previous stage.
  EXPECT_FALSE(Shown(Child(s3.name)));
  EXPECT_TRUE(Shown(Child(s5.name)));
  EXPECT_TRUE(Shown(screen->m_bookmark_in[3]));
  EXPECT_FALSE(Shown(screen->m_bookmark_out[3]));
  // A shut page does not open.
  Click(kBookmarkX, BookmarkY(7));
  EXPECT_EQ(screen->m_selected_page, 5);
}

TEST_F(MapTest, WhitepaperOpensTheNewspaperOfTheProgress) {
  const struct {
    int reached;
    int paper;
  } cases[] = {{0, 0}, {3, 3}, {6, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reached);
    // The campaign done is reached location 6, but the places end at 5, so the current one is
    // capped.
    Progress(c.reached, 0, std::min(c.reached, 5));
    ASSERT_TRUE(OpenMap());
    EXPECT_TRUE(ShowsText(screen->m_newspaper_date, "newspaper_date_" + std::to_string(c.paper)));
    screen->OnWhitepaper(nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(screen->m_newspapers[i]), i == c.paper) << "newspaper " << i;
    NewspaperScreen* paper = screen->m_newspapers[c.paper];
    EXPECT_EQ(User()->children.back(), paper);
    // The paper takes some frames to open, and its button is pressed once it works.
    ASSERT_TRUE(FramesUntil([&] { return paper->GetFormState() == GameForm::kWorking; }, 60));
    // Its button closes it.
    paper->FindChild("exit_to_stage_screen")->FireEvent("on_click");
    ASSERT_TRUE(FramesUntil([&] { return !paper->visible; }, 60));
    screen->SetFormState(GameForm::kHidden);
  }
}

TEST_F(MapTest, OpeningTheMapRecordsNoMedal) {
  Progress(1, 2, 1, 2);
  profile->best_medals = {{1000, 2}, {1001, 1}};
  ASSERT_TRUE(OpenMap());
  // Page 2 has no medal entry, so a lookup that inserted one would raise the size checked below to
  // 3.
  for (int p : {0, 1, 2}) screen->OnBookmark(screen->m_bookmark_in[p]);
  screen->SetFormState(GameForm::kHidden);
  ASSERT_TRUE(OpenMap());
  EXPECT_EQ(profile->best_medals.size(), 2u);
  // The labels are indexed by location. One stage with medal 2 and one with medal 1 make one
  // silver and one bronze; the spirit label stays blank.
  EXPECT_EQ(Text(screen->m_spirit_counts[1]), "");
  EXPECT_EQ(Text(screen->m_silver_counts[1]), "1");
  EXPECT_EQ(Text(screen->m_bronze_counts[1]), "1");
}

}  // namespace
}  // namespace map_test
