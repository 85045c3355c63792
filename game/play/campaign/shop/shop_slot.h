// The shop's three totem slots. A goods put into a slot is recorded in the current
// profile's chosen totems or chosen bonuses, which the level reads; the slot shows it as a
// frame of its icon strip that fades in over the goods and slides into the slot.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"

class GUIWindow;
class ZantoroShop;

// Goods to the totem type it gives (5: none) and to the chosen bonus (3: none).
int GoodsToTotem(int goods);
int GoodsToBonus(int goods);

// Appends when absent; true when appended.
bool AddUniqueInt(std::vector<int>& list, int value);
// Removes the first occurrence, keeping the order of the rest; true when found.
bool RemoveInt(std::vector<int>& list, int value);

class ZantoroShopSlot {
 public:
  // Icon frames besides the totem pictures 0-4.
  static constexpr int kIconUnusable = 5;
  static constexpr int kIconEmpty = 7;
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kSlideSeconds = 1.0f;

  ZantoroShopSlot() = default;
  ZantoroShopSlot(ZantoroShop* shop, const std::string& name);
  virtual ~ZantoroShopSlot();

  // Binds "on_click" of the delete button to this object, which must stay where it is.
  void BindDeleteButton();
  void SetUsable(bool on);
  // origin null (or at the origin): no fly-in.
  void SetGoods(int goods, const Vec3* origin);
  void Update();
  void OnDeleteClick(GUIWindow*);

  bool Empty() const;

  ZantoroShop* shop = nullptr;
  GUIWindow* delete_button = nullptr;
  GUIWindow* icon = nullptr;
  int32_t goods = 13;
  bool usable = false;
  SoundHandle cancel_sound;
  Vec3 start;
  Vec3 origin;
  float timer = 0.0f;
  int32_t phase = 0;  // 0 idle, 1 fading in, 2 sliding
};
