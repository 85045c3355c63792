// Golden pictures of the campaign map: a campaign half way, the diary open on a stage won
// with gold, and a newspaper over the map.
#include <gtest/gtest.h>

#include "game/map/map_fixture.h"

namespace map_test {
namespace {

TEST_F(MapTest, GoldenMapHalfWay) {
  Progress(3, 4, 3, 4);
  profile->best_medals = {{0, 3},    {1, 2},    {2, 3},    {3, 1},    {1000, 2}, {1001, 3}, {1002, 0}, {1003, 2},
                          {1004, 1}, {1005, 3}, {2000, 3}, {2001, 2}, {3000, 1}, {3001, 3}, {3002, 2}, {3003, 2}};
  ASSERT_TRUE(OpenMap());
  Frames(30);
  EXPECT_TRUE(Golden(Screen(), "stage_map"));
}

TEST_F(MapTest, GoldenDiaryOnAStageWonWithGold) {
  Progress(2, 6, 1, 0);
  profile->best_medals = {{1000, 1}, {1001, 2}, {1002, 3}, {1003, 0}, {1004, 3}, {1005, 2}, {2000, 3}, {2001, 1}};
  ASSERT_TRUE(OpenMap());
  screen->OnBookmark(screen->m_bookmark_in[4]);
  Frames(30);
  EXPECT_TRUE(Golden(Screen(), "stage_map_diary"));
}

TEST_F(MapTest, GoldenNewspaperOverTheMap) {
  Progress(2, 1, 2, 1);
  ASSERT_TRUE(OpenMap());
  screen->OnWhitepaper(nullptr);
  NewspaperScreen* paper = screen->m_newspapers[2];
  ASSERT_TRUE(FramesUntil([&] { return paper->GetFormState() == GameForm::kWorking; }, 60));
  Frames(10);
  EXPECT_TRUE(Golden(Screen(), "stage_map_newspaper"));
}

}  // namespace
}  // namespace map_test
