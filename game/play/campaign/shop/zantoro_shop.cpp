/*
 * Runs the campaign's shop form, where coins buy goods and bought totems go into slots. Open ties
 * the goods to the current profile, opens as many slots as the scroll's level allows and puts the
 * saved choice back. After that WorkingStep drives everything: it counts the coin label down,
 * hands out queued grants one at a time, and tries the tutorial once the queue is empty. Purchases
 * reach Pay, which charges the profile, and ApplyPurchase, which raises the level and refreshes
 * the goods. Placing goes through PlaceInSlot, which also records the choice in the profile.
 */
#include "game/play/campaign/shop/zantoro_shop.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/model_instance.h"
#include "game/data/game_profile.h"
#include "game/framework/message_boxes.h"
#include "game/framework/profile.h"
#include "game/play/campaign/shop/shop_button.h"
#include "game/play/flow/game_logic.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

std::u16string Text(const char* id) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  return texts ? texts->GetText(id) : std::u16string();
}

// Takes the middle of the model's local bounds in x and y and leaves z at 0, so bounds from 10 to
// 50 give 30. The tutorial aims its hints with it. A null window or one without a model gives a
// default Vec3 instead of failing.
Vec3 ModelCentre(GUIWindow* window) {
  ModelInstance* model = window ? window->visual.GetModel() : nullptr;
  if (!model) return Vec3();
  const BoundingBox& box = model->bounds.local;
  return Vec3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 0.0f);
}

// A null profile or a bit outside the stored range reads as not set, so callers need no range
// check of their own.
bool HintBit(const Profile* profile, int bit) {
  return profile && bit >= 0 && bit < static_cast<int>(profile->hint_bits.size()) &&
         profile->hint_bits[static_cast<size_t>(bit)];
}

// A bit outside the stored range is dropped; the list is not grown to hold it.
void SetHintBit(Profile* profile, int bit) {
  if (profile && bit >= 0 && bit < static_cast<int>(profile->hint_bits.size()))
    profile->hint_bits[static_cast<size_t>(bit)] = true;
}

void SaveProfiles() {
  if (ProfileManager::instance) ProfileManager::instance->SaveAll();
}

// Totems in the order the shop restores them and its tutorial tries them.
constexpr int kTotemOrder[] = {kGoodsTotemTime, kGoodsTotemShuffle, kGoodsTotemDiscard, kGoodsTotemExplosion,
                               kGoodsTotemBomb};
// The same idea for the bonuses: FillSlotsFromProfile follows this order, not the order saved in
// the profile.
constexpr int kBonusOrder[] = {kGoodsLinearExplosion, kGoodsPointExplosion, kGoodsColorDiscard};
}  // namespace

