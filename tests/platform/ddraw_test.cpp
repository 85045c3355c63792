// The DirectDraw side of the render layer: enumeration, object counts, surfaces, loss and
// presenting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32_gdi.h"
#include "tests/support/device_fixture.h"

using namespace test_support;
using platform_testing::Picture;

namespace {

// A copied record of one enumerated driver. The description is a std::string so that the text
// stays usable after the callback has returned, and the GUID is reduced to whether there was one,
// because a null GUID is how DirectDraw reports the primary display driver.
struct Driver {
  bool has_guid;
  std::string description;
};

// The context pointer must be the vector that the caller handed to the enumeration. Returning TRUE
// asks for the next driver, so the length of the vector afterwards is the number of drivers
// reported.
BOOL CollectDriver(GUID* guid, LPSTR description, LPSTR, LPVOID context, HMONITOR) {
  static_cast<std::vector<Driver>*>(context)->push_back({guid != nullptr, description});
  return TRUE;
}

// Copies the whole descriptor, since the pointer is only good for the duration of the callback,
// and asks for the next mode. The context must be a vector of DDSURFACEDESC2.
HRESULT CollectMode(LPDDSURFACEDESC2 desc, LPVOID context) {
  static_cast<std::vector<DDSURFACEDESC2>*>(context)->push_back(*desc);
  return DDENUMRET_OK;
}

// Same scheme as CollectMode, for Direct3D devices. The order of the calls is kept in the vector,
// and the driver test relies on it by looking at entries 0 and 1.
HRESULT CollectDevice(LPSTR, LPSTR, LPD3DDEVICEDESC7 desc, LPVOID context) {
  static_cast<std::vector<D3DDEVICEDESC7>*>(context)->push_back(*desc);
  return D3DENUMRET_OK;
}

TEST_F(RenderWindowTest, ReportsOnePrimaryDriverWithAHardwareAndASoftwareDevice) {
  std::vector<Driver> drivers;
  ASSERT_EQ(DirectDrawEnumerateExA(CollectDriver, &drivers, 7), DD_OK);
  ASSERT_EQ(drivers.size(), 1u);
  EXPECT_FALSE(drivers[0].has_guid);

  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  DDCAPS hw, hel;
  // The caller states the structure size before GetCaps; the other fields of both structures are
  // left uninitialised here and mean nothing until the call has succeeded.
  hw.dwSize = hel.dwSize = sizeof(DDCAPS);
  ASSERT_EQ(dd->GetCaps(&hw, &hel), DD_OK);
  EXPECT_TRUE(hw.dwCaps2 & DDCAPS2_CANRENDERWINDOWED);

  std::vector<DDSURFACEDESC2> modes;
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &modes, CollectMode), DD_OK);
  ASSERT_FALSE(modes.empty());
  // Each listed mode has to be 32 bits deep, so a caller that picks any entry gets a true colour
  // mode.
  for (const DDSURFACEDESC2& m : modes) EXPECT_EQ(m.ddpfPixelFormat.dwRGBBitCount, 32u);

  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
  std::vector<D3DDEVICEDESC7> devices;
  ASSERT_EQ(d3d->EnumDevices(CollectDevice, &devices), D3D_OK);
  ASSERT_EQ(devices.size(), 2u);
  // The order is part of the check: the transform-and-lighting hardware device comes first and the
  // software one second, told apart by the hardware rasterisation bit. The second must not carry
  // the reference rasteriser's GUID either.
  EXPECT_TRUE(devices[0].deviceGUID == IID_IDirect3DTnLHalDevice);
  EXPECT_TRUE(devices[0].dwDevCaps & D3DDEVCAPS_HWRASTERIZATION);
  EXPECT_FALSE(devices[1].dwDevCaps & D3DDEVCAPS_HWRASTERIZATION);
  EXPECT_FALSE(devices[1].deviceGUID == IID_IDirect3DRefDevice);
  for (const D3DDEVICEDESC7& d : devices) {
    EXPECT_TRUE(d.dwDeviceRenderBitDepth & DDBD_32);
    EXPECT_GE(d.wMaxSimultaneousTextures, 2);
    EXPECT_GE(d.dwMaxTextureWidth, 1024u);
  }
  // The Direct3D interface came from QueryInterface on the DirectDraw object, so it is given back
  // first. Both calls must return 0, which shows that neither enumeration left a reference behind.
  EXPECT_EQ(d3d->Release(), 0u);
  EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(RenderWindowTest, DesktopDepthOfATrueColourScreenIs32) {
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
  ReleaseDC(nullptr, dc);
  DEVMODEA mode{};
  // EnumDisplaySettingsA expects the caller to fill in dmSize, so it is set after the structure
  // has been zeroed.
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(int(mode.dmPelsWidth), GetDeviceCaps(dc, HORZRES));
}

