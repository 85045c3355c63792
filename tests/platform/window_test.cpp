/*
 * Checks a Win32-style window layer by feeding it made-up keyboard, text, mouse, focus and close
 * events and comparing the messages that come out. Events go in through the Push functions; a test
 * then either reads the queue undispatched with Queued, or runs Drain, which dispatches to
 * RecordingProc and leaves a trace in g_seen. The first way shows what was queued, the second also
 * shows what translation, default handling and direct sends add. The trace and the answer to
 * WM_CREATE are globals shared by the tests, so they have to be reset between uses. Later tests
 * cover classes, stock brushes, cursors and icons without the fixture.
 */
#include "platform/win32_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dinput.h"
#include "platform/testing/window.h"
#include "platform/win32_cursor.h"
#include "platform/win32_cursor_resource.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"

namespace {
using namespace platform_testing;

// One call of the window procedure with its arguments as received; l keeps packed values such as
// mouse coordinates for later comparison.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM w;
  LPARAM l;
};
// Calls from windows of whatever class TestClass describes land here in order of arrival. The
// fixture empties it before a test body; a plain TEST that reads it has to clear it first.
std::vector<Seen> g_seen;
// What RecordingProc answers to WM_CREATE. At -1 window creation fails, so a test that changes it
// has to put back 0 before another window is made.
LRESULT g_create_result = 0;

// Records before it handles, so messages sent from inside DefWindowProcA come after the one that
// caused them: WM_SYSCOMMAND, then WM_CLOSE, then WM_DESTROY.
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

// The structure holds the name by pointer, so the name has to live until the registration call
// returns; the callers pass string literals.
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
  // Gives a test a visible window whose start-up is already over. Creating and showing it sends
  // messages of its own, so these are drained and the trace is cleared last; otherwise they would
  // head the exact lists the tests expect.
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
  // Some tests destroy the window themselves, hence the IsWindow check. The window has to go
  // before its class, since a class still in use cannot be unregistered, and the drain keeps
  // leftover messages out of the next test.
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Drain();
    UnregisterClassA("TestWindow", nullptr);
  }

  // Takes in the window system's events and dispatches every message, as a message loop does.
  void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is noted and skipped rather than ending the loop, so messages queued behind it are
      // still dispatched.
      if (m.message == WM_QUIT) {
        quit_seen = true;
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  // Takes in the window system's events and returns what was queued, without dispatching.
  std::vector<MSG> Queued() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Removing WM_PAINT does not clear it: it comes back until the window is validated, so
      // without ValidateRect this loop would not end.
      if (m.message == WM_PAINT) {
        ValidateRect(m.hwnd, nullptr);
        continue;
      }
      out.push_back(m);
    }
    return out;
  }

  HWND hwnd = nullptr;
  // Set by Drain when it meets WM_QUIT; Queued does not touch it and returns the message with the
  // others.
  bool quit_seen = false;
};

