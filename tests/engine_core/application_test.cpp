/*
 * Tests the application object's window, its close, key and activation handling, and its main loop
 * by feeding it window messages and simulated input. The fixture fetches the shared cApplication
 * instance; a test then creates the window, pushes or posts events, and lets either Pump or the
 * real Run handle them. Pump shows the effect of messages alone, while Run adds frames, whose
 * behaviour comes from g_update and whose renders are counted. Delegates record their calls in
 * globals that SetUp clears. The last test instead starts the whole game as a child process and
 * takes its X server away.
 */
#include "engine/core/application.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dinput.h"
#include "platform/testing/debug.h"
#include "platform/testing/time.h"
#include "platform/testing/window.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace {
using platform_testing::QueryWindow;

// The recorders are plain functions for static delegates and have no object to write to, so their
// results are global. SetUp empties them, or calls from an earlier test would be counted.
std::vector<bool> g_close_calls;
void RecordClose(bool quitting) { g_close_calls.push_back(quitting); }

std::vector<bool> g_activation_calls;
void RecordActivation(bool active) { g_activation_calls.push_back(active); }

// Each call makes a new delegate object, so two holders of the same function are equal only by
// what they call. The activation test relies on this.
DelegateHolder<bool> StaticHolder(void (*f)(bool)) { return DelegateHolder<bool>(new cStaticDelegate<bool>(f)); }

// The loop's callbacks are plain functions; each test puts its frame behaviour here.
std::function<bool(float)> g_update;
// Counts frames that reached rendering, so that a test can tell an update without a render from a
// whole frame.
int g_renders = 0;
// Calling an empty std::function throws, and the lambdas capture locals of their test by
// reference, so a test must set g_update itself before it calls Run.
bool Update(float dt) { return g_update(dt); }
void Render() { ++g_renders; }

