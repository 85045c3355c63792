// The engine as the program starts it, headless, for the content tests that draw built
// content: the application window, sound, rendering, the GUI on a 1024 x 768 camera, the
// window factory and input, with the multimedia clock held so frames are stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/resource_handle.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "platform/testing/input.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "support/temp_dir.h"

namespace content_test {

class EngineOnContentTest : public ::testing::Test {
 protected:
  // The parts of the engine every drawing test needs; a fixture adds its groups after it.
  void StartEngine() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) m_old_runtime = runtime;
    setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    cConfig::Instance();
    cLog::Instance();
    app = cApplication::Instance();
    StartupParameters p;
    p.instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(app->Create(p, "Brindlemarch", "Brindlemarch"));
    platform_testing::OverrideMultimediaTime(1000000);
    g_video_fullscreen = false;
    m_video_mode = {1024, 768, 32};
    ReadDesktopMode();
    // The kinds of every built file register before the groups are read, as in the program.
    cSoundSystem::Instance();
    render = cRenderManager::Instance();
    gui = GUISystem::Instance();
    gui->Init();
    gui->SetCameraSize(1024, 768);
    GUIWindowFactory::Instance();
    ASSERT_TRUE(InputSystem::Instance()->Init(false));
    user = GUIWindowManager::Instance()->GetWindow("user");
    ASSERT_NE(user, nullptr);
  }

  // What the game framework's start-up does with game_init: the fonts of the language
  // "en" at their ids, then that language's text table.
  void StartFramework() {
    XmlHandle init("game_init\\game_init");
    ASSERT_TRUE(init);
    XmlNode& root = static_cast<cXmlResource*>(init.Get())->Document().root;
    ASSERT_EQ(root.name, "game_init");
    for (XmlNode* e = root.first_child; e; e = e->next) {
      if (e->name != "lang" || ReadStringAttribute(e, "name", "") != "en") continue;
      for (XmlNode* s = e->first_child; s; s = s->next) {
        const int id = std::atoi(ReadStringAttribute(s, "id", "").c_str());
        gui->font_list->SetFont(static_cast<unsigned>(id), new GUIFont(FontHandle(ReadStringAttribute(s, "name", ""))));
        m_font_ids.push_back(id);
      }
    }
    TypedResourceHandle<kTextKind> texts("en");
    ASSERT_TRUE(texts);
    gui->text_manager->SetResource(texts);
  }

  // Lets go of the framework's fonts and texts and gives the clock and the runtime folder
  // back; the fixture releases its own windows and forms first.
  void StopEngine() {
    if (gui && gui->font_list)
      for (int id : m_font_ids) gui->font_list->SetFont(id, nullptr);
    if (gui && gui->text_manager) gui->text_manager->SetResource(ResourceHandle());
    platform_testing::RestoreMultimediaTime();
    if (m_old_runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
  }

  // One frame of the program: the pointer at a screen pixel, the GUI's update, the drawing.
  platform_testing::Picture Frame(int x = 1000, int y = 10, bool down = false) {
    platform_testing::AdvanceMultimediaTimeMicroseconds(20000);
    platform_testing::SetMousePosition(app->GetWindow(), x, y);
    if (down != m_down) platform_testing::SendMouseButton(0, down);
    m_down = down;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    cTimerManager::Instance()->Update();
    InputSystem::Instance()->Update(0.0f);
    gui->Update();
    render->GetCameraManager()->Update();
    auto* d3d = static_cast<RenderSystem_D3D7*>(render->GetRenderSystem());
    d3d->BeginFrame();
    gui->Render();
    d3d->EndScene();
    return platform_testing::ReadSurface(d3d->BackBuffer());
  }

  cApplication* app = nullptr;
  cRenderManager* render = nullptr;
  GUISystem* gui = nullptr;
  GUIWindow* user = nullptr;

 private:
  test_support::TempDir m_temp;
  std::string m_old_runtime;
  bool m_down = false;
  std::vector<int> m_font_ids;
};

}  // namespace content_test