// One row of the key table: the keys to press, and the message, virtual key and lParam bits
// expected for the last of them.
struct KeyCase {
  const char* name;
  std::vector<BYTE> held;  // modifier keys pressed before, released after
  BYTE dik;
  bool down;
  KeyOptions options;
  UINT message;
  WPARAM vk;
  DWORD flags;  // extended, Alt, previous-state and transition bits of lParam
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure reports
// instead of the raw bytes of the structure.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTranslation : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

// Presses the modifiers, then the key under test, and judges only the last message. The modifiers
// are released after the queue has been read, so their key-up messages do not disturb the count,
// and the second Queued call throws those away.
TEST_P(KeyTranslation, GivesTheWindowsMessageAndVirtualKey) {
  const KeyCase& c = GetParam();
  for (BYTE held : c.held) ASSERT_TRUE(PushKey(hwnd, held, true));
  ASSERT_TRUE(PushKey(hwnd, c.dik, c.down, c.options));
  std::vector<MSG> q = Queued();
  for (BYTE held : c.held) PushKey(hwnd, held, false);
  Queued();
  // One message for each held key plus one for the key itself: CtrlAltLetter holds two, so three
  // are expected.
  ASSERT_EQ(q.size(), c.held.size() + 1);
  const MSG& m = q.back();
  EXPECT_EQ(m.hwnd, hwnd);
  EXPECT_EQ(m.message, c.message);
  EXPECT_EQ(m.wParam, c.vk);
  // Limits the comparison to the four bits the table states, leaving out others such as the scan
  // code.
  const DWORD mask = KF_EXTENDED_BIT | KF_ALTDOWN_BIT | KF_REPEAT_BIT | KF_UP_BIT;
  EXPECT_EQ(static_cast<DWORD>(m.lParam) & mask, c.flags);
  EXPECT_EQ(m.lParam & 0xFFFF, 1) << "repeat count";
}

constexpr DWORD kExt = KF_EXTENDED_BIT, kAlt = KF_ALTDOWN_BIT, kRep = KF_REPEAT_BIT, kUp = KF_UP_BIT;
constexpr KeyOptions kPlain{}, kRepeat{true};

// Flags follow the Windows rules for lParam. A release carries both the previous-state and the
// transition bit, so AltReleased expects kAlt, kRep and kUp together. F10 is a system key without
// Alt, hence WM_SYSKEYDOWN with flags 0. The name of a row becomes part of the test's name, so it
// must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(KeyCase{"Letter", {}, DIK_A, true, kPlain, WM_KEYDOWN, 'A', 0},
                      KeyCase{"ShiftedLetter", {DIK_LSHIFT}, DIK_A, true, kPlain, WM_KEYDOWN, 'A', 0},
                      KeyCase{"Digit", {}, DIK_7, true, kPlain, WM_KEYDOWN, '7', 0},
                      KeyCase{"Backspace", {}, DIK_BACK, true, kPlain, WM_KEYDOWN, VK_BACK, 0},
                      KeyCase{"Return", {}, DIK_RETURN, true, kPlain, WM_KEYDOWN, VK_RETURN, 0},
                      KeyCase{"Left", {}, DIK_LEFT, true, kPlain, WM_KEYDOWN, VK_LEFT, kExt},
                      KeyCase{"Right", {}, DIK_RIGHT, true, kPlain, WM_KEYDOWN, VK_RIGHT, kExt},
                      KeyCase{"Home", {}, DIK_HOME, true, kPlain, WM_KEYDOWN, VK_HOME, kExt},
                      KeyCase{"End", {}, DIK_END, true, kPlain, WM_KEYDOWN, VK_END, kExt},
                      KeyCase{"Delete", {}, DIK_DELETE, true, kPlain, WM_KEYDOWN, VK_DELETE, kExt},
                      KeyCase{"Escape", {}, DIK_ESCAPE, true, kPlain, WM_KEYDOWN, VK_ESCAPE, 0},
                      KeyCase{"KeypadEnter", {}, DIK_NUMPADENTER, true, kPlain, WM_KEYDOWN, VK_RETURN, kExt},
                      KeyCase{"Shift", {}, DIK_RSHIFT, true, kPlain, WM_KEYDOWN, VK_SHIFT, 0},
                      KeyCase{"OemByPosition", {}, DIK_SEMICOLON, true, kPlain, WM_KEYDOWN, VK_OEM_1, 0},
                      KeyCase{
                          "NonLatinLayoutLetter", {}, DIK_A, true, KeyOptions{false, U'\u0444'}, WM_KEYDOWN, 'A', 0},
                      KeyCase{"AutoRepeat", {}, DIK_A, true, kRepeat, WM_KEYDOWN, 'A', kRep},
                      KeyCase{"Release", {}, DIK_A, false, kPlain, WM_KEYUP, 'A', kRep | kUp},
                      KeyCase{"AltF4", {DIK_LMENU}, DIK_F4, true, kPlain, WM_SYSKEYDOWN, VK_F4, kAlt},
                      KeyCase{"RightAltF4", {DIK_RMENU}, DIK_F4, true, kPlain, WM_SYSKEYDOWN, VK_F4, kAlt},
                      KeyCase{"AltLetter", {DIK_LMENU}, DIK_X, true, kPlain, WM_SYSKEYDOWN, 'X', kAlt},
                      KeyCase{"AltItself", {}, DIK_LMENU, true, kPlain, WM_SYSKEYDOWN, VK_MENU, kAlt},
                      KeyCase{"AltReleased", {DIK_LMENU}, DIK_X, false, kPlain, WM_SYSKEYUP, 'X', kAlt | kRep | kUp},
                      // Ctrl+Alt is AltGr on many layouts: typing, not a system key.
                      KeyCase{"CtrlAltLetter", {DIK_LCONTROL, DIK_LMENU}, DIK_Q, true, kPlain, WM_KEYDOWN, 'Q', 0},
                      KeyCase{"F10IsASystemKey", {}, DIK_F10, true, kPlain, WM_SYSKEYDOWN, VK_F10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Alt goes down and up before X is pressed, so X must arrive as a plain WM_KEYDOWN. This guards
// against modifier state that sticks after the release.
TEST_F(WindowTest, AReleasedModifierNoLongerCounts) {
  PushKey(hwnd, DIK_LMENU, true);
  PushKey(hwnd, DIK_LMENU, false);
  PushKey(hwnd, DIK_X, true);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& m : Queued()) got.emplace_back(m.message, m.wParam);
  EXPECT_EQ(
      got, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, 'X'}}));
  EXPECT_FALSE(PushKey(hwnd, 0, true)) << "no key has code 0";
}