class ApplicationTest : public ::testing::Test {
 protected:
  // The application is fetched last, when the runtime folder and the log sink are already in place
  // for whatever it does next.
  void SetUp() override {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    if (runtime) m_old_runtime = runtime;
    // Each test has a runtime folder of its own, and through the TempDir a data folder of
    // its own, where the single-instance lock lives: parallel tests never meet.
    setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    // Text is appended, so a comparison with m_log covers everything logged since SetUp, not just
    // the last message.
    platform_testing::SetDebugOutputSink([this](const char* text) { m_log += text; });
    g_close_calls.clear();
    g_activation_calls.clear();
    g_renders = 0;
    app = Singletone<cApplication>::Instance();
  }
  // The sink captures this fixture, so it has to be removed before the fixture is destroyed. The
  // tick count is restored here too, so a test that overrides it need not clean up even when an
  // assertion ends it early.
  void TearDown() override {
    platform_testing::SetDebugOutputSink(nullptr);
    platform_testing::RestoreTickCount();
    if (m_old_runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
  }

  // Returns the result instead of asserting it, because the failure cases expect false.
  bool Create() {
    StartupParameters p;
    p.instance = GetModuleHandleA(nullptr);
    return app->Create(p, "Brindlemarch", "Brindlemarch");
  }

  // Handles everything waiting, as the loop would but without frames; true when WM_QUIT came.
  bool Pump() {
    bool quit = false;
    MSG m;
    // Unlike GetMessage, PeekMessage returns WM_QUIT as an ordinary message, so it has to be
    // recognised by its number.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit = true;
        // A quit message belongs to no window and is not dispatched. The loop goes on, so the
        // queue is empty when Pump returns.
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    return quit;
  }

  HWND Window() const { return app->GetWindow(); }

  cApplication* app = nullptr;
  std::string m_log;

 private:
  test_support::TempDir m_temp;
  std::string m_old_runtime;
};

TEST_F(ApplicationTest, CreateShowsAPopUpHeldToOnePixelUntilAModeIsSet) {
  ASSERT_TRUE(Create());
  auto s = QueryWindow(Window());
  ASSERT_TRUE(s.exists);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.style, WS_POPUP | WS_VISIBLE);
  // Only the one bit is compared, so other extended styles do not matter here.
  EXPECT_EQ(GetWindowLongA(Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
  EXPECT_EQ(app->GetInstance(), GetModuleHandleA(nullptr));
  EXPECT_EQ(app->GetParent(), nullptr);
  EXPECT_FALSE(app->HasKeyEvent());

  // Until SetWindowMode is called, any rectangle asked for is turned down: 300 by 200 at 40,30
  // ends as 1 by 1 at 1,1.
  SetWindowPos(Window(), nullptr, 40, 30, 300, 200, SWP_NOZORDER);
  s = QueryWindow(Window());
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(s.width, 1);
  EXPECT_EQ(s.height, 1);
  // A creation that succeeds logs nothing.
  EXPECT_EQ(m_log, "");
}

// One call that Create depends on and the log its failure must leave. The arrange function makes
// the next such call fail with the given error, so it has to run before Create.
struct CreateFailure {
  const char* name;
  void (*arrange)(DWORD error);
  const char* log;
};

void PrintTo(const CreateFailure& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the one from ApplicationTest.
class ApplicationCreateFailure : public ApplicationTest, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(ApplicationCreateFailure, LogsTheSystemErrorAndFails) {
  // ERROR_INVALID_PARAMETER is 87, which the log writes in hexadecimal as 57.
  GetParam().arrange(ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(Create());
  EXPECT_EQ(Window(), nullptr);
  // The whole log is compared, so a failed registration must not go on to log a failed window as
  // well.
  EXPECT_EQ(m_log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationCreateFailure,
    ::testing::Values(CreateFailure{"ClassRegistration", &platform_testing::FailNextClassRegistration,
                                    "sources\\cApplication(215): Error: Class registering failed. HR: 57\n"},
                      CreateFailure{"WindowCreation", &platform_testing::FailNextWindowCreation,
                                    "sources\\cApplication(243): Error: Creation window failed. HR: 57\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, WindowedModeHasACaptionAndFullScreenIsTopmostAtTheOrigin) {
  ASSERT_TRUE(Create());
  EXPECT_TRUE(app->SetWindowMode(120, 80, 800, 600, false));
  auto s = QueryWindow(Window());
  EXPECT_EQ(s.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
  EXPECT_FALSE(s.topmost);
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.system_width, s.system_height}),
            (std::vector<int>{120, 80, 800, 600, 800, 600}));
  EXPECT_EQ(app->GetStoredRect().left, 120);
  // The stored rectangle holds the size in right, not an edge: with left at 120 and a width of 800
  // it is 800, where an edge would be 920.
  EXPECT_EQ(app->GetStoredRect().right, 800);
  EXPECT_EQ(app->GetClientWidth(), 800);
  EXPECT_EQ(app->GetClientHeight(), 600);
  EXPECT_FALSE(app->IsFullScreen());

  // The position is ignored in full screen: 120,80 is asked for and the window is at 0,0.
  EXPECT_TRUE(app->SetWindowMode(120, 80, 1024, 768, true));
  s = QueryWindow(Window());
  EXPECT_EQ(s.style, WS_POPUP | WS_VISIBLE);
  EXPECT_TRUE(s.topmost);
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{0, 0, 1024, 768}));
  EXPECT_EQ(app->GetClientWidth(), 1024);
  EXPECT_TRUE(app->IsFullScreen());
}

TEST_F(ApplicationTest, AResizeIsHeldToTheStoredRectangleWhileAMoveIsKept) {
  ASSERT_TRUE(Create());
  app->SetWindowMode(100, 50, 640, 480, false);

  // The first resize by the user is answered with the stored 640 by 480, both in the window's own
  // size and in the system's.
  platform_testing::PushUserResize(Window(), 900, 700);
  Pump();
  auto s = QueryWindow(Window());
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.system_width, s.system_height}),
            (std::vector<int>{100, 50, 640, 480, 640, 480}));

  platform_testing::PushUserMove(Window(), 300, 200);
  Pump();
  s = QueryWindow(Window());
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{300, 200, 640, 480}));

  // A window manager that insists on its size (a tiling one) wins the second time, so the
  // two do not trade resizes forever.
  platform_testing::PushUserResize(Window(), 900, 700);
  Pump();
  s = QueryWindow(Window());
  EXPECT_EQ((std::vector<int>{s.width, s.height}), (std::vector<int>{900, 700}));

  // A program's own resize is turned back too, position included.
  SetWindowPos(Window(), nullptr, 10, 10, 320, 240, SWP_NOZORDER);
  // The window returns to 100,50 from SetWindowMode and not to 300,200 where the user left it, so
  // a move does not change the stored rectangle.
  s = QueryWindow(Window());
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{100, 50, 640, 480}));
  // A move that names the same size is a move.
  SetWindowPos(Window(), nullptr, 10, 20, 640, 480, SWP_NOZORDER);
  s = QueryWindow(Window());
  EXPECT_EQ((std::vector<int>{s.x, s.y}), (std::vector<int>{10, 20}));
}