TEST_F(WindowedDeviceTest, CountsReachZeroWhenReleasedInTheEnginesOrder) {
  auto [device_left, dd_left] = ReleaseAll();
  EXPECT_EQ(device_left, 0u);
  EXPECT_EQ(dd_left, 0u);
  // The two returned counts speak for the device and DirectDraw alone. The layer's own tally also
  // covers surface chains, so a surface that outlived its owners would show here.
  auto live = platform_testing::CountLiveObjects();
  EXPECT_EQ(live.directdraw, 0);
  EXPECT_EQ(live.surface_chains, 0);
  EXPECT_EQ(live.devices, 0);
}

TEST_F(WindowedDeviceTest, ALeakedSurfaceKeepsDirectDrawReferenced) {
  DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE, 8, 8);
  IDirectDrawSurface7* leaked = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &leaked, nullptr), DD_OK);
  auto [device_left, dd_left] = ReleaseAll();
  EXPECT_EQ(device_left, 0u);
  // A surface holds a reference on the DirectDraw object that made it, so one unreleased surface
  // leaves a count of exactly 1. Releasing that surface drops the last reference, and the object
  // disappears with it, as the live count of 0 confirms.
  EXPECT_EQ(dd_left, 1u);
  EXPECT_EQ(leaked->Release(), 0u);
  EXPECT_EQ(platform_testing::CountLiveObjects().directdraw, 0);
}

TEST_F(WindowedDeviceTest, TexturesBoundToTheDeviceAreReleasedWithIt) {
  DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE, 8, 8);
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &texture, nullptr), DD_OK);
  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  // Creation gives a count of 1 and SetTexture raises it to 2, so the caller's Release returns 1.
  // From here on the test must not release the texture again; if the device failed to let go of
  // it, dd_left below would be 1 instead of 0.
  EXPECT_EQ(texture->Release(), 1u);  // the device still holds the surface
  auto [device_left, dd_left] = ReleaseAll();
  EXPECT_EQ(device_left, 0u);
  EXPECT_EQ(dd_left, 0u);
}