TEST_F(WindowTest, HeldKeyRepeatsKeyDown) {
  PushKey(hwnd, DIK_A, true);
  PushKey(hwnd, DIK_A, true, {.repeat = true});
  PushKey(hwnd, DIK_A, true, {.repeat = true});
  PushKey(hwnd, DIK_A, false);
  std::vector<UINT> messages;
  for (const MSG& m : Queued()) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(WindowTest, TextInputBecomesUtf16CharactersInOrder) {
  PushKey(hwnd, DIK_A, true);
  // The text is UTF-8 and comes out as UTF-16 units. E2 82 AC becomes the single unit 0x20AC; F0
  // 9F 98 80 is U+1F600, beyond 16 bits, so it splits into the surrogates 0xD83D and 0xDE00 and
  // takes two WM_CHAR messages.
  PushText(hwnd, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a, e acute, euro, an emoji
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& m : Queued()) got.emplace_back(m.message, m.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                       {WM_CHAR, 'a'},
                                                       {WM_CHAR, 0xE9},
                                                       {WM_CHAR, 0x20AC},
                                                       {WM_CHAR, 0xD83D},
                                                       {WM_CHAR, 0xDE00}}));
}

// Text that arrives while Alt is down is dropped, so "x" yields no WM_CHAR; once Alt is released,
// "y" is typed as usual.
TEST_F(WindowTest, TextOfAnAltCombinationIsNotTyped) {
  PushKey(hwnd, DIK_LMENU, true);
  PushKey(hwnd, DIK_X, true);
  PushText(hwnd, "x");
  PushKey(hwnd, DIK_LMENU, false);
  PushKey(hwnd, DIK_Y, true);
  PushText(hwnd, "y");
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& m : Queued()) got.emplace_back(m.message, m.wParam);
  EXPECT_EQ(
      got,
      (std::vector<std::pair<UINT, WPARAM>>{
          {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, 'Y'}, {WM_CHAR, 'y'}}));
}

// All five keys are queued before the first is translated, so each control character has to go
// ahead of the keys already waiting. B gets no WM_CHAR here, because the text of ordinary keys
// comes from PushText.
TEST_F(WindowTest, TranslateMessageMakesTheControlCharactersBeforeLaterInput) {
  PushKey(hwnd, DIK_BACK, true);
  PushKey(hwnd, DIK_RETURN, true);
  PushKey(hwnd, DIK_ESCAPE, true);
  PushKey(hwnd, DIK_TAB, true);
  PushKey(hwnd, DIK_B, true);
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

// Four pushes give two messages: the first true and the second false repeat the state already in
// force and are swallowed.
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
  WindowState made = QueryWindow(other);
  EXPECT_FALSE(made.visible) << "hidden until shown";
  EXPECT_FALSE(made.system_shown);
  EXPECT_TRUE(made.takes_opengl);
  g_seen.clear();
  // Takes the activation away first; while the application is still active, showing the second
  // window would have no change to report.
  PushFocus(hwnd, false);
  Drain();
  // ShowWindow returns the earlier visibility, so false here means that the window was hidden, not
  // that the call failed.
  EXPECT_FALSE(ShowWindow(other, SW_SHOWNORMAL));
  EXPECT_TRUE(QueryWindow(other).visible);
  EXPECT_TRUE(QueryWindow(other).system_shown);
  EXPECT_TRUE(GetWindowLongA(other, GWL_STYLE) & WS_VISIBLE);
  // Delivers WM_PAINT straight to the window procedure, which is why it is in the trace without
  // another drain.
  UpdateWindow(other);
  std::vector<std::pair<HWND, UINT>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.hwnd, s.message);
  EXPECT_EQ(got,
            (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_ACTIVATEAPP}, {other, WM_ACTIVATEAPP}, {other, WM_PAINT}}));
  g_seen.clear();
  Drain();
  EXPECT_TRUE(g_seen.empty()) << "validated by the default WM_PAINT";
  DestroyWindow(other);
}