// One way for a user or the system to ask for a close. Some triggers queue input and one sends its
// message directly, so the tests call Pump after each to cover both.
struct CloseTrigger {
  const char* name;
  void (*fire)(HWND);
};

void PrintTo(const CloseTrigger& c, std::ostream* os) { *os << c.name; }

class ApplicationClose : public ApplicationTest, public ::testing::WithParamInterface<CloseTrigger> {};

TEST_P(ApplicationClose, CallsTheDelegateWithTheQuitFlagAndDestroysNothing) {
  ASSERT_TRUE(Create());
  app->SetWindowMode(0, 0, 640, 480, false);
  // Handles what creating and sizing the window left in the queue, so that the later Pump calls
  // see only the trigger.
  Pump();
  app->SetCloseDelegate(StaticHolder(&RecordClose));
  // Fired once before Quit and once after it, so the delegate must receive false and then true.
  // Neither close may post WM_QUIT or destroy the window; that decision is left to the delegate.
  GetParam().fire(Window());
  EXPECT_FALSE(Pump());
  app->Quit();
  GetParam().fire(Window());
  EXPECT_FALSE(Pump());
  EXPECT_EQ(g_close_calls, (std::vector<bool>{false, true}));
  EXPECT_TRUE(IsWindow(Window()));
}

