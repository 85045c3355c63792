// The render system's devices and display modes: choice of device and mode against a
// stand-in display, creation with its software fallback, release counts, loss and reset.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "render_fixture.h"

using namespace render_test;
using platform_testing::FakeDisplay;
using platform_testing::FakeDisplayDriver;
using platform_testing::FakeDisplayMode;
using platform_testing::FakeRenderDevice;

namespace {

// The one name serves as both name and description. By default the device renders at 16 and 32
// bits but not 24, so a test with 24-bit modes has to pass its own depths.
FakeRenderDevice Device(const GUID& guid, bool hardware, const char* name, DWORD depths = DDBD_16 | DDBD_32) {
  return {name, name, platform_testing::MakeDeviceDesc(guid, hardware, depths)};
}

// Builds a display with one driver that offers a hardware and a software device, so a creation
// that fails on the first has the second to fall back on.
FakeDisplay Display(FakeDisplayMode desktop, std::vector<FakeDisplayMode> modes) {
  FakeDisplay d;
  d.desktop = desktop;
  FakeDisplayDriver driver;
  driver.modes = std::move(modes);
  driver.devices = {Device(IID_IDirect3DTnLHalDevice, true, "tnl"), Device(IID_IDirect3DRGBDevice, false, "rgb")};
  d.drivers.push_back(driver);
  return d;
}

struct ModeCase {
  const char* name;
  FakeDisplay display;
  VideoMode settings;
  bool full_screen;
  // Expected: the selected mode (0 x 0 for none) and the window's client area and place.
  int mode_w, mode_h;
  // The client area can differ from the configured size, because a window may be shrunk to a mode
  // and full screen may take the desktop's size.
  int client_w, client_h;
  // The left and top of the stored window rectangle.
  int x, y;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeSelectionTest : public RenderTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSelectionTest, ChoosesTheModeAndPlacesTheWindow) {
  const ModeCase& c = GetParam();
  // The display comes first, then the settings, then ReadDesktopMode(). The constructor works from
  // all three, so nothing set after it would count.
  platform_testing::SetFakeDisplay(c.display);
  g_video_fullscreen = c.full_screen;
  m_video_mode = c.settings;
  ReadDesktopMode();
  system = std::make_unique<RenderSystem_D3D7>();
  VideoModeEntry* mode = system->SelectedDevice()->selected_mode;
  // A width of 0 in the table stands for no mode: the window keeps its configured size and
  // selected_mode stays null.
  if (c.mode_w == 0) {
    EXPECT_EQ(mode, nullptr);
  } else {
    // An ASSERT, since the lines below read through the pointer.
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->mode.x_size, c.mode_w);
    EXPECT_EQ(mode->mode.y_size, c.mode_h);
  }
  EXPECT_EQ(application->GetClientWidth(), c.client_w);
  EXPECT_EQ(application->GetClientHeight(), c.client_h);
  EXPECT_EQ(application->IsFullScreen(), c.full_screen);
  EXPECT_EQ(application->GetStoredRect().left, c.x);
  EXPECT_EQ(application->GetStoredRect().top, c.y);
}

const FakeDisplayMode k640{640, 480, 32, 60}, k800{800, 600, 32, 60}, k960{960, 720, 32, 60}, k1024{1024, 768, 32, 60},
    k1280{1280, 1024, 32, 60}, k1920{1920, 1080, 32, 60};

