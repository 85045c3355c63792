// The totem slots: where a chosen goods goes, what the profile keeps, the icon's flight
// and the delete buttons.
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

// Drives the slots through PlaceInSlot, the goods' buttons and the delete buttons, and checks each
// step in two places: the slot's goods and the profile's chosen lists, which must agree. The
// scroll's bought level decides how many slots are usable, counted from slot 0, so it is set
// before each OpenShop. The icon's frame number tells which picture a slot shows, and phase 0
// means that its icon has come to rest.
class ShopSlotsTest : public ShopTest {
 protected:
  // The frame of the icon strip the slot shows.
  static int IconFrame(GUIWindow* icon) {
    return static_cast<int>(icon->visual.GetModel()->texture_animation.phases[0]);
  }
};

TEST_F(ShopSlotsTest, WithTheScrollAtThreeTheFirstTotemTakesTheSecondSlotAndTheNextTheFirst) {
  Pair(kGoodsScroll) = {3, 3};
  for (int g : {kGoodsTotemTime, kGoodsTotemBomb, kGoodsTotemShuffle}) Pair(g) = {2, 2};
  OpenShop();
  EXPECT_TRUE(shop->slots[0].usable && shop->slots[1].usable);
  EXPECT_FALSE(shop->slots[2].usable);
  EXPECT_TRUE(shop->PlaceInSlot(kGoodsTotemBomb, false));
  EXPECT_EQ(shop->slots[1].goods, kGoodsTotemBomb);
  EXPECT_TRUE(shop->PlaceInSlot(kGoodsTotemTime, false));
  EXPECT_EQ(shop->slots[0].goods, kGoodsTotemTime);
  EXPECT_FALSE(shop->PlaceInSlot(kGoodsTotemShuffle, false)) << "no usable slot is left";
  // The profile keeps the order of choosing, not the order of the slots: the bomb was chosen first
  // and is first here, although it sits in slot 1.
  EXPECT_EQ(profile->chosen_totems,
            (std::vector<int32_t>{GoodsToTotem(kGoodsTotemBomb), GoodsToTotem(kGoodsTotemTime)}));
  EXPECT_EQ(shop->slots[2].goods, kGoodsNone);
}

TEST_F(ShopSlotsTest, ChoosingAPlacedTotemOrABoostChangesNothing) {
  Pair(kGoodsScroll) = {4, 4};
  Pair(kGoodsTotemDiscard) = {2, 2};
  OpenShop();
  ASSERT_TRUE(shop->PlaceInSlot(kGoodsTotemDiscard, false));
  EXPECT_FALSE(shop->PlaceInSlot(kGoodsTotemDiscard, false));
  EXPECT_FALSE(shop->PlaceInSlot(kGoodsClock, false));
  EXPECT_FALSE(shop->PlaceInSlot(kGoodsNone, false));
  EXPECT_EQ(profile->chosen_totems.size(), 1u);
  int placed = 0;
  // The comparison adds 1 for each filled slot, so a goods placed twice would be counted twice.
  for (const ZantoroShopSlot& slot : shop->slots) placed += slot.goods != kGoodsNone;
  EXPECT_EQ(placed, 1);
}