TEST_F(WindowedDeviceTest, SurfacesNeedASize) {
  // One dimension at a time is zero, so each is shown to be refused by itself. The output pointer
  // has to remain null after the failure.
  for (auto [w, h] : {std::pair{0u, 8u}, std::pair{8u, 0u}}) {
    DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE, w, h);
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s, nullptr);
  }
  // The fixture already owns a primary surface, which is why a second one is refused even though
  // its description is otherwise acceptable.
  DDSURFACEDESC2 second_primary = Desc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
  IDirectDrawSurface7* s = nullptr;
  EXPECT_EQ(dd->CreateSurface(&second_primary, &s, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
}

TEST_F(WindowedDeviceTest, MipChainRunsDownToOnePixel) {
  DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_MIPMAPCOUNT,
                          DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 64, 16);
  // Seven levels is the full chain for a longest side of 64: 64, 32, 16, 8, 4, 2, 1. The height
  // reaches 1 after four halvings of 16 and stays there, hence the 2 x 1 level before the last.
  d.dwMipMapCount = 7;
  IDirectDrawSurface7* top = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &top, nullptr), DD_OK);
  std::vector<std::pair<DWORD, DWORD>> sizes;
  IDirectDrawSurface7* level = top;
  // The extra reference lets the loop release every level in the same way, the top one included,
  // while top keeps its own reference for the final check.
  level->AddRef();
  for (;;) {
    DDSURFACEDESC2 ld = Desc(0, 0);
    ASSERT_EQ(level->GetSurfaceDesc(&ld), DD_OK);
    sizes.emplace_back(ld.dwWidth, ld.dwHeight);
    DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, {0}};
    IDirectDrawSurface7* next = nullptr;
    HRESULT hr = level->GetAttachedSurface(&caps, &next);
    // The current level is released only after the next has been asked for, because the request is
    // made through it. GetAttachedSurface hands out a reference, so on success next takes over the
    // role of level.
    level->Release();
    // The 1 x 1 level has nothing attached below it, and that failure is the normal way out of the
    // loop. The size list then shows whether the walk ended too early.
    if (FAILED(hr)) break;
    level = next;
  }
  std::vector<std::pair<DWORD, DWORD>> expected = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  EXPECT_EQ(sizes, expected);
  // A count of 0 shows that the walk gave back each reference it took.
  EXPECT_EQ(top->Release(), 0u);
}

TEST_F(WindowedDeviceTest, LockedStagingBlitsIntoATexture) {
  DDSURFACEDESC2 td = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, 4, 2);
  td.ddpfPixelFormat = Argb8888();
  td.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd->CreateSurface(&td, &texture, nullptr), DD_OK);
  // Starting from the texture's description keeps size and pixel format identical, so the blit
  // needs neither scaling nor conversion. Only the placement differs: system memory, without the
  // managed flag.
  DDSURFACEDESC2 sd = td;
  sd.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  sd.ddsCaps.dwCaps2 = 0;
  IDirectDrawSurface7* staging = nullptr;
  ASSERT_EQ(dd->CreateSurface(&sd, &staging, nullptr), DD_OK);

  DDSURFACEDESC2 lock = Desc(0, 0);
  ASSERT_EQ(staging->Lock(nullptr, &lock, 0, nullptr), DD_OK);
  // Four pixels of 4 bytes make a row of 16 bytes, with no padding.
  EXPECT_EQ(lock.lPitch, 16);
  EXPECT_EQ(staging->Lock(nullptr, &lock, 0, nullptr), DDERR_SURFACEBUSY);
  // The refused second Lock was given the same descriptor, so these reads also depend on a failed
  // Lock leaving lpSurface and lPitch as the first one filled them.
  auto* pixels = static_cast<uint8_t*>(lock.lpSurface);
  // Each pixel carries its own index, y * 4 + x, below an alpha of 0x80, and rows are stepped by
  // the pitch in bytes. Pixel (3, 1) becomes 0x80000007, which is the value looked for after the
  // blit; swapped rows or a lost alpha would change it.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(pixels + y * lock.lPitch)[x] = 0x80000000u | (y * 4 + x);
  ASSERT_EQ(staging->Unlock(nullptr), DD_OK);
  // Unlock has to be matched one to one with a successful Lock; the refused Lock above added
  // nothing to undo.
  EXPECT_EQ(staging->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_EQ(texture->Blt(nullptr, staging, nullptr, DDBLT_WAIT, nullptr), DD_OK);

  Picture p = platform_testing::ReadSurface(texture);
  ASSERT_EQ(p.width, 4);
  EXPECT_EQ(p.Argb(3, 1), 0x80000007u);
  EXPECT_EQ(p.Argb(0, 0), 0x80000000u);
  staging->Release();
  texture->Release();
}

