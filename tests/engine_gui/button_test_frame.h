// The fixture of the widget tests: the GUI over a 1024 x 768 window, real input polled
// from synthetic mouse events, model instances standing for faces, tracks and thumbs,
// sounds from a mounted data folder, and the frame clock under the test's control.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/model_instance.h"
#include "gui_test_util.h"
#include "platform/testing/input.h"
#include "platform/testing/mmsystem.h"
#include "platform/win32_window.h"
#include "tests/engine_core/sound_test_util.h"
#include "tests/support/gui_fixture.h"

namespace widget_test {
// A window placed after the widget under test: it is offered the input only when the
// widget did not take it.
class Probe : public GUIWindow {
 public:
  using GUIWindow::GUIWindow;
  bool HandleInput() override {
    ++offered;
    return false;
  }
  int offered = 0;
};

class WidgetTest : public test_support::GUITest {
 protected:
  void SetUp() override {
    GUITest::SetUp();
    if (HasFatalFailure()) return;
    StartGUI(client_width, client_height);
    StartInput();
    user = GUIWindowManager::Instance()->GetWindow("user");
    ASSERT_NE(user, nullptr);
  }
  void TearDown() override {
    // The windows borrow the test's models, so they go first.
    while (user && !user->children.empty()) delete user->children.back();
    models.clear();
    GUITest::TearDown();
  }

  // A model whose box spans (x0, y0) to (x1, y1) in GUI units at z 0, placed by the world
  // matrix of the window that shows it.
  ModelInstance* Box(float x0, float y0, float x1, float y1) {
    models.push_back(std::make_unique<ModelInstance>(ResourceRef<Mesh>(), 0));
    models.back()->bounds.Set(Vec3(x0, y0, 0.0f), Vec3(x1, y1, 0.0f));
    return models.back().get();
  }

  // The data folder with a short sound for each name ("audio/game/button03" gives the
  // resource "audio\game\button03"), mounted as the group "data".
  void MountSounds(const std::vector<std::string>& paths) {
    const std::string wav = sound_test::Wav(sound_test::Bytes(sound_test::IndexFrames(4410)));
    for (const std::string& p : paths) sound_test::WriteFile("data/" + p + ".wav", wav);
    // The sound system registers the "sound" kind, which the group scan needs.
    cSoundSystem::Instance();
    cResourceManager::Instance()->AddGroup("data");
  }
  // A sound the tests listen for, by resource name.
  void Listen(const std::string& name) { m_sounds.emplace_back(name, SoundHandle(name)); }
  // The names of the listened sounds started since the last call, with one "+" for each
  // start beyond one a sound; then silence.
  std::string Played() {
    cSoundManager* sounds = cSoundManager::Instance();
    std::string out;
    size_t names = 0;
    for (auto& [name, handle] : m_sounds) {
      if (!sounds->IsPlaying(handle)) continue;
      out += (out.empty() ? "" : " ") + name;
      ++names;
    }
    for (size_t extra = names; extra < sounds->GetEntryCount(); ++extra) out += "+";
    for (auto& entry : m_sounds) sounds->Stop(entry.second);
    sounds->Update();
    return out;
  }

  // One frame of the program: dt seconds on the clock, the mouse at GUI point (x, y)
  // with the left button down or up, the GUI's update (cursor, input, tree), then the
  // world matrices as drawing places them, or, with draw_frames, the drawing itself.
  void Frame(int x, int y, bool down, float dt = test_support::kFrameTime) {
    Pointer(x, y, down, dt);
    PumpMessages();
    RunFrame();
  }

  // What happens before a frame: dt seconds on the clock, the mouse at GUI point (x, y)
  // (GUI units are client pixels here), the left button down or up.
  void Pointer(int x, int y, bool down, float dt = test_support::kFrameTime) {
    AdvanceClock(dt);
    platform_testing::SetMousePosition(application->GetWindow(), x, application->GetClientHeight() - 1 - y);
    if (down != m_down) platform_testing::SendMouseButton(0, down);
    m_down = down;
  }

  void RunFrame() override {
    GUITest::RunFrame();
    if (!draw_frames) gui->root->UpdateWorldMatrix();
  }

  GUIWindow* user = nullptr;
  int client_width = 1024;  // the window's client pixels, set before SetUp
  int client_height = 768;
  std::vector<std::unique_ptr<ModelInstance>> models;

 private:
  std::vector<std::pair<std::string, SoundHandle>> m_sounds;
  bool m_down = false;
};
}  // namespace widget_test