ZantoroShop::ZantoroShop(GameLogic* owner_) : GameFadedWindow("zantoro_shop", nullptr), owner(owner_) {
  LoadLayout(FormHandle("gui\\shop_screen\\shop_screen"));
  config = "game_config\\shop";
  if (!config) LOG_ERROR("The shop's configuration \"game_config\\shop\" is missing: nothing can be bought");

  help = new ShopHelp();
  hint_popup = new GameForm("hint", this);
  // From here on the text belongs to the popup, which is why OnPopupHint looks it up through
  // hint_popup.
  if (GUIWindow* text = FindChild("shop_popup_text")) text->SetParent(hint_popup);
  // The popup shows only while a goods is hovered.
  hint_popup->SetFormState(GameForm::kHidden);
  coins_label = FindChild("coins_number");
  // The level pictures that carry the popups are disabled: they only show the goods.
  hover_hints.enabled_only = false;

  // Reserving first keeps each item at one address while the list fills. IndexOf recognises goods
  // by address and give_queue holds raw pointers into this list, so growing it later would break
  // both.
  goods.reserve(kGoodsCount);
  for (int i = 0; i < kGoodsCount; ++i) goods.emplace_back(this, GoodsName(i), GoodsItem::kLevels);

  // Only the totems get an icon frame here, and it equals their totem number.
  for (int g : kTotemOrder) goods_pictures[g] = GoodsToTotem(g);
  slots.reserve(kSlots);
  for (int i = 0; i < kSlots; ++i) {
    const std::string slot = "totem_" + std::to_string(i);
    // A missing window is logged but its slot is still created, because UpdateSlots indexes all
    // kSlots entries.
    if (!FindChild(slot) || !FindChild(slot + "_b"))
      LOG_ERROR("The shop has no slot window \"%s\" or its delete button", slot.c_str());
    slots.emplace_back(this, slot);
    if (GUIWindow* b = FindChild(slot + "_b")) AddPopupHint(b, "totem_delete_popup");
    slots.back().BindDeleteButton();
  }

  back_button = FindChild("back_button");
  play_button = FindChild("play_button");
  if (!back_button || !play_button) LOG_ERROR("The shop has no \"back_button\" or \"play_button\"");
  if (back_button)
    back_button->SetEventHandler("on_click",
                                 Handler(new cMemberDelegate<ZantoroShop, GUIWindow*>(this, &ZantoroShop::OnBack)));
  if (play_button)
    play_button->SetEventHandler("on_click",
                                 Handler(new cMemberDelegate<ZantoroShop, GUIWindow*>(this, &ZantoroShop::OnPlay)));
  SetAnimationLoop("working", true);
  AddBoolPropertyFunctions(
      properties, "enable_all", DelegateHolder<bool const&>(),
      DelegateHolder<bool const&>(new cMemberDelegate<ZantoroShop, bool const&>(this, &ZantoroShop::SetEnableAll)));
  buy_sound = "audio\\game\\shop_buy";
  select_sound = "audio\\game\\shop_totem_select";
  hover_hints_active = true;
}

// The help page lives under "user" beside the shop, and the window tree deletes it with the
// rest of the tree; deleting it here as well would free it twice.
ZantoroShop::~ZantoroShop() = default;

// Null when the configuration did not load, so callers must test the result.
XmlNode* ZantoroShop::Config() const {
  return config ? &static_cast<cXmlResource*>(config.Get())->Document().root : nullptr;
}

// Compares addresses, not contents: a copy of a goods gives kGoodsNone.
int ZantoroShop::IndexOf(const GoodsItem* item) const {
  for (size_t i = 0; i < goods.size(); ++i)
    if (&goods[i] == item) return static_cast<int>(i);
  return kGoodsNone;
}

int ZantoroShop::GoodsPicture(int g) const {
  auto found = goods_pictures.find(g);
  return found == goods_pictures.end() ? 0 : found->second;
}

void ZantoroShop::SetCoinsText(int coins) {
  if (coins_label) coins_label->SetProperty("text", std::to_string(coins));
}

void ZantoroShop::Open() {
  Profile* profile = Profile::current;
  shown_coins = profile ? profile->coins : 0;
  pending_coins = 0;
  counter_remaining = 0.0f;
  counter_duration = 0.0f;
  // Keeps PlaceInSlot from playing the select sound while the saved choice is put back.
  quiet = true;
  hover_hints_active = true;
  GameFadedWindow::Open();
  SetCoinsText(shown_coins);
  if (cSoundSystem* sound = cSoundSystem::Instance()) sound->PlayMusic(SoundHandle("audio\\music\\shop"));
  // ApplyPurchase writes the bought level through this pointer, so every opening must tie the
  // goods to the profile that is current now.
  for (int i = 0; i < kGoodsCount; ++i) goods[static_cast<size_t>(i)].level_pair = GoodsLevelPair(profile, i);
  for (int i = kGoodsCrystals; i <= kGoodsClock; ++i) goods[static_cast<size_t>(i)].RefreshFromProfile();
  UpdateSlots(kGoodsScroll);
  for (int i = kGoodsLinearExplosion; i < kGoodsCount; ++i) goods[static_cast<size_t>(i)].RefreshFromProfile();
  // Must follow UpdateSlots, because PlaceInSlot accepts only slots that are already usable.
  FillSlotsFromProfile();
  restoring = false;
  tutorial_timer = 0.0f;
  quiet = false;
}

