// The shop inside the campaign: when the shop state shows it, its first-visit dialogue,
// its tutorial hints, and a trail through the sample campaign from the stage map through
// a purchase to the next level with the totem bought.
#include "game/play/campaign/stage_screen.h"
#include "game/play/flow/dialog_screen.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/panel/game_panel.h"
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

class ShopCampaignTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    logic->state = GameLogicState::None;
  }
  void TearDown() override {
    if (logic->stage_screen) logic->stage_screen->SetFormState(GameForm::kHidden);
    if (logic->dialog_screen) logic->dialog_screen->SetFormState(GameForm::kHidden);
    if (logic->fade) logic->fade->SetFormState(GameForm::kHidden);
    if (logic->level_screen) logic->level_screen->SetFormState(GameForm::kHidden);
    if (GamePanel::instance) GamePanel::instance->Hide();
    ShopTest::TearDown();
  }
  // Frames with the campaign polled, as the game polls it while the campaign is its state.
  template <class Condition>
  bool CampaignFramesUntil(Condition condition, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      logic->Update(game_test::kFrameSeconds);
      Frames();
    }
    return condition();
  }
  // The map of the location, open and idle at the stage.
  void AtStage(int location, int stage) {
    ASSERT_TRUE(logic->SetLocation(location));
    ASSERT_TRUE(logic->SetStage(stage));
    logic->SetState(GameLogicState::StageMap);
    ASSERT_TRUE(FramesUntil([&] { return logic->stage_screen->IsWorking(); }, 100));
  }
  static constexpr int kNoGoodsStage = 0;  // level_0_01 grants nothing
  static constexpr int kClockStage = 1;    // level_0_02 grants "clock2"
};

TEST_F(ShopCampaignTest, WithNothingToShowTheShopIsSkippedAndTheMapStaysUpUntilHideMap) {
  AtStage(0, kNoGoodsStage);
  logic->SetState(GameLogicState::Shop);
  EXPECT_EQ(logic->state, GameLogicState::FadeToLevel);
  EXPECT_FALSE(shop->visible);
  bool map_until_hide = true;
  ASSERT_TRUE(CampaignFramesUntil(
      [&] {
        if (logic->state == GameLogicState::FadeToLevel && !logic->stage_screen->visible) map_until_hide = false;
        return logic->state == GameLogicState::StartLevel || logic->state == GameLogicState::Level;
      },
      200));
  EXPECT_TRUE(map_until_hide) << "the map went before HideMap";
}

TEST_F(ShopCampaignTest, TheShopDialoguePlaysOnTheFirstVisitOnly) {
  profile->dialogs_seen.erase("dialog_shop");
  AtStage(0, kClockStage);
  logic->SetState(GameLogicState::Shop);
  EXPECT_EQ(logic->state, GameLogicState::DialogReturn);
  EXPECT_TRUE(profile->dialogs_seen["dialog_shop"]);
  ASSERT_TRUE(logic->IsDialogShown());
  EXPECT_EQ(shop->give_queue.size(), 1u) << "the stage's clock waits for the dialogue";
  logic->dialog_screen->SetFormState(GameForm::kHidden);
  ASSERT_TRUE(CampaignFramesUntil([&] { return logic->state == GameLogicState::Shop; }, 50));
  ASSERT_TRUE(CampaignFramesUntil([&] { return shop->give_queue.empty(); }, 200));
  EXPECT_EQ(Pair(kGoodsClock), LevelPair(2, 1));

  // Back to the map and in again: no dialogue.
  if (shop->help->visible) shop->help->SetFormState(GameForm::kHidden);
  ClickWindow(shop->back_button);
  ASSERT_EQ(logic->state, GameLogicState::StageMap);
  ASSERT_TRUE(CampaignFramesUntil([&] { return logic->stage_screen->IsWorking(); }, 100));
  logic->SetState(GameLogicState::Shop);
  EXPECT_EQ(logic->state, GameLogicState::Shop);
  EXPECT_FALSE(logic->IsDialogShown());
}

TEST_F(ShopCampaignTest, AShopHintKeepsTheShopAsTheStateToReturnTo) {
  profile->hint_bits[14] = false;
  profile->coins = 1000;
  Pair(kGoodsScroll) = {2, 1};
  AtStage(0, kClockStage);
  logic->SetState(GameLogicState::Shop);
  ASSERT_TRUE(CampaignFramesUntil(
      [&] {
        if (shop->help->visible) shop->help->SetFormState(GameForm::kHidden);
        return shop->give_queue.empty() && logic->state != GameLogicState::Shop;
      },
      300));
  EXPECT_EQ(logic->state, GameLogicState::ShopHint);
  EXPECT_EQ(logic->saved_state, GameLogicState::Shop);
  Frames(55);
  ClickChild("scroll_buy");
  EXPECT_EQ(logic->state, GameLogicState::Shop);
  EXPECT_EQ(Pair(kGoodsScroll), LevelPair(2, 2));
}

TEST_F(ShopCampaignTest, ATotemBoughtWithTheCoinsWonGoesIntoTheNextLevel) {
  // The first stage of the second location offers the mana, the scroll and the discard
  // totem at level 2.
  profile->coins = 120;
  profile->reached_location = 1;
  AtStage(1, 0);
  // What the map's play button asks.
  logic->SetState(GameLogicState::Shop);
  ASSERT_TRUE(CampaignFramesUntil(
      [&] {
        if (shop->help->visible) shop->help->SetFormState(GameForm::kHidden);
        return logic->state == GameLogicState::Shop && shop->IsWorking() && shop->give_queue.empty();
      },
      400));
  EXPECT_EQ(Pair(kGoodsTotemDiscard), LevelPair(2, 1));
  CampaignFramesUntil([&] { return !shop->help->visible; }, 60);
  ClickChild("scroll_buy");
  ClickChild("totem_discard_buy");
  ASSERT_EQ(Pair(kGoodsTotemDiscard), LevelPair(2, 2));
  EXPECT_EQ(profile->coins, 120 - Goods(kGoodsScroll).prices[1] - Goods(kGoodsTotemDiscard).prices[1]);
  ClickWindow(Goods(kGoodsTotemDiscard).main_button);
  ASSERT_EQ(shop->slots[0].goods, kGoodsTotemDiscard);
  ClickWindow(shop->play_button);
  EXPECT_FALSE(IsMessageBoxOpen());
  ASSERT_TRUE(CampaignFramesUntil([&] { return logic->state == GameLogicState::Level; }, 300));
  GamePanel* panel = GamePanel::instance;
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->totem_owned);
  bool shown = false;
  for (size_t i = 0; i < panel->button_types.size(); ++i)
    if (panel->button_types[i] == GoodsToTotem(kGoodsTotemDiscard) && panel->totem_frames[i])
      shown = panel->totem_frames[i]->visible;
  EXPECT_TRUE(shown) << "the discard totem's stone is on the panel";
}

}  // namespace
}  // namespace shop_test
