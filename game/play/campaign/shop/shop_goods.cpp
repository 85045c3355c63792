/*
 * Binds each goods to its windows, prices and profile pair, and carries it through purchase and
 * gift. The constructor gathers windows by name, reads the prices and shows level 0; from then on
 * Refresh derives what is visible from a level, the profile's coins and the offered level.
 * OnBuyClick pays and lets the shop apply the purchase, while StartGive raises the pair to
 * pending_level and starts the animation. IsGiveFinished must then be polled, since it is what
 * hides the animation windows and clears busy.
 */
#include "game/play/campaign/shop/shop_goods.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_window.h"
#include "engine/render/model_instance.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/campaign/shop/zantoro_shop.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

constexpr const char* kNames[kGoodsCount] = {
    "crystals",         "scroll",          "coins",         "mana",       "clock",
    "linear_explosion", "point_explosion", "color_discard", "totem_time", "totem_shuffle",
    "totem_discard",    "totem_explosion", "totem_bomb",
};

std::string Attribute(XmlNode* element, const char* name) {
  XmlNode* a = element ? element->FindAttribute(name) : nullptr;
  return a ? std::string(a->value) : std::string();
}

// The centre of the window's model where the layout put it.
Vec3 ModelCentre(GUIWindow* window) {
  ModelInstance* model = window ? window->visual.GetModel() : nullptr;
  if (!model) return Vec3();
  const BoundingBox& box = model->bounds.local;
  return Vec3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 0.0f);
}
}  // namespace

const char* GoodsName(int goods) { return goods >= 0 && goods < kGoodsCount ? kNames[goods] : ""; }

LevelPair* GoodsLevelPair(Profile* profile, int goods) {
  if (!profile) return nullptr;
  // A profile list too short for the index gives null instead of an out-of-range access. The
  // pointer leads into the profile's own vector, so it is invalid once that vector reallocates or
  // the profile goes away.
  auto at = [](std::vector<LevelPair>& pairs, int i) -> LevelPair* {
    return i >= 0 && i < static_cast<int>(pairs.size()) ? &pairs[static_cast<size_t>(i)] : nullptr;
  };
  switch (goods) {
    case kGoodsCrystals: return at(profile->boosts, kBoostCrystals);
    case kGoodsScroll: return at(profile->boosts, kBoostScroll);
    case kGoodsCoins: return at(profile->boosts, kBoostCoins);
    case kGoodsMana: return at(profile->boosts, kBoostMana);
    case kGoodsClock: return at(profile->boosts, kBoostClock);
    case kGoodsLinearExplosion: return at(profile->bonuses, kBonusPairLinear);
    case kGoodsPointExplosion: return at(profile->bonuses, kBonusPairPoint);
    case kGoodsColorDiscard: return at(profile->bonuses, kBonusPairDiscard);
    // The totems' order in the profile differs from the goods' order; GoodsToTotem uses the same
    // numbers, and the two must stay in step.
    case kGoodsTotemTime: return at(profile->totems, 3);
    case kGoodsTotemShuffle: return at(profile->totems, 4);
    case kGoodsTotemDiscard: return at(profile->totems, 0);
    case kGoodsTotemExplosion: return at(profile->totems, 1);
    case kGoodsTotemBomb: return at(profile->totems, 2);
    default: return nullptr;
  }
}

