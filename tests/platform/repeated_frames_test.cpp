// Paced frames that show the picture already on screen are neither drawn again nor
// presented again; anything that changes the picture, or what the window shows, presents
// again. Presents are counted through the render hooks, which see every swap.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/testing/mmsystem.h"
#include "platform/testing/window.h"
#include "platform/win32_window.h"
#include "tests/support/device_fixture.h"

using namespace test_support;
using platform_testing::Picture;

namespace {

class RepeatedFrameTest : public PacedDeviceTest {
 public:
  // The cases' lambdas reach in.
  using PacedDeviceTest::dd;
  using PacedDeviceTest::device;
  using PacedDeviceTest::window;

  void SetUp() override {
    PacedDeviceTest::SetUp();
    // Enabled, this blend keeps what is under the quad.
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    texture = MakeTexture(0xFF00FF00);
    device->SetTexture(0, texture);
    // Frames are compared from the first paced present on.
    Present();
  }
  void TearDown() override {
    if (device) device->SetTexture(0, nullptr);
    if (texture) texture->Release();
    PacedDeviceTest::TearDown();
  }

  IDirectDrawSurface7* MakeTexture(uint32_t argb) { return TexelTexture(dd, argb); }

  // The left half of the target, textured (white vertices take the texture's colour).
  void Quad(DWORD colour = 0xFFFFFFFF, float x1 = 32) {
    GuiVertex v[4] = {{0, 0, 0.5f, colour, 0, 1},
                      {0, 48, 0.5f, colour, 0, 0},
                      {x1, 0, 0.5f, colour, 1, 1},
                      {x1, 48, 0.5f, colour, 1, 0}};
    WORD strip[4] = {0, 1, 2, 3};
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, kGuiFvf, v, 4, strip, 4, 0), D3D_OK);
  }
  void Draw() {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    Quad();
  }
  // A frame as the engine makes it: drawn, then presented after the wait for the blank.
  void Present(bool vsync = true) {
    if (vsync) {
      ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    }
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(window, &screen));
    ASSERT_EQ(primary->Blt(&screen, back, nullptr, 0, nullptr), DD_OK);
  }
  // Draws and presents frames; how many of them were presented.
  int Frames(int count, bool vsync = true) {
    int before = platform_testing::PresentCount();
    for (int i = 0; i < count; ++i) {
      Draw();
      Present(vsync);
    }
    return platform_testing::PresentCount() - before;
  }
  static void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  uint32_t Shown(int x, int y) { return platform_testing::LastPresentedPicture().Argb(x, y); }
  uint32_t LockedPixel(int x, int y) {
    DDSURFACEDESC2 lock = Desc(0, 0);
    EXPECT_EQ(back->Lock(nullptr, &lock, DDLOCK_READONLY, nullptr), DD_OK);
    uint32_t argb = 0;
    std::memcpy(&argb, static_cast<const uint8_t*>(lock.lpSurface) + y * lock.lPitch + x * 4, 4);
    EXPECT_EQ(back->Unlock(nullptr), DD_OK);
    return argb | 0xFF000000u;
  }

  IDirectDrawSurface7* texture = nullptr;
};

// The back buffer with a Z buffer the window's framebuffer does not have: drawn in a store
// of its own and copied into the window at each present.
class RepeatedFrameOwnStoreTest : public RepeatedFrameTest {
 protected:
  void SetUp() override {
    with_z_buffer = true;
    RepeatedFrameTest::SetUp();
  }
};

TEST_F(RepeatedFrameTest, AFrameLikeTheLastPresentedIsLeftOut) {
  EXPECT_EQ(Frames(1), 1);
  EXPECT_TRUE(platform_testing::DrawnInWindow(back));
  EXPECT_EQ(Frames(6), 0);
  EXPECT_TRUE(NearArgb(Shown(10, 20), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(Shown(50, 20), 0xFF000080u));
}

TEST_F(RepeatedFrameOwnStoreTest, AFrameLikeTheLastPresentedIsLeftOut) {
  EXPECT_EQ(Frames(1), 1);
  EXPECT_FALSE(platform_testing::DrawnInWindow(back));
  EXPECT_EQ(Frames(6), 0);
  EXPECT_EQ(Frames(1, false), 1);  // presented without the wait: shown at once
}

// A draw reads only the vertices its indices reach: the rest of the array (text passes its
// whole buffer) may hold anything from frame to frame without making the frame new.
TEST_F(RepeatedFrameTest, VerticesNoIndexReachesLeaveTheFrameAlike) {
  auto frame = [&](float spare, DWORD used_colour) {
    GuiVertex v[6] = {{0, 0, 0.5f, used_colour, 0, 1},          {0, 48, 0.5f, used_colour, 0, 0},
                      {32, 0, 0.5f, used_colour, 1, 1},         {32, 48, 0.5f, used_colour, 1, 0},
                      {spare, spare, 0.5f, DWORD(spare), 0, 0}, {64, spare, 0.5f, 0xFFFF0000, 1, 1}};
    WORD strip[4] = {0, 1, 2, 3};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, kGuiFvf, v, 6, strip, 4, 0), D3D_OK);
    Present();
  };
  int before = platform_testing::PresentCount();
  for (int i = 0; i < 4; ++i) frame(float(i), 0xFFFFFFFF);
  EXPECT_EQ(platform_testing::PresentCount() - before, 1);
  frame(9, 0xFF000000);  // a vertex the strip uses
  EXPECT_EQ(platform_testing::PresentCount() - before, 2);
  EXPECT_TRUE(NearArgb(Shown(10, 20), 0xFF000000u));
  EXPECT_TRUE(NearArgb(Shown(50, 20), 0xFF000080u));
}

