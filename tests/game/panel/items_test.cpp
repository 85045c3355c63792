// The flying items: coins launched together start one after another and are each counted
// once when they arrive; an item that stays is drawn no more after its path and only
// Clear removes it.
#include <gtest/gtest.h>

#include <vector>

#include "game/panel/panel_fixture.h"
#include "game/play/level/board/motion_path.h"

namespace panel_test {
namespace {

// Launches items from a chosen place, steps them with StepItems apart from the rest of the panel,
// and compares what the panel has counted with what is still in the item list. A coin is counted
// twice over: in the profile's coins_collected at launch and in panel->coins on arrival. The
// flying speed comes from the shared config, so it is fixed for the test and put back afterwards.
class ItemsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    saved_speed = GameLogicConfig::Instance()->coin_speed;
    GameLogicConfig::Instance()->coin_speed = 400.0f;
  }
  void TearDown() override {
    GameLogicConfig::Instance()->coin_speed = saved_speed;
    PanelTest::TearDown();
  }
  float saved_speed = 0.0f;
};

TEST_F(ItemsTest, TenCoinsStartAFiftiethApartAndEachIsCountedOnceOnArrival) {
  profile->coins = 7;
  StartLevel();
  // Nothing flies to a hidden panel, so without this the list below would be empty.
  ASSERT_TRUE(panel->panel_form->visible);
  const Vec3 start(200.0f, 300.0f, 0.0f);
  panel->AddCoins(&start, 10, 0.0f, false);
  ASSERT_EQ(panel->items->items.size(), 10u);
  // The first coin starts at once and the tenth waits 0.45 s.
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(panel->items->items[i]->delay, 0.05f * static_cast<float>(i), 1e-6f);
  EXPECT_EQ(profile->coins_collected, 10);

  std::vector<int> arrivals;  // the frame of each count
  int counted = panel->coins;
  for (int frame = 0; frame < 600 && !panel->items->items.empty(); ++frame) {
    StepItems(1);
    // Adds one entry per coin, so two coins counted in the same frame would leave a gap of 0 and
    // fail the check below.
    for (; counted < panel->coins; ++counted) arrivals.push_back(frame);
  }
  EXPECT_TRUE(panel->items->items.empty()) << "finished coins are removed";
  EXPECT_EQ(panel->coins, 7 + 10);
  ASSERT_EQ(arrivals.size(), 10u);
  EXPECT_GT(arrivals.front(), 0) << "a coin is counted when it arrives, not when it starts";
  // 0.05 s between starts at 0.02 s a frame: two or three frames between arrivals.
  for (size_t i = 1; i < arrivals.size(); ++i) {
    EXPECT_GE(arrivals[i] - arrivals[i - 1], 2) << i;
    EXPECT_LE(arrivals[i] - arrivals[i - 1], 3) << i;
  }
  EXPECT_EQ(PanelText("coins_number"), "17");
  // The list is empty by now, and further steps must not change the count.
  StepItems(100);
  EXPECT_EQ(panel->coins, 17) << "no coin counts twice";
}

TEST_F(ItemsTest, CoinsThatDoNotFlyCountOnlyForTheProfile) {
  StartLevel();
  const Vec3 nowhere(-1000.0f, 0.0f, 0.0f);
  panel->AddCoins(&nowhere, 5, 0.0f, false);
  EXPECT_TRUE(panel->items->items.empty());
  panel->Hide();
  panel->panel_form->SetFormState(GameForm::kHidden);
  const Vec3 start(200.0f, 300.0f, 0.0f);
  panel->AddCoins(&start, 5, 0.0f, false);
  EXPECT_TRUE(panel->items->items.empty()) << "nothing flies to a hidden panel";
  // Both launches of 5 count for the profile, the one from nowhere and the one towards the hidden
  // panel.
  EXPECT_EQ(profile->coins_collected, 10);
}

TEST_F(ItemsTest, AStayingItemIsDrawnNoMoreAfterItsPathAndOnlyClearRemovesIt) {
  StartLevel();
  auto* path = new MotionPath(0);
  path->MakeLine(Vec3(100.0f, 100.0f, 0.0f), Vec3(140.0f, 100.0f, 0.0f));
  // The path is 40 units long, so at 400 units a second it takes 0.1 s, or five frames: two frames
  // leave the item on its way and ten more bring it past the end. The last argument makes it stay.
  GameItem* item = panel->items->AddModelItem(GameItem::kPlain, path, nullptr, 400.0f, true);
  EXPECT_TRUE(item->IsDrawn());
  StepItems(2);
  EXPECT_TRUE(item->IsDrawn()) << "still on its way";
  StepItems(10);
  ASSERT_TRUE(item->arrived);
  EXPECT_FALSE(item->IsDrawn());
  StepItems(100);
  ASSERT_EQ(panel->items->items.size(), 1u);
  panel->items->Clear();
  EXPECT_TRUE(panel->items->items.empty());
}

TEST_F(ItemsTest, AGoalKeyCountsOnceWhenItArrivesAndOtherKindsCountNothing) {
  StartLevel();
  auto add = [&](int kind) {
    auto* path = new MotionPath(0);
    path->MakeLine(Vec3(100.0f, 100.0f, 0.0f), Vec3(200.0f, 100.0f, 0.0f));
    // AddModelItem has no argument for the delay, so it is set here beforehand.
    panel->items->next_delay = 0.1f;
    panel->items->AddModelItem(kind, path, nullptr, 1000.0f, false);
  };
  add(GameItem::kGoalKey);
  add(GameItem::kPlain);
  add(2);
  // Four frames are 0.08 s, still inside the delay of 0.1 s; the flight of 100 units at 1000 a
  // second then takes another 0.1 s, well within the next 20 frames.
  StepItems(4);
  EXPECT_EQ(panel->keys, 0) << "the delay holds the key at its start";
  StepItems(20);
  EXPECT_EQ(panel->keys, 1);
  EXPECT_EQ(panel->coins, profile->coins);
  EXPECT_TRUE(panel->items->items.empty());
  EXPECT_EQ(PanelText("keys_left"), "1");
}

}  // namespace
}  // namespace panel_test