// Windows are centred: 1024 x 768 on 1280 x 1024 leaves (1280 - 1024) / 2 = 128 on either side,
// and 960 x 720 on 1024 x 768 gives 32 and 24. On 800 x 600 the same sum would give -112, so the
// position stops at 0. In full screen a desktop of ratio 1.78 wins over a listed 1024 x 768, and
// 1000 x 700, which is not listed, gives way to the desktop's 1280 x 1024.
INSTANTIATE_TEST_SUITE_P(Table, ModeSelectionTest,
                         ::testing::Values(ModeCase{"WindowOnALargerDesktop",
                                                    Display(k1280, {k1280, k1024, k800, k640}),
                                                    {1024, 768, 32},
                                                    false,
                                                    0,
                                                    0,
                                                    1024,
                                                    768,
                                                    128,
                                                    128},
                                           ModeCase{"WindowOnAnEqualDesktopTakesTheLargestFittingMode",
                                                    Display(k1024, {k1024, k960, k800, k640}),
                                                    {1024, 768, 32},
                                                    false,
                                                    960,
                                                    720,
                                                    960,
                                                    720,
                                                    32,
                                                    24},
                                           ModeCase{"WindowOnAnEqualDesktopWithoutAFittingMode",
                                                    Display(k1024, {k1024, k640}),
                                                    {1024, 768, 32},
                                                    false,
                                                    0,
                                                    0,
                                                    1024,
                                                    768,
                                                    0,
                                                    0},
                                           ModeCase{"WindowOnASmallerDesktopStaysOnScreen",
                                                    Display(k800, {k800, k640}),
                                                    {1024, 768, 32},
                                                    false,
                                                    0,
                                                    0,
                                                    1024,
                                                    768,
                                                    0,
                                                    0},
                                           ModeCase{"FullScreenTakesTheExactMode",
                                                    Display(k1280, {k1280, k1024, k640}),
                                                    {1024, 768, 32},
                                                    true,
                                                    1024,
                                                    768,
                                                    1024,
                                                    768,
                                                    0,
                                                    0},
                                           ModeCase{"FullScreenOnAWideDesktopTakesTheDesktopMode",
                                                    Display(k1920, {k1920, k1024, k640}),
                                                    {1024, 768, 32},
                                                    true,
                                                    1920,
                                                    1080,
                                                    1920,
                                                    1080,
                                                    0,
                                                    0},
                                           ModeCase{"FullScreenWithoutTheModeFallsBackToTheDesktop",
                                                    Display(k1280, {k1280, k800}),
                                                    {1000, 700, 32},
                                                    true,
                                                    1280,
                                                    1024,
                                                    1280,
                                                    1024,
                                                    0,
                                                    0}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, FullScreenTakesA24BitModeForA32BitSetting) {
  // 1024 x 768 is listed at 24 and 16 bits but not at the 32 bits asked for. The 24-bit mode has
  // to stand in for it.
  FakeDisplay d = Display(k1280, {k1280, {1024, 768, 24, 75}, {1024, 768, 16, 60}});
  // 24 bits are added to the depths because the default of Device() leaves them out, and a mode
  // whose depth the device cannot render is not offered.
  d.drivers[0].devices = {Device(IID_IDirect3DTnLHalDevice, true, "tnl", DDBD_16 | DDBD_24 | DDBD_32)};
  platform_testing::SetFakeDisplay(d);
  g_video_fullscreen = true;
  m_video_mode = {1024, 768, 32};
  ReadDesktopMode();
  // Started before the constructor, which is where the display mode is set.
  platform_testing::StartRecording();
  system = std::make_unique<RenderSystem_D3D7>();
  VideoModeEntry* mode = system->SelectedDevice()->selected_mode;
  ASSERT_NE(mode, nullptr);
  // The entry reports 32 bits so that it matches the setting, while its description keeps the real
  // 24. Code that talks to DirectDraw has to use the description.
  EXPECT_EQ(mode->mode.bpp, 32);
  EXPECT_EQ(mode->description->ddpfPixelFormat.dwRGBBitCount, 24u);
  auto calls = platform_testing::RecordedCalls("IDirectDraw7::SetDisplayMode");
  ASSERT_EQ(calls.size(), 1u);
  // Width, height, depth, refresh rate and flags. The real depth of 24 and the 75 Hz of the listed
  // mode reach DirectDraw, not the 32 of the setting.
  EXPECT_EQ(calls[0].args, (std::vector<DWORD>{1024, 768, 24, 75, 0}));
}

TEST_F(RenderTest, ASecondaryDriversHardwareIsNeverChosenAndTheLastOfAClassWins) {
  FakeDisplay d = Display(k1280, {k1024, k640});
  // Two devices of the same class, to show that the later one replaces the earlier. The reference
  // device after them must not take their place.
  d.drivers[0].devices = {Device(IID_IDirect3DRGBDevice, false, "first software"),
                          Device(IID_IDirect3DRGBDevice, false, "second software"),
                          Device(IID_IDirect3DRefDevice, false, "reference")};
  FakeDisplayDriver secondary;
  // The only hardware device of this display sits on a driver that is not the primary one, so a
  // choice by hardware alone would pick the wrong driver.
  secondary.primary = false;
  secondary.guid = GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  secondary.modes = {k1024, k640};
  secondary.devices = {Device(IID_IDirect3DTnLHalDevice, true, "secondary tnl"),
                       Device(IID_IDirect3DRGBDevice, false, "secondary software")};
  d.drivers.push_back(secondary);
  platform_testing::SetFakeDisplay(d);
  Start(1024, 768);
  ASSERT_EQ(system->drivers.size(), 2u);
  // The secondary driver keeps only its hardware device.
  ASSERT_EQ(system->drivers[1]->devices.size(), 1u);
  EXPECT_STREQ(static_cast<DeviceInfo_D3D7*>(system->drivers[1]->devices[0])->name, "secondary tnl");
  // The software device of the primary driver wins over the hardware of the secondary one.
  EXPECT_EQ(system->selected_driver, system->drivers[0]);
  EXPECT_STREQ(system->SelectedDevice()->name, "second software");
}

TEST_F(RenderTest, DevicesWithoutAModeOfTheirDepthAreDropped) {
  FakeDisplay d = Display(k1280, {k1024, {800, 600, 16, 60}, {320, 200, 32, 60}});
  // The first device can use just the 800 x 600 mode, the only one with 16 bits. The second needs
  // 24 bits, which no mode has, so it is removed from the driver.
  d.drivers[0].devices = {Device(IID_IDirect3DTnLHalDevice, true, "sixteen only", DDBD_16),
                          Device(IID_IDirect3DRGBDevice, false, "twenty-four only", DDBD_24)};
  platform_testing::SetFakeDisplay(d);
  Start(64, 48);
  ASSERT_EQ(system->drivers[0]->devices.size(), 1u);
  DeviceInfo* device = system->drivers[0]->devices[0];
  ASSERT_EQ(device->modes.size(), 1u);  // 320 x 200 is below the floor of 640 x 400
  EXPECT_EQ(device->modes[0]->mode.x_size, 800);
  EXPECT_EQ(device->modes[0]->mode.bpp, 16);
}

TEST_F(RenderTest, NoCompatibleDeviceIsFatal) {
  FakeDisplay d = Display(k1280, {k1024});
  // The driver and its modes stay; only its devices are gone, so the search finds a driver with
  // nothing to choose from.
  d.drivers[0].devices.clear();
  platform_testing::SetFakeDisplay(d);
  m_video_mode = {64, 48, 32};
  ReadDesktopMode();
  // The constructor throws a std::string, which a handler for std::exception would not catch.
  EXPECT_THROW(RenderSystem_D3D7(), std::string);
  EXPECT_TRUE(log.Contains("RenderSystem_D3D7: Failed to find any compatible m_d3d devices"));
}

TEST_F(RenderTest, AFailedHardwareCreationRetriesOnTheSoftwareDevice) {
  // One failure: the hardware device is tried first and fails, then the software device is created
  // by the next call.
  platform_testing::FailCall("IDirect3D7::CreateDevice", DDERR_GENERIC, 1);
  Start();
  EXPECT_TRUE(log.Contains("Failed to create m_d3d device"));
  EXPECT_TRUE(log.Contains("Warning: ......RenderSystem_D3D7: Switching to the software rasterizer"));
  EXPECT_FALSE(system->SelectedDevice()->hardware);
  // The capabilities have to be read again from the device that was made, or texture limits would
  // describe the one that failed.
  EXPECT_TRUE(g_device_caps.deviceGUID == IID_IDirect3DRGBDevice);
  // The first attempt's objects were released: one DirectDraw object is left.
  EXPECT_EQ(platform_testing::CountLiveObjects().directdraw, 1);
}

TEST_F(RenderTest, ExclusiveModeOfAFailedAttemptDoesNotBlockTheRetry) {
  g_video_fullscreen = true;
  m_video_mode = {1024, 768, 32};
  ReadDesktopMode();
  // The first attempt has already gone to full screen when its device fails. It must give up
  // exclusive mode, or the second DirectDraw object could not take it.
  platform_testing::FailCall("IDirect3D7::CreateDevice", DDERR_GENERIC, 1);
  system = std::make_unique<RenderSystem_D3D7>();
  EXPECT_FALSE(system->SelectedDevice()->hardware);
  // The retry changes the device, not the mode, so the program is still in full screen.
  EXPECT_TRUE(application->IsFullScreen());
}

// A mode whose device cannot be made on either device gives way to 1024 x 768 in a window;
// only when that fails too is it the end.
TEST_F(RenderTest, AModeThatCannotBeMadeFallsBackTo1024x768InAWindow) {
  platform_testing::FakeDisplay d = platform_testing::CurrentDisplay();
  d.desktop = {1280, 1024, 32, 60};
  // 1024 x 768 is left out of the list on purpose. In a window on a larger desktop no display mode
  // is needed, so the fallback still works.
  d.drivers[0].modes = {{1280, 1024, 32, 60}, {800, 600, 32, 60}};
  platform_testing::SetFakeDisplay(d);
  // Two failures use up the hardware and the software device in 800 x 600. The third call is the
  // first one made for 1024 x 768.
  platform_testing::FailCall("IDirect3D7::CreateDevice", DDERR_GENERIC, 2);
  g_video_fullscreen = true;
  m_video_mode = {800, 600, 32};
  ReadDesktopMode();
  system = std::make_unique<RenderSystem_D3D7>();
  EXPECT_TRUE(log.Contains("RenderSystem_D3D7: The display mode 800x600 cannot be made; using 1024x768 in a window"))
      << log.Text();
  // The settings themselves are changed, not just the window, so code that reads them later sees
  // the mode that is in use.
  EXPECT_EQ(m_video_mode.x_size, 1024);
  EXPECT_EQ(m_video_mode.y_size, 768);
  EXPECT_FALSE(g_video_fullscreen);
  EXPECT_TRUE(system->SelectedDevice()->hardware) << "the new mode is tried on the best device first";
  EXPECT_EQ(application->GetClientWidth(), 1024);
  EXPECT_EQ(application->GetClientHeight(), 768);
  EXPECT_FALSE(application->IsFullScreen());
  // Both failed attempts must have released their DirectDraw objects; the one left belongs to the
  // attempt that worked.
  EXPECT_EQ(platform_testing::CountLiveObjects().directdraw, 1);
}

struct FatalCase {
  const char* name;
  // The mode to start from. It decides whether there is still a fallback mode to move to after
  // both devices fail.
  VideoMode settings;
  int failures;  // of IDirect3D7::CreateDevice
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class CreationFailure : public RenderTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(CreationFailure, IsFatalOnceTheSoftwareDeviceFailsIn1024x768Windowed) {
  platform_testing::FailCall("IDirect3D7::CreateDevice", DDERR_GENERIC, GetParam().failures);
  m_video_mode = GetParam().settings;
  ReadDesktopMode();
  EXPECT_THROW(RenderSystem_D3D7(), std::string);
  EXPECT_TRUE(log.Contains("RenderSystem_D3D7: Failed to create m_d3d device"));
  // An object whose constructor throws is not destroyed, so its destructor does not run. The
  // constructor has to release what it made before it throws.
  EXPECT_EQ(platform_testing::CountLiveObjects().directdraw, 0);
}

// From 64 x 48 there are two modes with two devices each, so 4 calls have to fail. From 1024 x 768
// in a window there is no further mode, so 2 failures are enough.
INSTANTIATE_TEST_SUITE_P(Table, CreationFailure,
                         ::testing::Values(FatalCase{"AfterTheFallback", {64, 48, 32}, 4},
                                           FatalCase{"AlreadyInTheFallbackMode", {1024, 768, 32}, 2}),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, CreationLogsItsStepsAndTheCapabilities) {
  Start();
  // Each text is searched for on its own, so the order of the steps is not checked. The last three
  // stop before the number, which depends on the device.
  for (const char* line :
       {"\nInitialization of m_d3d subsystem...", "...Building device list...", "...Creating DirectDraw...",
        "......Setting cooperative level...", "......Creating screen buffers...", "...Creating m_d3d...",
        "...Creating m_d3d device...", "......Setting viewport...", "......Creating Z Buffer...", "......Capabilities:",
        ".........Maximal texture units: ", ".........Maximal texture size: ", ".........Maximal texture anisotropy: "})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_NE(system->ZBuffer(), nullptr);
  // Start() without arguments makes a 16 x 12 window, and the back buffer follows its size.
  EXPECT_EQ(system->BackBufferDesc().dwWidth, 16u);
}

TEST_F(RenderTest, ALeakedSurfaceAtShutDownIsFatal) {
  Start();
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  d.dwWidth = d.dwHeight = 8;
  IDirectDrawSurface7* leaked = nullptr;
  // The surface keeps the DirectDraw object referenced, standing in for a texture that was not
  // released before shutdown.
  ASSERT_EQ(m_directdraw->CreateSurface(&d, &leaked, nullptr), DD_OK);
  // The final release of DirectDraw returns a count above 0, which ReleaseObjects() treats as
  // fatal. It throws a std::string, as the constructor does.
  EXPECT_THROW(system->ReleaseObjects(), std::string);
  EXPECT_TRUE(log.Contains("PROGRAM ABORTING! RenderSystem_D3D7: DirectDraw object is still referenced"));
  // The test gives up its own reference so that the surface does not outlive it. 0 shows that no
  // one else held the surface.
  EXPECT_EQ(leaked->Release(), 0u);
}

TEST_F(RenderTest, ShutDownReleasesEverything) {
  Start();
  // Runs the destructor, which has to release the objects and set the global device pointer to
  // null, so that later code can tell there is no device.
  system.reset();
  auto live = platform_testing::CountLiveObjects();
  EXPECT_EQ(live.directdraw, 0);
  EXPECT_EQ(live.surface_chains, 0);
  EXPECT_EQ(live.devices, 0);
  EXPECT_EQ(m_device, nullptr);
  EXPECT_TRUE(log.Contains("\nm_d3d Subsystem destroying:"));
  EXPECT_TRUE(log.Contains("Warning: ...Releasing DirectDraw..."));
}

// ---- Device objects and the reset walk ----
struct Counter : DeviceObject {
  int releases = 0;
  int restores = 0;
  // Runs inside Restore(), which lets a test create or destroy other device objects in the middle
  // of the reset walk.
  std::function<void()> on_restore;
  void Release() override { ++releases; }
  void Restore() override {
    // Counted before the hook runs, so the number is right whatever the hook does.
    ++restores;
    // Calling an empty std::function throws std::bad_function_call, and most counters have no
    // hook.
    if (on_restore) on_restore();
  }
};

TEST_F(RenderTest, ResetReleasesAndRestoresEachDeviceObjectOnce) {
  Start();
  // Making a Counter is enough for Reset() to find it; nothing here registers it by hand.
  auto a = std::make_unique<Counter>();
  auto b = std::make_unique<Counter>();
  auto doomed = std::make_unique<Counter>();
  // Declared outside the hook so that the new object lives on after the walk and can be checked.
  std::unique_ptr<Counter> added;
  // Restoring b makes a new device object (a texture loading another) and ends doomed.
  b->on_restore = [&] {
    added = std::make_unique<Counter>();
    // The walk must not touch an object that is destroyed while it runs, even though it was there
    // at the start. A walk that kept a plain pointer to it would call into freed memory.
    doomed.reset();
  };
  // Needed before Reset() for the device objects to take part; the next test leaves it out and
  // sees no calls.
  system->CheckMode();
  system->Reset(3);
  EXPECT_EQ(a->releases, 1);
  EXPECT_EQ(a->restores, 1);
  EXPECT_EQ(b->releases, 1);
  EXPECT_EQ(b->restores, 1);
  ASSERT_NE(added, nullptr);
  // An object made during the walk is created on the new device already, so the walk must not
  // restore it as well.
  EXPECT_EQ(added->restores, 0);
  EXPECT_TRUE(system->device_usable);
  EXPECT_FALSE(system->restore_requested);
  EXPECT_NE(m_device, nullptr);
  EXPECT_TRUE(log.Contains("Warning: \nReseting m_d3d device:"));
}

TEST_F(RenderTest, ResetWithoutCheckModeLeavesTheDeviceObjectsAlone) {
  Start();
  // Created after Start(), so a call made during start-up cannot account for its counts.
  Counter c;
  system->Reset(3);
  EXPECT_EQ(c.releases, 0);
  EXPECT_EQ(c.restores, 0);
}

// ---- Loss ----
TEST_F(RenderTest, ALostDeviceIsRestoredAndPresentsAgain) {
  Start();
  // The order of a real frame, with the device check first. BeginFrame() and EndScene() are called
  // even while the device is lost and must cope with that.
  auto frame = [&] {
    system->TestDevice();
    system->BeginFrame();
    system->EndScene();
    system->Present();
  };
  frame();
  int presents = platform_testing::PresentCount();
  // Lost for one check: the next frame finds the device gone and skips its present, and the frame
  // after that restores the surfaces and presents.
  platform_testing::LoseDevice(1);
  frame();
  EXPECT_FALSE(system->device_usable);
  EXPECT_EQ(platform_testing::PresentCount(), presents);
  frame();
  EXPECT_TRUE(system->device_usable);
  EXPECT_EQ(platform_testing::PresentCount(), presents + 1);
  // A plain loss is mended by restoring the surfaces in place, so no full reset is left pending.
  EXPECT_FALSE(system->restore_requested);
}

TEST_F(RenderTest, ADesktopModeChangeUnderTheWindowIsRecoveredByTheNextFrame) {
  Start();
  Counter texture_like;
  // Surfaces made for the old desktop mode cannot be restored in the new one, so the device has to
  // be created again.
  platform_testing::ChangeDesktopMode();
  // The first check only records that a reset is needed and marks the device unusable. The work is
  // done by the next call.
  EXPECT_FALSE(system->TestDevice());
  EXPECT_TRUE(system->restore_requested);
  EXPECT_FALSE(system->device_usable);
  system->TestDevice();  // the next frame re-creates the device
  EXPECT_TRUE(system->device_usable);
  EXPECT_FALSE(system->restore_requested);
  // One release and one restore: the re-creation takes in the device objects without a call to
  // CheckMode() from here.
  EXPECT_EQ(texture_like.releases, 1);
  EXPECT_EQ(texture_like.restores, 1);
  // The global now refers to a DirectDraw object made for the new desktop mode, so it reports no
  // error.
  EXPECT_EQ(m_directdraw->TestCooperativeLevel(), DD_OK);
  int presents = platform_testing::PresentCount();
  system->BeginFrame();
  system->EndScene();
  system->Present();
  // The recovered device has to present a whole frame again, which the flags above would not prove
  // by themselves.
  EXPECT_EQ(platform_testing::PresentCount(), presents + 1);
}

TEST_F(RenderTest, AFailedRestoreIsRetriedAsAFullResetOnTheNextFrame) {
  Start();
  platform_testing::LoseDevice(1);
  EXPECT_FALSE(system->TestDevice());
  // By now the device is back, so this check tries to restore the surfaces. That fails, and a full
  // reset is requested in its place.
  platform_testing::FailCall("IDirectDraw7::RestoreAllSurfaces", DDERR_GENERIC);
  EXPECT_FALSE(system->TestDevice());
  EXPECT_TRUE(system->restore_requested);
  // The pending request makes this check re-create the device instead of trying the restore again.
  EXPECT_TRUE(system->TestDevice());
  EXPECT_TRUE(system->device_usable);
  EXPECT_FALSE(system->restore_requested);
  EXPECT_TRUE(log.Contains("\nReseting m_d3d device:"));
}

TEST_F(RenderTest, SwitchingToFullScreenAndBackRecreatesTheDevice) {
  // 1024 x 768 is a size the display can show in full screen, so one setting serves both halves of
  // the test.
  Start(1024, 768);
  EXPECT_FALSE(application->IsFullScreen());
  g_video_fullscreen = true;
  // The changed setting has no effect until CheckMode() takes it up and Reset() builds the device
  // from the result. The way back to the window below needs the same two calls.
  system->CheckMode();
  system->Reset(3);
  EXPECT_TRUE(application->IsFullScreen());
  DDSCAPS2 caps{};
  ASSERT_EQ(system->PrimarySurface()->GetCaps(&caps), DD_OK);
  // In full screen the primary surface belongs to a flipping chain, whereas a window is presented
  // by copying. This shows that the surfaces were made anew for the mode.
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_FLIP);
  g_video_fullscreen = false;
  system->CheckMode();
  system->Reset(3);
  EXPECT_FALSE(application->IsFullScreen());
  // After two re-creations one DirectDraw object is left, so neither switch leaked the one it
  // replaced.
  EXPECT_EQ(platform_testing::CountLiveObjects().directdraw, 1);
}

}  // namespace
