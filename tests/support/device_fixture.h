// The engine fixture's lowest part, for the tests of the platform layer and of the device
// objects: the DirectDraw/Direct3D objects a windowed start-up makes, made straight through
// the layer without the engine, in a window of the test's own: a windowed primary surface,
// an off-screen back buffer with a Z buffer, and a device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/win32_error.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"

namespace test_support {

inline DDSURFACEDESC2 Desc(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  d.dwFlags = flags;
  d.ddsCaps.dwCaps = caps;
  d.dwWidth = width;
  d.dwHeight = height;
  return d;
}

// 32-bit colour with alpha, A R G B from the high byte down: the textures' usual format.
inline DDPIXELFORMAT Argb8888() {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
  f.dwRGBBitCount = 32;
  f.dwRBitMask = 0xFF0000;
  f.dwGBitMask = 0xFF00;
  f.dwBBitMask = 0xFF;
  f.dwRGBAlphaBitMask = 0xFF000000u;
  return f;
}

// A 1 x 1 texture of one colour, and a new colour for one (written through a lock).
inline void FillTexel(IDirectDrawSurface7* texture, uint32_t argb) {
  DDSURFACEDESC2 lock = Desc(0, 0);
  ASSERT_EQ(texture->Lock(nullptr, &lock, DDLOCK_WRITEONLY, nullptr), DD_OK);
  std::memcpy(lock.lpSurface, &argb, 4);
  ASSERT_EQ(texture->Unlock(nullptr), DD_OK);
}

inline IDirectDrawSurface7* TexelTexture(IDirectDraw7* dd, uint32_t argb) {
  DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, 1, 1);
  d.ddpfPixelFormat = Argb8888();
  IDirectDrawSurface7* t = nullptr;
  EXPECT_EQ(dd->CreateSurface(&d, &t, nullptr), DD_OK);
  if (t) FillTexel(t, argb);
  return t;
}

// A vertex as the GUI draws it: a position, a colour and one texture coordinate.
struct GuiVertex {
  float x, y, z;
  DWORD diffuse;
  float u, v;
};
constexpr DWORD kGuiFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// Pixel coordinates of the back buffer, y up from the bottom edge, z 0..1.
inline D3DMATRIX PixelProjection(int w, int h) {
  D3DMATRIX m = IdentityMatrix();
  m._11 = 2.0f / float(w);
  m._22 = 2.0f / float(h);
  m._41 = -1;
  m._42 = -1;
  return m;
}

// Flat drawing in those coordinates: world and view identity, no lighting, culling or Z
// test.
inline void DrawInPixels(IDirect3DDevice7* device, int w, int h) {
  D3DMATRIX id = IdentityMatrix(), proj = PixelProjection(w, h);
  device->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
  device->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
  device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
}

inline LRESULT CALLBACK RenderTestProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcA(hwnd, message, w, l);
}

// The test's window: a hidden pop-up of the given client size, the way the program's window
// starts.
class RenderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &RenderTestProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "RenderTest";
    ASSERT_TRUE(RegisterClassExA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    window = CreateWindowExA(0, "RenderTest", "render test", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    platform_testing::ResetRenderTesting();
    DestroyWindow(window);
  }

  HWND TestHwnd() const { return window; }

  HWND window = nullptr;
  int width = 64;
  int height = 48;
};

// The objects a windowed engine start-up makes.
class WindowedDeviceTest : public RenderWindowTest {
 protected:
  void SetUp() override {
    RenderWindowTest::SetUp();
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(TestHwnd(), DDSCL_NORMAL | DDSCL_FPUSETUP), DD_OK);
    DDSURFACEDESC2 pd = Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
    ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
    DDSURFACEDESC2 bd = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE,
                             DWORD(width), DWORD(height));
    ASSERT_EQ(dd->CreateSurface(&bd, &back, nullptr), DD_OK);
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
    DDSURFACEDESC2 zd = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                             DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, DWORD(width), DWORD(height));
    zd.ddpfPixelFormat.dwSize = sizeof zd.ddpfPixelFormat;
    zd.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    zd.ddpfPixelFormat.dwZBufferBitDepth = 16;
    zd.ddpfPixelFormat.dwZBitMask = 0xFFFF;
    ASSERT_EQ(dd->CreateSurface(&zd, &zbuffer, nullptr), DD_OK);
    ASSERT_EQ(back->AddAttachedSurface(zbuffer), DD_OK);
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), DD_OK);
  }
  void TearDown() override {
    ReleaseAll();
    RenderWindowTest::TearDown();
  }
  // Releases in the engine's order; returns the device's and DirectDraw's last counts.
  std::pair<ULONG, ULONG> ReleaseAll() {
    ULONG device_left = 0, dd_left = 0;
    if (device) device_left = device->Release();
    if (back) back->Release();
    if (zbuffer) zbuffer->Release();
    if (primary) primary->Release();
    if (d3d) d3d->Release();
    if (dd) dd_left = dd->Release();
    device = nullptr;
    back = zbuffer = primary = nullptr;
    d3d = nullptr;
    dd = nullptr;
    return {device_left, dd_left};
  }

  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  IDirectDrawSurface7* zbuffer = nullptr;
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
};

// The same objects with presents paced to a quick refresh and captured, drawing flat in
// pixels. Without the Z buffer (with_z_buffer false, the default) the back buffer is drawn
// in the window itself, as the game's is; with it, in a store of its own.
class PacedDeviceTest : public WindowedDeviceTest {
 protected:
  void SetUp() override {
    platform_testing::FakeDisplay display = platform_testing::CurrentDisplay();
    display.desktop.refresh = 500;  // 2 ms a refresh: paced, but quick
    platform_testing::SetFakeDisplay(display);
    WindowedDeviceTest::SetUp();
    if (!with_z_buffer) {
      ASSERT_EQ(back->DeleteAttachedSurface(0, zbuffer), DD_OK);
      device->Release();
      ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), DD_OK);
    }
    platform_testing::PacePresents(true);
    platform_testing::CapturePresents(true);
    DrawInPixels(device, width, height);
  }
  void TearDown() override {
    platform_testing::RestoreMultimediaTime();
    WindowedDeviceTest::TearDown();
  }

  bool with_z_buffer = false;
};

// 0xAARRGGBB channels within tolerance.
inline ::testing::AssertionResult NearArgb(uint32_t actual, uint32_t expected, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
