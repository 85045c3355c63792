#include "engine/gui/gui_window_factory.h"

#include <new>

#include "engine/core/log.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_edit_box.h"
#include "engine/gui/gui_menu_item.h"
#include "engine/gui/gui_slider.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_text.h"
#include "engine/gui/gui_window.h"

namespace {
template <class W>
GUIWindow* CreateWindowOf(const std::string& name, GUIWindow* parent) {
  return new (std::nothrow) W(name, parent);
}
}  // namespace

// The standard types, in this order; the game adds its own before any layout is loaded.
GUIWindowFactory::GUIWindowFactory() {
  RegisterCreator("window", &CreateWindowOf<GUIWindow>);
  RegisterCreator("button", &CreateWindowOf<GUIButton>);
  RegisterCreator("radiobutton", &CreateWindowOf<GUIRadioButton>);
  RegisterCreator("checkbox", &CreateWindowOf<GUICheckBox>);
  RegisterCreator("editbox", &CreateWindowOf<GUIEditBox>);
  RegisterCreator("scroll", &CreateWindowOf<GUIScroll>);
  RegisterCreator("slider", &CreateWindowOf<GUISlider>);
  RegisterCreator("static", &CreateWindowOf<GUIStatic>);
  RegisterCreator("menuitem", &CreateWindowOf<GUIMenuItem>);
  RegisterCreator("text", &CreateWindowOf<GUIText>);
}

GUIWindowFactory::~GUIWindowFactory() { creators.clear(); }

void GUIWindowFactory::RegisterCreator(const std::string& type, WindowCreator creator) { creators[type] = creator; }

GUIWindow* GUIWindowFactory::Create(const std::string& type, const std::string& name, GUIWindow* parent) {
  auto found = creators.find(type);
  if (found == creators.end() || !found->second) {
    // A layout element that makes no window drops its whole subtree: worth a line for
    // whoever wrote the layout.
    LOG_WARNING("GUIWindowFactory: unknown window type \"%s\" (window \"%s\")", type.c_str(), name.c_str());
    return nullptr;
  }
  return found->second(name, parent);
}