// A new surface's memory reads as zero whatever touches it first; only a write that covers
// every byte may skip the zeroing. (Under the sanitisers fresh heap memory is not zero, so
// a missed zeroing shows.)
struct FirstWrite {
  const char* what;
  // Writes into the fresh surface (source holds 0x11223344 everywhere); the pixel expected.
  void (*write)(IDirectDrawSurface7* fresh, IDirectDrawSurface7* source);
  // A function of the position instead of one value, because a partial write is expected to leave
  // zeros outside kPart and its own pixels inside.
  uint32_t (*expected)(int x, int y);
};

// Large enough for kPart to lie clear of every edge, and small enough for a column number to fit
// in the low byte that Pattern gives it.
constexpr int kFreshW = 64, kFreshH = 32;

// The description shared by both table-driven tests. FillLocked takes this size for granted when
// it gets no rectangle, so the two must change together.
DDSURFACEDESC2 FreshDesc() {
  DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                          DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, kFreshW, kFreshH);
  d.ddpfPixelFormat = Argb8888();
  return d;
}

// Locks the surface, writes value(x, y) to each pixel of the rectangle and unlocks. A null rect
// means the whole surface, taken to be kFreshW x kFreshH, so smaller surfaces must not be passed
// that way. A null value makes it a lock and unlock with no writing. The ASSERTs leave this helper
// but not the calling test, which goes on with the failure recorded.
void FillLocked(IDirectDrawSurface7* s, RECT* rect, DWORD flags, uint32_t (*value)(int x, int y)) {
  DDSURFACEDESC2 lock = Desc(0, 0);
  ASSERT_EQ(s->Lock(rect, &lock, flags, nullptr), DD_OK);
  // The locked pointer addresses the top left corner of the rectangle, not of the surface. Writes
  // therefore subtract x0 and y0, while value still receives surface coordinates: with kPart,
  // pixel (8, 4) goes to offset 0.
  const int x0 = rect ? rect->left : 0, y0 = rect ? rect->top : 0;
  const int x1 = rect ? rect->right : kFreshW, y1 = rect ? rect->bottom : kFreshH;
  for (int y = y0; y < y1 && value; ++y)
    for (int x = x0; x < x1; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.lpSurface) + (y - y0) * lock.lPitch)[x - x0] = value(x, y);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// Gives each position its own value, with y from bit 8 up and x in the low byte: (9, 5) becomes
// 0x80000509. The top bit keeps even (0, 0) different from zeroed memory.
uint32_t Pattern(int x, int y) { return 0x80000000u | uint32_t(y << 8 | x); }
// Must describe the same area as kPart: columns 8 to 39 and rows 4 to 19, right and bottom edges
// excluded.
bool InPart(int x, int y) { return x >= 8 && x < 40 && y >= 4 && y < 20; }
// Left, top, right, bottom: an area of 32 x 16 pixels. It is not const because Lock takes a plain
// RECT pointer.
RECT kPart{8, 4, 40, 20};