// Empties the slots, then places the saved goods in the fixed orders above. PlaceInSlot takes the
// last free slot, so with three usable slots and the time and bomb totems saved, time lands in
// slot 2 and bomb in slot 1.
void ZantoroShop::FillSlotsFromProfile() {
  for (ZantoroShopSlot& slot : slots) slot.SetGoods(kGoodsNone, nullptr);
  Profile* profile = Profile::current;
  if (!profile) return;
  // The lists are copied first: placing adds to them again (without doubles).
  const std::vector<int32_t> totems = profile->chosen_totems;
  const std::vector<int32_t> bonuses = profile->chosen_bonuses;
  // While this is set PlaceInSlot passes no start point, so the totems get none. It is cleared
  // before the bonuses, which do receive the origin of their goods.
  restoring = true;
  for (int g : kTotemOrder)
    if (std::find(totems.begin(), totems.end(), GoodsToTotem(g)) != totems.end()) PlaceInSlot(g, false);
  restoring = false;
  for (int g : kBonusOrder)
    if (std::find(bonuses.begin(), bonuses.end(), GoodsToBonus(g)) != bonuses.end()) PlaceInSlot(g, false);
}

bool ZantoroShop::FadeShown() const { return owner && owner->IsFadeShown(); }

// Also counts as busy until the profile has the shop dialogue marked as seen. While this holds,
// WorkingStep gives no goods and runs neither the tutorial nor the hover hints.
bool ZantoroShop::CampaignBusy() const {
  if (owner && (owner->IsHintShown() || owner->IsDialogShown())) return true;
  Profile* profile = Profile::current;
  if (profile && !profile->dialogs_seen["dialog_shop"]) return true;
  return false;
}

bool ZantoroShop::WorkingStep(float dt) {
  Profile* profile = Profile::current;
  // The coins count down over a second per purchase from what they showed before.
  if (counter_remaining > 0.0f && pending_coins != 0) {
    counter_remaining -= dt;
    if (counter_remaining > 0.0f) {
      // The label is worked out from the unchanged shown_coins. With 100 shown and a purchase for
      // 30, half a second in gives 30 * 0.5 / 1 = 15, so the label reads 85.
      const int part = static_cast<int>(static_cast<float>(pending_coins) * (counter_duration - counter_remaining) /
                                        counter_duration);
      if (part != 0) SetCoinsText(shown_coins - part);
    }
  }
  // The count ends on the profile's real balance, so rounding in the steps above leaves no trace.
  // That balance becomes the base for the next purchase.
  if (counter_remaining <= 0.0f && (pending_coins != 0 || counter_duration != 0.0f)) {
    counter_remaining = 0.0f;
    counter_duration = 0.0f;
    shown_coins = profile ? profile->coins : 0;
    pending_coins = 0;
    SetCoinsText(shown_coins);
  }

  if (!CampaignBusy()) {
    const bool modal = (help && help->visible) || IsMessageBoxOpen();
    if (!modal) {
      // The player cannot leave while a grant is still waiting. During a tutorial hint this block
      // is skipped, so the states chosen by SetEnableAll stay as they are.
      if (back_button) back_button->SetEnable(give_queue.empty());
      if (play_button) play_button->SetEnable(give_queue.empty());
      if (!give_queue.empty()) {
        // The front item is started on one step and polled on the later ones; the next grant
        // begins only after it has finished and left the queue.
        GoodsItem* first = give_queue.front();
        if (first->busy) {
          if (first->IsGiveFinished()) {
            // Only the queue entry goes away. The pointer in first still leads to the item in
            // goods, so it can be used below.
            give_queue.erase(give_queue.begin());
            if (first->newly_offered) ShowHelp(first->name);
          }
        } else {
          first->StartGive();
        }
      } else {
        // Open sets the timer to 0, so the first step with time in it already tries a hint.
        tutorial_timer -= dt;
        if (tutorial_timer < 0.0f) ShowTutorialHints();
      }
      if (hover_hints_active) hover_hints.Update(dt);
    }
  }
  // The icons fly in whatever the tutorial and the hints do.
  for (ZantoroShopSlot& slot : slots) slot.Update();
  return GameFadedWindow::WorkingStep(dt);
}

bool ZantoroShop::HasAnything() const {
  if (!give_queue.empty()) return true;
  for (const GoodsItem& item : goods)
    if (item.shown_level > 0) return true;
  return false;
}

