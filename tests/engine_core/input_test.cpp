/*
 * Feeds made-up keyboard, mouse and focus events to the input system and checks what one Update
 * per frame makes of them. A code holds a table slot in bits 8 to 11 and an entry in its low byte,
 * so 0x201 is entry 1 of slot 2. InputTest opens the program's own window; its helpers read levels
 * through IsKeyDown and edges straight from the current and previous tables. Events from the Send
 * functions are seen by the next Update, while those from the Push functions go through the
 * window's message queue and need Pump first.
 */
#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/application.h"
#include "platform/testing/input.h"
#include "platform/testing/window.h"
#include "platform/win32_cursor.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "tests/support/temp_dir.h"

namespace {
using platform_testing::SendKey;
using platform_testing::SendMouseButton;

// Handles every waiting message, as the main loop does between frames.
void Pump() {
  // PeekMessageA returns zero on an empty queue, so the loop ends instead of waiting for a
  // message.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Input over the program's own window: 640 x 480 client pixels at (200, 100).
class InputTest : public testing::Test {
 protected:
  // The window is created, placed and pumped before Init, so the input system starts with a window
  // that is already in its final place.
  void SetUp() override {
    // The single-instance mutex lives here, so parallel tests do not see each other.
    setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    m_app = Singletone<cApplication>::Instance();
    StartupParameters p;
    p.instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(m_app->Create(p, "Brindlemarch", "Brindlemarch"));
    m_app->SetWindowMode(200, 100, 640, 480, false);
    Pump();
    m_input = InputSystem::Instance();
    ASSERT_TRUE(m_input->Init(false));
    // The first frame acquires the devices; motion before it is not counted.
    ASSERT_TRUE(Frame());
  }

  HWND Window() const { return m_app->GetWindow(); }
  bool Frame() { return m_input->Update(0.016f); }
  bool Down(int code) const { return m_input->IsKeyDown(code); }
  // An edge is an entry that differs between the two tables, and its current value gives the
  // direction. Code 0x103 reads entry 3 of slot 1; with previous 0 and current 1, Edge(code, true)
  // holds and Edge(code, false) does not.
  bool Edge(int code, bool down) const {
    const KeyStateTable& t = m_input->GetTable((code >> 8) & 0xF);
    int k = code & 0xFF;
    return t.current[k] != t.previous[k] && (t.current[k] != 0) == down;
  }
  bool WentDown(int code) const { return Edge(code, true); }
  bool WentUp(int code) const { return Edge(code, false); }
  // Goes through all 256 entries, as an edge in an entry that no test names would otherwise go
  // unnoticed.
  bool AnyEdge(int slot) const {
    for (int k = 0; k < 256; ++k)
      if (Edge(slot << 8 | k, true) || Edge(slot << 8 | k, false)) return true;
    return false;
  }

  // XDG_RUNTIME_DIR points here, so the directory must exist before the application is created.
  test_support::TempDir m_temp;
  cApplication* m_app = nullptr;
  InputSystem* m_input = nullptr;
};

TEST_F(InputTest, KeyHeldForThreeFrames) {
  struct Frame {
    bool press_before, release_before;
    bool down, went_down, went_up;
  };
  // Frame 1 presses the key and frame 4 releases it: the key is down in frames 1 to 3, while each
  // edge shows in a single frame. Frame 5 shows that the up edge is gone again.
  const Frame frames[] = {
      {true, false, true, true, false},  {false, false, true, false, false},  {false, false, true, false, false},
      {false, true, false, false, true}, {false, false, false, false, false},
  };
  int n = 1;
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << "frame " << n++);
    if (f.press_before) SendKey(DIK_Z, true);
    if (f.release_before) SendKey(DIK_Z, false);
    // The local struct Frame hides the fixture's method of that name, hence the explicit this.
    ASSERT_TRUE(this->Frame());
    EXPECT_EQ(Down(DIK_Z), f.down);
    EXPECT_EQ(WentDown(DIK_Z), f.went_down);
    EXPECT_EQ(WentUp(DIK_Z), f.went_up);
    EXPECT_EQ(Down(0x1FF), f.down);  // any keyboard key
  }
}

