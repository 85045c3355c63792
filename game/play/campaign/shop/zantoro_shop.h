// The shop between the stage map and a level: a faded full-screen form where the player
// spends coins on thirteen goods, puts bought totems into up to three slots, reads a help
// page per goods, and leaves back to the stage map or on to the level. The campaign creates
// it once, grants it goods per stage, skips it when nothing is on offer and opens it in its
// shop state. A small tutorial points at the next useful action through the campaign's
// hints.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/resource_handle.h"
#include "game/framework/game_menu.h"
#include "game/framework/hint_manager.h"
#include "game/play/campaign/shop/shop_goods.h"
#include "game/play/campaign/shop/shop_slot.h"

class GameLogic;
class ShopHelp;

class ZantoroShop : public GameFadedWindow {
 public:
  static constexpr int kSlots = 3;

  explicit ZantoroShop(GameLogic* owner);
  ~ZantoroShop() override;

  // Restores the coins, the goods and the slots from the current profile.
  void Open() override;
  bool WorkingStep(float dt) override;

  // Something is on offer or waits to be given.
  bool HasAnything() const;
  // A grant: a goods name followed by the level digit 1-4 ("scroll2").
  void GrantGoodsByName(const std::string& command);
  void ShowHelp(const std::string& goods_name);
  void AddPopupHint(GUIWindow* window, const std::string& text_id);
  void OnPopupHint(sHintCallback& hint);
  void OnBack(GUIWindow*);
  void OnPlay(GUIWindow* sender);
  // Back, play and every goods enabled or disabled; true also ends a shown tutorial hint.
  void SetEnableAll(const bool& on);
  // True when it showed a hint or waits for one.
  bool ShowTutorialHints();

  // Purchases.
  void Pay(int price);
  void ApplyPurchase(GoodsItem& goods);

  // Slots.
  bool PlaceInSlot(int goods, bool test);
  void SelectGoods(GoodsItem* goods);
  void UpdateSlots(int goods_index);
  bool HasUnplacedTotem();
  bool HasFreeSlot() const;
  // The icon frame of a goods in a slot.
  int GoodsPicture(int goods) const;

  int IndexOf(const GoodsItem* goods) const;
  XmlNode* Config() const;

  GameLogic* owner = nullptr;  // not owned
  GUIWindow* coins_label = nullptr;
  ShopHelp* help = nullptr;        // owned by the window tree (under "user")
  GameForm* hint_popup = nullptr;  // a child of the shop
  GUIWindow* back_button = nullptr;
  GUIWindow* play_button = nullptr;
  XmlHandle config;
  std::vector<GoodsItem> goods;        // by GoodsIndex; never reallocated after construction
  std::vector<GoodsItem*> give_queue;  // oldest first
  GameHintManager hover_hints;
  float tutorial_timer = 0.0f;
  bool hover_hints_active = true;
  int32_t shown_coins = 0;
  int32_t pending_coins = 0;
  float counter_remaining = 0.0f;
  float counter_duration = 0.0f;
  bool quiet = false;
  bool restoring = false;
  SoundHandle buy_sound;
  SoundHandle select_sound;
  std::vector<ZantoroShopSlot> slots;  // never reallocated after construction
  std::map<int, int> goods_pictures;   // goods -> icon frame

 private:
  void OnPlayConfirmed(GUIWindow* sender);
  void SetCoinsText(int coins);
  void FillSlotsFromProfile();
  // The buy button of the first totem on offer (or, with bought, bought) when a slot is
  // usable; null otherwise.
  GUIWindow* TotemTarget(bool accept_bought);
  // Steps of WorkingStep that wait for the campaign's hints, dialogues and fades.
  bool CampaignBusy() const;
  bool FadeShown() const;
};
