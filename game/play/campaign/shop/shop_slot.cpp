/*
 * Shows a goods in a shop slot and takes it out of the profile's choice again. SetGoods picks the
 * icon frame and starts the animation, which Update, called every frame, carries from fade-in
 * through slide to idle. SetGoods does not record the choice in the profile; OnDeleteClick does
 * remove it, using the two mappings to find the right list. The usable flag must be set before
 * SetGoods, which reads it to choose the frame.
 */
#include "game/play/campaign/shop/shop_slot.h"

#include <algorithm>

#include "engine/core/timer.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_window.h"
#include "engine/render/model_instance.h"
#include "game/data/game_profile.h"
#include "game/play/campaign/shop/shop_goods.h"
#include "game/play/campaign/shop/zantoro_shop.h"

namespace {
Vec3 ModelCentre(GUIWindow* window) {
  ModelInstance* model = window ? window->visual.GetModel() : nullptr;
  if (!model) return Vec3();
  const BoundingBox& box = model->bounds.local;
  return Vec3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 0.0f);
}

// The offset is relative to the place the layout gave the window, so a zero offset puts it back
// there.
void PlaceBy(GUIWindow* window, const Vec3& offset) {
  Matrix4 m;
  m.Translation(offset);
  window->SetWorldMatrix(m);
}
}  // namespace

int GoodsToTotem(int goods) {
  switch (goods) {
    case kGoodsTotemTime: return 3;
    case kGoodsTotemShuffle: return 4;
    case kGoodsTotemDiscard: return 0;
    case kGoodsTotemExplosion: return 1;
    case kGoodsTotemBomb: return 2;
    default: return 5;
  }
}

int GoodsToBonus(int goods) {
  switch (goods) {
    case kGoodsLinearExplosion: return kChosenBonusLinear;
    case kGoodsPointExplosion: return kChosenBonusPoint;
    case kGoodsColorDiscard: return kChosenBonusDiscard;
    default: return 3;
  }
}

bool AddUniqueInt(std::vector<int>& list, int value) {
  if (std::find(list.begin(), list.end(), value) != list.end()) return false;
  list.push_back(value);
  return true;
}

bool RemoveInt(std::vector<int>& list, int value) {
  auto at = std::find(list.begin(), list.end(), value);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

ZantoroShopSlot::ZantoroShopSlot(ZantoroShop* shop_, const std::string& name) : shop(shop_) {
  delete_button = shop->FindChild(name + "_b");
  icon = shop->FindChild(name);
  usable = false;
  SetGoods(kGoodsNone, nullptr);
  cancel_sound = "audio\\game\\shop_totem_cancel";
}

ZantoroShopSlot::~ZantoroShopSlot() = default;

void ZantoroShopSlot::BindDeleteButton() {
  if (delete_button)
    delete_button->SetEventHandler(
        "on_click", DelegateHolder<GUIWindow*>(
                        new cMemberDelegate<ZantoroShopSlot, GUIWindow*>(this, &ZantoroShopSlot::OnDeleteClick)));
}

bool ZantoroShopSlot::Empty() const { return goods == kGoodsNone; }

void ZantoroShopSlot::SetUsable(bool on) {
  if (delete_button && icon) {
    delete_button->SetVisible(on);
    delete_button->SetEnable(true);
    icon->SetVisible(true);
    icon->SetProperty("icon", on ? std::to_string(kIconEmpty) : std::to_string(kIconUnusable));
  }
  usable = on;
}

void ZantoroShopSlot::SetGoods(int g, const Vec3* from) {
  if (!delete_button || !icon) {
    goods = g;
    return;
  }
  delete_button->SetVisible(g != kGoodsNone);
  delete_button->SetEnable(true);
  icon->SetVisible(true);
  start = ModelCentre(icon);
  origin = from ? *from : Vec3();
  phase = 1;
  timer = kFadeSeconds;
  // Without a starting point the timer is 0, which makes alpha (0.5 - 0) * 2 = 1 at once, and
  // origin equals start, so the icon does not move. The phases still run, and the slot becomes
  // idle only after the slide time.
  if (g == kGoodsNone || (origin.x == 0.0f && origin.y == 0.0f && origin.z == 0.0f)) {
    timer = 0.0f;
    origin = start;
  }
  int frame = kIconEmpty;
  // An unusable slot keeps its own frame even when a goods is set.
  if (!usable) frame = kIconUnusable;
  else if (g != kGoodsNone) frame = shop ? shop->GoodsPicture(g) : 0;
  icon->SetProperty("icon", std::to_string(frame));
  delete_button->MoveToFront(false);
  icon->MoveToFront(false);
  PlaceBy(icon, Vec3(origin.x - start.x, origin.y - start.y, 0.0f));
  icon->SetColor(Color(1.0f, 1.0f, 1.0f, (kFadeSeconds - timer) * 2.0f), true);
  goods = g;
}

void ZantoroShopSlot::Update() {
  if (!icon || phase == 0) return;
  cTimerManager* timers = cTimerManager::Instance();
  timer -= timers ? timers->GetFrameTime() : 0.0f;
  if (phase == 1) {
    // Alpha rises from 0 to 1 over the fade time: with 0.25 s left it is 0.5.
    float alpha = (kFadeSeconds - timer) * 2.0f;
    if (alpha >= 1.0f) {
      alpha = 1.0f;
      phase = 2;
      timer = kSlideSeconds;
    }
    icon->SetColor(Color(1.0f, 1.0f, 1.0f, alpha), true);
  }
  // Not an else branch: the frame that ends the fade also places the icon for the start of the
  // slide.
  if (phase == 2) {
    // The seconds left serve directly as the fraction of the way left, which works because
    // kSlideSeconds is 1: at 0.25 s the icon is a quarter of the distance from its slot. Another
    // duration would need a division here.
    float factor = timer;
    if (timer <= 0.0f) {
      phase = 0;
      factor = 0.0f;
    }
    PlaceBy(icon, Vec3(factor * (origin.x - start.x), factor * (origin.y - start.y), 0.0f));
  }
}

void ZantoroShopSlot::OnDeleteClick(GUIWindow*) {
  // Clicks are ignored until the icon has come to rest.
  if (phase != 0) return;
  Profile* profile = Profile::current;
  bool removed = false;
  if (profile) {
    const int totem = GoodsToTotem(goods);
    const int bonus = GoodsToBonus(goods);
    // 5 and 3 are the "none" results of the mappings. An empty slot yields both, so no list is
    // touched and no sound is played.
    if (totem < 5) removed = RemoveInt(profile->chosen_totems, totem);
    else if (bonus < 3) removed = RemoveInt(profile->chosen_bonuses, bonus);
  }
  if (removed) gui_widget::PlaySound(cancel_sound);
  SetGoods(kGoodsNone, nullptr);
}