// Splits a command such as "scroll2" into the level digit 2 and a name, which is searched for
// anywhere in the text. Each goods whose name occurs is queued unless it is already offered at
// that level or higher. An empty command does nothing.
void ZantoroShop::GrantGoodsByName(const std::string& command) {
  if (command.empty()) return;
  const char last = command.back();
  if (last < '1' || last > '4') {
    LOG_ERROR("The goods grant \"%s\" does not end in a level 1-4; it is ignored", command.c_str());
    return;
  }
  const int digit = last - '0';
  for (int i = 0; i < kGoodsCount; ++i) {
    GoodsItem& item = goods[static_cast<size_t>(i)];
    if (command.find(item.name) == std::string::npos) continue;
    // A grant may come before Open has tied the goods to a profile, so the link is made here if it
    // is absent.
    if (!item.level_pair) item.level_pair = GoodsLevelPair(Profile::current, i);
    const int offered = item.Offered();
    if (offered >= digit) continue;
    item.pending_level = digit;
    give_queue.push_back(&item);
  }
}

void ZantoroShop::ShowHelp(const std::string& goods_name) {
  if (hint_popup) hint_popup->Close();
  if (!help) return;
  help->SetProperty("goods_type", goods_name);
  help->Open();
  help->MoveToFront(false);
}

// The text id given here comes back as hint.id in OnPopupHint, which turns it into the popup's
// text.
void ZantoroShop::AddPopupHint(GUIWindow* window, const std::string& text_id) {
  HintBinding binding;
  binding.callback = DelegateHolder<sHintCallback&>(
      new cMemberDelegate<ZantoroShop, sHintCallback&>(this, &ZantoroShop::OnPopupHint));
  binding.text_id = text_id;
  hover_hints.Register(window, binding);
}

// One popup serves all registered windows, so both the position and the text are set anew on each
// call. The delete buttons use their own offset.
void ZantoroShop::OnPopupHint(sHintCallback& hint) {
  hint.window = hint_popup;
  if (!hint_popup) return;
  if (GUIWindow* text = hint_popup->FindChild("shop_popup_text")) {
    text->local_matrix.Translation(hint.id == "totem_delete_popup" ? Vec3(0.0f, 40.0f, 0.0f)
                                                                   : Vec3(0.0f, -30.0f, 0.0f));
    text->SetProperty("text_id", hint.id);
  }
  hint_popup->MoveToFront(false);
}

void ZantoroShop::OnBack(GUIWindow*) {
  SetInputLocked(true);
  hover_hints_active = false;
  if (hint_popup) hint_popup->Close();
  SaveProfiles();
  if (owner) owner->SetState(GameLogicState::StageMap);
}

// Saves the profiles and starts the fade to the level. The question about unplaced totems comes up
// only when the sender is the play button itself, which lets OnPlayConfirmed get past it by
// passing another window. A call during the fade is ignored, so the level is not started twice.
void ZantoroShop::OnPlay(GUIWindow* sender) {
  if (owner && owner->GetState() == GameLogicState::FadeToLevel) return;
  if (sender && sender == play_button && HasUnplacedTotem()) {
    ShowYesNoBox(Text("hint_18_title"), Text("hint_18"),
                 Handler(new cMemberDelegate<ZantoroShop, GUIWindow*>(this, &ZantoroShop::OnPlayConfirmed)), Handler());
    return;
  }
  hover_hints_active = false;
  if (hint_popup) hint_popup->Close();
  MoveToFront(false);
  SaveProfiles();
  if (owner) owner->SetState(GameLogicState::FadeToLevel);
  SetFormState(kWorking);
  SetInputLocked(true);
}

void ZantoroShop::OnPlayConfirmed(GUIWindow* sender) {
  // Anything but the play button leaves without asking again.
  OnPlay(sender && sender != play_button ? sender : static_cast<GUIWindow*>(this));
}

void ZantoroShop::SetEnableAll(const bool& on) {
  if (on) {
    if (owner && owner->IsHintShown()) owner->HideHints();
  }
  if (back_button) back_button->SetEnable(on);
  if (play_button) play_button->SetEnable(on);
  for (GoodsItem& item : goods) item.SetEnabled(on);
}

