// The game-test fixture: the program started headless once per test process on the
// content the build made, frames run through the program's own main loop at a fixed frame
// time, scripted pointer, key and close input, and the window tree, files and presented
// pictures read back. Every use of the platform's testing interface by the game tests is
// here.
//
// The program starts at the first test and lives until the process ends, as the program
// does; each test starts with a current player (the first start's name box answered with
// kPlayer), no box showing and the pointer released. Ending the loop
// ("yes" to the exit question) cannot be undone, so a test does it inside EXPECT_EXIT, in a
// process of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/resource_manager.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "game/framework/message_boxes.h"
#include "game/framework/profile.h"
#include "platform/dinput.h"
#include "platform/testing/input.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/testing/time.h"
#include "platform/testing/window.h"
#include "platform/win32_window.h"
#include "support/graphics_scene.h"
#include "support/temp_dir.h"
#include "tools/content/builder.h"

namespace game_test {
namespace fs = std::filesystem;

// Every frame lasts this long, for the main loop and for the timer manager.
constexpr int kFrameMilliseconds = 20;
constexpr float kFrameSeconds = kFrameMilliseconds / 1000.0f;

using Picture = platform_testing::Picture;

// The player every test starts with.
constexpr const char16_t* kPlayer = u"Rowan";

class GameFixture : public ::testing::Test {
 public:
  // The program's folders: the temporary home of the process, and the built content.
  static fs::path Home() { return Process().home.path(); }
  static fs::path BuiltContent() { return fs::path(BRINDLEMARCH_BINARY_DIR); }

 protected:
  static void SetUpTestSuite() { Process(); }

  void SetUp() override {
    ASSERT_TRUE(Process().started) << "the program did not start";
    ASSERT_TRUE(MountTestContent());
    ASSERT_FALSE(Quitting()) << "the program's loop was ended: end it only in a child process (EXPECT_EXIT)";
    Reset();
  }
  void TearDown() override { Reset(); }

  static cApplication* App() { return cApplication::Instance(); }
  static GUIWindow* User() { return GUIWindowManager::Instance()->GetWindow("user"); }
  static GUIWindow* Window(const std::string& name) {
    auto& windows = GUIWindowManager::Instance()->windows;
    auto found = windows.find(name);
    return found == windows.end() ? nullptr : found->second;
  }
  static bool Quitting() { return App()->IsQuitting(); }

  // Runs frames through the program's main loop; each one dispatches the input scripted
  // before it, then updates and draws once.
  static void Frames(int count = 1) {
    for (int i = 0; i < count && !Quitting(); ++i) {
      platform_testing::AdvanceTickCount(kFrameMilliseconds);
      platform_testing::AdvanceMultimediaTimeMicroseconds(kFrameMilliseconds * 1000);
      App()->Run(&program::UpdateFrame, &RenderAndLeave);
    }
  }
  // Frames until the condition holds; false when it did not within the limit.
  template <class Condition>
  static bool FramesUntil(Condition condition, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Frames();
    }
    return condition();
  }

  // The pointer at a screen pixel (from the top left of the 1024 x 768 window).
  static void MoveCursor(int x, int y) { platform_testing::SetMousePosition(App()->GetWindow(), x, y); }
  static void MouseButton(bool down) {
    platform_testing::SendMouseButton(0, down);
    Process().button_down = down;
  }
  // Moves there, presses and releases, a frame each.
  static void Click(int x, int y) {
    MoveCursor(x, y);
    Frames();
    MouseButton(true);
    Frames();
    MouseButton(false);
    Frames();
  }
  // A key by its DirectInput code, down and up in two frames.
  static void TapKey(BYTE dik) {
    platform_testing::SendKey(dik, true);
    Frames();
    platform_testing::SendKey(dik, false);
    Frames();
  }
  // The window manager's close button, and Alt+F4 as the keyboard gives it.
  static void RequestClose() { platform_testing::PushCloseButton(App()->GetWindow()); }
  static void PressAltF4() {
    HWND w = App()->GetWindow();
    platform_testing::PushKey(w, DIK_LMENU, true);
    platform_testing::PushKey(w, DIK_F4, true);
    platform_testing::PushKey(w, DIK_F4, false);
    platform_testing::PushKey(w, DIK_LMENU, false);
  }