// The close button only asks. DefWindowProcA turns SC_CLOSE into WM_CLOSE and answers that by
// destroying the window, so a window procedure that handles either message can stop the chain.
TEST_F(WindowTest, CloseButtonBecomesSysCommandCloseAndDefaultsDestroyTheWindow) {
  PushCloseButton(hwnd);
  Drain();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_EQ(g_seen[0].w, SC_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(QueryWindow(hwnd).exists);
  EXPECT_FALSE(quit_seen) << "only the program's window procedure posts the quit";
}

TEST_F(WindowTest, DefaultAltF4ClosesThroughTheSystemCommand) {
  // Alt stays down until after the drain. The two WM_SYSKEYDOWN messages are Alt itself and F4;
  // default handling of the second starts the close chain.
  PushKey(hwnd, DIK_LMENU, true);
  PushKey(hwnd, DIK_F4, true);
  Drain();
  PushKey(hwnd, DIK_LMENU, false);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DefaultSystemCommandIgnoresTheLowBits) {
  // Windows reserves the low four bits of the command, so it has to be masked before comparison:
  // 0xF063 and 0xFFF0 give 0xF060, which is SC_CLOSE.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

// Three events give three WM_SETCURSOR messages but just two mouse messages, since the two moves
// merge into one at the last position, 7, 8. The cursor requests come first because they are sent
// directly, while the mouse messages wait in the queue. Their lParam holds the hit-test code in
// the low word and the mouse message in the high word.
TEST_F(WindowTest, MouseMovesAskForTheCursorAndAreCoalesced) {
  PushMouseMotion(hwnd, 5, 6);
  PushMouseMotion(hwnd, 7, 8);
  PushMouseButton(hwnd, VK_LBUTTON, true, 7, 8);
  Drain();
  std::vector<std::pair<UINT, LPARAM>> got;
  for (const Seen& s : g_seen) got.emplace_back(s.message, s.l);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, LPARAM>>{{WM_SETCURSOR, MAKELONG(HTCLIENT, WM_MOUSEMOVE)},
                                                       {WM_SETCURSOR, MAKELONG(HTCLIENT, WM_MOUSEMOVE)},
                                                       {WM_SETCURSOR, MAKELONG(HTCLIENT, WM_LBUTTONDOWN)},
                                                       {WM_MOUSEMOVE, MAKELONG(7, 8)},
                                                       {WM_LBUTTONDOWN, MAKELONG(7, 8)}}));
}

TEST_F(WindowTest, ThePumpFeedsTheCursorAndDirectInputBeforeTheMessagesAreRead) {
  IDirectInputA* di = nullptr;
  ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
  IDirectInputDeviceA* keyboard = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(keyboard->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));  // the cursor listens from its first use
  PushKey(hwnd, DIK_A, true);
  PushMouseMotion(hwnd, 12, 34, 1, 1);
  MSG m;
  // Even a peek that removes nothing takes in the pending events, so the keyboard device and the
  // cursor are up to date before a message is read or dispatched.
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  BYTE keys[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0x80);
  ASSERT_TRUE(GetCursorPos(&p));
  ASSERT_TRUE(ScreenToClient(hwnd, &p));
  // The cursor position is in screen coordinates. With the window at 10, 20, the client point 12,
  // 34 is 22, 54 on the screen until ScreenToClient converts it.
  EXPECT_EQ((std::vector<LONG>{p.x, p.y}), (std::vector<LONG>{12, 34}));
  PushKey(hwnd, DIK_A, false);
  Queued();
  keyboard->Release();
  di->Release();
}

// The filtered peek takes the third message from behind the others. The earlier peek left the
// first in place, so GetMessageA returns the first two and then WM_QUIT, which makes it return 0
// and end the loop with exit code 5 in wParam. The quit is delivered once: the queue is empty
// afterwards.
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
  // The address of a local vector stands for a handle that names no window.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&order), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// The posted message overtakes the paint although the window was invalidated first. WM_PAINT is
// then returned twice despite PM_REMOVE, and only ValidateRect ends it.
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
    // The delay lets the main thread reach WaitMessage first, so that the post has to wake a
    // thread that is already waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostMessageA(hwnd, WM_USER, 0, 0);
  });
  EXPECT_TRUE(WaitMessage());
  poster.join();
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
}

