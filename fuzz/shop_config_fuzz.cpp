// The shop's configuration "game_config\shop" as the shop reads it: the document is parsed by
// the XML reader, and every goods reads its prices from it while the shop builds it over a
// window set of the layout's names (pictures per level, level marks, the buy button and its
// labels). Then every goods is shown and bought at every offered and owned level, as the
// player would. Whatever the document holds, no goods keeps more prices than it has levels,
// a price is paid only when it is shown and affordable, and a purchase never leaves the
// player with fewer than no coins or with more coins than before.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/resource_manager.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_window.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/game_fuzz.h"
#include "fuzz/xml_walk.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/campaign/shop/shop_goods.h"
#include "game/play/campaign/shop/zantoro_shop.h"

namespace {
constexpr const char* kConfig = "game_config\\shop";
constexpr int32_t kCoins[] = {0, 150, 1000, 2147483647};

// The windows of one goods that the goods looks up by name, as the shop layout holds them.
void AddGoodsWindows(GUIWindow* shop, const std::string& name) {
  for (int i = 0; i < GoodsItem::kLevels; ++i) new GUIWindow(name + "_" + std::to_string(i), shop);
  for (int i = 1; i < GoodsItem::kLevels; ++i) {
    auto* mark = new GUIWindow(name + "_sfx_" + std::to_string(i), shop);
    mark->SetProperty("level", std::to_string(i));
  }
  new ShopButton(name, shop);
  new GUIWindow(name + "_select", shop);
  for (const char* part : {"_help", "_buy", "_price", "_text"}) new GUIWindow(name + part, shop);
}

void CheckPurchases(ZantoroShop& shop, Profile& profile) {
  for (int g = 0; g < kGoodsCount; ++g) {
    GoodsItem& item = shop.goods[static_cast<size_t>(g)];
    if (item.prices.size() > static_cast<size_t>(GoodsItem::kLevels)) std::abort();
    fuzz::Touch(item.prices);
    for (int offered = 1; offered < GoodsItem::kLevels; ++offered)
      for (int owned = 1; owned <= offered; ++owned)
        for (int32_t coins : kCoins) {
          *item.level_pair = {offered, owned};
          profile.coins = coins;
          shop.pending_coins = 0;
          item.busy = false;
          item.Refresh(owned);
          const bool shown = item.buy_button->visible;
          const bool priced = owned < static_cast<int>(item.prices.size());
          if (shown != (priced && owned < offered)) std::abort();
          if (!item.CanBuy()) continue;
          const int32_t price = item.prices[static_cast<size_t>(owned)];
          if (price > coins) std::abort();  // enabled only when affordable
          item.OnBuyClick(item.buy_button);
          if (profile.coins != coins - price || profile.coins < 0 || profile.coins > coins) std::abort();
          if (item.Owned() != owned + 1) std::abort();
        }
    *item.level_pair = {0, 0};
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  fuzz::MakeGameWindows();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceSource source;
  source.stream.Reset(fuzz::NewMemoryStream(data, size));
  auto* resource = new cXmlResource(kConfig, source);
  resource->Register();
  resource->AddRef();
  fuzz::CheckTree(resource->Document().root);

  Profile profile;
  Profile* saved = Profile::current;
  Profile::current = &profile;
  {
    // Without its layout the shop builds its goods over no windows; they are built again,
    // in the shop's order, once the windows are there.
    std::unique_ptr<ZantoroShop> shop(new ZantoroShop(nullptr));
    if (!shop->config) std::abort();
    for (int g = 0; g < kGoodsCount; ++g) AddGoodsWindows(shop.get(), GoodsName(g));
    shop->goods.clear();
    for (int g = 0; g < kGoodsCount; ++g) shop->goods.emplace_back(shop.get(), GoodsName(g), GoodsItem::kLevels);
    for (int g = 0; g < kGoodsCount; ++g) shop->goods[static_cast<size_t>(g)].level_pair = GoodsLevelPair(&profile, g);
    CheckPurchases(*shop, profile);
    shop->config = XmlHandle();
    // The help page lives under "user", beside the shop.
    delete shop->help;
  }
  Profile::current = saved;

  resource->Release();
  resource->Unregister();
  delete resource;
  return 0;
}