  // What the last frame put in the window.
  static Picture Screen() { return platform_testing::LastPresentedPicture(); }
  // A golden picture under tests/game/golden/ (BRINDLEMARCH_UPDATE_GOLDEN=1 writes it).
  static ::testing::AssertionResult Golden(const Picture& p, const std::string& name, int tolerance = 12) {
    return test_support::MatchesGolden(p, "../../game/golden/" + name, tolerance);
  }

  // A screen pixel's point in GUI units (y up).
  static Vec2 GuiPoint(int x, int y) { return Vec2(static_cast<float>(x), 768.0f - static_cast<float>(y)); }

  // The content of tests/game/content, built into the process's home and mounted beside
  // the program's content (its names start with "test\"; the text table "zz").
  static bool MountTestContent() {
    Fixture& p = Process();
    if (p.test_content_mounted) return true;
    content::BuildOptions options;
    options.source = (fs::path(BRINDLEMARCH_SOURCE_DIR) / "tests" / "game" / "content").string();
    options.output = (p.home.path() / "test_content").string();
    options.faces = BRINDLEMARCH_FONT_FACES;
    content::BuildReport report;
    content::BuildContent(options, report);
    if (!report.diagnostics.Errors().empty()) {
      for (const content::Diagnostic& d : report.diagnostics.Errors()) ADD_FAILURE() << d.Text();
      return false;
    }
    cResourceManager::Instance()->AddGroup((p.home.path() / "test_content" / "data").string());
    cResourceManager::Instance()->AddGroup((p.home.path() / "test_content" / "localization").string());
    p.test_content_mounted = true;
    return true;
  }

 private:
  struct Fixture {
    Fixture() {
      setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
      platform_testing::OverrideTickCount(100000);
      platform_testing::OverrideMultimediaTime(100000);
      platform_testing::CapturePresents(true);
      char name[] = "brindlemarch";
      char* argv[] = {name, nullptr};
      program::StartOptions options;
      // A test may start its child processes on other content (the packs of the build's).
      const char* content = std::getenv("BRINDLEMARCH_TEST_CONTENT");
      options.content_directory = content && *content ? std::string(content) : BuiltContent().string();
      started = program::StartUp(1, argv, options).run;
      if (started) Frames();
    }
    test_support::TempDir home;
    bool started = false;
    bool button_down = false;
    bool test_content_mounted = false;
  };
  static Fixture& Process() {
    static Fixture* fixture = new Fixture();  // lives as long as the program's singletons
    return *fixture;
  }

  static void RenderAndLeave() {
    program::RenderFrame();
    // Ends this Run after one frame without setting the program's quit flag.
    PostQuitMessage(0);
  }

  // A current player, no box showing, no capture, the button up and the pointer in a corner.
  static void Reset() {
    if (ProfileList* list = ProfileManager::instance ? ProfileManager::instance->profiles : nullptr) {
      if (list->Count() == 0) list->Add(kPlayer);
      if (!list->Current() && list->Count() > 0) list->Select(list->Profiles().begin()->first);
    }
    if (Process().button_down) MouseButton(false);
    for (GameForm* box : {static_cast<GameForm*>(YesNoBoxInstance()), static_cast<GameForm*>(OkBoxInstance()),
                          static_cast<GameForm*>(EnterNameBoxInstance())})
      if (box) box->SetFormState(GameForm::kHidden);
    if (GUIWindow* user = User()) user->SetCapture(nullptr);
    MoveCursor(1010, 10);
    Frames();
  }
};

}  // namespace game_test
