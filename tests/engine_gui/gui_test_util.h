// Small pieces shared by the GUI tests: layouts from text, a widget with events, and a
// recorder of what handlers saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/log.h"
#include "engine/core/delegate.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "platform/win32_process.h"
#include "support/temp_dir.h"

namespace gui_test {
// A test with the application window created, in a temporary folder that also holds the
// single-instance mutex, so parallel tests never see each other; on demand the render
// manager and the GUI system follow, as the program starts them.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) m_old_runtime = runtime;
    setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    // The store and the log first: singletons made later die before them.
    cConfig::Instance();
    cLog::Instance();
    app = cApplication::Instance();
    StartupParameters p;
    p.instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(app->Create(p, "Brindlemarch", "Brindlemarch"));
  }
  void TearDown() override {
    if (m_old_runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
  }

  // A windowed device of width x height client pixels and the GUI over it, with the
  // game's GUI space.
  GUISystem* StartGUI(int width = 1024, int height = 768) {
    g_video_fullscreen = false;
    m_video_mode = {width, height, 32};
    ReadDesktopMode();
    render = cRenderManager::Instance();
    gui = GUISystem::Instance();
    gui->Init();
    gui->SetCameraSize(1024, 768);
    return gui;
  }

  cApplication* app = nullptr;
  cRenderManager* render = nullptr;
  GUISystem* gui = nullptr;

 private:
  test_support::TempDir m_temp;
  std::string m_old_runtime;
};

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