TEST_F(InputTest, SummaryTakesEitherKeyOfAPair) {
  struct Case {
    BYTE key;
    int entry;
  };
  // Codes 0x100 to 0x103 stand for Enter, Alt, Ctrl and Shift, whichever key of the pair is down.
  const Case cases[] = {
      {DIK_RETURN, 0},   {DIK_NUMPADENTER, 0}, {DIK_LMENU, 1},  {DIK_RMENU, 1},
      {DIK_LCONTROL, 2}, {DIK_RCONTROL, 2},    {DIK_LSHIFT, 3}, {DIK_RSHIFT, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(c.key));
    SendKey(c.key, true);
    ASSERT_TRUE(Frame());
    // A key must not set a neighbour's entry: for DIK_RMENU, 0x101 is down and 0x100, 0x102 and
    // 0x103 are not.
    for (int entry = 0; entry < 4; ++entry) EXPECT_EQ(Down(0x100 + entry), entry == c.entry) << entry;
    EXPECT_TRUE(WentDown(0x100 + c.entry));
    EXPECT_TRUE(Down(0x1FF));
    EXPECT_TRUE(Down(0xF00));
    SendKey(c.key, false);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Down(0x100 + c.entry));
    EXPECT_TRUE(WentUp(0x100 + c.entry));
    EXPECT_FALSE(Down(0x1FF));
  }
}

// Update samples the state once per frame, so a press and release between two samples leave the
// tables equal. Code that must catch such short taps cannot rely on them.
TEST_F(InputTest, PressAndReleaseWithinOneFrameIsNotSeen) {
  ASSERT_TRUE(Frame());
  SendKey(DIK_RSHIFT, true);
  SendKey(DIK_RSHIFT, false);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(Down(0x103));
  EXPECT_FALSE(AnyEdge(InputSystem::kKeyboard));
  EXPECT_FALSE(AnyEdge(InputSystem::kKeySummary));
  EXPECT_FALSE(Down(0xF00));
}

TEST_F(InputTest, MouseButtonCodesAndTheAnyChangeCode) {
  struct Case {
    int button;
    int code;
  };
  // Each button goes through press, hold and release. The hold frame in the middle is needed to
  // show that 0xF00 tells of a change, not of a button being down.
  for (const Case& c : {Case{0, 0x200}, Case{1, 0x201}, Case{2, 0x202}, Case{3, 0x203}}) {
    SCOPED_TRACE(c.code);
    SendMouseButton(c.button, true);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Down(c.code));
    EXPECT_TRUE(WentDown(c.code));
    EXPECT_EQ(m_input->GetTable(InputSystem::kMouse).current[c.button], 1);  // 0 or 1, not 0x80
    EXPECT_TRUE(Down(0xF00));
    EXPECT_TRUE(Down(0xFFF));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Down(c.code));
    EXPECT_FALSE(Down(0xF00));  // nothing changed this frame
    SendMouseButton(c.button, false);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(WentUp(c.code));
  }
  // Slots without a table, and controllers that were not asked for.
  for (int code : {0x700, 0x7FF, 0xE00, 0x300, 0x6FF}) EXPECT_FALSE(Down(code)) << code;
  for (int slot = InputSystem::kFirstController; slot < InputSystem::kSlotCount; ++slot)
    EXPECT_EQ(m_input->GetDevice(slot), nullptr);
}

TEST_F(InputTest, MouseAxesAreThisFramesMotionAndWheel) {
  platform_testing::MoveMouse(6, -4);
  // One wheel notch counts 120, so -2 notches give -240 on the z axis.
  platform_testing::SendMouseWheel(-2);
  ASSERT_TRUE(Frame());
  const Vec3& axes = m_input->GetAxes(InputSystem::kMouse);
  EXPECT_EQ(axes.x, 6.0f);
  EXPECT_EQ(axes.y, -4.0f);
  EXPECT_EQ(axes.z, -240.0f);
  EXPECT_TRUE(Down(0xF00));
  // Axes hold one frame's motion, not a running sum, so a frame without events puts them back to
  // zero.
  ASSERT_TRUE(Frame());
  EXPECT_EQ(m_input->GetAxes(InputSystem::kMouse).x, 0.0f);
  EXPECT_EQ(m_input->GetAxes(InputSystem::kMouse).z, 0.0f);
}