// The flags decide which arguments count. SWP_NOMOVE ignores 0, 0 and keeps 30, 40; SWP_NOSIZE
// ignores 1 by 1 and keeps 640 by 480. The right edge is then 5 + 640 = 645, and the client area
// is as large as the whole window.
TEST_F(WindowTest, SetWindowPosGoesThroughPositionChangingAndAppliesTheAnswer) {
  SetWindowPos(hwnd, HWND_TOPMOST, 30, 40, 200, 100, SWP_SHOWWINDOW);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING}));
  auto s = QueryWindow(hwnd);
  EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.system_width, s.system_height}),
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
  // SetWindowLongA returns the old style. The new one lacks WS_VISIBLE, yet the bit survives, so
  // changing the style does not hide the window.
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(windowed))), WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), windowed | WS_VISIBLE);
  EXPECT_EQ(GetMenu(hwnd), nullptr);
  EXPECT_EQ(GetParent(hwnd), nullptr);
  // A client area of 1024 by 768 at 10, 20. The rectangle comes back unchanged even with a
  // caption, so the layer adds no frame to the size.
  RECT r{10, 20, 1034, 788};
  EXPECT_TRUE(AdjustWindowRectEx(&r, windowed, FALSE, WS_EX_APPWINDOW));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 1034, 788}));
}

// Destroying the parent also destroys the child, with WM_DESTROY going to the parent first.
// GetParent returns null for a dead window as well as for one without a parent; the last error
// tells the two apart.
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
  // A cbSize that differs from the size of the structure is refused before the class is
  // registered.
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
  // Works once, like the forced registration failure: the same call succeeds right after. Creation
  // asks for "game" while the class is "Game", since the lookup ignores case too.
  FailNextWindowCreation();
  EXPECT_EQ(CreateWindowExA(0, "game", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  HWND ok = CreateWindowExA(0, "game", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(UnregisterClassA("Game", nullptr), FALSE) << "a window still uses it";
  DestroyWindow(ok);
  EXPECT_EQ(UnregisterClassA("Game", nullptr), TRUE);
}

// Answering WM_CREATE with -1 makes creation return null, and the half-made window still gets
// WM_DESTROY. The answer is set back to 0 before the check, so that later tests can create
// windows.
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
  // An index that names no stock object gives null.
  EXPECT_EQ(GetStockObject(99), nullptr);
}

// SetCursor returns the previous cursor, so null after a valid call means that none was set
// before. A handle that is no cursor also returns null but leaves the current one in place.
// Destroying the current cursor clears it, and a second destroy fails.
TEST(Cursors, NullHidesThePointerAndACursorShowsIt) {
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x80);
  HCURSOR cursor = MakeIcon(8, 8, pixels.data(), 2, 3);
  ASSERT_NE(cursor, nullptr);
  IconImage image = QueryIcon(cursor);
  EXPECT_EQ((std::vector<int>{image.width, image.height, image.hot_x, image.hot_y}), (std::vector<int>{8, 8, 2, 3}));
  EXPECT_EQ(image.rgba, pixels);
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
  EXPECT_FALSE(QueryIcon(cursor).exists);
  EXPECT_EQ(MakeIcon(0, 8, pixels.data(), 0, 0), nullptr);
}

TEST(Icons, TheProgramFileHasItsIconAtIndexZero) {
  char own[2000];
  ASSERT_GT(GetModuleFileNameA(nullptr, own, sizeof own), 0u);
  HICON icon = ExtractIconA(nullptr, own, 0);
  ASSERT_NE(icon, nullptr);
  // The image is a real picture: some pixels opaque, the corners clear.
  IconImage image = QueryIcon(icon);
  ASSERT_EQ((std::vector<int>{image.width, image.height}), (std::vector<int>{32, 32}));
  int opaque = 0;
  // Starts at byte 3 and steps by 4 to visit just the alpha of each RGBA pixel. A 32 by 32 image
  // has 1024 pixels, of which more than 200 must be fully opaque; byte 3 and the last byte are the
  // alpha of two opposite corners.
  for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] == 0xFF;
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(image.rgba[3], 0);
  EXPECT_EQ(image.rgba.back(), 0);
  EXPECT_TRUE(DestroyIcon(icon));
  // Both an index past the program's single icon and a file that has no icon give null.
  EXPECT_EQ(ExtractIconA(nullptr, own, 1), nullptr);
  EXPECT_EQ(ExtractIconA(nullptr, "\\usr\\bin\\env", 0), nullptr);
}
}  // namespace
