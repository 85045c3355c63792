/*
 * Feeds in mouse positions and checks the cursor position read back, along with the conversions
 * between screen and client points. Positions given without a window are read as screen
 * coordinates; those given with one are relative to it, so the tests place windows at known
 * origins and expect the sums. Each window test registers a class name of its own, since
 * registering the same name twice fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/input.h"
#include "platform/win32_cursor.h"
#include "platform/win32_error.h"
#include "platform/win32_window.h"

namespace {
TEST(Cursor, FollowsTheMouseAndIsNotClamped) {
  struct Case {
    int x, y;
  };
  for (const Case& c : {Case{10, 20}, Case{-35, 7}, Case{5000, -1}}) {
    platform_testing::SetMousePosition(nullptr, c.x, c.y);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST(Cursor, ConversionNeedsALiveWindow) {
  POINT p{3, 4};
  // Clearing the error first ensures that the code read below was set by this failed conversion.
  SetLastError(0);
  EXPECT_FALSE(ScreenToClient(nullptr, &p));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(ClientToScreen(nullptr, &p));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
}
}  // namespace

namespace {
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, message, w, l); }

TEST(Cursor, ScreenPositionAddsTheWindowOrigin) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "CursorOriginWindow";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "CursorOriginWindow", "Cursor", WS_POPUP, 100, 50, 320, 240, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(hwnd, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top}), (std::vector<LONG>{100, 50}));
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));                      // starts listening
  platform_testing::SetMousePosition(hwnd, -10, 20);  // a captured mouse left of the window
  ASSERT_TRUE(GetCursorPos(&p));
  // With the window at 100, 50 the expected point is 90, 70.
  EXPECT_EQ(p.x, r.left - 10);
  EXPECT_EQ(p.y, r.top + 20);
  DestroyWindow(hwnd);
}

TEST(Cursor, ClientPointsAreRelativeToTheWindowAndUnclamped) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "CursorTestWindow";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  // A plain WS_POPUP window has no frame or caption, so its client area starts at the window's own
  // corner and the 300 and 200 below need no border added.
  HWND hwnd = CreateWindowExA(0, "CursorTestWindow", "Cursor", WS_POPUP, 300, 200, 320, 240, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(hwnd, nullptr);
  struct Case {
    int x, y;
  };
  for (const Case& c : {Case{0, 0}, Case{319, 239}, Case{-25, 100}, Case{400, -3}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    platform_testing::SetMousePosition(hwnd, c.x, c.y);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 300 + c.x);
    EXPECT_EQ(p.y, 200 + c.y);
    // Both conversions write into the same point, so x for the third case goes 275, then -25, then
    // 275 again.
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, 300 + c.x);
    EXPECT_EQ(p.y, 200 + c.y);
  }
  DestroyWindow(hwnd);
}
}  // namespace
