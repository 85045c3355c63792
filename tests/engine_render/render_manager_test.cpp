// The render manager: the desktop it reads and the objects it owns.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/image_codecs.h"
#include "engine/render/render_system.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

// The ratios are 1.4, 1.25, 1.33, 1.78 and 1.6. The first case sits exactly on the limit and is
// expected to count as wide.
TEST_F(RenderTest, WideDesktopsAreWiderThanOnePointFour) {
  struct Case {
    DWORD w, h;
    bool wide;
  };
  for (Case c : {Case{1680, 1200, true}, Case{1280, 1024, false}, Case{1024, 768, false}, Case{1920, 1080, true},
                 Case{1440, 900, true}}) {
    // Starts from the current display and replaces the desktop alone, so the drivers and their
    // modes stay as the fixture set them.
    platform_testing::FakeDisplay d = platform_testing::CurrentDisplay();
    d.desktop = {c.w, c.h, 32, 60};
    platform_testing::SetFakeDisplay(d);
    // Fills the desktop globals from the display, so it has to come after SetFakeDisplay() in each
    // round.
    ReadDesktopMode();
    EXPECT_EQ(g_wide_desktop, c.wide) << c.w << "x" << c.h;
    EXPECT_EQ(g_desktop_mode.x_size, int(c.w));
    EXPECT_EQ(g_desktop_mode.y_size, int(c.h));
    EXPECT_EQ(g_desktop_mode.bpp, 32);
  }
}

