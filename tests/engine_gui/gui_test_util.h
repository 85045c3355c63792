// Small pieces shared by the GUI tests: layouts from text, a widget with events, and a
// recorder of what handlers saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "tests/support/gui_fixture.h"

namespace gui_test {
// The document element of text.
inline std::unique_ptr<XmlNode> ParseLayout(const std::string& text) {
  XmlNode* root = ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return std::unique_ptr<XmlNode>(root);
}

// Fires "on_click" from HandleInput and "on_change" from Update, when armed, the way the
// GUI's widgets fire their events: after the children had their turn, taking the input.
class EventWidget : public GUIWindow {
 public:
  EventWidget(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) {
    events["on_click"];
    events["on_change"];
  }
  bool HandleInput() override {
    if (GUIWindow::HandleInput()) return true;
    if (!click_armed) return false;
    click_armed = false;
    FireEvent("on_click");
    return true;
  }
  bool Update() override {
    bool result = GUIWindow::Update();
    if (change_armed) {
      change_armed = false;
      if (!FireEvent("on_change")) return result;
    }
    return result;
  }
  bool click_armed = false;
  bool change_armed = false;
};

struct Recorder {
  std::vector<std::string> calls;
  GUIWindow* to_delete = nullptr;

  void OnClick(GUIWindow* w) { calls.push_back("on_click:" + w->name); }
  void OnChange(GUIWindow* w) { calls.push_back("on_change:" + w->name); }
  void DeleteTarget(GUIWindow* w) {
    calls.push_back("delete:" + w->name);
    GUIWindow* target = to_delete;
    to_delete = nullptr;
    delete target;
  }

  DelegateHolder<GUIWindow*> Handler(void (Recorder::*method)(GUIWindow*)) {
    return DelegateHolder<GUIWindow*>(new cMemberDelegate<Recorder, GUIWindow*>(this, method));
  }
};
}  // namespace gui_test
