// The shop harness: the program's campaign and its shop, with nothing else of the campaign
// on show, a profile of the test's own with every tutorial hint and "dialog_shop" seen
// unless the test wants otherwise, the shop opened and worked at the program's fixed frame
// time, and its windows clicked where they are drawn.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gui/gui_window.h"
#include "engine/render/model_instance.h"
#include "game/campaign/idle_campaign.h"
#include "game/data/game_profile.h"
#include "game/framework/message_boxes.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/campaign/shop/zantoro_shop.h"
#include "game/play/flow/game_logic.h"
#include "support/game_fixture.h"

namespace shop_test {

class ShopTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    saved_profile = Profile::current;
    profile = std::make_unique<Profile>();
    profile->hint_bits.assign(Profile::kHintBits, true);
    profile->dialogs_seen["dialog_shop"] = true;
    Profile::current = profile.get();
    logic = campaign_test::IdleCampaign();
    logic->state = GameLogicState::Shop;
    shop = static_cast<ZantoroShop*>(logic->shop);
    ASSERT_NE(shop, nullptr);
    shop->give_queue.clear();
    for (GoodsItem& g : shop->goods) g.busy = false;
    for (const char* name : {"MainMenu", "logo_window"})
      if (GUIWindow* w = User()->FindChild(name)) {
        hidden.push_back({w, w->visible});
        w->SetVisible(false);
      }
  }
  void TearDown() override {
    logic->HideHints();
    logic->state = GameLogicState::None;
    shop->give_queue.clear();
    if (shop->help) shop->help->SetFormState(GameForm::kHidden);
    shop->SetFormState(GameForm::kHidden);
    for (auto& [w, on] : hidden) w->SetVisible(on);
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  LevelPair& Pair(int goods) { return *GoodsLevelPair(profile.get(), goods); }
  GoodsItem& Goods(int goods) { return shop->goods[static_cast<size_t>(goods)]; }

  // Opens the shop on the profile as it is and lets it fade in.
  void OpenShop() {
    shop->SetFormState(GameForm::kHidden);
    shop->Open();
    ASSERT_TRUE(FramesUntil([&] { return shop->GetFormState() == GameForm::kWorking; }, 100));
  }

  // The screen pixel at the centre of a window's model.
  static void Centre(GUIWindow* w, int& x, int& y) {
    ModelInstance* model = w->visual.GetModel();
    const BoundingBox& box = model->bounds.world;
    x = static_cast<int>((box.min.x + box.max.x) * 0.5f);
    y = static_cast<int>(768.0f - (box.min.y + box.max.y) * 0.5f);
  }
  static void ClickWindow(GUIWindow* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->visual.GetModel(), nullptr) << w->name;
    int x = 0, y = 0;
    Centre(w, x, y);
    Click(x, y);
  }
  void ClickChild(const std::string& name) { ClickWindow(shop->FindChild(name)); }

  std::string Text(const std::string& child) {
    GUIWindow* w = shop->FindChild(child);
    const std::string* text = w ? w->GetProperty("text") : nullptr;
    return text ? *text : std::string("<none>");
  }
  bool Shown(const std::string& child) {
    GUIWindow* w = shop->FindChild(child);
    return w && w->visible;
  }

  GameLogic* logic = nullptr;
  ZantoroShop* shop = nullptr;
  std::unique_ptr<Profile> profile;
  Profile* saved_profile = nullptr;
  std::vector<std::pair<GUIWindow*, bool>> hidden;
};

}  // namespace shop_test
