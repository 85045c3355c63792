// The shop screen: what it offers, the give queue, the coin counter, leaving it, and the
// tutorial that never stalls it.
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

// Each test sets the profile first, opens the shop, then drives it through its handlers, real
// clicks or cursor moves. In a goods' level pair the first number is the level on offer and the
// second the level bought, so the pair must be set before OpenShop. Results are read from the
// profile, the slots, the buttons and the game state; whatever is animated is awaited over a
// limited number of frames.
class ShopScreenTest : public ShopTest {};

TEST_F(ShopScreenTest, WithNothingEverGrantedThereIsNothingToShowUntilAGrantIsQueued) {
  OpenShop();
  EXPECT_FALSE(shop->HasAnything());
  shop->GrantGoodsByName("mana2");
  EXPECT_TRUE(shop->HasAnything()) << "queued, although every goods still shows level 0";
  EXPECT_EQ(Goods(kGoodsMana).shown_level, 0);
}

TEST_F(ShopScreenTest, BackAndPlayStayDisabledWhileGrantedGoodsPlayTheirGiveOneAfterAnother) {
  OpenShop();
  shop->GrantGoodsByName("clock2");
  shop->GrantGoodsByName("totem_time2");
  ASSERT_EQ(shop->give_queue.size(), 2u);
  int frames = 0;
  bool saw_second = false;
  // The limit of 400 frames turns a queue that never empties into a failed assertion below instead
  // of an endless loop.
  while (!shop->give_queue.empty() && frames < 400) {
    Frames();
    ++frames;
    // The first grant opens its help page, which holds the queue until it is closed.
    if (shop->help->visible) shop->help->Close();
    // The queue is tested again because the frame just run may have emptied it, and front() on an
    // empty queue is undefined.
    if (!shop->give_queue.empty()) {
      EXPECT_FALSE(shop->back_button->enabled);
      EXPECT_FALSE(shop->play_button->enabled);
      // The clock was granted first, so the totem comes to the front only after the clock's give
      // has left the queue. Seeing it there shows that the two play in order and not together.
      saw_second = saw_second || shop->give_queue.front() == &Goods(kGoodsTotemTime);
    }
  }
  ASSERT_TRUE(shop->give_queue.empty());
  EXPECT_TRUE(saw_second);
  EXPECT_GT(frames, 2 * 20) << "each give animation takes its time";
  FramesUntil([&] { return !shop->help->visible && shop->back_button->enabled; }, 100);
  EXPECT_TRUE(shop->back_button->enabled);
  EXPECT_TRUE(shop->play_button->enabled);
}

TEST_F(ShopScreenTest, TwoQuickPurchasesCountTheCoinsDownByTheirSum) {
  profile->coins = 500;
  Pair(kGoodsClock) = {3, 1};
  OpenShop();
  // Prices are indexed by the level already bought. From {3, 1} the first purchase costs prices[1]
  // and leads to level 2, the second costs prices[2] and leads to level 3.
  const int first = Goods(kGoodsClock).prices[1], second = Goods(kGoodsClock).prices[2];
  Goods(kGoodsClock).OnBuyClick(nullptr);
  Goods(kGoodsClock).OnBuyClick(nullptr);
  EXPECT_EQ(profile->coins, 500 - first - second);
  // The profile pays at once, but no frame has run since the clicks, so the counter still shows
  // the old sum.
  EXPECT_EQ(Text("coins_number"), "500");
  Frames(50);  // one of the two seconds
  const int halfway = std::stoi(Text("coins_number"));
  EXPECT_LT(halfway, 500);
  EXPECT_GT(halfway, 500 - first - second);
  // The counter runs evenly, so after half its time it has taken off about half of both prices
  // together. The 3 coins of tolerance cover rounding and a frame more or less.
  EXPECT_NEAR(halfway, 500 - (first + second) / 2, 3);
  // With the 50 frames before, this makes 105, a little past the 100 that two seconds take.
  Frames(55);
  EXPECT_EQ(Text("coins_number"), std::to_string(500 - first - second));
}

TEST_F(ShopScreenTest, PlayWithABoughtTotemLeftOutAsksFirstAndYesLeavesWithoutPlacingIt) {
  // Scroll level 2 opens one slot. The bought totem could go there but is not chosen, which is
  // what makes play ask.
  Pair(kGoodsScroll) = {2, 2};
  Pair(kGoodsTotemShuffle) = {2, 2};
  OpenShop();
  ClickWindow(shop->play_button);
  GameYesNoBox* box = YesNoBoxInstance();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->visible);
  EXPECT_EQ(logic->state, GameLogicState::Shop);
  // The box is visible before it is ready, so the click on "yes" waits until it is working.
  ASSERT_TRUE(FramesUntil([&] { return box->IsWorking(); }, 60));
  ClickWindow(box->FindChild("yes"));
  EXPECT_EQ(logic->state, GameLogicState::FadeToLevel);
  EXPECT_TRUE(profile->chosen_totems.empty());
  EXPECT_TRUE(shop->input_locked);
}