TEST_F(ShopSlotsTest, ABonusGoesIntoItsChosenListAndShowsPictureZero) {
  struct Case {
    int goods;
    int chosen;
  };
  for (const Case& c : {Case{kGoodsLinearExplosion, kChosenBonusLinear}, Case{kGoodsPointExplosion, kChosenBonusPoint},
                        Case{kGoodsColorDiscard, kChosenBonusDiscard}}) {
    SCOPED_TRACE(GoodsName(c.goods));
    // Scroll level 2 leaves a single slot, and the list is expected to hold just this case's
    // bonus, so the choice of the case before has to go first.
    profile->chosen_bonuses.clear();
    Pair(kGoodsScroll) = {2, 2};
    Pair(c.goods) = {2, 2};
    OpenShop();
    ASSERT_TRUE(shop->PlaceInSlot(c.goods, false));
    EXPECT_EQ(profile->chosen_bonuses, std::vector<int32_t>{c.chosen});
    EXPECT_TRUE(profile->chosen_totems.empty());
    EXPECT_EQ(IconFrame(shop->slots[0].icon), 0);
  }
  // A totem shows its own picture.
  profile->chosen_bonuses.clear();
  Pair(kGoodsTotemShuffle) = {2, 2};
  OpenShop();
  ASSERT_TRUE(shop->PlaceInSlot(kGoodsTotemShuffle, false));
  EXPECT_EQ(IconFrame(shop->slots[0].icon), 4);
}

TEST_F(ShopSlotsTest, ADeleteWhileTheIconSlidesIsIgnoredAndAfterwardsTakesTheTotemOut) {
  Pair(kGoodsScroll) = {2, 2};
  Pair(kGoodsTotemExplosion) = {2, 2};
  OpenShop();
  ClickWindow(Goods(kGoodsTotemExplosion).main_button);
  ZantoroShopSlot& slot = shop->slots[0];
  ASSERT_EQ(slot.goods, kGoodsTotemExplosion);
  // The click starts the icon's flight, so the phase must have left 0 here; otherwise the delete
  // below would not be tried during the slide.
  ASSERT_NE(slot.phase, 0);
  // The handler is called directly, so the refusal comes from the slot itself and does not depend
  // on whether the button can be clicked during the flight.
  slot.OnDeleteClick(nullptr);
  EXPECT_EQ(slot.goods, kGoodsTotemExplosion);
  EXPECT_EQ(profile->chosen_totems.size(), 1u);
  // Half a second of fade, a second of slide.
  ASSERT_TRUE(FramesUntil([&] { return slot.phase == 0; }, 100));
  ClickWindow(slot.delete_button);
  EXPECT_EQ(slot.goods, kGoodsNone);
  EXPECT_TRUE(profile->chosen_totems.empty());
  EXPECT_FALSE(slot.delete_button->visible);
  // Frame 7 is the picture of a usable slot with nothing in it; a locked slot shows frame 5.
  EXPECT_EQ(IconFrame(slot.icon), 7);
}

TEST_F(ShopSlotsTest, AnEmptyUsableSlotShowsItsDeleteButtonWhichOnlyHidesItself) {
  Pair(kGoodsScroll) = {2, 2};
  OpenShop();
  ZantoroShopSlot& slot = shop->slots[0];
  ASSERT_TRUE(slot.usable);
  ASSERT_TRUE(FramesUntil([&] { return slot.phase == 0; }, 100));
  // Setting an empty slot usable again brings up its delete button, although there is nothing to
  // take out.
  slot.SetUsable(true);
  ASSERT_TRUE(slot.delete_button->visible);
  ClickWindow(slot.delete_button);
  EXPECT_FALSE(slot.delete_button->visible);
  EXPECT_EQ(slot.goods, kGoodsNone);
  EXPECT_EQ(IconFrame(shop->slots[1].icon), 5) << "a slot the scroll does not open is locked";
}

TEST(ShopListsTest, AddUniqueAndRemoveKeepOrderAndReportWhatTheyDid) {
  std::vector<int> list = {3, 1};
  // A new value goes to the end, while 3 is already in the list and is refused. After 1 is
  // removed, 3 and 2 keep their order and a second removal finds nothing.
  EXPECT_TRUE(AddUniqueInt(list, 2));
  EXPECT_FALSE(AddUniqueInt(list, 3));
  EXPECT_EQ(list, (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(RemoveInt(list, 1));
  EXPECT_FALSE(RemoveInt(list, 1));
  EXPECT_EQ(list, (std::vector<int>{3, 2}));
}

}  // namespace
}  // namespace shop_test
