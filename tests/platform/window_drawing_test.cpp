// A back buffer presented whole into its window, one pixel for one, is drawn in the window's
// own framebuffer from its next full clear on, so that presenting needs no copy. Whatever
// needs the back buffer as a store of its own must still find it so: these tests bring a back
// buffer into the window and then do each such thing, checking both the pictures and that
// the window path really was taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32_gdi.h"
#include "tests/support/device_fixture.h"

using namespace test_support;
using platform_testing::DrawnInWindow;
using platform_testing::Picture;

namespace {

constexpr uint32_t kRed = 0xFFCC2020, kBlue = 0xFF2040CC, kGreen = 0xFF20CC40, kWhite = 0xFFFFFFFF;

// The windowed start-up the program makes, with the 32-bit Z buffer it picks.
class WindowDrawingTest : public RenderWindowTest {
 public:
  void SetUp() override {
    RenderWindowTest::SetUp();
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(TestHwnd(), DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 pd = Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
    back = MakeTarget();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
    DDSURFACEDESC2 zd = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                             DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, DWORD(width), DWORD(height));
    zd.ddpfPixelFormat.dwSize = sizeof zd.ddpfPixelFormat;
    zd.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER | DDPF_STENCILBUFFER;
    zd.ddpfPixelFormat.dwZBufferBitDepth = 32;
    zd.ddpfPixelFormat.dwStencilBitDepth = 8;
    zd.ddpfPixelFormat.dwZBitMask = 0xFFFFFF00;
    zd.ddpfPixelFormat.dwStencilBitMask = 0xFF;
    ASSERT_EQ(dd->CreateSurface(&zd, &zbuffer, nullptr), DD_OK);
    ASSERT_EQ(back->AddAttachedSurface(zbuffer), DD_OK);
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), DD_OK);
    platform_testing::CapturePresents(true);
  }
  void TearDown() override {
    for (IUnknown* object : std::vector<IUnknown*>{device, other, back, zbuffer, primary, d3d, dd})
      if (object) object->Release();
    RenderWindowTest::TearDown();
  }

  IDirectDrawSurface7* MakeTarget() {
    DDSURFACEDESC2 bd = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE,
                             DWORD(width), DWORD(height));
    IDirectDrawSurface7* target = nullptr;
    return dd->CreateSurface(&bd, &target, nullptr) == DD_OK ? target : nullptr;
  }
  // The program's frame: a clear of the whole target, colour and depth.
  void ClearWhole(uint32_t colour) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
  }
  // A clear of a rectangle only: a draw that keeps the rest of the picture.
  void ClearRect(LONG x1, LONG y1, LONG x2, LONG y2, uint32_t colour) {
    D3DRECT r{x1, y1, x2, y2};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
  }
  void Present(IDirectDrawSurface7* source, RECT* source_rect = nullptr) {
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(window, &screen));
    ASSERT_EQ(primary->Blt(&screen, source, source_rect, 0, nullptr), DD_OK);
  }
  // Two frames: the first present shows the target whole, the next clear moves it in.
  void BringIntoWindow(uint32_t colour) {
    ClearWhole(colour);
    Present(back);
    ClearWhole(colour);
    ASSERT_TRUE(DrawnInWindow(back));
  }

  int Width() const { return width; }

  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  IDirectDrawSurface7* other = nullptr;
  IDirectDrawSurface7* zbuffer = nullptr;
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
};

TEST_F(WindowDrawingTest, FramesClearedAndPresentedWholeAreDrawnInTheWindow) {
  ClearWhole(kRed);
  EXPECT_FALSE(DrawnInWindow(back));  // never presented yet: no window to draw in
  Present(back);
  for (uint32_t colour : {kBlue, kGreen}) {
    ClearWhole(colour);
    ClearRect(8, 8, 16, 16, kWhite);
    ASSERT_TRUE(DrawnInWindow(back));
    // Read before its present, the back buffer holds the frame being drawn.
    Picture drawn = platform_testing::ReadSurface(back);
    ASSERT_EQ(drawn.width, width);
    EXPECT_TRUE(NearArgb(drawn.Argb(0, 0), colour, 0));
    EXPECT_TRUE(NearArgb(drawn.Argb(10, 10), kWhite, 0));
    Present(back);
    Picture shown = platform_testing::LastPresentedPicture();
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
    EXPECT_TRUE(NearArgb(shown.Argb(0, 0), colour, 0));
    EXPECT_TRUE(NearArgb(shown.Argb(width - 1, height - 1), colour, 0));
    EXPECT_TRUE(NearArgb(shown.Argb(10, 10), kWhite, 0));
    EXPECT_TRUE(DrawnInWindow(back));
  }
}

TEST_F(WindowDrawingTest, OnlyAClearOfEveryPlaneOfTheWholeTargetMovesItIn) {
  ClearWhole(kRed);
  Present(back);
  ClearRect(0, 0, width / 2, height, kBlue);
  EXPECT_FALSE(DrawnInWindow(back));
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  EXPECT_FALSE(DrawnInWindow(back));  // the Z buffer keeps what it held
  D3DVIEWPORT7 half{0, 0, DWORD(width / 2), DWORD(height), 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&half), D3D_OK);
  ClearWhole(kBlue);
  EXPECT_FALSE(DrawnInWindow(back));
  D3DVIEWPORT7 all{0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&all), D3D_OK);
  ClearWhole(kBlue);
  EXPECT_TRUE(DrawnInWindow(back));
}

