// The shop as a player meets it some way into the campaign.
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

// Gives the profile its coins, level pairs and one chosen totem before the shop opens, because the
// screen is built from them. The picture is compared two frames after each slot reaches phase 0,
// so no icon is caught in flight.
class ShopGoldenTest : public ShopTest {};

TEST_F(ShopGoldenTest, GoodsOnOfferAndAPlacedTotem) {
  profile->coins = 265;
  Pair(kGoodsScroll) = {3, 3};
  Pair(kGoodsClock) = {4, 2};
  Pair(kGoodsMana) = {2, 1};
  Pair(kGoodsCrystals) = {2, 2};
  Pair(kGoodsPointExplosion) = {3, 2};
  Pair(kGoodsLinearExplosion) = {2, 1};
  Pair(kGoodsTotemDiscard) = {3, 2};
  Pair(kGoodsTotemExplosion) = {2, 1};
  Pair(kGoodsTotemTime) = {4, 4};
  profile->chosen_totems = {GoodsToTotem(kGoodsTotemDiscard)};
  OpenShop();
  ASSERT_TRUE(FramesUntil([&] {
    for (const ZantoroShopSlot& slot : shop->slots)
      if (slot.phase != 0) return false;
    return true;
  }));
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "shop"));
}

}  // namespace
}  // namespace shop_test
