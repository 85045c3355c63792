#include "platform/win32_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/program_icon.h"
#include "platform/internal/sdl_access.h"
#include "platform/internal/sdl_events.h"
#include "platform/testing/window.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"

namespace {
using namespace platform_testing;

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM w;
  LPARAM l;
};
std::vector<Seen> g_seen;
LRESULT g_create_result = 0;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  g_seen.push_back({hwnd, message, w, l});
  if (message == WM_CREATE) return g_create_result;
  return DefWindowProcA(hwnd, message, w, l);
}

std::vector<UINT> Messages() {
  std::vector<UINT> out;
  for (const Seen& s : g_seen) out.push_back(s.message);
  return out;
}

WNDCLASSEXA TestClass(const char* name) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &RecordingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  return wc;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_create_result = 0;
    WNDCLASSEXA wc = TestClass("TestWindow");
    ASSERT_NE(RegisterClassExA(&wc), 0);
    hwnd = CreateWindowExA(WS_EX_APPWINDOW, "TestWindow", "Test", WS_POPUP, 10, 20, 320, 240, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Drain();
    g_seen.clear();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Drain();
    UnregisterClassA("TestWindow", nullptr);
  }

  // Takes in SDL's events and dispatches every message, as a message loop does.
  void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit_seen = true;
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  // Takes in SDL's events and returns what was queued, without dispatching.
  std::vector<MSG> Queued() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_PAINT) {
        ValidateRect(m.hwnd, nullptr);
        continue;
      }
      out.push_back(m);
    }
    return out;
  }

  HWND hwnd = nullptr;
  bool quit_seen = false;
};

struct KeyCase {
  const char* name;
  int sym;
  int scancode;
  uint16_t mod;
  bool down;
  bool repeat;
  UINT message;
  WPARAM vk;
  DWORD flags;  // extended, Alt, previous-state and transition bits of lParam
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTranslation : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTranslation, GivesTheWindowsMessageAndVirtualKey) {
  const KeyCase& c = GetParam();
  PushKey(hwnd, c.sym, c.scancode, c.mod, c.down, c.repeat);
  std::vector<MSG> q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].hwnd, hwnd);
  EXPECT_EQ(q[0].message, c.message);
  EXPECT_EQ(q[0].wParam, c.vk);
  const DWORD mask = KF_EXTENDED_BIT | KF_ALTDOWN_BIT | KF_REPEAT_BIT | KF_UP_BIT;
  EXPECT_EQ(static_cast<DWORD>(q[0].lParam) & mask, c.flags);
  EXPECT_EQ(q[0].lParam & 0xFFFF, 1) << "repeat count";
}