// The rows pair each kind of first access with what must then be readable. The read lock writes
// nothing and expects zeros throughout, the partial writes expect zeros outside kPart, and the
// whole-surface writes expect no zeros at all. The lambdas capture nothing, which lets them
// convert to plain function pointers.
const FirstWrite kFirstWrites[] = {
    {"a read lock",
     [](IDirectDrawSurface7* f, IDirectDrawSurface7*) { FillLocked(f, &kPart, DDLOCK_READONLY, nullptr); },
     [](int, int) { return 0u; }},
    {"a write-only lock of a part",
     [](IDirectDrawSurface7* f, IDirectDrawSurface7*) { FillLocked(f, &kPart, DDLOCK_WRITEONLY, Pattern); },
     [](int x, int y) { return InPart(x, y) ? Pattern(x, y) : 0u; }},
    {"a write-only lock of all",
     [](IDirectDrawSurface7* f, IDirectDrawSurface7*) { FillLocked(f, nullptr, DDLOCK_WRITEONLY, Pattern); },
     [](int x, int y) { return Pattern(x, y); }},
    {"a blit onto a part",
     [](IDirectDrawSurface7* f, IDirectDrawSurface7* s) {
       // The same rectangle serves both sides, so this is a plain copy with no scaling, and
       // everything around it still has to read as zero.
       RECT r = kPart;
       ASSERT_EQ(f->Blt(&r, s, &r, DDBLT_WAIT, nullptr), DD_OK);
     },
     [](int x, int y) { return InPart(x, y) ? 0x11223344u : 0u; }},
    {"a blit over all",
     [](IDirectDrawSurface7* f, IDirectDrawSurface7* s) {
       ASSERT_EQ(f->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr), DD_OK);
     },
     [](int, int) { return 0x11223344u; }},
    {"a stretching blit over all",
     [](IDirectDrawSurface7* f, IDirectDrawSurface7* s) {
       // Two source pixels are stretched over 64 x 32. The source has one colour throughout, so
       // the result does not depend on how the scaling picks or mixes pixels. The small source
       // rectangle must not be mistaken for a partial write, since the destination is covered
       // completely.
       RECT r{0, 0, 2, 1};
       ASSERT_EQ(f->Blt(nullptr, s, &r, DDBLT_WAIT, nullptr), DD_OK);
     },
     [](int, int) { return 0x11223344u; }},
};

TEST_F(WindowedDeviceTest, NewSurfaceMemoryReadsZeroUntilWritten) {
  DDSURFACEDESC2 sd = FreshDesc();
  for (const FirstWrite& c : kFirstWrites) {
    SCOPED_TRACE(c.what);
    // Both surfaces are made anew for each row, because only the first access to a surface is of
    // interest and a reused one would already have been written.
    IDirectDrawSurface7* source = nullptr;
    IDirectDrawSurface7* fresh = nullptr;
    ASSERT_EQ(dd->CreateSurface(&sd, &source, nullptr), DD_OK);
    FillLocked(source, nullptr, 0, [](int, int) { return 0x11223344u; });
    ASSERT_EQ(dd->CreateSurface(&sd, &fresh, nullptr), DD_OK);
    c.write(fresh, source);
    Picture p = platform_testing::ReadSurface(fresh);
    ASSERT_EQ(p.width, kFreshW);
    // Mismatches are counted and reported once; a check per pixel could print up to 2048 failures
    // for one row.
    int wrong = 0;
    for (int y = 0; y < kFreshH; ++y)
      for (int x = 0; x < kFreshW; ++x) wrong += p.Argb(x, y) != c.expected(x, y);
    EXPECT_EQ(wrong, 0) << "pixels other than expected";
    fresh->Release();
    source->Release();
  }
}

// A copy of one whole surface over another keeps the pixels it copied, whichever of the
// two is written afterwards and however long the other lives.
struct AfterWholeCopy {
  const char* what;
  bool lock_source_during_copy;  // the copy is made while the source is locked for writing
  // What happens after the copy; source and copy both start as 0x11223344 everywhere.
  void (*then)(IDirectDrawSurface7*& source, IDirectDrawSurface7* copy, IDirectDrawSurface7* third);
  // Zero also tells the test to skip reading the source, as its pointer is null by then.
  uint32_t source_after;  // 0: the source is gone
  uint32_t copy_after;
};

// Differs from 0x11223344 in each of its four bytes, so even one byte reaching the wrong surface
// is noticed.
uint32_t Five(int, int) { return 0x55555555u; }