GoodsItem::GoodsItem(ZantoroShop* shop_, const std::string& name_, int levels) : shop(shop_), name(name_) {
  // The numbering must have no gaps: with name_0, name_1 and name_3 in the layout, the search
  // stops after two pictures. The marks below follow the same rule but start at 1.
  for (int i = 0;; ++i) {
    GUIWindow* picture = shop->FindChild(name + "_" + std::to_string(i));
    if (!picture) break;
    // A picture that is a ShopButton passes its hits and input on to the main button, which
    // carries the plain name.
    picture->SetProperty("button_hit", name);
    level_pictures.push_back(picture);
  }
  for (int i = 1;; ++i) {
    GUIWindow* mark = shop->FindChild(name + "_sfx_" + std::to_string(i));
    if (!mark) break;
    level_marks.push_back(mark);
  }
  help_button = shop->FindChild(name + "_help");
  main_button = dynamic_cast<ShopButton*>(shop->FindChild(name));
  if (main_button) {
    main_button->SetProperty("click_sound", "");
    main_button->SetProperty("button_hit", name);
    main_button->SetProperty("selector", name + "_select");
  }
  // Taken from the highlight window; without a model it is the zero vector, which a slot treats as
  // no fly-in.
  origin = ModelCentre(shop->FindChild(name + "_select"));
  shop->CollectChildrenByObject(give_windows, name);
  shop->CollectChildrenByObject(buy_windows, name + "_buy");
  for (size_t i = 0; i < level_pictures.size() && i < static_cast<size_t>(kLevels); ++i)
    level_pictures[i]->SetEnable(false);
  // Starts at 1, so the picture of level 0 gets no popup hint.
  for (size_t i = 1; i < level_pictures.size() && i < static_cast<size_t>(kLevels); ++i)
    shop->AddPopupHint(level_pictures[i], name + "_popup");
  ReadPrices(shop->Config(), levels);
  buy_button = shop->FindChild(name + "_buy");
  if (buy_button) buy_button->SetProperty("click_sound", "audio\\game\\shop_buy");
  price_label = shop->FindChild(name + "_price");
  buy_label = shop->FindChild(name + "_text");
  busy = false;
  // Needs the windows and prices gathered above. level_pair is still null here, so Offered() is 0
  // and nothing is put up for sale.
  Refresh(0);
  if (main_button)
    main_button->SetEventHandler("on_click",
                                 Handler(new cMemberDelegate<GoodsItem, GUIWindow*>(this, &GoodsItem::OnMainClick)));
  if (help_button)
    help_button->SetEventHandler("on_click",
                                 Handler(new cMemberDelegate<GoodsItem, GUIWindow*>(this, &GoodsItem::OnHelpClick)));
  if (buy_button)
    buy_button->SetEventHandler("on_click",
                                Handler(new cMemberDelegate<GoodsItem, GUIWindow*>(this, &GoodsItem::OnBuyClick)));
}

void GoodsItem::ReadPrices(XmlNode* config, int levels) {
  prices.clear();
  if (!config) return;
  for (XmlNode* entry = config->first_child; entry; entry = entry->next) {
    if (Attribute(entry, "name") != name) continue;
    int read = 0;
    // The limit counts the entries read, including skipped ones, so entries after the first
    // "levels" of them are ignored whatever their id.
    for (XmlNode* level = entry->first_child; level && read < levels; level = level->next, ++read) {
      const std::string id_text = Attribute(level, "id");
      const std::string price_text = Attribute(level, "price");
      // A missing id counts as level 0 and a missing price as 100.
      const long long id = id_text.empty() ? 0 : std::strtoll(id_text.c_str(), nullptr, 10);
      const long long price = price_text.empty() ? 100 : std::strtoll(price_text.c_str(), nullptr, 10);
      // A level's id indexes the price list: one outside the goods' levels is content that
      // cannot be bought and is left out.
      if (id < 0 || id >= levels) continue;
      // A price below 0 or beyond a coin count is left out as well, as if the level were
      // not given: paying it would add coins, or take the coin count past its range.
      if (price < 0 || price > INT32_MAX) {
        LOG_ERROR("Shop goods \"%s\", level %lld: the price \"%s\" cannot be paid and is left out", name.c_str(), id,
                  price_text.c_str());
        continue;
      }
      // The list grows to the highest id met, so the levels may be listed in any order.
      if (static_cast<int>(prices.size()) <= id) prices.resize(static_cast<size_t>(id) + 1, 0);
      prices[static_cast<size_t>(id)] = static_cast<int32_t>(price);
    }
    // The first entry with this name is used; later ones with the same name are not read.
    break;
  }
}

bool GoodsItem::CanBuy() const { return buy_button && buy_button->visible && buy_button->enabled; }