TEST_F(InputTest, MousePositionIsInClientPixelsAndUnclamped) {
  struct Case {
    int x, y;
  };
  // The last three points lie outside the 640 x 480 client area and must come back as they are.
  // With the client origin at (200, 100), client (-40, 15) is screen (160, 115).
  for (const Case& c : {Case{100, 200}, Case{-40, 15}, Case{700, 500}, Case{0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    platform_testing::SetMousePosition(Window(), c.x, c.y);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(m_input->GetMousePosition().x, static_cast<float>(c.x));
    EXPECT_EQ(m_input->GetMousePosition().y, static_cast<float>(c.y));
    POINT screen{};
    ASSERT_TRUE(GetCursorPos(&screen));
    EXPECT_EQ(screen.x, 200 + c.x);  // the screen position is another thing
    EXPECT_EQ(screen.y, 100 + c.y);
  }
}

TEST_F(InputTest, EventsArriveThroughTheMessagePump) {
  platform_testing::PushKey(Window(), DIK_ESCAPE, true);
  // Position and motion are separate here: (30, 40) ends up in GetMousePosition and (3, 4) in the
  // axes.
  platform_testing::PushMouseMotion(Window(), 30, 40, 3, 4);
  platform_testing::PushMouseButton(Window(), VK_RBUTTON, true, 30, 40);
  Pump();
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(WentDown(DIK_ESCAPE));
  EXPECT_TRUE(WentDown(0x201));
  EXPECT_EQ(m_input->GetAxes(InputSystem::kMouse).x, 3.0f);
  EXPECT_EQ(m_input->GetMousePosition().x, 30.0f);
  EXPECT_EQ(m_input->GetMousePosition().y, 40.0f);

  platform_testing::PushFocus(Window(), false);
  Pump();
  EXPECT_FALSE(Frame());
  platform_testing::PushFocus(Window(), true);
  Pump();
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Down(DIK_ESCAPE));
}

TEST_F(InputTest, LosingTheFocusLeavesNoPhantomEdges) {
  SendKey(DIK_X, true);
  SendKey(DIK_LSHIFT, true);
  SendMouseButton(0, true);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Down(DIK_X));
  ASSERT_TRUE(Frame());  // now held, no edges

  // Both keys and the button are still held here. Current and previous must be cleared together:
  // clearing only current would show up edges for keys that nobody released.
  platform_testing::SetFocus(Window(), false);
  EXPECT_FALSE(Frame());  // cannot re-acquire: gives up, bounded
  EXPECT_FALSE(Frame());
  for (int slot : {InputSystem::kKeyboard, InputSystem::kKeySummary, InputSystem::kMouse})
    EXPECT_FALSE(AnyEdge(slot)) << slot;
  EXPECT_FALSE(Down(DIK_X));
  EXPECT_FALSE(Down(0x200));
  EXPECT_FALSE(Down(0xF00));

  platform_testing::SetFocus(Window(), true);
  ASSERT_TRUE(Frame());
  for (int slot : {InputSystem::kKeyboard, InputSystem::kKeySummary, InputSystem::kMouse})
    EXPECT_FALSE(AnyEdge(slot)) << slot;
  EXPECT_FALSE(Down(DIK_X));
  EXPECT_FALSE(Down(0x200));

  // Input works again.
  SendKey(DIK_C, true);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(WentDown(DIK_C));
}

// Leaves every message to the default handling, so the input system gets no help from the window
// procedure.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, message, w, l); }

TEST(InputInChildWindow, FocusOfTheTopLevelWindowCounts) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "InputTestWindow";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND top = CreateWindowExA(0, "InputTestWindow", "Top", WS_POPUP, 50, 60, 400, 300, nullptr, nullptr, nullptr,
                             nullptr);
  HWND child = CreateWindowExA(0, "InputTestWindow", "Child", WS_CHILD, 0, 0, 200, 100, top, nullptr, nullptr, nullptr);
  // Checking the child is enough: a WS_CHILD window cannot be created without a parent, so a
  // missing top would show here too.
  ASSERT_NE(child, nullptr);
  InputSystem* input = InputSystem::Instance();
  ASSERT_TRUE(input->Init(false, child, nullptr));
  // Init was given the child, yet the focus is set on its parent, which must decide whether Update
  // can read the keys.
  platform_testing::SetFocus(top, true);
  SendKey(DIK_5, true);
  EXPECT_TRUE(input->Update(0));
  EXPECT_TRUE(input->IsKeyDown(DIK_5));
  platform_testing::SetFocus(top, false);
  EXPECT_FALSE(input->Update(0));
  EXPECT_FALSE(input->IsKeyDown(DIK_5));
}

// Without Init there are no devices, and Update still returns true, unlike after a loss of focus.
// The test needs an InputSystem that nothing has initialised earlier in the same process.
TEST(InputWithoutInit, UpdateSkipsMissingDevices) {
  InputSystem* input = InputSystem::Instance();
  SendKey(DIK_ESCAPE, true);
  EXPECT_TRUE(input->Update(0.0f));
  EXPECT_FALSE(input->IsKeyDown(DIK_ESCAPE));
  EXPECT_FALSE(input->IsKeyDown(0xF00));
}
}  // namespace