TEST_P(ApplicationClose, WithoutADelegateNothingHappens) {
  ASSERT_TRUE(Create());
  Pump();
  GetParam().fire(Window());
  EXPECT_FALSE(Pump());
  EXPECT_TRUE(IsWindow(Window()));
  // With no delegate the request is swallowed: it neither closes the window nor sets the quit
  // flag.
  EXPECT_FALSE(app->IsQuitting());
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, ApplicationClose,
    ::testing::Values(CloseTrigger{"AltF4",
                                   [](HWND h) {
                                     // Alt goes down first so that F4 arrives while it is held; F4
                                     // alone is a normal key, as the key cases show.
                                     platform_testing::PushKey(h, DIK_LMENU, true);
                                     platform_testing::PushKey(h, DIK_F4, true);
                                   }},
                      CloseTrigger{"CloseButton", [](HWND h) { platform_testing::PushCloseButton(h); }},
                      // The system sets low bits in some cases; the close is still a close.
                      CloseTrigger{"SysCommandWithLowBits",
                                   [](HWND h) { SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE | 3, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, TheOtherSystemCommandsKeepTheirDefaults) {
  ASSERT_TRUE(Create());
  EXPECT_EQ(SendMessageA(Window(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  SendMessageA(Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  // SC_RESTORE still reaches the default processing, which gives the window the focus.
  EXPECT_EQ(GetFocus(), Window());
  // A plain WM_CLOSE is not confirmed: default processing destroys the window and quits.
  SendMessageA(Window(), WM_CLOSE, 0, 0);
  // SendMessage returns only after the message was handled, so the window is gone before Pump
  // runs. Pump then finds the WM_QUIT that the destruction left in the queue.
  EXPECT_FALSE(IsWindow(Window()));
  EXPECT_TRUE(Pump());
}

// One message with its parameters, and the key state the application must show after handling it.
struct KeyCase {
  const char* name;
  UINT message;
  WPARAM w_param;
  LPARAM l_param;
  // Also gives the expected length of the event list, one or zero. When it is false, last_key must
  // still be 0.
  bool key_event;
  uint16_t last_key;
  bool is_character;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ApplicationKeys : public ApplicationTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ApplicationKeys, SetTheKeyFields) {
  ASSERT_TRUE(Create());
  Pump();
  const KeyCase& c = GetParam();
  // Posting puts exactly this message in the queue, so key presses and characters are checked
  // apart from each other.
  PostMessageA(Window(), c.message, c.w_param, c.l_param);
  Pump();
  EXPECT_EQ(app->HasKeyEvent(), c.key_event);
  EXPECT_EQ(app->GetLastKey(), c.last_key);
  EXPECT_EQ(app->IsCharacter(), c.is_character);
  EXPECT_EQ(app->GetKeyEvents().size(), c.key_event ? 1u : 0u);
}

// Backspace counts through its key press and not through its character, or one press would be
// recorded twice. Bit 29 of l_param says that Alt is held. F4 without that bit is no close request
// but a key, and its code 0x73 is the letter 's' in the code page.
INSTANTIATE_TEST_SUITE_P(Cases, ApplicationKeys,
                         ::testing::Values(KeyCase{"BackspaceCharIsIgnored", WM_CHAR, 8, 1, false, 0, false},
                                           KeyCase{"BackspaceKeyIsKey8", WM_KEYDOWN, VK_BACK, 1, true, 8, false},
                                           KeyCase{"LetterKeyIsUpperCase", WM_KEYDOWN, 'A', 1, true, 'A', false},
                                           KeyCase{"TypedCharacter", WM_CHAR, 'a', 1, true, 'a', true},
                                           KeyCase{"SpaceIsText", WM_CHAR, ' ', 1, true, ' ', true},
                                           // UTF-16 units from the layer arrive whole, beyond the code page.
                                           KeyCase{"EuroSignCharacter", WM_CHAR, 0x20AC, 1, true, 0x20AC, true},
                                           KeyCase{"CyrillicCharacter", WM_CHAR, 0x0416, 1, true, 0x0416, true},
                                           // A key code goes through the ANSI code page: 0x80 is the euro sign there.
                                           KeyCase{"KeyCodeThroughCodePage", WM_KEYDOWN, 0x80, 1, true, 0x20AC, false},
                                           KeyCase{"AltLetterIsAKey", WM_SYSKEYDOWN, 'X', 1 | (1 << 29), true, 'X',
                                                   false},
                                           KeyCase{"F4WithoutAltIsAKey", WM_SYSKEYDOWN, VK_F4, 1, true, 's', false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, FastTypingWithinOneFrameLosesNothing) {
  ASSERT_TRUE(Create());
  Pump();
  using platform_testing::PushKey;
  using platform_testing::PushText;
  // Each letter comes as a key press followed by its text, and both must be kept, in order. The
  // backspace has no text with it.
  PushKey(Window(), DIK_H, true);
  PushText(Window(), "h");
  PushKey(Window(), DIK_I, true);
  PushText(Window(), "i");
  PushKey(Window(), DIK_BACK, true);
  // Two UTF-8 bytes that must arrive as the single character 0xE9.
  PushText(Window(), "\xC3\xA9");  // e acute
  std::vector<std::pair<uint16_t, bool>> seen;
  g_update = [&](float) {
    for (const KeyEvent& e : app->GetKeyEvents()) seen.emplace_back(e.key, e.is_character);
    // False ends the loop after one frame, so all six events must be in the list at once.
    return false;
  };
  app->Run(&Update, &Render);
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, bool>>{
                      {'H', false}, {'h', true}, {'I', false}, {'i', true}, {8, false}, {0xE9, true}}));
  EXPECT_TRUE(app->GetKeyEvents().empty()) << "cleared after the frame";
  EXPECT_FALSE(app->HasKeyEvent());
}

TEST_F(ApplicationTest, ActivationListenersHearChangesOnlyAfterTheLoopStarted) {
  ASSERT_TRUE(Create());
  app->AddActivationListener(StaticHolder(&RecordActivation));
  app->AddActivationListener(StaticHolder(&RecordActivation));  // equal: not added twice
  app->AddActivationListener(DelegateHolder<bool>());           // empty: never called
  // Before Run the focus changes move IsActive, which ends true after the last push, but reach no
  // listener.
  platform_testing::PushFocus(Window(), true);
  platform_testing::PushFocus(Window(), false);
  platform_testing::PushFocus(Window(), true);
  Pump();
  EXPECT_TRUE(g_activation_calls.empty());
  EXPECT_TRUE(app->IsActive());

  int frame = 0;
  g_update = [&](float) {
    if (++frame == 1) {
      // These wait in the queue until the first frame is over and are handled before the second.
      platform_testing::PushFocus(Window(), false);
      platform_testing::PushFocus(Window(), false);  // no change: nobody told
      platform_testing::PushFocus(Window(), true);
    }
    return frame < 2;
  };
  app->Run(&Update, &Render);
  // Two entries show that the equal listener was added once and the repeated loss of focus was not
  // reported. If the listener were held twice, the list would be false, false, true, true.
  EXPECT_EQ(g_activation_calls, (std::vector<bool>{false, true}));
  EXPECT_EQ(frame, 2);
}

TEST_F(ApplicationTest, WaitingMessagesAreHandledOnePerIterationBeforeAnyFrame) {
  ASSERT_TRUE(Create());
  Pump();
  // Both keys are waiting when Run starts, so the first update must already see both: no frame
  // comes between two waiting messages.
  PostMessageA(Window(), WM_KEYDOWN, 'A', 1);
  PostMessageA(Window(), WM_KEYDOWN, 'B', 1);
  std::vector<uint16_t> keys_at_first_frame;
  g_update = [&](float) {
    for (const KeyEvent& e : app->GetKeyEvents()) keys_at_first_frame.push_back(e.key);
    return false;
  };
  app->Run(&Update, &Render);
  EXPECT_EQ(keys_at_first_frame, (std::vector<uint16_t>{'A', 'B'}));
  // The update returned false at once, yet its frame was still rendered.
  EXPECT_EQ(g_renders, 1);
}

TEST_F(ApplicationTest, QuitIsTestedAfterEachSingleMessage) {
  ASSERT_TRUE(Create());
  Pump();
  // The delegate asks the application to quit from inside the message handling, which is the
  // moment this test is about.
  struct Quitter {
    void On(bool) { Singletone<cApplication>::Instance()->Quit(); }
  } quitter;
  app->SetCloseDelegate(DelegateHolder<bool>(new cMemberDelegate<Quitter, bool>(&quitter, &Quitter::On)));
  PostMessageA(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageA(Window(), WM_KEYDOWN, 'X', 1);
  g_update = [](float) { return true; };
  // The result is the w_param of the message that ended the loop, here the close command.
  EXPECT_EQ(app->Run(&Update, &Render), static_cast<int>(SC_CLOSE));
  EXPECT_EQ(g_renders, 0);
  EXPECT_NE(app->GetLastKey(), 'X');
  MSG m;
  // PM_NOREMOVE only looks at the queue. The key press must still be there, because the loop
  // stopped before taking a second message.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
}

TEST_F(ApplicationTest, FrameTimeIsClampedAndStartsAtZero) {
  ASSERT_TRUE(Create());
  Pump();
  DelegateHolder<bool> listener(new cStaticDelegate<bool>([](bool active) {
    // Time passes while the application is in the background.
    if (!active) platform_testing::AdvanceTickCount(3000);
  }));
  app->AddActivationListener(listener);
  // The count starts 256 ms before it wraps to zero. The steps of 40 and 500 ms cross that point,
  // so the frame time must come from unsigned subtraction, which stays right across the wrap.
  platform_testing::OverrideTickCount(0xFFFFFF00u);
  // What happens before each frame after the first; the tick count wraps on the way.
  struct Step {
    DWORD advance;
    bool switch_away;
  };
  const Step steps[] = {{40, false}, {500, false}, {100, false}, {99, false}, {200, false}, {20, true}, {16, false}};
  std::vector<float> dts;
  size_t next = 0;
  g_update = [&](float dt) {
    dts.push_back(dt);
    // The seven steps give eight frame times, as the first frame has no step before it. The call
    // that finds no step left ends the loop.
    if (next == std::size(steps)) return false;
    platform_testing::AdvanceTickCount(steps[next].advance);
    if (steps[next].switch_away) {
      platform_testing::PushFocus(Window(), false);
      platform_testing::PushFocus(Window(), true);
    }
    ++next;
    return true;
  };
  app->Run(&Update, &Render);
  // Milliseconds become seconds, held to 0.1 at most: 99 ms gives 0.099, while 100, 200 and 500 ms
  // give 0.1. The step with the switch takes 20 + 3000 ms and also gives 0.1. The next is 0.016,
  // so the time cut off is not carried over.
  EXPECT_EQ(dts, (std::vector<float>{0.0f, 0.04f, 0.1f, 0.1f, 0.099f, 0.1f, 0.1f, 0.016f}));
}

TEST_F(ApplicationTest, AFalseUpdateEndsTheLoopAfterThatFramesRender) {
  ASSERT_TRUE(Create());
  int frames = 0;
  // The third call returns false and its frame is still rendered, which makes three renders and
  // not two.
  g_update = [&](float) { return ++frames < 3; };
  EXPECT_EQ(app->Run(&Update, &Render), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(g_renders, 3);
}

TEST_F(ApplicationTest, QuitMessageEndsTheLoopWithItsCode) {
  ASSERT_TRUE(Create());
  Pump();
  // The quit message is already waiting when Run starts, so the loop ends with code 7 before any
  // frame, although the update would go on without end.
  PostQuitMessage(7);
  g_update = [](float) { return true; };
  EXPECT_EQ(app->Run(&Update, &Render), 7);
  EXPECT_EQ(g_renders, 0);
}

TEST_F(ApplicationTest, QuitBeforeRunReturnsAtOnce) {
  ASSERT_TRUE(Create());
  EXPECT_TRUE(app->Quit());
  g_update = [](float) { return true; };
  EXPECT_EQ(app->Run(&Update, &Render), 0);
  // The loop counts as started and the application as active even though no frame ran.
  EXPECT_TRUE(app->IsLoopStarted());
  EXPECT_TRUE(app->IsActive());
  EXPECT_EQ(g_renders, 0);
}

class ApplicationSignal : public ApplicationTest, public ::testing::WithParamInterface<int> {};

// A logout or Ctrl+C ends the loop like WM_QUIT, so the normal shut-down after Run happens.
TEST_P(ApplicationSignal, EndsTheLoopLikeAQuitMessage) {
  ASSERT_TRUE(Create());
  int frames = 0;
  g_update = [&](float) {
    // std::raise returns after the handler has run, so the request to end is already made when
    // this frame finishes. Without a handler the signal would kill the test process.
    if (++frames == 2) std::raise(GetParam());
    // The limit of 10 frames lets the test fail instead of running forever if the signal is not
    // noticed.
    return frames < 10;
  };
  EXPECT_EQ(app->Run(&Update, &Render), 0);
  EXPECT_EQ(frames, 2);
}

INSTANTIATE_TEST_SUITE_P(Signals, ApplicationSignal, ::testing::Values(SIGTERM, SIGINT));

TEST_F(ApplicationTest, CursorRequestsShowTheStoredCursor) {
  ASSERT_TRUE(Create());
  // 16 by 16 pixels of four bytes each, 1024 bytes, all 0xFF.
  std::vector<uint8_t> pixels(16 * 16 * 4, 0xFF);
  HCURSOR arrow = platform_testing::MakeIcon(16, 16, pixels.data(), 1, 1);
  app->SetCursor(arrow);
  EXPECT_TRUE(platform_testing::PointerShown());
  // A null cursor is a request to hide the pointer, and it is stored like any other cursor.
  app->SetCursor(nullptr);
  EXPECT_FALSE(platform_testing::PointerShown());
  // Something else shows a pointer; the next cursor request over the window hides it again.
  SetCursor(arrow);
  // Mouse motion over the window brings a cursor request, which the application answers with its
  // stored null cursor.
  platform_testing::PushMouseMotion(Window(), 5, 5);
  Pump();
  EXPECT_FALSE(platform_testing::PointerShown());
  // Destroyed only now, when the application holds null and no longer uses it.
  DestroyCursor(arrow);
}

TEST(ToWideTest, ConvertsThroughTheAnsiCodePage) {
  // Below 0x80 and from 0xA0 up the code page agrees with Unicode, so 'A' and 0xE9 keep their
  // values. Between them 0x80 becomes the euro sign, while 0x8D has no character there and stays
  // the control code of the same number.
  EXPECT_EQ(ToWide('A'), u'A');
  EXPECT_EQ(ToWide(0xE9), u'\u00E9');
  EXPECT_EQ(ToWide(0x80), u'\u20AC');
  EXPECT_EQ(ToWide(0x8D), u'\u008D');
}

// The X session ends under the running game (the server goes away): the game ends through
// its loop and saves, instead of being ended by Xlib on the spot.
TEST(ApplicationDisplay, TheGameEndsNormallyWhenItsXServerGoesAway) {
  namespace fs = std::filesystem;
  using namespace std::chrono_literals;
  // The test needs an X server of its own, since it stops it while the game is running.
  test_support::XvfbServer server(1024, 768);
  if (!server.Running()) GTEST_SKIP() << "no X server for this test: " << server.Error();
  test_support::TempDir temp;
  fs::create_directories(temp / "run");
  // A runtime folder has to be open to its owner alone.
  fs::permissions(temp / "run", fs::perms::owner_all);
  const fs::path output = temp / "output.txt";
  // The game writes its log and its settings here, below the XDG_DATA_HOME that the child is
  // given.
  const fs::path folder = temp / "xdg" / "Pellomar games" / "brindlemarch";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool ours = false;
    for (const char* key :
         {"DISPLAY=", "SDL_VIDEODRIVER=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "HOME=", "ASAN_OPTIONS="})
      ours |= entry.rfind(key, 0) == 0;
    // Inherited values of the replaced variables are left out, since a name present twice would
    // leave it open which value the game reads.
    if (!ours) env.push_back(entry);
  }
  env.push_back("DISPLAY=" + server.Display());
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("XDG_DATA_HOME=" + (temp / "xdg").string());
  env.push_back("HOME=" + (temp / "xdg").string());
  env.push_back("XDG_RUNTIME_DIR=" + (temp / "run").string());
  // The system's own libraries leak on the way out under a real X server; that is not
  // what this test is about.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  // These pointers lead into the strings of env, so env must be complete before they are taken and
  // must not change until the spawn.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Has to be an absolute path, because the child changes its folder before the program is
  // started.
  std::string exe = BRINDLEMARCH_EXE;
  char* argv[] = {exe.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: standard output is opened on the file first, then
  // standard error is made a copy of it. Both share one file position and do not overwrite each
  // other.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, temp.path().c_str());
  pid_t game = -1;
  ASSERT_EQ(posix_spawn(&game, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // However the test ends, the game does not outlive it.
  struct Reaper {
    // A reference, so that the -1 set by exit_code once it has collected the child is seen here
    // and no signal goes to a process number that may be in use again.
    pid_t& pid;
    ~Reaper() {
      // With WNOHANG a result of 0 means the child is still running. After the kill a waiting call
      // collects it, so no zombie is left.
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{game};
  // Polls until the child ends or the time is up. A normal end gives its exit code, an end by
  // signal gives 128 plus the signal number, so an abort (6) gives 134, and a timeout gives -1.
  auto exit_code = [&](std::chrono::seconds timeout) -> int {
    auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(game, &status, WNOHANG) == game) {
        game = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  };
  // Running once the device exists (its capabilities are the last lines of its start).
  auto started = [&] {
    return test_support::ReadTextFile(folder / "brindlemarch.txt").find("Maximal texture anisotropy") !=
           std::string::npos;
  };
  auto end = std::chrono::steady_clock::now() + 60s;
  while (!started() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
  // A little more time to get from the last lines of the start into the frame loop, where the loss
  // of the server is to be met.
  std::this_thread::sleep_for(300ms);
  // The wait above also ends when its 60 seconds are over, so the condition is tested once more.
  ASSERT_TRUE(started()) << test_support::ReadTextFile(output);
  ASSERT_EQ(waitpid(game, nullptr, WNOHANG), 0) << "the game ended early: " << test_support::ReadTextFile(output);

  server.Stop();
  // Zero is possible only for a normal exit; if Xlib ended the process the code would differ, and
  // a hang would give -1.
  EXPECT_EQ(exit_code(60s), 0) << test_support::ReadTextFile(output);
  EXPECT_NE(test_support::ReadTextFile(output).find("connection to the display was lost"), std::string::npos);
  EXPECT_NE(test_support::ReadTextFile(folder / "brindlemarch.xml").find("\"x_size\""), std::string::npos)
      << "the settings were saved";
  // The closing line of the log shows that the shut-down ran to the point where the log is ended.
  EXPECT_NE(test_support::ReadTextFile(folder / "brindlemarch.txt").find("Log end"), std::string::npos);
}
}  // namespace