// Each way of using the back buffer as a store of its own, done on a back buffer drawn in the
// window (red, with a white square at 8..16 when `square`): what the picture must then show.
struct StoreCase {
  std::string name;
  std::function<void(WindowDrawingTest&)> act;
  // The pixel (4, 4) and the square's (10, 10) of the next picture presented whole.
  uint32_t corner;
  uint32_t square;
};

class WindowDrawingStoreTest : public WindowDrawingTest, public ::testing::WithParamInterface<int> {};

DDSURFACEDESC2 LockDesc() { return Desc(0, 0); }

const std::vector<StoreCase>& StoreCases() {
  static const std::vector<StoreCase> cases = {
      {"LockAndWrite",
       [](WindowDrawingTest& t) {
         DDSURFACEDESC2 lock = LockDesc();
         ASSERT_EQ(t.back->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
         auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.lpSurface) + 10 * lock.lPitch);
         EXPECT_EQ(row[10] | 0xFF000000u, kWhite);  // the frame drawn in the window
         row[10] = kGreen;
         ASSERT_EQ(t.back->Unlock(nullptr), DD_OK);
         t.Present(t.back);
       },
       kRed, kGreen},
      {"ColourFill",
       [](WindowDrawingTest& t) {
         DDBLTFX fx{};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = kBlue;
         RECT r{8, 8, 16, 16};
         ASSERT_EQ(t.back->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
         t.Present(t.back);
       },
       kRed, kBlue},
      {"ReadAfterThePresent",
       [](WindowDrawingTest& t) {
         t.Present(t.back);
         Picture read = platform_testing::ReadSurface(t.back);
         ASSERT_EQ(read.width, t.Width());
         EXPECT_TRUE(NearArgb(read.Argb(4, 4), kRed, 0));
         EXPECT_TRUE(NearArgb(read.Argb(10, 10), kWhite, 0));
         t.Present(t.back);
       },
       kRed, kWhite},
      {"DrawOnAfterThePresent",
       [](WindowDrawingTest& t) {
         t.Present(t.back);
         t.ClearRect(0, 0, 8, 8, kGreen);
         t.Present(t.back);
       },
       kGreen, kWhite},
      {"CopyIntoAnotherTarget",
       [](WindowDrawingTest& t) {
         t.other = t.MakeTarget();
         ASSERT_NE(t.other, nullptr);
         ASSERT_EQ(t.other->Blt(nullptr, t.back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
         Picture copy = platform_testing::ReadSurface(t.other);
         ASSERT_EQ(copy.width, t.Width());
         EXPECT_TRUE(NearArgb(copy.Argb(4, 4), kRed, 0));
         EXPECT_TRUE(NearArgb(copy.Argb(10, 10), kWhite, 0));
         t.Present(t.back);
       },
       kRed, kWhite},
      {"CopyFromAnotherTarget",
       [](WindowDrawingTest& t) {
         t.other = t.MakeTarget();
         ASSERT_NE(t.other, nullptr);
         DDBLTFX fx{};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = kGreen;
         ASSERT_EQ(t.other->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
         RECT r{8, 8, 16, 16};
         ASSERT_EQ(t.back->Blt(&r, t.other, &r, DDBLT_WAIT, nullptr), DD_OK);
         t.Present(t.back);
       },
       kRed, kGreen},
      {"PresentOfAPart",
       [](WindowDrawingTest& t) {
         RECT part{8, 8, 16, 16};
         t.Present(t.back, &part);  // the square stretched over the window
         Picture shown = platform_testing::LastPresentedPicture();
         ASSERT_EQ(shown.width, t.Width());
         EXPECT_TRUE(NearArgb(shown.Argb(4, 4), kWhite, 0));
         t.Present(t.back);
       },
       kRed, kWhite},
  };
  return cases;
}

TEST_P(WindowDrawingStoreTest, TheBackBufferGetsAStoreOfItsOwnAndKeepsItsPicture) {
  const StoreCase& c = StoreCases()[size_t(GetParam())];
  BringIntoWindow(kRed);
  ClearRect(8, 8, 16, 16, kWhite);
  c.act(*this);
  if (HasFatalFailure()) return;
  Picture shown = platform_testing::LastPresentedPicture();
  ASSERT_EQ(shown.width, width);
  EXPECT_TRUE(NearArgb(shown.Argb(4, 4), c.corner, 0));
  EXPECT_TRUE(NearArgb(shown.Argb(10, 10), c.square, 0));
  EXPECT_TRUE(NearArgb(shown.Argb(width - 1, height - 1), kRed, 0));
  // For good: a later full clear leaves it in its own store.
  ClearWhole(kBlue);
  EXPECT_FALSE(DrawnInWindow(back));
  Present(back);
  EXPECT_TRUE(NearArgb(platform_testing::LastPresentedPicture().Argb(10, 10), kBlue, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowDrawingStoreTest, ::testing::Range(0, int(StoreCases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return StoreCases()[size_t(info.param)].name;
                         });

TEST_F(WindowDrawingTest, ATargetShownAgainAfterAnotherStillShowsItsOwnPicture) {
  BringIntoWindow(kRed);
  Present(back);
  other = MakeTarget();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(device->SetRenderTarget(other, 0), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  Present(other);  // covers the window the back buffer was drawn in
  EXPECT_TRUE(NearArgb(platform_testing::LastPresentedPicture().Argb(4, 4), kBlue, 0));
  EXPECT_FALSE(DrawnInWindow(back));
  Present(back);
  EXPECT_TRUE(NearArgb(platform_testing::LastPresentedPicture().Argb(4, 4), kRed, 0));
}

}  // namespace
