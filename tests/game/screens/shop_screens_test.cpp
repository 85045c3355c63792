// The shop's help page of one goods, opened from the goods' own help button over the shop.
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

class ShopScreensTest : public ShopTest {};

TEST_F(ShopScreensTest, TheHelpPageOfAnOwnedTotem) {
  profile->coins = 120;
  Pair(kGoodsScroll) = {2, 2};
  Pair(kGoodsClock) = {2, 1};
  Pair(kGoodsTotemExplosion) = {3, 2};
  OpenShop();
  ASSERT_TRUE(FramesUntil([&] {
    for (const ZantoroShopSlot& slot : shop->slots)
      if (slot.phase != 0) return false;
    return true;
  }));
  GoodsItem& goods = Goods(kGoodsTotemExplosion);
  ASSERT_NE(goods.help_button, nullptr);
  ASSERT_TRUE(goods.help_button->visible);
  ClickWindow(goods.help_button);
  ASSERT_NE(shop->help, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return shop->help->IsWorking(); }, 60));
  EXPECT_EQ(shop->help->goods_type, goods.name);
  MoveCursor(1010, 10);
  Frames(2);
  EXPECT_TRUE(Golden(Screen(), "shop_help"));
}

}  // namespace
}  // namespace shop_test