TEST_F(RenderTest, TheManagerOwnsTheRenderSystemAndTheManagers) {
  // The mode has to be in place before Instance(), which creates the device; the client size
  // checked below follows from it.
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

// Drawing code, image decoding and the texture kind reach the device through the manager
// alone: nothing before the manager exists, then its render system with the device's
// texture limit, and no device once the device objects are released.
TEST_F(RenderTest, TheDeviceIsReachedThroughTheManager) {
  // These three checks come before Instance(), because that call creates the manager and ends the
  // state they look at.
  EXPECT_EQ(cRenderManager::Live(), nullptr);
  EXPECT_EQ(Renderer(), nullptr);
  EXPECT_EQ(ImageSizeLimit(), kDefaultImageSizeLimit);
  m_video_mode = {64, 48, 32};
  cRenderManager* manager = Singletone<cRenderManager>::Instance();
  EXPECT_EQ(cRenderManager::Live(), manager);
  ASSERT_EQ(Renderer(), manager->GetRenderSystem());
  EXPECT_TRUE(Renderer()->HasDevice());
  // The capabilities are a global, so they are put back at the end. Only EXPECT checks stand in
  // between; an ASSERT would return before the restore.
  const D3DDEVICEDESC7 saved = g_device_caps;
  g_device_caps.dwMaxTextureWidth = 64;
  g_device_caps.dwMaxTextureHeight = 512;
  // The two limits differ on purpose: with 64 and 512 the larger one is the answer, and
  // ImageSizeLimit() follows it.
  EXPECT_EQ(Renderer()->MaxTextureSide(), 512u);
  EXPECT_EQ(ImageSizeLimit(), 512u);
  // Only the device objects go; the manager and its render system stay. The limit must then fall
  // back to the default instead of passing on the 0 of a system without a device.
  static_cast<RenderSystem_D3D7*>(Renderer())->ReleaseObjects();
  EXPECT_FALSE(Renderer()->HasDevice());
  EXPECT_EQ(Renderer()->MaxTextureSide(), 0u);
  EXPECT_EQ(ImageSizeLimit(), kDefaultImageSizeLimit);
  g_device_caps = saved;
}

TEST_F(RenderTest, StoredSettingsReplaceTheInitialValuesBeforeTheDeviceExists) {
  // Stored before the manager is created, since that is when the settings are read and the device
  // is made from them.
  config->SetProperty("x_size", "80");
  config->SetProperty("m_video_mode.y_size", "60");
  config->SetProperty("video_fullscreen", "yes");  // only "1" and "true" are true
  // Starts as true so that the false checked below proves the stored "yes" was read and written
  // over it.
  g_video_fullscreen = true;
  Singletone<cRenderManager>::Instance();
  EXPECT_EQ(m_video_mode.x_size, 80);
  EXPECT_EQ(m_video_mode.y_size, 60);
  // Neither the depth nor vsync was stored, so both keep their initial values.
  EXPECT_EQ(m_video_mode.bpp, 32);
  EXPECT_FALSE(g_video_fullscreen);
  EXPECT_TRUE(g_video_vsync);
  EXPECT_EQ(application->GetClientWidth(), 80);
  EXPECT_EQ(application->GetClientHeight(), 60);
  EXPECT_FALSE(application->IsFullScreen());
  // Setting a key by name writes the bound variable.
  config->SetProperty("render_texture_anisotropy", "4");
  EXPECT_EQ(g_render_texture_anisotropy, 4);
}

TEST_F(RenderTest, AllSixteenSettingsAreSavedInTableOrder) {
  config->SetProperty("x_size", "64");
  config->SetProperty("m_video_mode.y_size", "48");
  config->SetProperty("video_fullscreen", "false");
  Singletone<cRenderManager>::Instance();
  const std::vector<std::string> keys = {"x_size",
                                         "m_video_mode.y_size",
                                         "m_video_mode.bpp",
                                         "video_fullscreen",
                                         "video_vsync",
                                         "video_brightness",
                                         "video_contrast",
                                         "video_gamma",
                                         "render_use_mip_mapping",
                                         "render_show_octree_nodes",
                                         "render_show_faces_edges",
                                         "render_show_faces_normals",
                                         "render_show_mip_maps",
                                         "render_texture_anisotropy",
                                         "controls_invert_mouse",
                                         "screen_capture_take_screenshot_format"};
  // Takes the last sixteen entries, so keys saved earlier by others do not matter. The vector has
  // to hold at least sixteen for this range to be valid.
  std::vector<std::string> persisted(config->persisted.end() - 16, config->persisted.end());
  EXPECT_EQ(persisted, keys);
  EXPECT_EQ(config->Get("video_fullscreen"), "false");
  // Values are saved as text: 1.0 becomes "1.000000" with six decimals, and booleans become "true"
  // or "false", the form that reads back as the same value.
  EXPECT_EQ(config->Get("video_brightness"), "1.000000");
  EXPECT_EQ(config->Get("render_show_mip_maps"), "false");
}

// A size in the configuration file that no display can show would fail the device on
// every start (and the file would keep it): it gives way to 1024 x 768 in a window.
struct BadSizeCase {
  const char* name;
  // The sizes are text, as the configuration holds them, so the table can include values that are
  // not numbers or do not fit an int.
  const char* x_size;
  const char* y_size;
  const char* full_screen;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would show the raw bytes of the struct.
void PrintTo(const BadSizeCase& c, std::ostream* os) { *os << c.name; }

class BadVideoSize : public RenderTest, public ::testing::WithParamInterface<BadSizeCase> {};

TEST_P(BadVideoSize, StartsAt1024x768InAWindowAndSaysSo) {
  const BadSizeCase& c = GetParam();
  platform_testing::FakeDisplay d = platform_testing::CurrentDisplay();
  // Larger than 1024 x 768, so the fallback window keeps its full client area. On a desktop of
  // equal size the window may be shrunk to a smaller mode, as the mode selection tests show.
  d.desktop = {1280, 1024, 32, 60};
  d.drivers[0].modes = {{1280, 1024, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}};
  platform_testing::SetFakeDisplay(d);
  config->SetProperty("x_size", c.x_size);
  config->SetProperty("m_video_mode.y_size", c.y_size);
  config->SetProperty("video_fullscreen", c.full_screen);
  cRenderManager* manager = Singletone<cRenderManager>::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(m_device, nullptr);
  // The fallback has to reach four places: the bound variables, the window, the log and the
  // configuration. If the last were left out, the bad size would be saved and met again on the
  // next start.
  EXPECT_EQ(m_video_mode.x_size, 1024);
  EXPECT_EQ(m_video_mode.y_size, 768);
  EXPECT_FALSE(g_video_fullscreen);
  EXPECT_EQ(application->GetClientWidth(), 1024);
  EXPECT_EQ(application->GetClientHeight(), 768);
  EXPECT_FALSE(application->IsFullScreen());
  EXPECT_TRUE(log.Contains("from the configuration cannot be shown; using 1024x768 in a window")) << log.Text();
  // What the file gets at exit.
  EXPECT_EQ(config->Get("x_size"), "1024");
  EXPECT_EQ(config->Get("m_video_mode.y_size"), "768");
  EXPECT_EQ(config->Get("video_fullscreen"), "false");
}

// "99999999999" is above the int limit of 2147483647, while "100000" is a valid int that no mode
// or desktop reaches. The cases with "true" show that the fallback also leaves full screen.
INSTANTIATE_TEST_SUITE_P(Table, BadVideoSize,
                         ::testing::Values(BadSizeCase{"ZeroWidth", "0", "768", "false"},
                                           BadSizeCase{"NegativeWidth", "-5", "768", "false"},
                                           BadSizeCase{"WidthNotANumber", "nan", "768", "true"},
                                           BadSizeCase{"WidthAboveTheIntRange", "99999999999", "768", "true"},
                                           BadSizeCase{"LargerThanEveryMode", "100000", "100000", "false"},
                                           BadSizeCase{"ZeroHeightFullScreen", "1024", "0", "true"}),
                         [](const ::testing::TestParamInfo<BadSizeCase>& info) {
                           // GoogleTest builds the test name from this, so the names in the table
                           // must be unique and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(RenderTest, ASizeThatOnlyADisplayModeReachesIsKept) {
  // Larger than the desktop, but the display lists it: full screen can show it.
  platform_testing::FakeDisplay d = platform_testing::CurrentDisplay();
  // 1600 x 1200 does not fit this desktop, so only the mode list below can justify it. The
  // desktop's ratio is 1.33, not wide, so full screen takes the configured mode and not the
  // desktop's.
  d.desktop = {1024, 768, 32, 60};
  d.drivers[0].modes = {{1600, 1200, 32, 60}, {1024, 768, 32, 60}};
  platform_testing::SetFakeDisplay(d);
  config->SetProperty("x_size", "1600");
  config->SetProperty("m_video_mode.y_size", "1200");
  config->SetProperty("video_fullscreen", "true");
  Singletone<cRenderManager>::Instance();
  EXPECT_EQ(m_video_mode.x_size, 1600);
  EXPECT_EQ(m_video_mode.y_size, 1200);
  EXPECT_TRUE(g_video_fullscreen);
  EXPECT_EQ(application->GetClientWidth(), 1600);
  // Checks that the size was accepted as it stands, not replaced with a warning.
  EXPECT_FALSE(log.Contains("cannot be shown"));
}

}  // namespace