// A picture that changes every frame, back and forth, is presented every frame.
TEST_F(RepeatedFrameTest, FramesThatKeepChangingAreAllPresented) {
  int before = platform_testing::PresentCount();
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    Quad(i % 2 ? 0xFFFFFFFF : 0xFF000000);
    Present();
    EXPECT_TRUE(NearArgb(Shown(10, 20), i % 2 ? 0xFF00FF00u : 0xFF000000u));
  }
  EXPECT_EQ(platform_testing::PresentCount() - before, 6);
}

// After two alike frames, one that differs is presented with its own picture.
struct ChangeCase {
  const char* name;
  std::function<void(RepeatedFrameTest&)> change;  // before the frame
  std::function<void(RepeatedFrameTest&)> draw;    // the frame's drawing, when not the usual
  uint32_t left;                                   // expected at the left half
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RepeatedFrameChangeTest : public RepeatedFrameTest, public ::testing::WithParamInterface<ChangeCase> {
 public:
  void ReplaceTexture(uint32_t argb) {
    device->SetTexture(0, nullptr);
    const void* old = texture;
    texture->Release();
    // Where the old one was, where the allocator gives that place again (not under the
    // address sanitizer, which holds freed memory back).
    std::vector<IDirectDrawSurface7*> made;
    for (int i = 0; i < 64 && (made.empty() || static_cast<const void*>(made.back()) != old); ++i)
      made.push_back(MakeTexture(argb));
    texture = static_cast<const void*>(made.back()) == old ? made.back() : made.front();
    for (IDirectDrawSurface7* t : made)
      if (t != texture) t->Release();
    device->SetTexture(0, texture);
  }
  void DrawWithVertexColour(DWORD colour) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    Quad(colour);
  }
};

TEST_P(RepeatedFrameChangeTest, AChangedFrameIsPresentedWithItsPicture) {
  const ChangeCase& c = GetParam();
  ASSERT_EQ(Frames(4), 1);
  // Made after a frame's drawing, the change shows from the next frame on.
  Draw();
  if (c.change) c.change(*this);
  Present();
  int before = platform_testing::PresentCount();
  if (c.draw) c.draw(*this);
  else Draw();
  Present();
  EXPECT_EQ(platform_testing::PresentCount() - before, 1);
  EXPECT_TRUE(NearArgb(Shown(10, 20), c.left));
  EXPECT_TRUE(NearArgb(Shown(50, 20), 0xFF000080u));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RepeatedFrameChangeTest,
    ::testing::Values(
        ChangeCase{"GuiVertex", nullptr,
                   [](RepeatedFrameTest& t) {
                     static_cast<RepeatedFrameChangeTest&>(t).DrawWithVertexColour(0xFFFF00FF);  // green x magenta
                   },
                   0xFF000000u},
        ChangeCase{"RenderState",
                   [](RepeatedFrameTest& t) {
                     static_cast<RepeatedFrameChangeTest&>(t).device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE,
                                                                                     TRUE);
                   },
                   nullptr, 0xFF000080u},
        ChangeCase{"TextureContents", [](RepeatedFrameTest& t) { FillTexel(t.texture, 0xFFFF0000); }, nullptr,
                   0xFFFF0000u},
        ChangeCase{"NewTexture",
                   [](RepeatedFrameTest& t) { static_cast<RepeatedFrameChangeTest&>(t).ReplaceTexture(0xFFFFFF00); },
                   nullptr, 0xFFFFFF00u}),
    [](const auto& info) { return std::string(info.param.name); });

// What spoils the window's picture, or the surfaces, presents the next frame again.
struct DisturbCase {
  const char* name;
  std::function<void(RepeatedFrameTest&)> disturb;
};

void PrintTo(const DisturbCase& c, std::ostream* os) { *os << c.name; }

class RepeatedFrameDisturbTest : public RepeatedFrameTest, public ::testing::WithParamInterface<DisturbCase> {};