// Walks kTotemOrder and returns the first match. A shown level of 0 means not on offer, 1 on offer
// and 2 or more bought, which is why the bought test is above 1.
GUIWindow* ZantoroShop::TotemTarget(bool accept_bought) {
  bool usable = false;
  for (const ZantoroShopSlot& slot : slots) usable = usable || slot.usable;
  if (!usable) return nullptr;
  for (int g : kTotemOrder) {
    GoodsItem& item = goods[static_cast<size_t>(g)];
    if (item.shown_level <= 0) continue;
    if (item.CanBuy() || (accept_bought && item.shown_level > 1)) return item.buy_button;
  }
  return nullptr;
}

// Goes through the hints in a fixed order and stops at the first one that applies, so one call
// shows one hint at most. A hint whose profile bit is set is passed over. The steps that also
// enter the ShopHint state first disable everything except the button to be pressed.
bool ZantoroShop::ShowTutorialHints() {
  if (FadeShown()) return false;
  tutorial_timer = 0.0f;
  Profile* profile = Profile::current;
  if (!profile || !owner) return false;
  auto show = [this](int hint, const Vec3& at) { owner->ShowHint(hint, false, &at); };
  GoodsItem& scroll = goods[kGoodsScroll];
  // While the scroll is on offer and bit 14 is unset, no later hint gets its turn. ApplyPurchase
  // sets that bit when the scroll is bought.
  if (scroll.shown_level > 0 && !HintBit(profile, 14)) {
    GUIWindow* scroll_buy = scroll.buy_button;
    if (scroll_buy && scroll_buy->visible && scroll_buy->enabled) {
      SetEnableAll(false);
      scroll_buy->SetEnable(true);
      show(14, ModelCentre(scroll_buy));
      owner->SetState(GameLogicState::ShopHint);
      return true;
    }
    // Nothing to buy yet: the way out stays open and the tutorial waits for the scroll.
    if (back_button) back_button->SetEnable(true);
    if (play_button) play_button->SetEnable(true);
    return false;
  }
  if (!HintBit(profile, 12)) {
    if (GUIWindow* target = TotemTarget(false)) {
      const Vec3 at = ModelCentre(target);
      show(12, Vec3(at.x + 20.0f, at.y + 100.0f, 0.0f));
      return true;
    }
  }
  if (!HintBit(profile, 17)) {
    for (GoodsItem& item : goods)
      if (item.shown_level > 0) {
        show(17, ModelCentre(item.help_button));
        return true;
      }
  }
  if (!HintBit(profile, 13)) {
    // Here the totem must still be buyable. ApplyPurchase sets bit 13 on the purchase of any
    // totem.
    if (GUIWindow* target = TotemTarget(false)) {
      SetEnableAll(false);
      target->SetEnable(true);
      show(13, ModelCentre(target));
      owner->SetState(GameLogicState::ShopHint);
      return true;
    }
  }
  // Needs a free slot, and also accepts a totem that has already been bought, since the button
  // then serves to place it.
  if (!HintBit(profile, 16) && HasFreeSlot()) {
    if (GUIWindow* target = TotemTarget(true)) {
      SetEnableAll(false);
      target->SetEnable(true);
      const Vec3 at = ModelCentre(target);
      show(16, Vec3(at.x + 20.0f, at.y + 100.0f, 0.0f));
      owner->SetState(GameLogicState::ShopHint);
      return true;
    }
  }
  if (HintBit(profile, 26)) return false;
  int usable = 0;
  const ZantoroShopSlot* last_usable = nullptr;
  for (const ZantoroShopSlot& slot : slots) {
    if (!slot.usable) continue;
    // One usable slot still empty means the totems are not yet competing for room, so hint 26 has
    // to wait.
    if (slot.Empty()) return false;
    ++usable;
    last_usable = &slot;
  }
  int bought = 0;
  for (int g : kTotemOrder)
    if (goods[static_cast<size_t>(g)].shown_level > 1) ++bought;
  // With one usable slot, filled, and two totems bought, 1 < 2 shows the hint at that slot.
  // Without any usable slot last_usable stays null and nothing is shown.
  if (last_usable && usable < bought) {
    show(26, ModelCentre(last_usable->icon));
    return true;
  }
  return false;
}