TEST_F(ShopScreenTest, PlayWithEveryBoughtTotemPlacedLeavesAtOnceAndBackGoesToTheMap) {
  Pair(kGoodsScroll) = {2, 2};
  Pair(kGoodsTotemShuffle) = {2, 2};
  // Chosen before the shop opens, so the only bought totem already sits in its slot and play has
  // nothing to ask.
  profile->chosen_totems = {GoodsToTotem(kGoodsTotemShuffle)};
  OpenShop();
  ClickWindow(shop->play_button);
  EXPECT_FALSE(IsMessageBoxOpen());
  EXPECT_EQ(logic->state, GameLogicState::FadeToLevel);

  // The play click moved the game on to FadeToLevel; the state is put back by hand so that the
  // back button can be tried on a reopened shop.
  logic->state = GameLogicState::Shop;
  OpenShop();
  ClickWindow(shop->back_button);
  EXPECT_EQ(logic->state, GameLogicState::StageMap);
}

TEST_F(ShopScreenTest, ReopeningPutsTheChosenTotemsBackInTheFixedOrder) {
  // A scroll bought to level n opens n - 1 slots, so level 4 opens the three needed here.
  Pair(kGoodsScroll) = {4, 4};
  for (int g : {kGoodsTotemBomb, kGoodsTotemTime, kGoodsTotemDiscard}) Pair(g) = {2, 2};
  // Chosen bomb first, then discard, then time.
  profile->chosen_totems = {GoodsToTotem(kGoodsTotemBomb), GoodsToTotem(kGoodsTotemDiscard),
                            GoodsToTotem(kGoodsTotemTime)};
  OpenShop();
  // Time, then discard, then bomb, each into the last usable empty slot.
  EXPECT_EQ(shop->slots[2].goods, kGoodsTotemTime);
  EXPECT_EQ(shop->slots[1].goods, kGoodsTotemDiscard);
  EXPECT_EQ(shop->slots[0].goods, kGoodsTotemBomb);
  EXPECT_EQ(profile->chosen_totems.size(), 3u);
}

// The scroll is on offer but cannot be bought (no coins) and its hint was never shown: the
// tutorial must not hold up the rest of the shop.
TEST_F(ShopScreenTest, AnUnaffordableScrollLeavesTheShopWorkingAndAPlacedBonusFliesIn) {
  profile->coins = 0;
  profile->hint_bits[14] = false;
  // Level 2 is bought, which opens slot 0, while level 3 is on offer at a price that 0 coins
  // cannot pay.
  Pair(kGoodsScroll) = {3, 2};
  Pair(kGoodsLinearExplosion) = {2, 2};
  OpenShop();
  ASSERT_TRUE(shop->slots[0].usable);
  ASSERT_FALSE(shop->FindChild("scroll_buy")->enabled);
  Frames(5);
  EXPECT_TRUE(shop->back_button->enabled);
  EXPECT_TRUE(shop->play_button->enabled);
  EXPECT_EQ(logic->state, GameLogicState::Shop) << "no hint over a scroll that cannot be bought";

  ClickWindow(Goods(kGoodsLinearExplosion).main_button);
  ZantoroShopSlot& slot = shop->slots[0];
  ASSERT_EQ(slot.goods, kGoodsLinearExplosion);
  EXPECT_EQ(profile->chosen_bonuses, std::vector<int32_t>{kChosenBonusLinear});
  ASSERT_TRUE(FramesUntil([&] { return slot.phase == 0; }, 120)) << "the icon never finished flying in";
  // At rest the icon is fully opaque and its matrix carries no shift: m[3][0] and m[3][1] are the
  // x and y offsets from the place where it was built.
  EXPECT_FLOAT_EQ(slot.icon->own_color.a, 1.0f);
  EXPECT_FLOAT_EQ(slot.icon->world_matrix.m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(slot.icon->world_matrix.m[3][1], 0.0f);
}

TEST_F(ShopScreenTest, TheScrollHintPointsAtAnAffordableScrollAndEndsWhenItIsBought) {
  profile->coins = 1000;
  profile->hint_bits[14] = false;
  Pair(kGoodsScroll) = {2, 1};
  OpenShop();
  ASSERT_TRUE(FramesUntil([&] { return logic->state == GameLogicState::ShopHint; }, 20));
  EXPECT_TRUE(logic->IsHintShown());
  EXPECT_FALSE(shop->back_button->enabled) << "only the scroll's buy button works";
  EXPECT_TRUE(shop->FindChild("scroll_buy")->enabled);
  // The hint's first second is not dismissed.
  Frames(55);
  ClickChild("scroll_buy");
  EXPECT_EQ(Pair(kGoodsScroll), LevelPair(2, 2));
  EXPECT_EQ(logic->state, GameLogicState::Shop);
  EXPECT_TRUE(shop->back_button->enabled);
  // The state returns to Shop with the purchase itself, but the hint's windows need some more
  // frames to go away.
  EXPECT_TRUE(FramesUntil([&] { return !logic->IsHintShown(); }, 30));
}

TEST_F(ShopScreenTest, TheHoverPopupIsHiddenUntilAGoodsIsHovered) {
  Pair(kGoodsMana) = {2, 1};
  OpenShop();
  EXPECT_FALSE(shop->hint_popup->visible);
  int x = 0, y = 0;
  Centre(Goods(kGoodsMana).main_button, x, y);
  MoveCursor(x, y);
  ASSERT_TRUE(FramesUntil([&] { return shop->hint_popup->visible; }, 60));
  GUIWindow* text = shop->hint_popup->FindChild("shop_popup_text");
  ASSERT_NE(text, nullptr);
  // A point near the top edge, away from the mana button, so the hover ends; the popup then gets
  // up to 60 frames to hide.
  MoveCursor(1010, 10);
  EXPECT_TRUE(FramesUntil([&] { return !shop->hint_popup->visible; }, 60));
}

}  // namespace
}  // namespace shop_test