// In each row one surface is overwritten or released while the other keeps 0x11223344. An
// implementation that lets both share one block of memory after the copy has to separate them
// before the write, or both would change together.
const AfterWholeCopy kAfterWholeCopies[] = {
    {"the source written through a lock", false,
     [](IDirectDrawSurface7*& s, IDirectDrawSurface7*, IDirectDrawSurface7*) { FillLocked(s, nullptr, 0, Five); },
     0x55555555u, 0x11223344u},
    {"the source locked write-only whole", false,
     [](IDirectDrawSurface7*& s, IDirectDrawSurface7*, IDirectDrawSurface7*) {
       // Write-only over the whole surface means the old pixels need not be kept for the source,
       // yet the copy must still have them.
       FillLocked(s, nullptr, DDLOCK_WRITEONLY, Five);
     },
     0x55555555u, 0x11223344u},
    {"the copy written through a lock", false,
     [](IDirectDrawSurface7*&, IDirectDrawSurface7* c, IDirectDrawSurface7*) { FillLocked(c, nullptr, 0, Five); },
     0x11223344u, 0x55555555u},
    {"the source filled with a colour", false,
     [](IDirectDrawSurface7*& s, IDirectDrawSurface7*, IDirectDrawSurface7*) {
       // A colour fill has no source surface; the colour travels in the DDBLTFX, whose dwSize the
       // caller sets. The surface is 32-bit ARGB, so the fill value is the pixel value as read
       // back.
       DDBLTFX fx{};
       fx.dwSize = sizeof fx;
       fx.dwFillColor = 0x55555555u;
       ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
     },
     0x55555555u, 0x11223344u},
    {"the copy blitted over whole from a third", false,
     [](IDirectDrawSurface7*&, IDirectDrawSurface7* c, IDirectDrawSurface7* t) {
       ASSERT_EQ(c->Blt(nullptr, t, nullptr, DDBLT_WAIT, nullptr), DD_OK);
     },
     0x11223344u, 0x55555555u},
    {"the source released", false,
     [](IDirectDrawSurface7*& s, IDirectDrawSurface7*, IDirectDrawSurface7*) {
       // The pointer is passed by reference so that it can be cleared here; otherwise the clean-up
       // at the end of the loop would release the source a second time.
       s->Release();
       s = nullptr;
     },
     0u, 0x11223344u},
    {"the source written through the lock open during the copy", true,
     [](IDirectDrawSurface7*& s, IDirectDrawSurface7*, IDirectDrawSurface7*) {
       // The writing has already been done by the test body through the lock taken before the
       // copy. This Lock is expected to be refused, proving the first is still open after the
       // blit, and the Unlock then closes it before the source is read.
       DDSURFACEDESC2 lock = Desc(0, 0);
       ASSERT_EQ(s->Lock(nullptr, &lock, DDLOCK_WRITEONLY, nullptr), DDERR_SURFACEBUSY);
       ASSERT_EQ(s->Unlock(nullptr), DD_OK);
     },
     0x55555555u, 0x11223344u},
};

