/*
 * Implements the shop's delegating button and its help page. A ShopButton resolves the names in
 * its "selector" and "button_hit" properties to sibling windows; hit tests and input then go to
 * the hit window, while drawing drives the highlight's alpha. ShopHelp collects its goods pages
 * once from the layout, and Open shows the one named by goods_type, which therefore has to be set
 * before Open is called.
 */
#include "game/play/campaign/shop/shop_button.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/render/model_instance.h"

ShopButton::ShopButton(const std::string& name_, GUIWindow* parent_) : GUIButton(name_, parent_) {
  gui_property::Bind<std::string>(properties, "selector", this, &ShopButton::SetSelectorName);
  gui_property::Bind<std::string>(properties, "button_hit", this, &ShopButton::SetHitName);
  AddBoolPropertyModifier(properties, "wait", &wait);
}

ShopButton::~ShopButton() = default;

const char* ShopButton::GetTypeName() { return "button_shop"; }

GUIWindow* ShopButton::Sibling(const std::string& sibling) const {
  if (sibling.empty() || !parent) return nullptr;
  // A button may name itself. Update and HandleInput compare hit_window with this and then use the
  // plain button path; without that check HandleInput would call itself endlessly.
  if (sibling == name) return const_cast<ShopButton*>(this);
  return parent->FindChild(sibling);
}

// The name is looked up once, when the property is set, so the sibling must exist by then. An
// empty name clears the pointer.
void ShopButton::SetSelectorName(const std::string& sibling) { selector = Sibling(sibling); }
void ShopButton::SetHitName(const std::string& sibling) { hit_window = Sibling(sibling); }

bool ShopButton::HitTest(const PickSegment& segment) {
  GUIWindow* target = hit_window ? hit_window : this;
  // The test uses the bounds of the hit window's model, so a target without a model is never hit.
  ModelInstance* model = target->visual.GetModel();
  return model && model->bounds.IntersectsSegment(segment);
}

bool ShopButton::Update() {
  // The hit window keeps its own button state; this window still advances its own visual
  // and alpha keys (a level picture fades with the shop), without a hover of its own.
  if (hit_window && hit_window != this) return GUIWindow::Update();
  return GUIButton::Update();
}

bool ShopButton::HandleInput() {
  if (wait) return false;
  if (hit_window && hit_window != this) return hit_window->enabled && hit_window->visible && hit_window->HandleInput();
  return GUIButton::HandleInput();
}

bool ShopButton::Render() {
  if (!GUIButton::Render() || !selector) return false;
  FadeSelector();
  return true;
}

void ShopButton::FadeSelector() {
  if (!selector) return;
  Color c = selector->own_color;
  // A waiting button is put back to normal, so a highlight left from a hover fades out; a disabled
  // state is kept.
  if (wait && state != kDisabled) state = kNormal;
  if (state != kNormal) {
    c.a = 1.0f;
  } else {
    const float dt = cTimerManager::Instance()->GetFrameTime();
    // From full alpha the fade takes about 0.28 s: a frame of 0.1 s lowers 1.0 to 0.64, and the
    // lower bound stops it at 0.
    c.a = std::max(0.0f, c.a - kSelectorFadePerSecond * dt);
  }
  selector->SetColor(c, true);
  // The highlight stays visible until its alpha reaches 0, but disabling the button hides it at
  // once.
  selector->SetVisible(enabled && (state != kNormal || c.a > 0.0f));
}

GUIWindow* CreateShopButton(const std::string& name, GUIWindow* parent) { return new ShopButton(name, parent); }

void RegisterShopButtonType() { GUIWindowFactory::Instance()->RegisterCreator("button_shop", &CreateShopButton); }

namespace {
std::u16string HelpText(const std::string& id) {
  GUITextManager* texts = GUISystem::Instance()->text_manager;
  return texts ? texts->GetSectionText("shop_help", id) : std::u16string();
}
}  // namespace

ShopHelp::ShopHelp() : GameMenuBase("shop_help", nullptr) {
  LoadLayout(FormHandle("gui\\windows\\shop_help_window"));
  gui_property::Bind<std::string>(properties, "goods_type", this, &ShopHelp::SetGoodsType, &ShopHelp::ReadGoodsType);
  SetChildEventHandler("back_to_game", "on_click",
                       DelegateHolder<GUIWindow*>(new cMemberDelegate<ShopHelp, GUIWindow*>(this, &ShopHelp::OnBack)));
  // This has to follow LoadLayout, which creates the children being searched.
  for (GUIWindow* child : children) {
    const std::string* goods = child->GetProperty("goods");
    if (goods && *goods == "true") goods_pages.push_back(child);
  }
}

ShopHelp::~ShopHelp() = default;

void ShopHelp::Open() {
  if (goods_type.empty()) return;
  GameMenuBase::Open();
  // A page shown by an earlier Open may still be visible, so the pages are all hidden before one
  // is shown.
  for (GUIWindow* page : goods_pages) page->SetVisible(false);
  if (GUIWindow* page = FindChild(goods_type)) page->SetVisible(true);
  if (GUIWindow* title = FindChild("title_text")) title->SetProperty("text", ToUtf8(HelpText(goods_type + "_title")));
  if (GUIWindow* text = FindChild("text")) text->SetProperty("text", ToUtf8(HelpText(goods_type)));
  if (GUIWindow* icon = FindChild(goods_type + "_icon")) icon->SetVisible(true);
  Update();
}

void ShopHelp::OnBack(GUIWindow*) { Close(); }
void ShopHelp::SetGoodsType(const std::string& value) { goods_type = value; }
// The result is handed back through the parameter, hence the cast; the string behind it must be
// writable.
void ShopHelp::ReadGoodsType(const std::string& out) { const_cast<std::string&>(out) = goods_type; }