// The profile pays at once, while the label only catches up in WorkingStep. Price and time are
// added to what is still running, so purchases in quick succession share one count.
void ZantoroShop::Pay(int price) {
  if (Profile* profile = Profile::current) profile->coins -= price;
  pending_coins += price;
  counter_remaining += 1.0f;
  counter_duration += 1.0f;
}

void ZantoroShop::ApplyPurchase(GoodsItem& item) {
  const int index = IndexOf(&item);
  if (index == kGoodsNone) {
    SelectGoods(&item);
    return;
  }
  Profile* profile = Profile::current;
  if (index == kGoodsScroll) SetHintBit(profile, 14);
  if (index >= kGoodsTotemTime && index <= kGoodsTotemBomb) SetHintBit(profile, 13);
  const int top = static_cast<int>(item.level_pictures.size()) - 1;
  const int next = item.shown_level + 1;
  // Moves up one level at most, and only as far as the goods is offered and has a picture. Shown
  // level 1 with 3 offered becomes 2; with 1 offered it stays.
  if (item.level_pair && next <= item.Offered() && next <= top) item.level_pair->second = next;
  // The bought item is refreshed before UpdateSlots, which reads the scroll's shown level and not
  // the profile.
  item.RefreshFromProfile();
  UpdateSlots(index);
  for (GoodsItem& other : goods) other.RefreshFromProfile();
}

// Puts a goods into a free usable slot and adds it to the profile's choice. With test set it only
// answers whether that would work and changes nothing. Goods below kGoodsLinearExplosion cannot be
// placed.
bool ZantoroShop::PlaceInSlot(int g, bool test) {
  if (g < kGoodsLinearExplosion || g >= kGoodsCount) return false;
  ZantoroShopSlot* chosen = nullptr;
  for (ZantoroShopSlot& slot : slots) {
    // The loop runs over all slots even after a free one is found, because a later slot may
    // already hold this goods. As a result the last free slot wins.
    if (slot.goods == g) return false;
    if (slot.usable && slot.Empty()) chosen = &slot;
  }
  if (!chosen) return false;
  if (test) return true;
  if (Profile* profile = Profile::current) {
    const int totem = GoodsToTotem(g);
    if (totem < 5) AddUniqueInt(profile->chosen_totems, totem);
    else AddUniqueInt(profile->chosen_bonuses, GoodsToBonus(g));
  }
  if (!quiet) gui_widget::PlaySound(select_sound);
  const Vec3 from = goods[static_cast<size_t>(g)].origin;
  // The start point is a local variable, so the pointer is valid only during this call.
  chosen->SetGoods(g, restoring ? nullptr : &from);
  return true;
}

void ZantoroShop::SelectGoods(GoodsItem* item) { PlaceInSlot(item ? IndexOf(item) : kGoodsNone, false); }

// Scroll levels 0 and 1 open no slot, 2 opens one, 3 two and 4 three, always from slot 0 upwards.
// Any other level leaves the slots as they are.
void ZantoroShop::UpdateSlots(int index) {
  if (index != kGoodsScroll) return;
  int count = -1;
  switch (goods[kGoodsScroll].shown_level) {
    case 0:
    case 1: count = 0; break;
    case 2: count = 1; break;
    case 3: count = 2; break;
    case 4: count = 3; break;
    default: return;
  }
  for (int i = 0; i < kSlots; ++i) {
    const bool on = i < count;
    if (slots[static_cast<size_t>(i)].usable != on) slots[static_cast<size_t>(i)].SetUsable(on);
  }
}

// Asks PlaceInSlot in test mode, so a bought totem counts only if it is not in a slot yet and a
// usable slot is free for it.
bool ZantoroShop::HasUnplacedTotem() {
  for (int g : {kGoodsTotemBomb, kGoodsTotemDiscard, kGoodsTotemExplosion, kGoodsTotemShuffle, kGoodsTotemTime})
    if (goods[static_cast<size_t>(g)].Owned() > 1 && PlaceInSlot(g, true)) return true;
  return false;
}

bool ZantoroShop::HasFreeSlot() const {
  for (const ZantoroShopSlot& slot : slots)
    if (slot.usable && slot.Empty()) return true;
  return false;
}