constexpr DWORD kExt = KF_EXTENDED_BIT, kAlt = KF_ALTDOWN_BIT, kRep = KF_REPEAT_BIT, kUp = KF_UP_BIT;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        KeyCase{"Letter", 'a', SDL_SCANCODE_A, KMOD_NONE, true, false, WM_KEYDOWN, 'A', 0},
        KeyCase{"ShiftedLetter", 'a', SDL_SCANCODE_A, KMOD_LSHIFT, true, false, WM_KEYDOWN, 'A', 0},
        KeyCase{"Digit", '7', SDL_SCANCODE_7, KMOD_NONE, true, false, WM_KEYDOWN, '7', 0},
        KeyCase{"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true, false, WM_KEYDOWN, VK_BACK, 0},
        KeyCase{"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true, false, WM_KEYDOWN, VK_RETURN, 0},
        KeyCase{"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, true, false, WM_KEYDOWN, VK_LEFT, kExt},
        KeyCase{"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, true, false, WM_KEYDOWN, VK_RIGHT, kExt},
        KeyCase{"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, true, false, WM_KEYDOWN, VK_HOME, kExt},
        KeyCase{"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, true, false, WM_KEYDOWN, VK_END, kExt},
        KeyCase{"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, true, false, WM_KEYDOWN, VK_DELETE, kExt},
        KeyCase{"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, true, false, WM_KEYDOWN, VK_ESCAPE, 0},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, true, false, WM_KEYDOWN, VK_RETURN, kExt},
        KeyCase{"Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, true, false, WM_KEYDOWN, VK_SHIFT, 0},
        KeyCase{"OemBySCancode", ';', SDL_SCANCODE_SEMICOLON, KMOD_NONE, true, false, WM_KEYDOWN, VK_OEM_1, 0},
        KeyCase{"NonLatinLayoutLetter", 0x0444, SDL_SCANCODE_A, KMOD_NONE, true, false, WM_KEYDOWN, 'A', 0},
        KeyCase{"AutoRepeat", 'a', SDL_SCANCODE_A, KMOD_NONE, true, true, WM_KEYDOWN, 'A', kRep},
        KeyCase{"Release", 'a', SDL_SCANCODE_A, KMOD_NONE, false, false, WM_KEYUP, 'A', kRep | kUp},
        KeyCase{"AltF4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, true, false, WM_SYSKEYDOWN, VK_F4, kAlt},
        KeyCase{"RightAltF4", SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT, true, false, WM_SYSKEYDOWN, VK_F4, kAlt},
        KeyCase{"AltLetter", 'x', SDL_SCANCODE_X, KMOD_LALT, true, false, WM_SYSKEYDOWN, 'X', kAlt},
        KeyCase{"AltItself", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, true, false, WM_SYSKEYDOWN, VK_MENU, kAlt},
        KeyCase{"AltReleased", 'x', SDL_SCANCODE_X, KMOD_LALT, false, false, WM_SYSKEYUP, 'X', kAlt | kRep | kUp},
        // Ctrl+Alt is AltGr on many layouts: typing, not a system key.
        KeyCase{"CtrlAltLetter", 'q', SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, true, false, WM_KEYDOWN, 'Q', 0},
        KeyCase{"F10IsASystemKey", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, true, false, WM_SYSKEYDOWN, VK_F10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, HeldKeyRepeatsKeyDown) {
  PushKey(hwnd, 'a', SDL_SCANCODE_A, KMOD_NONE, true);
  PushKey(hwnd, 'a', SDL_SCANCODE_A, KMOD_NONE, true, true);
  PushKey(hwnd, 'a', SDL_SCANCODE_A, KMOD_NONE, true, true);
  PushKey(hwnd, 'a', SDL_SCANCODE_A, KMOD_NONE, false);
  std::vector<UINT> messages;
  for (const MSG& m : Queued()) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(WindowTest, TextInputBecomesUtf16CharactersInOrder) {
  PushKey(hwnd, 'a', SDL_SCANCODE_A, KMOD_NONE, true);
  PushText(hwnd, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a, e acute, euro, an emoji
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& m : Queued()) got.emplace_back(m.message, m.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                     {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0x20AC}, {WM_CHAR, 0xD83D}, {WM_CHAR, 0xDE00}}));
}

TEST_F(WindowTest, TextOfAnAltCombinationIsNotTyped) {
  PushKey(hwnd, 'x', SDL_SCANCODE_X, KMOD_LALT, true);
  PushText(hwnd, "x");
  PushKey(hwnd, 'y', SDL_SCANCODE_Y, KMOD_NONE, true);
  PushText(hwnd, "y");
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& m : Queued()) got.emplace_back(m.message, m.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSKEYDOWN, 'X'}, {WM_KEYDOWN, 'Y'}, {WM_CHAR, 'y'}}));
}

TEST_F(WindowTest, TranslateMessageMakesTheControlCharactersBeforeLaterInput) {
  PushKey(hwnd, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true);
  PushKey(hwnd, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true);
  PushKey(hwnd, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, true);
  PushKey(hwnd, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, true);
  PushKey(hwnd, 'b', SDL_SCANCODE_B, KMOD_NONE, true);
  Drain();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.message, s.w);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_BACK},
                                                        {WM_CHAR, 8},
                                                        {WM_KEYDOWN, VK_RETURN},
                                                        {WM_CHAR, 13},
                                                        {WM_KEYDOWN, VK_ESCAPE},
                                                        {WM_CHAR, 27},
                                                        {WM_KEYDOWN, VK_TAB},
                                                        {WM_CHAR, 9},
                                                        {WM_KEYDOWN, 'B'}}));
}

TEST_F(WindowTest, FocusChangesAreSentAsActivateAppOnlyWhenTheyChange) {
  // Showing activated the application already.
  PushFocus(hwnd, true);
  PushFocus(hwnd, false);
  PushFocus(hwnd, false);
  PushFocus(hwnd, true);
  Drain();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.message, s.w);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}}));
}

