/*
 * Checks how an Image becomes a DirectDraw texture: choosing the pixel format, packing pixels,
 * fitting the sides to powers of two, and filling the mip levels. The format, packing and size
 * tests call their functions directly and need no device. The fixture's tests go through Make,
 * which calls CreateTextureSurface with texture_device and keeps the result in made, where Levels
 * finds the chain. Failures that the engine reports reach g_reports through Collect, and SetUp
 * empties that list because it outlives a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/d3d7/texture_surface.h"
#include "engine/render/image.h"
#include "platform/testing/render.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_images.h"

namespace {
DDPIXELFORMAT Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a, DWORD extra_flags = 0) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  // An alpha mask of 0 also leaves DDPF_ALPHAPIXELS out, which is what tells kXrgb8888 from
  // kArgb8888 apart from the mask itself.
  pf.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0u) | extra_flags;
  pf.dwRGBBitCount = bits;
  pf.dwRBitMask = r;
  pf.dwGBitMask = g;
  pf.dwBBitMask = b;
  pf.dwRGBAlphaBitMask = a;
  return pf;
}

const DDPIXELFORMAT kArgb8888 = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const DDPIXELFORMAT kXrgb8888 = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0);
const DDPIXELFORMAT kRgb565 = Rgb(16, 0xF800, 0x07E0, 0x001F, 0);
const DDPIXELFORMAT kArgb1555 = Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
const DDPIXELFORMAT kArgb4444 = Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);

// Runs FindTextureFormat over a list as EnumTextureFormats would.
int Search(std::vector<DDPIXELFORMAT> formats, DWORD bits, bool alpha) {
  TextureFormatSearch search;
  search.bits = bits;
  search.alpha = alpha;
  for (size_t i = 0; i < formats.size(); ++i) {
    // The callback cancels the enumeration once it has taken a format, so the index at that moment
    // is the chosen one. The -1 below means that the whole list was passed over.
    if (FindTextureFormat(&formats[i], &search) == D3DENUMRET_CANCEL) return static_cast<int>(i);
  }
  return -1;
}

// An image whose every pixel differs: (x * 16, y * 16, 128 [, 200]).
Image Gradient(unsigned w, unsigned h, unsigned bits) {
  Image img;
  img.Allocate(w, h, bits);
  const unsigned bpp = bits / 8;
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      // Rows are packed without padding. In a 4-wide 24-bit image, pixel (3, 0) starts at byte 9
      // and holds (48, 0, 128).
      uint8_t* p = &img.pixels[(y * w + x) * bpp];
      // The cast wraps at 256, so this channel repeats after 16 columns: x = 17 gives 16 again. An
      // 8-bit image holds this value alone and so has identical rows.
      p[0] = static_cast<uint8_t>(x * 16);
      if (bpp > 1) {
        p[1] = static_cast<uint8_t>(y * 16);
        p[2] = 128;
      }
      if (bpp > 3) p[3] = 200;
    }
  }
  return img;
}

std::vector<std::string> g_reports;
void Collect(HRESULT result, const char* expression, const char* file, int) {
  // Successful results are dropped, so an empty g_reports means that no failure was reported.
  if (FAILED(result)) g_reports.push_back(std::string(file) + ": " + expression);
}

class TextureSurfaceTest : public test_support::WindowedDeviceTest {
 protected:
  void SetUp() override {
    // The base makes dd and device, which are copied into texture_device below, so it has to run
    // first.
    WindowedDeviceTest::SetUp();
    g_reports.clear();
    texture_device.directdraw = dd;
    texture_device.device = device;
    // The caps are the fixture's own copy, so a test can lower the maximum size or change the
    // device GUID before calling Make without touching the device.
    device->GetCaps(&texture_device.caps);
    texture_device.check = Collect;
  }
  void TearDown() override {
    // The texture is released while the device still exists; the base takes that down next.
    if (made.surface) made.surface->Release();
    WindowedDeviceTest::TearDown();
  }
  // Returns a copy of made without adding a reference, so callers must not release the surface.
  // The next Make releases it, after which pointers from an earlier Make or Levels are no longer
  // valid.
  TextureSurface Make(const Image& image, bool mipmapped) {
    if (made.surface) made.surface->Release();
    made = CreateTextureSurface(texture_device, image, mipmapped);
    return made;
  }
  // The levels of the made chain, top first.
  std::vector<IDirectDrawSurface7*> Levels() {
    std::vector<IDirectDrawSurface7*> out;
    for (IDirectDrawSurface7* s = made.surface; s;) {
      out.push_back(s);
      DDSCAPS2 caps{};
      caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
      IDirectDrawSurface7* next = nullptr;
      if (FAILED(s->GetAttachedSurface(&caps, &next)) || !next) break;
      // GetAttachedSurface adds a reference. It can be given back at once because the top surface
      // keeps its attached levels alive; holding it would leak a level on each walk.
      next->Release();
      s = next;
    }
    return out;
  }

  TextureDevice texture_device;
  TextureSurface made;
};
}  // namespace

TEST(TextureFormatSearch, TakesTheFirstFittingFormatOfTheDevice) {
  const std::vector<DDPIXELFORMAT> device = {kArgb8888, kXrgb8888, kRgb565, kArgb1555, kArgb4444};
  EXPECT_EQ(Search(device, 32, true), 0);
  EXPECT_EQ(Search(device, 32, false), 1);
  EXPECT_EQ(Search(device, 16, false), 2);
  // kArgb1555 is taken at index 3; kArgb4444 also has 16 bits and alpha but is refused even when
  // it is the sole choice, as the next test shows.
  EXPECT_EQ(Search(device, 16, true), 3);
}

TEST(TextureFormatSearch, PassesOverLuminanceBumpFourCcAndFourFourFourFour) {
  DDPIXELFORMAT luminance = kXrgb8888;
  luminance.dwFlags |= DDPF_LUMINANCE;
  DDPIXELFORMAT bump = kXrgb8888;
  bump.dwFlags |= DDPF_BUMPDUDV;
  DDPIXELFORMAT fourcc = kXrgb8888;
  fourcc.dwFourCC = 0x31545844;
  // The first three entries have the same bit count and masks as kXrgb8888, so the added flag or
  // the FourCC code is the sole reason to refuse them.
  EXPECT_EQ(Search({luminance, bump, fourcc, kXrgb8888}, 32, false), 3);
  EXPECT_EQ(Search({kArgb4444, kArgb1555}, 16, true), 1);
  EXPECT_EQ(Search({kArgb4444}, 16, true), -1);
  EXPECT_EQ(Search({kArgb8888}, 32, false), -1) << "alpha must match exactly";
}

TEST(TexturePixels, PackByMasks) {
  // A channel loses the low bits its mask has no room for and is then shifted into place: 0xFF
  // becomes 31, 0x84 becomes 33 and 0x10 becomes 2, which together make 0xFC22.
  EXPECT_EQ(PixelPacker(kRgb565).Pack(0xFF, 0x84, 0x10, 0), (0xFFu >> 3 << 11) | (0x84u >> 2 << 5) | (0x10u >> 3));
  EXPECT_EQ(PixelPacker(kArgb8888).Pack(1, 2, 3, 4), 0x04010203u);
  EXPECT_EQ(PixelPacker(kXrgb8888).Pack(1, 2, 3, 4), 0x00010203u) << "the X byte stays 0";
  // One bit of alpha keeps just the top bit of the byte, so 128 sets 0x8000 and 127 does not.
  EXPECT_EQ(PixelPacker(kArgb1555).Pack(255, 0, 0, 128), 0xFC00u);
  EXPECT_EQ(PixelPacker(kArgb1555).Pack(255, 0, 0, 127), 0x7C00u);
}

TEST(TextureSizes, NearestPowerOfTwoWithinTheDevice) {
  struct Case {
    unsigned side;
    DWORD max;
    unsigned expected;
  };
  // 300 is nearer to 256 than to 512, and 200 nearer to 256 than to 128. 384 lies midway and goes
  // up. 1000 would become 1024 but is held to the device's 512, and 0 stays 0.
  for (const Case& c : {Case{300, 2048, 256}, Case{200, 2048, 256}, Case{384, 2048, 512}, Case{1000, 512, 512},
                        Case{64, 2048, 64}, Case{1, 2048, 1}, Case{0, 2048, 0}}) {
    EXPECT_EQ(TextureSide(c.side, c.max), c.expected) << c.side;
  }
  // The longer side sets the count: 256 halves eight times before reaching 1, which makes nine
  // levels.
  EXPECT_EQ(MipLevelCount(256, 64), 9u);
  EXPECT_EQ(MipLevelCount(64, 16), 7u);
  EXPECT_EQ(MipLevelCount(1, 1), 1u);
}

TEST_F(TextureSurfaceTest, TwentyFourBitImageFillsAnOpaqueSurfaceRowByRow) {
  TextureSurface t = Make(Gradient(4, 2, 24), false);
  ASSERT_NE(t.surface, nullptr);
  EXPECT_EQ(t.width, 4);
  EXPECT_EQ(t.height, 2);
  // bytes counts three per pixel, as in the image, 24 in all, although the surface chosen below
  // has 32 bits per pixel.
  EXPECT_EQ(t.bytes, 4 * 2 * 3);
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  t.surface->GetPixelFormat(&pf);
  EXPECT_EQ(pf.dwRGBBitCount, 32u);
  EXPECT_EQ(pf.dwFlags & DDPF_ALPHAPIXELS, 0u);
  platform_testing::Picture p = platform_testing::ReadSurface(t.surface);
  // Image row 0 goes to surface row 0.
  EXPECT_EQ(p.Argb(3, 0), 0xFF300080u);
  // Pixel (1, 1) is (16, 16, 128), or 10 10 80 in hex; the FF on top is the opaque alpha of a
  // surface without an alpha channel.
  EXPECT_EQ(p.Argb(1, 1), 0xFF101080u);
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(TextureSurfaceTest, ThirtyTwoBitImageKeepsItsAlpha) {
  TextureSurface t = Make(Gradient(2, 2, 32), false);
  ASSERT_NE(t.surface, nullptr);
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  t.surface->GetPixelFormat(&pf);
  EXPECT_NE(pf.dwFlags & DDPF_ALPHAPIXELS, 0u);
  // Alpha 200 is 0xC8 and red 1 * 16 is 0x10, so the fourth byte of the image pixel arrives as the
  // alpha.
  EXPECT_EQ(platform_testing::ReadSurface(t.surface).Argb(1, 0), 0xC8100080u);
}

TEST_F(TextureSurfaceTest, EightBitImageIsGrey) {
  TextureSurface t = Make(test_support::SolidImage(2, 2, 8, {90}), false);
  ASSERT_NE(t.surface, nullptr);
  EXPECT_EQ(platform_testing::ReadSurface(t.surface).Argb(0, 0), 0xFF5A5A5Au);
  // A grey image is counted as its 24-bit form, three bytes per pixel rather than one.
  EXPECT_EQ(t.bytes, 2 * 2 * 3);
}

// A grey image makes the surfaces its 24-bit copy (R = G = B) makes, at every level, with
// the mip levels shown in red as well, and when resampled to the surface.
TEST_F(TextureSurfaceTest, EightBitImageMakesTheSurfacesOfItsTwentyFourBitCopy) {
  struct Case {
    unsigned width, height;
    bool mipmapped, show_mip_maps;
  };
  // The 12 x 6 case forces resampling: both sides lie midway between powers of two and go up, to
  // 16 x 8. The other cases already fit.
  for (const Case c :
       {Case{16, 8, false, false}, Case{16, 8, true, false}, Case{16, 8, true, true}, Case{12, 6, true, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + (c.mipmapped ? " mipmapped" : "") + (c.show_mip_maps ? " shown" : ""));
    texture_device.show_mip_maps = c.show_mip_maps;
    Image grey = Gradient(c.width, c.height, 8);
    // Replaces the gradient, whose 8-bit rows are identical, with values that change from row to
    // row too, so that a swapped row would show.
    for (unsigned i = 0; i < grey.pixels.size(); ++i) grey.pixels[i] = static_cast<uint8_t>(i * 7);
    Image wide;
    grey.Convert(24, &wide);
    std::vector<platform_testing::Picture> expected;
    Make(wide, c.mipmapped);
    // The pictures have to be read here, because the Make of the grey image releases these
    // surfaces.
    for (IDirectDrawSurface7* level : Levels()) expected.push_back(platform_testing::ReadSurface(level));
    const int bytes = made.bytes;
    Make(grey, c.mipmapped);
    EXPECT_EQ(made.bytes, bytes);
    std::vector<IDirectDrawSurface7*> levels = Levels();
    ASSERT_EQ(levels.size(), expected.size());
    for (size_t i = 0; i < levels.size(); ++i) {
      platform_testing::Picture p = platform_testing::ReadSurface(levels[i]);
      EXPECT_EQ(p.rgba, expected[i].rgba) << "level " << i;
    }
  }
}

TEST_F(TextureSurfaceTest, OtherSizesAreResampledToTheSurface) {
  TextureSurface t = Make(test_support::SolidImage(300, 200, 24, {10, 20, 30}), false);
  ASSERT_NE(t.surface, nullptr);
  // The sides are fitted one by one, 300 and 200 both to 256, so the proportions change. A solid
  // colour comes through resampling unchanged, which allows exact comparison.
  EXPECT_EQ(t.width, 256);
  EXPECT_EQ(t.height, 256);
  platform_testing::Picture p = platform_testing::ReadSurface(t.surface);
  EXPECT_EQ(p.Argb(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(p.Argb(255, 255), 0xFF0A141Eu);
}

TEST_F(TextureSurfaceTest, DeviceMaximumCapsTheSize) {
  texture_device.caps.dwMaxTextureWidth = 16;
  texture_device.caps.dwMaxTextureHeight = 8;
  TextureSurface t = Make(test_support::SolidImage(64, 64, 24, {1, 2, 3}), true);
  EXPECT_EQ(t.width, 16);
  EXPECT_EQ(t.height, 8);
  // The chain is counted from the capped size, not the image's: sides of 16, 8, 4, 2 and 1 make
  // five levels.
  EXPECT_EQ(Levels().size(), 5u);
}

TEST_F(TextureSurfaceTest, MipChainHalvesDownToOnePixel) {
  TextureSurface t = Make(Gradient(64, 16, 24), true);
  std::vector<IDirectDrawSurface7*> levels = Levels();
  ASSERT_EQ(levels.size(), 7u);
  // Once the shorter side reaches 1 it stays there while the longer one goes on halving.
  const int sizes[7][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
  int bytes = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    platform_testing::Picture p = platform_testing::ReadSurface(levels[i]);
    EXPECT_EQ(p.width, sizes[i][0]);
    EXPECT_EQ(p.height, sizes[i][1]);
    // The byte count covers the whole chain: 1367 pixels over seven levels, 4101 bytes.
    bytes += 3 * sizes[i][0] * sizes[i][1];
  }
  EXPECT_EQ(t.bytes, bytes);
  // Level 1 averages 2 x 2 squares of level 0: (0, 16, 16, 32) / 4 in red, and so on.
  EXPECT_EQ(platform_testing::ReadSurface(levels[1]).Argb(0, 0), 0xFF080880u);
}

TEST_F(TextureSurfaceTest, ShowMipMapsMakesLevelOneRed) {
  // The flag has to be set before Make, since the levels are filled while the texture is created.
  texture_device.show_mip_maps = true;
  Make(Gradient(8, 8, 24), true);
  std::vector<IDirectDrawSurface7*> levels = Levels();
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(platform_testing::ReadSurface(levels[1]).Argb(3, 2), 0xFFFF0000u);
  EXPECT_NE(platform_testing::ReadSurface(levels[0]).Argb(3, 2), 0xFFFF0000u);
}

TEST_F(TextureSurfaceTest, ManagedOnHardwareDevices) {
  platform_testing::StartRecording();
  Make(test_support::SolidImage(2, 2, 24, {0, 0, 0}), true);
  platform_testing::StopRecording();
  auto calls = platform_testing::RecordedCalls("IDirectDraw7::CreateSurface");
  ASSERT_EQ(calls.size(), 3u) << "the texture and one staging surface per level";
  // The recorded arguments are the description's flags, its caps, its second caps word and a side
  // length, in that order.
  EXPECT_EQ(calls[0].args[0],
            DWORD(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE | DDSD_MIPMAPCOUNT));
  EXPECT_EQ(calls[0].args[1], DWORD(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX));
  EXPECT_EQ(calls[0].args[2], DWORD(DDSCAPS2_TEXTUREMANAGE));
  EXPECT_EQ(calls[1].args[1], DWORD(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
  EXPECT_EQ(calls[2].args[3], 1u) << "the second staging surface has the second level's size";

  // The RGB device is the software rasterizer; for it the texture itself goes to system memory and
  // is not managed. The recording is cleared so that calls[0] is the new texture and not the first
  // one.
  texture_device.caps.deviceGUID = IID_IDirect3DRGBDevice;
  platform_testing::ClearRecording();
  platform_testing::StartRecording();
  Make(test_support::SolidImage(2, 2, 24, {0, 0, 0}), false);
  platform_testing::StopRecording();
  calls = platform_testing::RecordedCalls("IDirectDraw7::CreateSurface");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].args[1], DWORD(DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
  EXPECT_EQ(calls[0].args[2], 0u);
}

TEST_F(TextureSurfaceTest, FailedLockStillReleasesTheStagingSurface) {
  // Counted before Make, when the fixture holds no surface. A staging surface left behind would
  // make the later count chains + 2.
  const int chains = platform_testing::CountLiveObjects().surface_chains;
  platform_testing::FailCall("IDirectDrawSurface7::Lock", DDERR_GENERIC);
  TextureSurface t = Make(test_support::SolidImage(2, 2, 24, {200, 0, 0}), false);
  ASSERT_NE(t.surface, nullptr);
  EXPECT_EQ(platform_testing::CountLiveObjects().surface_chains, chains + 1) << "only the texture is left";
  // The pixels of a new surface that was never filled are not defined, so the test asks only that
  // the image's colour is absent.
  EXPECT_NE(platform_testing::ReadSurface(t.surface).Argb(0, 0), 0xFFC80000u) << "nothing was written";
}

TEST_F(TextureSurfaceTest, LockIsRetriedWhileStillDrawing) {
  // DDERR_WASSTILLDRAWING means that the surface is busy for the moment, so the lock is tried
  // again until it succeeds, and these tries are not reported as failures.
  platform_testing::FailCall("IDirectDrawSurface7::Lock", DDERR_WASSTILLDRAWING, 2);
  TextureSurface t = Make(test_support::SolidImage(2, 2, 24, {200, 0, 0}), false);
  EXPECT_EQ(platform_testing::ReadSurface(t.surface).Argb(1, 1), 0xFFC80000u);
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(TextureSurfaceTest, EmptyImageMakesNoSurfaceAndReportsTheCreation) {
  // An image without pixels is not turned away beforehand: the creation is attempted, fails once
  // and leaves a null surface.
  TextureSurface t = Make(Image(), true);
  EXPECT_EQ(t.surface, nullptr);
  EXPECT_EQ(t.width, 0);
  ASSERT_EQ(g_reports.size(), 1u);
  // Collect joins the file and expression texts it receives, so a change to either in the engine's
  // reporting breaks this comparison.
  EXPECT_EQ(g_reports[0], "Texture2D_D3D7: m_directdraw->CreateSurface(&surface_description, &m_pSurface, NULL)");
}