TEST_F(WindowedDeviceTest, AWholeCopyKeepsItsPixelsWhateverTheOtherSurfaceDoesNext) {
  DDSURFACEDESC2 sd = FreshDesc();
  DDSURFACEDESC2 td = sd;  // the copy is a managed texture, as the engine's are
  td.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  td.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  // Compares every pixel with one value and stops at the first difference. An unexpected width is
  // reported as a mismatch before any pixel is read.
  auto all_are = [](IDirectDrawSurface7* s, uint32_t value) {
    Picture p = platform_testing::ReadSurface(s);
    if (p.width != kFreshW) return false;
    for (int y = 0; y < kFreshH; ++y)
      for (int x = 0; x < kFreshW; ++x)
        if (p.Argb(x, y) != value) return false;
    return true;
  };
  for (const AfterWholeCopy& c : kAfterWholeCopies) {
    SCOPED_TRACE(c.what);
    IDirectDrawSurface7 *source = nullptr, *copy = nullptr, *third = nullptr;
    ASSERT_EQ(dd->CreateSurface(&sd, &source, nullptr), DD_OK);
    ASSERT_EQ(dd->CreateSurface(&td, &copy, nullptr), DD_OK);
    ASSERT_EQ(dd->CreateSurface(&sd, &third, nullptr), DD_OK);
    FillLocked(source, nullptr, 0, [](int, int) { return 0x11223344u; });
    // The third surface holds the overwriting colour, so the row that blits it onto the copy ends
    // with the same values as the rows that write through a lock.
    FillLocked(third, nullptr, 0, Five);
    DDSURFACEDESC2 lock = Desc(0, 0);
    if (c.lock_source_during_copy) {
      // The lock is taken before the copy and deliberately left open, so the blit must accept a
      // locked source.
      ASSERT_EQ(source->Lock(nullptr, &lock, 0, nullptr), DD_OK);
    }
    ASSERT_EQ(copy->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    if (c.lock_source_during_copy) {
      // These writes go through a pointer obtained before the blit, with no further call that
      // could announce them. The copy must already have pixels of its own at this point.
      auto* row = static_cast<uint8_t*>(lock.lpSurface);
      for (int y = 0; y < kFreshH; ++y, row += lock.lPitch)
        for (int x = 0; x < kFreshW; ++x) reinterpret_cast<uint32_t*>(row)[x] = 0x55555555u;
    }
    c.then(source, copy, third);
    if (c.source_after) {
      EXPECT_TRUE(all_are(source, c.source_after)) << "the source";
    }
    EXPECT_TRUE(all_are(copy, c.copy_after)) << "the copy";
    // Null after the row that released the source itself.
    if (source) source->Release();
    copy->Release();
    third->Release();
  }
}

TEST_F(WindowedDeviceTest, LostSurfacesComeBackOnceTheCooperativeLevelReturns) {
  DDSURFACEDESC2 td = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_TEXTURE, 8, 8);
  td.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  IDirectDrawSurface7* managed = nullptr;
  ASSERT_EQ(dd->CreateSurface(&td, &managed, nullptr), DD_OK);

  // The argument matches the two refusals seen below: TestCooperativeLevel fails twice and
  // succeeds at the third call. The back buffer is lost in the meantime but the managed texture is
  // not, and neither a scene nor a blit to the primary can be started.
  platform_testing::LoseDevice(2);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(managed->IsLost(), DD_OK);
  EXPECT_EQ(device->BeginScene(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Blt(nullptr, back, nullptr, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(dd->TestCooperativeLevel(), DD_OK);
  // Restoring comes after the cooperative level has reported DD_OK. Only then is the back buffer
  // checked as usable and a scene opened, which EndScene closes again for the fixture's clean-up.
  EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  managed->Release();
}

TEST_F(WindowedDeviceTest, ADesktopModeChangeNeedsANewDirectDrawObject) {
  platform_testing::ChangeDesktopMode();
  // Unlike a plain loss, this state does not pass: restoring gives the same error and the back
  // buffer stays lost. A new object works at once, even while the fixture still holds the old one.
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_WRONGMODE);
  EXPECT_EQ(dd->RestoreAllSurfaces(), DDERR_WRONGMODE);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  IDirectDraw7* fresh = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&fresh), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(fresh->SetCooperativeLevel(TestHwnd(), DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(fresh->TestCooperativeLevel(), DD_OK);
  EXPECT_EQ(fresh->Release(), 0u);
}

TEST_F(RenderWindowTest, ExclusiveModeBelongsToOneObject) {
  IDirectDraw7 *first = nullptr, *second = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&first), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&second), IID_IDirectDraw7, nullptr), DD_OK);
  const DWORD full = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_FPUSETUP;
  ASSERT_EQ(first->SetCooperativeLevel(TestHwnd(), full), DD_OK);
  EXPECT_EQ(second->SetCooperativeLevel(TestHwnd(), full), DDERR_EXCLUSIVEMODEALREADYSET);
  // Changing the display mode requires exclusive mode, which the second object was just refused.
  EXPECT_EQ(second->SetDisplayMode(1024, 768, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
  // Releasing the owner is enough to give up exclusive mode; no return to the normal level is
  // needed before the second object can take it.
  first->Release();
  EXPECT_EQ(second->SetCooperativeLevel(TestHwnd(), full), DD_OK);
  second->Release();
}

TEST_F(RenderWindowTest, ArmedFailuresHitTheNamedCallOnly) {
  // The sequence below shows the effect of the two counts: one call passes, the next fails with
  // the given code, and the one after passes again.
  platform_testing::FailCall("DirectDrawCreateEx", DDERR_GENERIC, 1, 1);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  dd->Release();
  EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DDERR_GENERIC);
  // Before the failing call dd still held the address of the released object, so the null found
  // here must have been written by the call itself.
  EXPECT_EQ(dd, nullptr);
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  dd->Release();
}