TEST_F(WindowTest, ShowingActivatesAndPaints) {
  HWND other = CreateWindowExA(0, "TestWindow", "Other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(QueryWindow(other).visible) << "hidden until shown";
  SDL_Window* sdl = platform::SdlWindowOf(other);
  ASSERT_NE(sdl, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
  g_seen.clear();
  PushFocus(hwnd, false);
  Drain();
  EXPECT_FALSE(ShowWindow(other, SW_SHOWNORMAL));
  EXPECT_TRUE(QueryWindow(other).visible);
  EXPECT_TRUE(GetWindowLongA(other, GWL_STYLE) & WS_VISIBLE);
  UpdateWindow(other);
  std::vector<std::pair<HWND, UINT>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.hwnd, s.message);
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_ACTIVATEAPP}, {other, WM_ACTIVATEAPP}, {other, WM_PAINT}}));
  g_seen.clear();
  Drain();
  EXPECT_TRUE(g_seen.empty()) << "validated by the default WM_PAINT";
  DestroyWindow(other);
}

TEST_F(WindowTest, CloseButtonBecomesSysCommandCloseAndDefaultsDestroyTheWindow) {
  PushCloseButton(hwnd);
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_EQ(g_seen[0].w, SC_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(platform::SdlWindowOf(hwnd), nullptr);
  EXPECT_FALSE(quit_seen) << "only the program's window procedure posts the quit";
}

TEST_F(WindowTest, DefaultAltF4ClosesThroughTheSystemCommand) {
  PushKey(hwnd, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, true);
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DefaultSystemCommandIgnoresTheLowBits) {
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, MouseMovesAskForTheCursorAndAreCoalesced) {
  PushMouseMotion(hwnd, 5, 6);
  PushMouseMotion(hwnd, 7, 8);
  PushMouseButton(hwnd, SDL_BUTTON_LEFT, true, 7, 8);
  Drain();
  std::vector<std::pair<UINT, LPARAM>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.message, s.l);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, LPARAM>>{{WM_SETCURSOR, MAKELONG(HTCLIENT, WM_MOUSEMOVE)},
                                                        {WM_SETCURSOR, MAKELONG(HTCLIENT, WM_MOUSEMOVE)},
                                                        {WM_SETCURSOR, MAKELONG(HTCLIENT, WM_LBUTTONDOWN)},
                                                        {WM_MOUSEMOVE, MAKELONG(7, 8)},
                                                        {WM_LBUTTONDOWN, MAKELONG(7, 8)}}));
}

void RecordSdl(const SDL_Event& e, void* context) { static_cast<std::vector<Uint32>*>(context)->push_back(e.type); }

TEST_F(WindowTest, EveryPolledSdlEventReachesThePlatformListeners) {
  std::vector<Uint32> types;
  platform::AddSdlEventListener(&RecordSdl, &types);
  PushKey(hwnd, 'a', SDL_SCANCODE_A, KMOD_NONE, true);
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  PushSdlEvent(user);
  PushMouseMotion(hwnd, 1, 1, 1, 1);
  PushFocus(hwnd, false);
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  platform::RemoveSdlEventListener(&RecordSdl, &types);
  EXPECT_EQ(types, (std::vector<Uint32>{SDL_KEYDOWN, SDL_USEREVENT, SDL_MOUSEMOTION, SDL_WINDOWEVENT}));
}

TEST_F(WindowTest, QueueOrderFiltersAndQuit) {
  PostMessageA(hwnd, WM_USER + 1, 1, 0);
  PostMessageA(nullptr, WM_USER + 2, 2, 0);
  PostQuitMessage(5);
  PostMessageA(hwnd, WM_USER + 3, 3, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  std::vector<UINT> order;
  while (GetMessageA(&m, nullptr, 0, 0)) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&order), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, PaintComesWhenNothingElseWaitsAndStaysUntilValidated) {
  InvalidateRect(hwnd, nullptr, FALSE);
  PostMessageA(hwnd, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  ValidateRect(hwnd, nullptr);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, WaitMessageWakesForAMessageFromAnotherThread) {
  std::thread poster([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostMessageA(hwnd, WM_USER, 0, 0);
  });
  EXPECT_TRUE(WaitMessage());
  poster.join();
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
}

TEST_F(WindowTest, SetWindowPosGoesThroughPositionChangingAndAppliesTheAnswer) {
  SetWindowPos(hwnd, HWND_TOPMOST, 30, 40, 200, 100, SWP_SHOWWINDOW);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING}));
  auto s = QueryWindow(hwnd);
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.sdl_width, s.sdl_height}),
            (std::vector<int>{30, 40, 200, 100, 200, 100}));
  EXPECT_TRUE(s.topmost);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 640, 480, SWP_NOMOVE);
  s = QueryWindow(hwnd);
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{30, 40, 640, 480}));
  EXPECT_FALSE(s.topmost);
  SetWindowPos(hwnd, nullptr, 5, 6, 1, 1, SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  s = QueryWindow(hwnd);
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{5, 6, 640, 480}));
  EXPECT_FALSE(s.visible);
  RECT client{}, outer{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ((std::vector<LONG>{client.right, client.bottom, outer.left, outer.right}),
            (std::vector<LONG>{640, 480, 5, 645}));
}

