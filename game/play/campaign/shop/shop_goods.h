// The thirteen goods of the shop. Each is a group of windows of the shop layout (a picture
// per level, level marks, a buy button with its price and label, a help button, the
// windows of the "give" animation) tied to one {offered, owned} level pair of the current
// profile, with a price per level from "game_config\shop".
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "game/data/game_profile.h"

class GUIWindow;
class ShopButton;
class XmlNode;
class ZantoroShop;

// The goods in the order of the shop's goods vector.
enum GoodsIndex : int {
  kGoodsCrystals = 0,
  kGoodsScroll = 1,
  kGoodsCoins = 2,
  kGoodsMana = 3,
  kGoodsClock = 4,
  kGoodsLinearExplosion = 5,
  kGoodsPointExplosion = 6,
  kGoodsColorDiscard = 7,
  kGoodsTotemTime = 8,
  kGoodsTotemShuffle = 9,
  kGoodsTotemDiscard = 10,
  kGoodsTotemExplosion = 11,
  kGoodsTotemBomb = 12,
  kGoodsCount = 13,
  kGoodsNone = 13,  // an empty slot
};

// The goods' name, as the layout, the configuration and the grants spell it; "" outside
// the table.
const char* GoodsName(int goods);
// The profile pair the goods uses; null without a profile or outside the table.
LevelPair* GoodsLevelPair(Profile* profile, int goods);

class GoodsItem {
 public:
  static constexpr int kLevels = 5;

  GoodsItem() = default;
  // Finds its windows in the shop, configures them, reads its prices from the shop's
  // configuration and shows level 0. The handlers are bound to this object, which must
  // therefore stay where it is.
  GoodsItem(ZantoroShop* shop, const std::string& name, int levels);

  // Shows the goods at a level (ignored outside the level pictures).
  void Refresh(int level);
  // Refresh at the owned level of its pair; nothing without a pair.
  void RefreshFromProfile();
  // The help button, the buy button and the current level picture; true refreshes.
  void SetEnabled(bool on);
  void StartGive();
  bool IsGiveFinished();

  void OnMainClick(GUIWindow*);
  void OnHelpClick(GUIWindow*);
  void OnBuyClick(GUIWindow*);

  int Offered() const { return level_pair ? level_pair->first : 0; }
  int Owned() const { return level_pair ? level_pair->second : 0; }
  // The buy button is there to press.
  bool CanBuy() const;

  std::vector<int32_t> prices;             // by the level the goods is at
  std::vector<GUIWindow*> level_pictures;  // name_0, name_1, ...
  std::vector<GUIWindow*> level_marks;     // name_sfx_1, name_sfx_2, ...
  ShopButton* main_button = nullptr;
  GUIWindow* buy_button = nullptr;
  GUIWindow* help_button = nullptr;
  GUIWindow* price_label = nullptr;
  GUIWindow* buy_label = nullptr;
  std::vector<GUIWindow*> give_windows;
  std::vector<GUIWindow*> buy_windows;
  ZantoroShop* shop = nullptr;
  int32_t shown_level = 0;
  LevelPair* level_pair = nullptr;  // the current profile's; set by the shop's Open
  std::string name;
  Vec3 origin;  // where a slot icon flies in from
  int32_t pending_level = 0;
  bool busy = false;
  bool newly_offered = false;

 private:
  void ReadPrices(XmlNode* config, int levels);
};
