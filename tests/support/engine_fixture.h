// The engine started headless the way the program starts it, for the engine's tests and for
// the fixtures built on this one (the GUI's in gui_fixture.h, the game's after it): a folder of
// the test's own, the program's start-up up to its window, the layers above started on demand
// in the program's order, frames of a fixed length on a clock the test drives, and the drawn
// picture read back.
//
// The engine's singletons live until the process ends, as in the program (its window class
// stays registered and its loop runs once), so one test of this kind runs per process. CTest
// starts every test in a process of its own, and so does a test executable run by hand
// (tests/support/test_main.cpp).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/timer.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// The program's name: its window class, its title and the name of its single-instance lock.
inline constexpr char kProgramName[] = "Brindlemarch";
// A frame's length unless the test gives another.
inline constexpr float kFrameTime = 0.02f;

class EngineTest : public ::testing::Test {
 protected:
  // The program's start-up up to its window: the configuration store and the log first
  // (singletons made later die before them and may still use them on their way out), the
  // single-instance claim before any file is touched, the settings and the log file in the
  // test's data folder, the window. The clock stands still from here on until the test moves
  // it, so every frame of a test is the same on every run.
  void SetUp() override {
    // A runtime folder of the test's own, beside the data folder the TempDir gives it, so
    // that parallel tests never meet.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
      m_old_runtime = runtime;
      m_had_runtime = true;
    }
    setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    config = cConfig::Instance();
    config->SetProperty("short_name", "brindlemarch");
    config->SetProperty("application_name", kProgramName);
    config->SetProperty("application_version", "1.00");
    cLog* engine_log = cLog::Instance();
    application = cApplication::Instance();
    ASSERT_TRUE(application->ClaimSingleInstance(kProgramName));
    config->Load();
    engine_log->Init();
    StartupParameters p;
    p.instance = GetModuleHandleA(nullptr);
    p.show_command = SW_SHOWNORMAL;
    ASSERT_TRUE(application->Create(p, kProgramName, kProgramName));
    platform_testing::OverrideMultimediaTime(1000000);
    m_clock_overridden = true;
    cTimerManager::Instance()->Update();
  }
  void TearDown() override {
    platform_testing::ResetRenderTesting();
    if (m_clock_overridden) platform_testing::RestoreMultimediaTime();
    if (m_had_runtime) setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }

  // The sound system and its refill thread (it also makes the resource manager and the
  // "sound" kind); from now on every frame updates the sounds as the program does.
  void StartSound() {
    cSoundSystem::Instance();
    m_sound = true;
  }
  // The keyboard and mouse, read every frame from now on.
  void StartInput() {
    ASSERT_TRUE(InputSystem::Instance()->Init(false));
    m_input = true;
  }
  // The render manager over a windowed device of width x height client pixels; it binds the
  // video settings, opens the device and fixes the window's size.
  cRenderManager* StartRender(int width, int height) {
    g_video_fullscreen = false;
    m_video_mode = {width, height, 32};
    ReadDesktopMode();
    render = cRenderManager::Instance();
    return render;
  }

  // One frame of the program's loop, dt seconds after the last: the clock moves on, the
  // window messages waiting are handled, then the frame's work (RunFrame).
  void Frame(float dt = kFrameTime) {
    AdvanceClock(dt);
    PumpMessages();
    RunFrame();
  }
  void AdvanceClock(float dt) {
    platform_testing::AdvanceMultimediaTimeMicroseconds(static_cast<uint64_t>(dt * 1e6f + 0.5f));
  }
  // What the program's loop does with the messages before a frame.
  void PumpMessages() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // The frame's work once its messages are handled: the update and, with draw_frames, the
  // drawing.
  virtual void RunFrame() {
    Update();
    if (draw_frames) Draw();
  }
  // The program's update: timers, input, sound (what was started), then the layers above.
  void Update() {
    cTimerManager* timers = cTimerManager::Instance();
    timers->Update();
    const float dt = timers->GetFrameTime();
    if (m_input) InputSystem::Instance()->Update(dt);
    if (m_sound) {
      cSoundSystem::Instance()->Update(dt);
      cSoundManager::Instance()->Update();
    }
    UpdateLayers();
  }
  // The program's drawing of a frame, without the present: the picture stays in the back
  // buffer, where ReadBack finds it.
  void Draw() {
    render->TestDevice();
    render->GetCameraManager()->Update();
    render->GetLightManager()->Apply();
    RenderSystem* system = render->GetRenderSystem();
    system->BeginFrame();
    DrawLayers();
    system->EndScene();
  }
  // The back buffer as the last frame left it.
  platform_testing::Picture ReadBack() {
    return platform_testing::ReadSurface(static_cast<RenderSystem_D3D7*>(render->GetRenderSystem())->BackBuffer());
  }

  // What the layers above the render system do in a frame (the GUI's fixture adds its own).
  virtual void UpdateLayers() {}
  virtual void DrawLayers() {}

  // Frames run by the program's own loop, which hands the window messages of a frame (keys
  // and characters above all) to the window procedure before the frame and empties the
  // application's key queue after it. The loop runs once per process, so a test gives it
  // all its frames at once. The clock moves only where a frame's `before` moves it.
  struct LoopFrame {
    std::function<void()> before;  // posts the frame's input
    std::function<void()> after;   // looks at the result
  };
  void RunLoop(std::vector<LoopFrame> list) {
    m_loop = std::move(list);
    m_next = 0;
    s_running = this;
    if (m_loop.empty()) return;
    if (m_loop[0].before) m_loop[0].before();
    application->Run(&LoopUpdate, &LoopRender);
    EXPECT_EQ(m_next, m_loop.size()) << "every frame ran";
  }

  cConfig* config = nullptr;
  cApplication* application = nullptr;
  cRenderManager* render = nullptr;  // once StartRender made it
  bool draw_frames = false;          // whether a frame draws as well as updates
  LogCapture log;                    // what the log wrote to the debugger output

 private:
  static bool LoopUpdate(float) {
    EngineTest* t = s_running;
    t->RunFrame();
    if (t->m_loop[t->m_next].after) t->m_loop[t->m_next].after();
    if (++t->m_next == t->m_loop.size()) return false;
    if (t->m_loop[t->m_next].before) t->m_loop[t->m_next].before();
    return true;
  }
  static void LoopRender() {}

  TempDir m_temp;  // the working directory and the data folder while the test runs
  std::string m_old_runtime;
  bool m_had_runtime = false;
  bool m_clock_overridden = false;
  bool m_sound = false;
  bool m_input = false;
  std::vector<LoopFrame> m_loop;
  size_t m_next = 0;
  static inline EngineTest* s_running = nullptr;
};

}  // namespace test_support