TEST_F(WindowTest, StylesAndTheFrameOfAPopUp) {
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)), WS_EX_APPWINDOW);
  DWORD windowed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(windowed))), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), windowed | WS_VISIBLE);
  EXPECT_EQ(GetMenu(hwnd), nullptr);
  EXPECT_EQ(GetParent(hwnd), nullptr);
  RECT r{10, 20, 1034, 788};
  EXPECT_TRUE(AdjustWindowRectEx(&r, windowed, FALSE, WS_EX_APPWINDOW));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 1034, 788}));
}

TEST_F(WindowTest, ChildKnowsItsParentAndDiesWithIt) {
  HWND child = CreateWindowExA(WS_EX_TOOLWINDOW, "TestWindow", "Child", WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), hwnd);
  g_seen.clear();
  DestroyWindow(hwnd);
  std::vector<std::pair<HWND, UINT>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.hwnd, s.message);
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_DESTROY}, {child, WM_DESTROY}}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetParent(child), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(WindowClasses, RegistrationRulesAndForcedFailures) {
  WNDCLASSEXA wc = TestClass("Game");
  ASSERT_NE(RegisterClassExA(&wc), 0);
  WNDCLASSEXA same = TestClass("GAME");  // class names ignore case
  EXPECT_EQ(RegisterClassExA(&same), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSEXA bad = TestClass("Other");
  bad.cbSize = 48;
  EXPECT_EQ(RegisterClassExA(&bad), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  FailNextClassRegistration(ERROR_ACCESS_DENIED);
  WNDCLASSEXA other = TestClass("Other");
  EXPECT_EQ(RegisterClassExA(&other), 0);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_NE(RegisterClassExA(&other), 0) << "only the next registration fails";

  EXPECT_EQ(CreateWindowExA(0, "Missing", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  FailNextWindowCreation();
  EXPECT_EQ(CreateWindowExA(0, "game", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  HWND ok = CreateWindowExA(0, "game", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(UnregisterClassA("Game", nullptr), FALSE) << "a window still uses it";
  DestroyWindow(ok);
  EXPECT_EQ(UnregisterClassA("Game", nullptr), TRUE);
}

TEST(WindowClasses, CreateAnsweredWithMinusOneFails) {
  WNDCLASSEXA wc = TestClass("Refuses");
  ASSERT_NE(RegisterClassExA(&wc), 0);
  g_seen.clear();
  g_create_result = -1;
  EXPECT_EQ(CreateWindowExA(0, "Refuses", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  g_create_result = 0;
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST(GdiObjects, StockBrushesAreStableAndDistinct) {
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  EXPECT_NE(black, nullptr);
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
  EXPECT_NE(GetStockObject(WHITE_BRUSH), black);
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(Cursors, NullHidesThePointerAndACursorShowsIt) {
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x80);
  HCURSOR cursor = platform::CreateIconFromRgba(8, 8, pixels.data(), 2, 3);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(SetCursor(nullptr), nullptr);
  EXPECT_FALSE(PointerShown());
  EXPECT_EQ(SetCursor(cursor), nullptr);
  EXPECT_TRUE(PointerShown());
  EXPECT_EQ(GetCursor(), cursor);
  EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(&pixels)), nullptr) << "not a cursor";
  EXPECT_EQ(GetCursor(), cursor);
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_FALSE(DestroyCursor(cursor));
  EXPECT_EQ(platform::CreateIconFromRgba(0, 8, pixels.data(), 0, 0), nullptr);
}

TEST(Icons, TheProgramFileHasItsIconAtIndexZero) {
  char own[2000];
  ASSERT_GT(GetModuleFileNameA(nullptr, own, sizeof own), 0u);
  HICON icon = ExtractIconA(nullptr, own, 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(ExtractIconA(nullptr, own, 1), nullptr);
  EXPECT_EQ(ExtractIconA(nullptr, "\\usr\\bin\\env", 0), nullptr);
  // The image is a real picture: some pixels opaque, the corners clear.
  int opaque = 0;
  for (int i = 0; i < platform::kProgramIconSize * platform::kProgramIconSize; ++i)
    opaque += platform::kProgramIconRgba[i * 4 + 3] == 0xFF;
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(platform::kProgramIconRgba[3], 0);
}
}  // namespace