void GoodsItem::Refresh(int level) {
  if (level < 0 || level >= static_cast<int>(level_pictures.size())) return;
  // The main button can be pressed from level 2 on, while the help button already appears at level
  // 1.
  if (main_button) main_button->SetEnable(level > 1);
  if (help_button) help_button->SetVisible(level > 0);
  // A running "give" animation is left on screen, so a refresh in the middle of it does not cut it
  // off.
  for (GUIWindow* w : give_windows)
    if (!w->IsAnimating()) w->SetVisible(false);
  for (GUIWindow* w : buy_windows) w->SetVisible(false);
  for (GUIWindow* w : level_pictures) w->SetVisible(false);
  for (GUIWindow* w : level_marks) w->SetVisible(false);
  if (buy_label) buy_label->SetProperty("text_id", Owned() > 1 ? "upgrade_button" : "buy_button");
  const Profile* profile = Profile::current;
  const int coins = profile ? profile->coins : 0;
  const bool priced = level < static_cast<int>(prices.size());
  const bool affordable = priced && prices[static_cast<size_t>(level)] <= coins;
  bool offer = false;
  // The price is that of the step up from the current level. With level 2, offered level 3 and
  // prices[2] = 300, a player with 250 coins sees the price and a disabled button; at level 3 the
  // offer disappears.
  if (price_label && level > 0 && priced && level < Offered()) {
    price_label->SetProperty("text", std::to_string(prices[static_cast<size_t>(level)]));
    offer = true;
  } else if (price_label) {
    price_label->SetProperty("text", "");
  }
  if (buy_button) {
    buy_button->SetVisible(offer);
    if (offer) buy_button->SetEnable(affordable);
  }
  if (price_label) price_label->SetVisible(offer);
  if (buy_label) buy_label->SetVisible(offer);
  shown_level = level;
  level_pictures[static_cast<size_t>(level)]->SetVisible(true);
  for (GUIWindow* mark : level_marks) {
    const std::string* at = mark->GetProperty("level");
    // Marks add up: at level 3 those with "level" 1, 2 and 3 are shown. A mark without the
    // property stays hidden.
    if (at && std::atoi(at->c_str()) <= level) mark->SetVisible(true);
  }
}

void GoodsItem::RefreshFromProfile() {
  if (level_pair) Refresh(level_pair->second);
}

void GoodsItem::SetEnabled(bool on) {
  if (help_button) help_button->SetEnable(on);
  if (buy_button) buy_button->SetEnable(on);
  if (shown_level >= 0 && shown_level < static_cast<int>(level_pictures.size()))
    level_pictures[static_cast<size_t>(shown_level)]->SetEnable(on);
  // Comes last because the buy button was enabled above without regard to coins; Refresh disables
  // it again when the price on offer is too high.
  if (on) RefreshFromProfile();
}

void GoodsItem::StartGive() {
  if (!level_pair) return;
  // Must be worked out before the offered level is overwritten below.
  newly_offered = level_pair->first == 0 && pending_level > 0;
  busy = true;
  level_pair->first = pending_level;
  // A first gift also makes the goods owned at level 1: a pair {0, 0} with pending_level 2 becomes
  // {2, 1}. A level already owned is not changed.
  if (level_pair->second <= 0 && pending_level > 0) level_pair->second = 1;
  // Runs before the windows are shown, because Refresh hides give windows that are not yet
  // animating.
  Refresh(level_pair->second);
  for (GUIWindow* w : give_windows) {
    w->SetVisible(true);
    w->ResetAnimations();
    w->PlayAnimation("give");
  }
}

bool GoodsItem::IsGiveFinished() {
  // Both groups must have stopped; until then nothing is hidden and busy keeps blocking the help
  // and buy clicks.
  for (GUIWindow* w : give_windows)
    if (w->IsAnimating()) return false;
  for (GUIWindow* w : buy_windows)
    if (w->IsAnimating()) return false;
  for (GUIWindow* w : give_windows) w->SetVisible(false);
  for (GUIWindow* w : buy_windows) w->SetVisible(false);
  busy = false;
  return true;
}

void GoodsItem::OnMainClick(GUIWindow*) {
  shop->SetEnableAll(true);
  shop->SelectGoods(this);
}

void GoodsItem::OnHelpClick(GUIWindow*) {
  if (busy) return;
  shop->SetEnableAll(true);
  shop->ShowHelp(name);
}

void GoodsItem::OnBuyClick(GUIWindow*) {
  if (busy || !level_pair) return;
  // Only a price on show is paid: a goods at its top level, or one without that price,
  // sells nothing.
  if (shown_level < 0 || shown_level >= static_cast<int>(prices.size()) || shown_level >= Offered()) return;
  shop->SetEnableAll(true);
  const int before = Owned();
  // The price is picked by shown_level, which any Refresh changes, so it is paid before the
  // purchase is applied.
  shop->Pay(prices[static_cast<size_t>(shown_level)]);
  shop->ApplyPurchase(*this);
  // The animation plays only if the purchase changed the owned level. Showing the windows after
  // ApplyPurchase matters, since Refresh hides them even while they animate.
  if (Owned() != before) {
    for (GUIWindow* w : buy_windows) {
      w->SetVisible(true);
      w->ResetAnimations();
      w->PlayAnimation("give");
    }
  }
}