TEST_F(WindowedDeviceTest, BlitOntoThePrimaryShowsTheBackBufferInTheWindow) {
  // Switched on before the blit, so that its picture is there for LastPresentedPicture.
  platform_testing::CapturePresents(true);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1.0f, 0), D3D_OK);
  // A blit to the primary takes its destination in screen coordinates, hence the window's
  // rectangle on the screen and not its client area at 0, 0.
  RECT screen{};
  ASSERT_TRUE(GetWindowRect(window, &screen));
  // Compared as a difference, since the counter may not start at zero. One blit must count as
  // exactly one present.
  int before = platform_testing::PresentCount();
  ASSERT_EQ(primary->Blt(&screen, back, nullptr, 0, nullptr), DD_OK);
  EXPECT_EQ(platform_testing::PresentCount(), before + 1);
  Picture p = platform_testing::LastPresentedPicture();
  ASSERT_EQ(p.width, width);
  ASSERT_EQ(p.height, height);
  // Opposite corners are sampled, so a picture that was shifted or did not fill the window would
  // be caught.
  EXPECT_TRUE(NearArgb(p.Argb(0, 0), 0xFF3366CC, 0));
  EXPECT_TRUE(NearArgb(p.Argb(width - 1, height - 1), 0xFF3366CC, 0));
}

// Builds on the fixture without a device, because the test needs to create its own DirectDraw
// object and flipping chain in exclusive mode.
class FullScreenTest : public RenderWindowTest {};

TEST_F(FullScreenTest, FlipLetterboxesTheBackBufferAtItsAspectRatio) {
  platform_testing::FakeDisplay display = platform_testing::CurrentDisplay();
  // Leaves the fake display a single mode with the same four numbers that SetDisplayMode asks for
  // below: 32 x 48, 32 bits, 60 Hz.
  display.drivers[0].modes = {{32, 48, 32, 60}};
  platform_testing::SetFakeDisplay(display);
  platform_testing::CapturePresents(true);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(TestHwnd(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(32, 48, 32, 60, 0), DD_OK);
  // No width or height is given; a full-screen primary takes its size from the display mode, and
  // the 32 x 48 read from the back buffer confirms it.
  DDSURFACEDESC2 pd = Desc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                           DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
  pd.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, {0}};
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  DDSURFACEDESC2 bd = Desc(0, 0);
  ASSERT_EQ(back->GetSurfaceDesc(&bd), DD_OK);
  EXPECT_EQ(bd.dwWidth, 32u);
  EXPECT_EQ(bd.dwHeight, 48u);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0xFFFFFFFF;
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);

  // A 32 x 48 picture in a 64 x 48 window: centred with black bars of 16 on each side.
  Picture p = platform_testing::LastPresentedPicture();
  ASSERT_EQ(p.width, width);
  // The height already fits, so the scale is 1 and the picture covers columns 16 to 47. Column 8
  // lies in the left bar, 32 in the white picture and 56 in the right bar.
  EXPECT_TRUE(NearArgb(p.Argb(8, 24), 0xFF000000, 0));
  EXPECT_TRUE(NearArgb(p.Argb(32, 24), 0xFFFFFFFF, 0));
  EXPECT_TRUE(NearArgb(p.Argb(56, 24), 0xFF000000, 0));
  // Released from the inside out. The back buffer reports 0 while the primary is still there, so
  // its count covers its own references and not those of the chain.
  EXPECT_EQ(back->Release(), 0u);
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(dd->Release(), 0u);
}

}  // namespace