TEST_P(RepeatedFrameDisturbTest, TheNextFrameIsPresentedAgain) {
  ASSERT_EQ(Frames(4), 1);
  GetParam().disturb(*this);
  EXPECT_EQ(Frames(1), 1);
  EXPECT_TRUE(NearArgb(Shown(10, 20), 0xFF00FF00u));
  EXPECT_EQ(Frames(1), 1);  // and a frame is presented once more before one like it is left out
  EXPECT_EQ(Frames(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Disturbances, RepeatedFrameDisturbTest,
                         ::testing::Values(DisturbCase{"Expose",
                                                       [](RepeatedFrameTest& t) {
                                                         platform_testing::PushExposed(t.window);
                                                         RepeatedFrameTest::PumpMessages();
                                                       }},
                                           DisturbCase{"Resize",
                                                       [](RepeatedFrameTest& t) {
                                                         platform_testing::PushUserResize(t.window, 80, 60);
                                                         RepeatedFrameTest::PumpMessages();
                                                       }},
                                           DisturbCase{"DeviceLoss",
                                                       [](RepeatedFrameTest& t) {
                                                         platform_testing::LoseDevice();
                                                         EXPECT_NE(t.dd->TestCooperativeLevel(), DD_OK);
                                                         ASSERT_EQ(t.dd->TestCooperativeLevel(), DD_OK);
                                                         ASSERT_EQ(t.dd->RestoreAllSurfaces(), DD_OK);
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepeatedFrameTest, ALockAfterALeftOutFrameReadsItsPicture) {
  ASSERT_EQ(Frames(4), 1);
  EXPECT_TRUE(NearArgb(LockedPixel(10, 20), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(LockedPixel(50, 20), 0xFF000080u));
}

// The picture left out is drawn with the texture as it was then.
TEST_F(RepeatedFrameTest, ALockAfterALeftOutFrameAndATextureWriteReadsThePictureShown) {
  ASSERT_EQ(Frames(4), 1);
  FillTexel(texture, 0xFFFF0000);
  EXPECT_TRUE(NearArgb(LockedPixel(10, 20), 0xFF00FF00u));
}

TEST_F(RepeatedFrameOwnStoreTest, ALockAfterALeftOutFrameReadsItsPicture) {
  ASSERT_EQ(Frames(4), 1);
  EXPECT_TRUE(NearArgb(LockedPixel(10, 20), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(LockedPixel(50, 20), 0xFF000080u));
}

// Within a frame that is being held back, what needs the pixels or changes a texture sees
// the frame's drawing so far, drawn with the texture as it was.
TEST_F(RepeatedFrameTest, ALockWithinAHeldBackFrameReadsWhatWasDrawnSoFar) {
  ASSERT_EQ(Frames(4), 1);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF800000, 1.0f, 0), D3D_OK);
  EXPECT_TRUE(NearArgb(LockedPixel(50, 20), 0xFF800000u));
  Quad();
  Present();
  EXPECT_TRUE(NearArgb(Shown(10, 20), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(Shown(50, 20), 0xFF800000u));
}

TEST_F(RepeatedFrameTest, ATextureWrittenWithinAHeldBackFrameKeepsItsOldContentsForTheEarlierDraws) {
  ASSERT_EQ(Frames(4), 1);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
  Quad(0xFFFFFFFF, 16);
  FillTexel(texture, 0xFFFF0000);
  GuiVertex v[4] = {{16, 0, 0.5f, 0xFFFFFFFF, 0, 1},
                    {16, 48, 0.5f, 0xFFFFFFFF, 0, 0},
                    {32, 0, 0.5f, 0xFFFFFFFF, 1, 1},
                    {32, 48, 0.5f, 0xFFFFFFFF, 1, 0}};
  WORD strip[4] = {0, 1, 2, 3};
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, kGuiFvf, v, 4, strip, 4, 0), D3D_OK);
  Present();
  EXPECT_TRUE(NearArgb(Shown(8, 20), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(Shown(24, 20), 0xFFFF0000u));
}

// Frames stepped with a held clock, and frames presented without waiting for the blank, are
// all presented.
struct UnpacedCase {
  const char* name;
  bool held_clock;
  bool vsync;
};

void PrintTo(const UnpacedCase& c, std::ostream* os) { *os << c.name; }

class UnpacedFrameTest : public RepeatedFrameTest, public ::testing::WithParamInterface<UnpacedCase> {};

TEST_P(UnpacedFrameTest, EveryFrameIsPresented) {
  const UnpacedCase& c = GetParam();
  if (c.held_clock) platform_testing::OverrideMultimediaTime(1000000);
  EXPECT_EQ(Frames(6, c.vsync), 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnpacedFrameTest,
                         ::testing::Values(UnpacedCase{"HeldClock", true, true}, UnpacedCase{"NoVsync", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
