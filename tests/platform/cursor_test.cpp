#include <gtest/gtest.h>

#include "platform/testing_input.h"
#include "platform/win32_cursor.h"
#include "platform/win32_error.h"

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
  SetLastError(0);
  EXPECT_FALSE(ScreenToClient(nullptr, &p));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(ClientToScreen(nullptr, &p));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
}
}  // namespace
