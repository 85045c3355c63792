// Presents that wait for the vertical blank, where the swap does not (the offscreen driver
// the tests run on): paced to the display's refresh rate, unless vsync is off or a test
// steps frames with a held clock.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/testing/mmsystem.h"
#include "tests/support/device_fixture.h"

using namespace test_support;

namespace {

// A slow display, so that an unpaced present stays far below a period even on a loaded machine.
constexpr int kRefreshHz = 10;  // 100 ms a refresh
constexpr int kPresents = 6;

struct PacingCase {
  const char* name;
  bool wait_for_blank;  // WaitForVerticalBlank before each present (the engine's vsync)
  bool pacing;          // the tests' switch: as in the program
  bool held_clock;      // the frames are stepped with a fixed frame time
  bool paced;           // expected: about one refresh period per present
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class PresentPacingTest : public WindowedDeviceTest, public ::testing::WithParamInterface<PacingCase> {
 protected:
  void SetUp() override {
    platform_testing::FakeDisplay display = platform_testing::CurrentDisplay();
    display.desktop.refresh = kRefreshHz;
    platform_testing::SetFakeDisplay(display);
    WindowedDeviceTest::SetUp();
  }
  void TearDown() override {
    platform_testing::RestoreMultimediaTime();
    WindowedDeviceTest::TearDown();
  }
};

TEST_P(PresentPacingTest, PresentsTakeARefreshPeriodEachOnlyWhenWaitingForTheBlank) {
  const PacingCase& c = GetParam();
  platform_testing::PacePresents(c.pacing);
  if (c.held_clock) platform_testing::OverrideMultimediaTime(1000000);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  RECT screen{};
  ASSERT_TRUE(GetWindowRect(window, &screen));
  auto present = [&] {
    if (c.wait_for_blank) {
      ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    }
    ASSERT_EQ(primary->Blt(&screen, back, nullptr, 0, nullptr), DD_OK);
  };
  present();  // the first present sets the cadence
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPresents; ++i) present();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double period = 1000.0 / kRefreshHz;
  if (c.paced) {
    EXPECT_GE(ms, (kPresents - 0.5) * period);
    EXPECT_LT(ms, (kPresents + 4) * period);  // slack for a loaded machine
  } else {
    EXPECT_LT(ms, kPresents * period / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PresentPacingTest,
                         ::testing::Values(PacingCase{"Vsync", true, true, false, true},
                                           PacingCase{"NoVsync", false, true, false, false},
                                           PacingCase{"FixedFrameTime", true, true, true, false},
                                           PacingCase{"TestsByDefault", true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flipping chain in exclusive mode: Flip waits unless told not to, at the mode's rate.
class FlipPacingTest : public RenderWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FlipPacingTest, FlipWaitsForTheModesRefreshUnlessNoVsync) {
  const bool vsync = GetParam();
  platform_testing::FakeDisplay display = platform_testing::CurrentDisplay();
  display.drivers[0].modes = {{64, 48, 32, kRefreshHz}};
  platform_testing::SetFakeDisplay(display);
  platform_testing::PacePresents(true);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(TestHwnd(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(64, 48, 32, kRefreshHz, 0), DD_OK);
  DDSURFACEDESC2 pd = Desc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                           DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
  pd.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
  const DWORD flags = DDFLIP_WAIT | (vsync ? 0u : DWORD(DDFLIP_NOVSYNC));
  ASSERT_EQ(primary->Flip(nullptr, flags), DD_OK);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPresents; ++i) ASSERT_EQ(primary->Flip(nullptr, flags), DD_OK);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double period = 1000.0 / kRefreshHz;
  if (vsync) EXPECT_GE(ms, (kPresents - 0.5) * period);
  else EXPECT_LT(ms, kPresents * period / 2);
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(dd->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Vsync, FlipPacingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
