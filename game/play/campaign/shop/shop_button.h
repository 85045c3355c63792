// The shop's two small window classes. ShopButton (window type "button_shop") is a button
// whose hit tests, updates and input can be taken over by another window, with a highlight
// window that lights while the button is hovered or pressed and fades out afterwards.
// ShopHelp is the help page of one goods.
#pragma once

#include <string>
#include <vector>

#include "engine/gui/gui_button.h"
#include "game/framework/game_menu.h"

class ShopButton : public GUIButton {
 public:
  // The highlight's alpha falls this much per second once the button is normal again.
  static constexpr float kSelectorFadePerSecond = 3.6f;

  ShopButton(const std::string& name, GUIWindow* parent);
  ~ShopButton() override;
  const char* GetTypeName() override;
  bool Update() override;
  bool HandleInput() override;
  bool Render() override;
  // The highlight follows the button: full while it is not normal, then fading out. The
  // drawing runs it once a frame; a frame that is not drawn must run it itself.
  void FadeSelector();
  bool HitTest(const PickSegment& segment) override;

  GUIWindow* selector = nullptr;    // not owned; a sibling
  GUIWindow* hit_window = nullptr;  // not owned; a sibling (or the button itself)
  bool wait = false;                // blocks all input

 private:
  void SetSelectorName(const std::string& sibling);
  void SetHitName(const std::string& sibling);
  GUIWindow* Sibling(const std::string& sibling) const;
};

GUIWindow* CreateShopButton(const std::string& name, GUIWindow* parent);
// Enters "button_shop" in the window factory.
void RegisterShopButtonType();

// "goods_type" names the goods whose page Open shows; an empty name keeps it closed.
class ShopHelp : public GameMenuBase {
 public:
  ShopHelp();
  ~ShopHelp() override;
  void Open() override;

  std::vector<GUIWindow*> goods_pages;  // children whose "goods" is "true"
  std::string goods_type;

 private:
  void OnBack(GUIWindow*);
  void SetGoodsType(const std::string& value);
  void ReadGoodsType(const std::string& out);
};
