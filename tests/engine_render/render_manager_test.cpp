// The render manager: the desktop it reads and the objects it owns.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

TEST_F(RenderTest, WideDesktopsAreWiderThanOnePointFour) {
  struct Case {
    DWORD w, h;
    bool wide;
  };
  for (Case c : {Case{1680, 1200, true}, Case{1280, 1024, false}, Case{1024, 768, false}, Case{1920, 1080, true},
                 Case{1440, 900, true}}) {
    platform_testing::FakeDisplay d = platform_testing::CurrentDisplay();
    d.desktop = {c.w, c.h, 32, 60};
    platform_testing::SetFakeDisplay(d);
    ReadDesktopMode();
    EXPECT_EQ(g_wide_desktop, c.wide) << c.w << "x" << c.h;
    EXPECT_EQ(g_desktop_mode.x_size, int(c.w));
    EXPECT_EQ(g_desktop_mode.y_size, int(c.h));
    EXPECT_EQ(g_desktop_mode.bpp, 32);
  }
}

TEST_F(RenderTest, TheManagerOwnsTheRenderSystemAndTheManagers) {
  m_video_mode = {64, 48, 32};
  cRenderManager* manager = Singletone<cRenderManager>::Instance();
  ASSERT_NE(manager->GetRenderSystem(), nullptr);
  ASSERT_NE(manager->GetCameraManager(), nullptr);
  ASSERT_NE(manager->GetLightManager(), nullptr);
  EXPECT_NE(m_device, nullptr);
  // The device sized the window.
  EXPECT_EQ(application->GetClientWidth(), 64);
  EXPECT_EQ(application->GetClientHeight(), 48);
  EXPECT_EQ(manager->GetCameraManager()->active_ids.size(), 1u);  // the default camera
  manager->TestDevice();
  EXPECT_TRUE(manager->GetRenderSystem()->device_usable);
}

}  // namespace
