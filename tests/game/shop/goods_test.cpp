// The goods: grants, prices, purchases and the buy buttons.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "game/shop/shop_fixture.h"

namespace shop_test {
namespace {

// Checks how goods are granted, priced and sold, working on the level pairs of the test's own
// profile. The first number of a pair is the highest level on offer and the second is the level
// owned. A grant command puts its goods in give_queue, and running frames empties the queue and
// raises the offer. A purchase then charges the price at the index of the owned level and raises
// that level by one. Tests on the program's shop write coins and pairs before OpenShop, while the
// price tests build a second shop from XML of their own.
class ShopGoodsTest : public ShopTest {};

TEST_F(ShopGoodsTest, GrantsRaiseTheOfferOnceEachAndOnlyForTheGoodsNamed) {
  struct Case {
    const char* command;
    int goods;
    LevelPair before;
    bool queued;
  };
  const Case cases[] = {
      {"clock3", kGoodsClock, {0, 0}, true},   {"clock2", kGoodsClock, {3, 1}, false},  // 2 is not above 3
      {"clock3", kGoodsClock, {3, 1}, false},  {"totem_explosion2", kGoodsTotemExplosion, {0, 0}, true},
      {"scroll4", kGoodsScroll, {2, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The pairs are spread over three lists of the profile, so all three are reset to keep one
    // case's levels out of the next.
    profile->boosts.assign(Profile::kLevelPairs, LevelPair(0, 0));
    profile->bonuses.assign(Profile::kLevelPairs, LevelPair(0, 0));
    profile->totems.assign(Profile::kLevelPairs, LevelPair(0, 0));
    Pair(c.goods) = c.before;
    OpenShop();
    // Emptied after opening, so that the size checked below counts what this one command added.
    shop->give_queue.clear();
    shop->GrantGoodsByName(c.command);
    ASSERT_EQ(shop->give_queue.size(), c.queued ? 1u : 0u);
    if (c.queued) {
      EXPECT_EQ(shop->give_queue.front(), &Goods(c.goods));
    }
  }
  // Only "totem_explosion" was named, not the two bombs whose names end the same way.
  profile->bonuses.assign(Profile::kLevelPairs, LevelPair(0, 0));
  // The last case above left the scroll in the queue, which would make the size 2 instead of 1.
  shop->give_queue.clear();
  shop->GrantGoodsByName("totem_explosion3");
  ASSERT_EQ(shop->give_queue.size(), 1u);
  EXPECT_EQ(shop->give_queue.front()->name, "totem_explosion");
}

TEST_F(ShopGoodsTest, AGrantDigitOutsideOneToFourIsRefused) {
  OpenShop();
  // A command is a goods name followed by a level digit. These break the digit part: just below
  // the range, above it, not a digit, or missing.
  for (const char* command : {"clock0", "clock5", "clock9", "clockx", "clock", ""}) {
    SCOPED_TRACE(command);
    shop->give_queue.clear();
    shop->GrantGoodsByName(command);
    EXPECT_TRUE(shop->give_queue.empty());
    EXPECT_EQ(Pair(kGoodsClock), LevelPair(0, 0));
  }
}

TEST_F(ShopGoodsTest, AGrantOfClockThreeOffersLevelOneThenTwoPurchasesBuyItOut) {
  profile->coins = 1000;
  OpenShop();
  shop->GrantGoodsByName("clock3");
  // A grant is not applied at once. The pair is checked after frames have worked the queue off.
  ASSERT_TRUE(FramesUntil([&] { return shop->give_queue.empty(); }, 200));
  // A first grant also lifts the owned level from 0 to 1, so an offer of 3 leaves two purchases: 1
  // to 2 for prices[1], then 2 to 3 for prices[2].
  EXPECT_EQ(Pair(kGoodsClock), LevelPair(3, 1));
  GoodsItem& clock = Goods(kGoodsClock);
  EXPECT_EQ(clock.shown_level, 1);
  EXPECT_TRUE(clock.level_pictures[1]->visible);
  EXPECT_FALSE(clock.level_pictures[0]->visible);
  EXPECT_EQ(Text("clock_price"), std::to_string(clock.prices[1]));
  EXPECT_TRUE(Shown("clock_buy"));
  // The first grant opened the goods' help page.
  ASSERT_TRUE(shop->help->visible);
  EXPECT_EQ(shop->help->goods_type, "clock");
  // The page lies over the shop, so it is hidden before the buy button is clicked.
  shop->help->SetFormState(GameForm::kHidden);

  ClickChild("clock_buy");
  EXPECT_EQ(Pair(kGoodsClock), LevelPair(3, 2));
  EXPECT_EQ(profile->coins, 1000 - clock.prices[1]);
  ClickChild("clock_buy");
  EXPECT_EQ(Pair(kGoodsClock), LevelPair(3, 3));
  EXPECT_EQ(profile->coins, 1000 - clock.prices[1] - clock.prices[2]);
  EXPECT_FALSE(Shown("clock_buy")) << "bought out: nothing more on offer";
  EXPECT_FALSE(Shown("clock_price"));
  EXPECT_TRUE(clock.level_marks[0]->visible && clock.level_marks[1]->visible);
  EXPECT_FALSE(clock.level_marks[2]->visible);
}

TEST_F(ShopGoodsTest, AtTheTopLevelNothingIsSoldAgain) {
  profile->coins = 1000;
  Pair(kGoodsCoins) = {4, 4};
  Pair(kGoodsMana) = {4, 3};
  OpenShop();
  EXPECT_FALSE(Shown("coins_buy"));
  // Calls the handler directly, past the hidden button, to show that the handler itself refuses
  // when the owned level has reached the offer.
  Goods(kGoodsCoins).OnBuyClick(nullptr);
  EXPECT_EQ(profile->coins, 1000);
  EXPECT_EQ(Pair(kGoodsCoins), LevelPair(4, 4));
  // Mana stands at {4, 3}, one step below its offer, so this click pays prices[3] and the direct
  // call further down must pay nothing.
  ClickChild("mana_buy");
  EXPECT_EQ(Pair(kGoodsMana), LevelPair(4, 4));
  EXPECT_FALSE(Shown("mana_buy"));
  Goods(kGoodsMana).OnBuyClick(nullptr);
  EXPECT_EQ(profile->coins, 1000 - Goods(kGoodsMana).prices[3]) << "the top level was paid once";
}

TEST_F(ShopGoodsTest, APurchaseThatLeavesTooFewCoinsDisablesEveryButtonItCannotPay) {
  Pair(kGoodsClock) = {3, 1};
  Pair(kGoodsMana) = {3, 1};
  Pair(kGoodsTotemBomb) = {2, 1};
  const int clock = Goods(kGoodsClock).prices[1], mana = Goods(kGoodsMana).prices[1];
  const int bomb = Goods(kGoodsTotemBomb).prices[1];
  // The test depends on this order of prices: once the clock is paid exactly the mana price is
  // left, which must fall short of the bomb totem.
  ASSERT_LT(mana, bomb);
  // Enough for the clock and then the mana, not for the bomb totem.
  profile->coins = clock + mana;
  OpenShop();
  for (const char* buy : {"clock_buy", "mana_buy", "totem_bomb_buy"}) {
    SCOPED_TRACE(buy);
    EXPECT_TRUE(Shown(buy));
    EXPECT_TRUE(shop->FindChild(buy)->enabled);
  }
  ClickChild("clock_buy");
  EXPECT_TRUE(shop->FindChild("mana_buy")->enabled);
  EXPECT_FALSE(shop->FindChild("totem_bomb_buy")->enabled);
  EXPECT_FALSE(shop->FindChild("clock_buy")->enabled) << "level 2 costs more than is left";
  EXPECT_TRUE(Shown("totem_bomb_buy")) << "unaffordable goods stay on offer";
}

TEST_F(ShopGoodsTest, BuyingTheScrollsSecondLevelOpensOneSlotAndMarksItsHint) {
  profile->coins = 1000;
  // The fixture marks every hint as seen, so this one is cleared to let the purchase be seen
  // setting it.
  profile->hint_bits[14] = false;
  Pair(kGoodsScroll) = {4, 1};
  OpenShop();
  // Owning scroll level 1 opens no slot. Level 2 opens the first one and leaves the other two
  // shut.
  for (const ZantoroShopSlot& slot : shop->slots) EXPECT_FALSE(slot.usable);
  Goods(kGoodsScroll).OnBuyClick(nullptr);
  EXPECT_TRUE(profile->hint_bits[14]);
  EXPECT_TRUE(shop->slots[0].usable);
  EXPECT_FALSE(shop->slots[1].usable);
  EXPECT_FALSE(shop->slots[2].usable);
  EXPECT_TRUE(Shown("totem_0_b")) << "a usable empty slot shows its delete button";
}

TEST_F(ShopGoodsTest, AGoodsWithoutPricesCannotBeBought) {
  profile->coins = 1000;
  Pair(kGoodsCrystals) = {3, 1};
  GoodsItem& crystals = Goods(kGoodsCrystals);
  // The goods belong to the campaign's shop, not to this test, so their prices are kept here and
  // put back at the end for whoever uses the shop next.
  const std::vector<int32_t> prices = crystals.prices;
  crystals.prices.clear();
  OpenShop();
  EXPECT_FALSE(Shown("crystals_buy"));
  crystals.OnBuyClick(nullptr);
  EXPECT_EQ(Pair(kGoodsCrystals), LevelPair(3, 1));
  EXPECT_EQ(profile->coins, 1000);
  crystals.prices = prices;
}

// A configuration of the test's own, read by a second shop over the same layout: every goods
// takes its prices from it as the program's shop does.
class ShopPricesTest : public ShopTest {
 protected:
  // Registers the XML as a resource, then points a new shop at it by name. The order matters: the
  // name must be registered before the handle looks it up, and the handle must be set before the
  // goods are built, since they take their prices from it.
  void Read(const std::string& xml) {
    ResourceSource source;
    auto* stream = new cMemoryStream();
    stream->Write(xml.data(), static_cast<uint32_t>(xml.size()));
    // Writing left the position at the end of the stream, so it goes back to the start for the
    // reader.
    stream->Seek(0, kSeekBegin);
    source.stream.Reset(stream);
    config = std::make_unique<cXmlResource>("game_config\\test_shop", source);
    config->Register();
    other = std::make_unique<ZantoroShop>(logic);
    other->config = "game_config\\test_shop";
    ASSERT_TRUE(other->config);
    other->goods.clear();
    // Built in index order, because the test picks its item with kGoodsClock as the index.
    for (int g = 0; g < kGoodsCount; ++g) other->goods.emplace_back(other.get(), GoodsName(g), GoodsItem::kLevels);
    // A separate loop, run once the list is complete: IndexOf is given an item's address, which
    // could change while the list still grows.
    for (GoodsItem& g : other->goods) g.level_pair = GoodsLevelPair(profile.get(), other->IndexOf(&g));
  }
  // Takes down what Read built, users before what they use: the shop lets go of its handle before
  // the resource is unregistered. The null checks allow a call before the first Read and a second
  // one in a row.
  void Drop() {
    if (other) {
      other->config = XmlHandle();
      delete other->help;
      other.reset();
    }
    if (config) config->Unregister();
    config.reset();
  }
  void TearDown() override {
    Drop();
    ShopTest::TearDown();
  }

  std::unique_ptr<cXmlResource> config;
  std::unique_ptr<ZantoroShop> other;
};

TEST_F(ShopPricesTest, APriceThatCannotBePaidIsLeftOutAndNeverPaid) {
  struct Case {
    const char* levels;
    std::vector<int32_t> prices;
  };
  // A level's id is its index in prices, with 0 filling index 0. A refused entry ends the list
  // early, so {0, 40} means level 2 has no price. The id 4294967298 is 2^32 + 2 and would pass for
  // 2 if cut to 32 bits.
  const Case cases[] = {
      {"<level id=\"1\" price=\"40\"/><level id=\"2\" price=\"90\"/>", {0, 40, 90}},
      {"<level id=\"1\" price=\"40\"/><level id=\"2\" price=\"-5\"/>", {0, 40}},
      {"<level id=\"1\" price=\"40\"/><level id=\"2\" price=\"-2147483648\"/>", {0, 40}},
      {"<level id=\"1\" price=\"40\"/><level id=\"2\" price=\"2147483648\"/>", {0, 40}},   // no longer a coin count
      {"<level id=\"1\" price=\"40\"/><level id=\"4294967298\" price=\"90\"/>", {0, 40}},  // not level 2
      {"<level id=\"1\" price=\"40\"/><level id=\"2\" price=\"2147483647\"/>", {0, 40, 2147483647}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    Drop();
    Read(std::string("<shop><goods name=\"clock\">") + c.levels + "</goods></shop>");
    GoodsItem& clock = other->goods[kGoodsClock];
    EXPECT_EQ(clock.prices, c.prices);
    // At owned level 2 the second tier is on sale only with a price that can be paid, and
    // its buy button is pressed when it can be.
    profile->coins = 1000;
    *clock.level_pair = {3, 2};
    // The pair was written directly, so the item is refreshed before it is asked whether it can be
    // bought.
    clock.Refresh(2);
    if (clock.CanBuy()) clock.OnBuyClick(clock.buy_button);
    // With 1000 coins only the price of 90 sells, leaving 910 coins and level 3. The price
    // 2147483647 is kept in the list but is beyond the purse, and the shorter lists have no index
    // 2.
    const bool sold = c.prices.size() > 2 && c.prices[2] <= 1000;
    EXPECT_EQ(profile->coins, sold ? 1000 - c.prices[2] : 1000);
    EXPECT_EQ(clock.Owned(), sold ? 3 : 2);
  }
}

TEST_F(ShopGoodsTest, TheConfigurationPricesEveryTierOfEveryGoods) {
  for (int g = 0; g < kGoodsCount; ++g) {
    SCOPED_TRACE(GoodsName(g));
    const GoodsItem& item = Goods(g);
    ASSERT_EQ(item.level_pictures.size(), 5u);
    ASSERT_EQ(item.prices.size(), 4u);
    // Starts at 1 because index 0 is only a filler. Indexes 1 to 3 pay for the steps from level 1
    // up to level 4.
    for (int level = 1; level < 4; ++level) EXPECT_GT(item.prices[static_cast<size_t>(level)], 0);
    EXPECT_NE(item.buy_button, nullptr);
    EXPECT_NE(item.price_label, nullptr);
    EXPECT_NE(item.main_button, nullptr);
  }
}

}  // namespace
}  // namespace shop_test
