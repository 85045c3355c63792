/*
 * Tests the mouse pointer of the GUI on three levels. Plain arithmetic cases turn client-area
 * pixels into GUI units; a second group checks how the platform layer loads, shows and destroys
 * cursor resources; the last tests drive GUICursor itself. Those rely on the second group's
 * findings: a null cursor hides the pointer, and destroying a cursor twice fails, which serves as
 * proof that GUICursor freed what it loaded.
 */
#include "engine/gui/gui_cursor.h"

#include <gtest/gtest.h>

#include "gui_test_util.h"
#include "platform/testing/window.h"
#include "platform/win32_cursor_resource.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"

namespace {
struct ConversionCase {
  float width, height, mouse_x, mouse_y;
  float x, y;
};

// For 1920 x 1080 the 4:3 picture is 1440 wide, leaving bars of 240. Then x = (mouse - 240) * 1024
// / 1440, so pixel 0 gives -170.667. y counts up from the bottom row: (1079 - 540) * 768 / 1080 =
// 383.289. At 1440 x 960 the full width is used, so 720 gives 512.
TEST(GUICursorConversion, MouseToGUIUnitsSkippingTheSideBars) {
  const ConversionCase cases[] = {
      // 4:3: no bars; the bottom pixel row is y 0.
      {1024, 768, 0, 767, 0, 0},
      {1024, 768, 512, 384, 512, 383},
      {1024, 768, 1023, 0, 1023, 767},
      // 16:9: a 240-pixel bar on each side; inside them x leaves 0..1024.
      {1920, 1080, 240, 1079, 0, 0},
      {1920, 1080, 1680, 540, 1024, 383.28889f},
      {1920, 1080, 0, 0, -170.66667f, 767.28889f},
      // Exactly 1.5 : 1 is stretched, not barred.
      {1440, 960, 720, 480, 512, 383.2f},
      {1440, 960, 0, 959, 0, 0},
  };
  for (const ConversionCase& c : cases) {
    // No case expects -1, so an output left unwritten is noticed.
    float out[2] = {-1, -1};
    ASSERT_TRUE(GUICursor::MouseToGUI(c.width, c.height, c.mouse_x, c.mouse_y, 1024, 768, out));
    EXPECT_NEAR(out[0], c.x, 0.001f) << c.width << "x" << c.height << " at " << c.mouse_x;
    EXPECT_NEAR(out[1], c.y, 0.001f);
  }
  // A client area without height keeps the last position.
  float kept[2] = {5, 6};
  EXPECT_FALSE(GUICursor::MouseToGUI(1024, 0, 10, 10, 1024, 768, kept));
  EXPECT_FALSE(GUICursor::MouseToGUI(0, 768, 10, 10, 1024, 768, kept));
  EXPECT_EQ(kept[0], 5);
  EXPECT_EQ(kept[1], 6);
}

TEST(ProgramCursorResource, LoadImageGivesTheCursorAndRefusesEverythingElse) {
  HINSTANCE program = GetModuleHandleA(nullptr);
  auto cursor = static_cast<HCURSOR>(LoadImageA(program, MAKEINTRESOURCEA(1000), IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(cursor, nullptr);
  SetCursor(cursor);
  EXPECT_TRUE(platform_testing::PointerShown());
  SetCursor(nullptr);
  EXPECT_FALSE(platform_testing::PointerShown());
  EXPECT_TRUE(DestroyCursor(cursor));
  // The second call must report failure, since the handle no longer names a cursor.
  EXPECT_FALSE(DestroyCursor(cursor));

  struct Refused {
    HINSTANCE instance;
    LPCSTR name;
    UINT type;
    DWORD error;
  };
  // Each row departs from the working call in one respect: an id that is absent, a text name, the
  // wrong type, no module, no name.
  const Refused refused[] = {
      {program, MAKEINTRESOURCEA(1001), IMAGE_CURSOR, ERROR_RESOURCE_NAME_NOT_FOUND},
      {program, "cursor", IMAGE_CURSOR, ERROR_RESOURCE_NAME_NOT_FOUND},
      {program, MAKEINTRESOURCEA(1000), IMAGE_ICON, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {nullptr, MAKEINTRESOURCEA(1000), IMAGE_CURSOR, ERROR_INVALID_HANDLE},
      {program, nullptr, IMAGE_CURSOR, ERROR_INVALID_PARAMETER},
  };
  for (const Refused& r : refused) {
    // Clears the error left by the row before, so a stale code cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(LoadImageA(r.instance, r.name, r.type, 0, 0, LR_DEFAULTCOLOR), nullptr);
    EXPECT_EQ(GetLastError(), r.error);
  }
}

using GUICursorWindow = test_support::GUITest;

TEST_F(GUICursorWindow, LoadsEachNameOnceAndUnknownNamesHideThePointer) {
  GUIWindow root("root", nullptr);
  auto* cursor = new GUICursor("cursor", &root);
  EXPECT_FALSE(cursor->visible);
  EXPECT_STREQ(cursor->GetTypeName(), "window");

  cursor->LoadCursor(1000, "cursor");
  HCURSOR loaded = cursor->cursors["cursor"];
  ASSERT_NE(loaded, nullptr);
  cursor->LoadCursor(1000, "cursor");
  EXPECT_EQ(cursor->cursors["cursor"], loaded);
  EXPECT_EQ(cursor->cursors.size(), 1u);

  cursor->SetCursor("cursor");
  EXPECT_EQ(cursor->current, loaded);
  EXPECT_TRUE(platform_testing::PointerShown());
  cursor->SetCursor("nothing");
  EXPECT_EQ(cursor->current, nullptr);
  EXPECT_FALSE(platform_testing::PointerShown());
  // The count is checked before indexing because operator[] would add the missing entry itself and
  // hide whether SetCursor had recorded the name.
  ASSERT_EQ(cursor->cursors.count("nothing"), 1u);
  EXPECT_EQ(cursor->cursors["nothing"], nullptr);

  // A failed load counts as loaded and is not tried again.
  cursor->LoadCursor(7, "broken");
  EXPECT_EQ(cursor->cursors["broken"], nullptr);
  cursor->LoadCursor(1000, "broken");
  EXPECT_EQ(cursor->cursors["broken"], nullptr);

  delete cursor;  // frees what it loaded, shown or not
  EXPECT_FALSE(DestroyCursor(loaded));
}

TEST(GUICursorRender, PlacesTheWindowAtThePosition) {
  GUIWindow root("root", nullptr);
  auto* cursor = new GUICursor("cursor", &root);
  cursor->x = 300;
  cursor->y = 200;
  cursor->Render();
  // Row 3 of the matrix holds the translation, and Render must copy x and y there unchanged.
  EXPECT_FLOAT_EQ(cursor->world_matrix.m[3][0], 300);
  EXPECT_FLOAT_EQ(cursor->world_matrix.m[3][1], 200);
}
}  // namespace
