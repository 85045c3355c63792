#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/d3d7/d3d7_objects.h"
#include "engine/render/d3d7/texture2d_d3d7.h"
#include "engine/render/image.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "platform/testing/render.h"
#include "tests/support/graphics_scene.h"
#include "tests/support/test_images.h"

namespace {
// The cast is unchecked: t must hold a texture, and its backend object must be the Direct3D 7 one,
// as it is in this scene.
Texture2D_D3D7* D3D(const SmartPtr<Texture>& t) { return static_cast<Texture2D_D3D7*>(t->texture.Get()); }

// The levels of a texture chain, top first.
std::vector<IDirectDrawSurface7*> Levels(IDirectDrawSurface7* s) {
  // A null surface gives an empty list, so LevelCount is 0 for a texture that has no surface.
  std::vector<IDirectDrawSurface7*> levels;
  while (s) {
    levels.push_back(s);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* next = nullptr;
    if (FAILED(s->GetAttachedSurface(&caps, &next)) || !next) break;
    // Drops the reference that GetAttachedSurface added; the chain is kept alive by its top
    // surface.
    next->Release();
    s = next;
  }
  return levels;
}

int LevelCount(IDirectDrawSurface7* s) { return int(Levels(s).size()); }

class TextureTest : public test_support::GraphicsTest {};
}  // namespace

TEST(TextureCacheKey, SeparatorCannotBeConfused) {
  EXPECT_EQ(TextureCache::Key("gui\\chip", "", true), "mm_gui\\chip|");
  EXPECT_EQ(TextureCache::Key("gui\\chip", "mask", false), "0_gui\\chip|mask");
  // Joined by '_', both pairs would read mm_a_b_c and share a texture. With '|' they are mm_a_b|c
  // and mm_a|b_c.
  EXPECT_NE(TextureCache::Key("a_b", "c", true), TextureCache::Key("a", "b_c", true));
}

TEST(TextureCacheKey, BothNamesEmptyGiveNoTexture) {
  EXPECT_FALSE(TextureCache::Get("", "", true));
  EXPECT_FALSE(TextureCache::Get("", "", false));
}

TEST_F(TextureTest, CacheHitsByNameAndKeepsMipFlagsAndPairsApart) {
  AddTexture("a_b", test_support::SolidImage(4, 4, 24, {255, 0, 0}));
  AddTexture("a", test_support::SolidImage(4, 4, 24, {0, 255, 0}));
  AddTexture("c", test_support::SolidImage(4, 4, 8, {255}));
  AddTexture("b_c", test_support::SolidImage(4, 4, 8, {0}));
  SmartPtr<Texture> mipped = TextureCache::Get("a_b", "c", true);
  ASSERT_TRUE(mipped);
  EXPECT_EQ(TextureCache::Get("a_b", "c", true).Get(), mipped.Get()) << "the same arguments share one texture";
  // The second Get above returned a temporary, whose reference has already been given back by this
  // line.
  EXPECT_EQ(*mipped.Count(), 2) << "one count for the cache, one for the caller";
  SmartPtr<Texture> plain = TextureCache::Get("a_b", "c", false);
  EXPECT_NE(plain.Get(), mipped.Get());
  SmartPtr<Texture> other = TextureCache::Get("a", "b_c", true);
  EXPECT_NE(other.Get(), mipped.Get()) << "names with '_' must not meet under one key";
  // The texture's own name joins the two map names without a separator, so unlike the cache key it
  // does not identify a pair: "a" with "_bc" would read the same.
  EXPECT_EQ(mipped->texture->name, "a_bc");
  // Red with an opaque map, green with a transparent one.
  EXPECT_EQ(platform_testing::ReadSurface(D3D(mipped)->m_pSurface).Argb(0, 0), 0xFFFF0000u);
  // A fully transparent pixel still keeps its colour; the opacity map changes the alpha byte
  // alone.
  EXPECT_EQ(platform_testing::ReadSurface(D3D(other)->m_pSurface).Argb(0, 0), 0x0000FF00u);
}

TEST_F(TextureTest, OpacityMapBecomesTheAlpha) {
  Image opacity = test_support::SolidImage(4, 2, 8, {0});
  opacity.pixels[1] = 200;  // bottom row, second pixel
  AddTexture("tile", test_support::SolidImage(4, 2, 24, {10, 20, 30}));
  AddTexture("tile_alpha", opacity);
  SmartPtr<Texture> t = TextureCache::Get("tile", "tile_alpha", false);
  Texture2D_D3D7* d3d = D3D(t);
  ASSERT_NE(d3d->m_pSurface, nullptr);
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  d3d->m_pSurface->GetPixelFormat(&pf);
  EXPECT_NE(pf.dwFlags & DDPF_ALPHAPIXELS, 0u);
  platform_testing::Picture p = platform_testing::ReadSurface(d3d->m_pSurface);
  // pixels[1] is the second pixel of the first row in memory, and that row is row 0 of the
  // surface. The alpha 200 appears as 0xC8 over the colour 0A 14 1E.
  EXPECT_EQ(p.Argb(1, 0), 0xC80A141Eu);
  EXPECT_EQ(p.Argb(0, 0), 0x000A141Eu);
  // With an opacity map the count is four bytes per pixel, 32 here, instead of the three of a
  // plain colour map.
  EXPECT_EQ(d3d->bytes, 4 * 2 * 4);
}

struct UnusableOpacityCase {
  const char* what;
  Image colour;
  Image opacity;
  const char* warning;
};

TEST_F(TextureTest, UnusableOpacityMapsAreReportedAndLeftOut) {
  const UnusableOpacityCase cases[] = {
      {"colour of 32 bits", test_support::SolidImage(4, 4, 32, {1, 2, 3, 99}), test_support::SolidImage(4, 4, 8, {0}),
       "Texture Manager: \"deep\" image color depth should be 24 bit"},
      {"sizes differ", test_support::SolidImage(4, 4, 24, {1, 2, 3}), test_support::SolidImage(8, 8, 8, {0}),
       "Texture Manager: \"\" image size should be the same as \"\""},
      {"opacity not a power of two", test_support::SolidImage(4, 4, 24, {1, 2, 3}),
       test_support::SolidImage(3, 4, 8, {0}), "Texture Manager: \"deep\" image size should be power of two"},
  };
  for (const UnusableOpacityCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& t : textures) t->Unregister();
    textures.clear();
    AddTexture("dee", c.colour);
    AddTexture("p", c.opacity);
    // Without this a warning from the previous case could satisfy the check below.
    log.Clear();
    Texture2D_D3D7 texture("deep", false, "dee", "p");
    EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
    ASSERT_NE(texture.m_pSurface, nullptr);
    const uint32_t alpha = platform_testing::ReadSurface(texture.m_pSurface).Argb(0, 0) >> 24;
    // The opacity maps are all 0, so an alpha of 0 would show that the refused map had been used
    // after all.
    EXPECT_EQ(alpha, c.colour.bits == 32 ? 99u : 255u) << "the colour map's own alpha, or opaque";
  }
}

TEST_F(TextureTest, MissingMapsAreReportedByName) {
  AddTexture("font", test_support::SolidImage(4, 4, 32, {9, 9, 9, 50}));
  Texture2D_D3D7 texture("font32bit", false, "font", "32bit");
  EXPECT_TRUE(log.Contains("Resource:32bit not found")) << log.Text();
  ASSERT_NE(texture.m_pSurface, nullptr);
  // The colour map is used on its own and keeps its alpha: 50 is 0x32, and 9 fills the three
  // colour bytes.
  EXPECT_EQ(platform_testing::ReadSurface(texture.m_pSurface).Argb(0, 0), 0x32090909u);
  log.Clear();
  // A colour map that cannot be found leaves the image empty. The object is still constructed, but
  // its surface is null, so users of m_pSurface have to allow for that.
  Texture2D_D3D7 colourless("x", false, "nothing", "");
  EXPECT_EQ(colourless.m_pSurface, nullptr) << "an empty image makes no surface";
  EXPECT_TRUE(log.Contains("Direct3D Subsystem (m_directdraw->CreateSurface(&surface_description, &m_pSurface, NULL))"))
      << log.Text();
}

TEST_F(TextureTest, NonPowerOfTwoColourMapIsReportedAndFitted) {
  AddTexture("wide", test_support::SolidImage(300, 200, 24, {5, 6, 7}));
  Texture2D_D3D7 texture("wide", false, "wide", "");
  // The warning does not stop the texture from being made: the picture is resampled to the nearest
  // powers of two.
  EXPECT_TRUE(log.Contains("Texture Manager: \"wide\" image size should be power of two"));
  EXPECT_EQ(texture.width, 256);
  EXPECT_EQ(texture.height, 256);
}

TEST_F(TextureTest, DeviceMaximumCapsTheSize) {
  const D3DDEVICEDESC7 saved = g_device_caps;
  g_device_caps.dwMaxTextureWidth = 64;
  g_device_caps.dwMaxTextureHeight = 32;
  Image big = test_support::SolidImage(256, 256, 24, {1, 1, 1});
  Texture texture("big", &big, true);
  // The caps matter only while the texture is created, so they are restored at once, before any
  // check, and later tests see the real device.
  g_device_caps = saved;
  EXPECT_EQ(texture.texture->width, 64);
  EXPECT_EQ(texture.texture->height, 32);
  // The level count follows the longer capped side: 64 down to 1 is seven levels, though the
  // height reaches 1 after six.
  EXPECT_EQ(LevelCount(static_cast<Texture2D_D3D7*>(texture.texture.Get())->m_pSurface), 7);
}

TEST_F(TextureTest, MipChainLengths) {
  struct Case {
    unsigned w, h;
    bool mip;
    int levels;
  };
  // Without mipmapping there is one level whatever the size, and a 1 x 1 image has one level even
  // with it.
  for (const Case& c : {Case{64, 16, true, 7}, Case{256, 64, true, 9}, Case{8, 8, false, 1}, Case{1, 1, true, 1}}) {
    Image img = test_support::SolidImage(c.w, c.h, 24, {3, 3, 3});
    Texture texture("t", &img, c.mip);
    EXPECT_EQ(LevelCount(static_cast<Texture2D_D3D7*>(texture.texture.Get())->m_pSurface), c.levels)
        << c.w << "x" << c.h;
  }
}

TEST_F(TextureTest, ShowMipMapsSettingMakesLevelOneRed) {
  g_render_show_mip_maps = true;
  Image img = test_support::SolidImage(4, 4, 24, {0, 0, 255});
  Texture texture("t", &img, true);
  // The setting is read while the levels are filled, so it can be switched off before the surfaces
  // are examined.
  g_render_show_mip_maps = false;
  IDirectDrawSurface7* top = static_cast<Texture2D_D3D7*>(texture.texture.Get())->m_pSurface;
  DDSCAPS2 caps{};
  caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
  IDirectDrawSurface7* level1 = nullptr;
  ASSERT_EQ(top->GetAttachedSurface(&caps, &level1), DD_OK);
  level1->Release();
  EXPECT_EQ(platform_testing::ReadSurface(level1).Argb(0, 0), 0xFFFF0000u);
  EXPECT_EQ(platform_testing::ReadSurface(top).Argb(0, 0), 0xFF0000FFu);
}

TEST_F(TextureTest, MapsAreLoadedOnlyWhileTheImageIsBuilt) {
  test_support::StandInTexture* colour = AddTexture("stone", test_support::SolidImage(2, 2, 24, {1, 2, 3}));
  Texture2D_D3D7 texture("stone", false, "stone", "");
  // One load and no remaining reference, although the texture still exists: the map is given back
  // once its pixels have been used.
  EXPECT_EQ(colour->loads, 1);
  EXPECT_EQ(colour->GetRefCount(), 0);
}

TEST_F(TextureTest, RestoreAfterResetRebuildsMapTexturesOnly) {
  AddTexture("floor", test_support::SolidImage(4, 4, 24, {40, 50, 60}));
  SmartPtr<Texture> by_name = TextureCache::Get("floor", "", true);
  Image picture = test_support::SolidImage(4, 4, 24, {70, 80, 90});
  Texture from_image("pic", &picture, false);
  ASSERT_NE(D3D(by_name)->m_pSurface, nullptr);
  render_system->CheckMode();
  render_system->Reset(3);
  // The surface is fetched again through by_name, because the reset replaces it inside the same
  // Texture; a pointer kept from before would be stale.
  ASSERT_NE(D3D(by_name)->m_pSurface, nullptr) << "made again from its maps";
  EXPECT_EQ(platform_testing::ReadSurface(D3D(by_name)->m_pSurface).Argb(2, 2), 0xFF28323Cu);
  // Three levels, 4, 2 and 1, show that the rebuilt texture is still mipmapped.
  EXPECT_EQ(LevelCount(D3D(by_name)->m_pSurface), 3);
  EXPECT_EQ(static_cast<Texture2D_D3D7*>(from_image.texture.Get())->m_pSurface, nullptr)
      << "a texture made from an image has nothing to rebuild from";
}

TEST_F(TextureTest, SetToStageBindsOrUnbinds) {
  Image picture = test_support::SolidImage(2, 2, 24, {1, 1, 1});
  Texture texture("pic", &picture, false);
  texture.texture->SetToStage(1);
  IDirectDrawSurface7* bound = nullptr;
  ASSERT_EQ(m_device->GetTexture(1, &bound), DD_OK);
  EXPECT_EQ(bound, static_cast<Texture2D_D3D7*>(texture.texture.Get())->m_pSurface);
  // GetTexture adds a reference to the surface it returns, which has to be given back.
  if (bound) bound->Release();
  Texture2D_D3D7 empty("none", false, "", "");
  // A texture without a surface must clear the stage, or the picture bound above would stay in
  // use. bound still holds the old pointer here, so the null found below comes from the second
  // GetTexture.
  empty.SetToStage(1);
  ASSERT_EQ(m_device->GetTexture(1, &bound), DD_OK);
  EXPECT_EQ(bound, nullptr);
}

namespace {
// A picture whose bytes all differ from their neighbours, so that resampling shows.
Image Pattern(unsigned w, unsigned h, unsigned bits) {
  Image img;
  img.Allocate(w, h, bits);
  // i * 37 alone would repeat after 256 bytes; i / 7 breaks that, so byte 0 is 0 and byte 256 is
  // 36.
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return img;
}

// Runs make with an empty recording and returns the calls by value, so a second use does not
// disturb the first result.
std::vector<platform_testing::RecordedCall> CallsOf(const std::function<void()>& make) {
  platform_testing::ClearRecording();
  platform_testing::StartRecording();
  make();
  platform_testing::StopRecording();
  return platform_testing::RecordedCalls();
}
}  // namespace

TEST_F(TextureTest, ColourMapTexturesMakeTheCallsAndPixelsOfTheirPicture) {
  struct Case {
    const char* name;
    unsigned w, h, bits;
  };
  // "square" fits as it is. The others are resampled as well: 30 x 20 becomes 32 x 16, and 12 x 40
  // becomes 16 x 32.
  for (const Case& c :
       {Case{"square", 16, 16, 24}, Case{"wide", 30, 20, 24}, Case{"grey", 30, 20, 8}, Case{"alpha", 12, 40, 32}}) {
    SCOPED_TRACE(c.name);
    const Image picture = Pattern(c.w, c.h, c.bits);
    AddTexture(c.name, picture);
    std::unique_ptr<Texture2D_D3D7> by_map;
    const auto map_calls = CallsOf([&] { by_map = std::make_unique<Texture2D_D3D7>(c.name, true, c.name, ""); });
    Image copy;
    // Texture takes its image through a non-const pointer, so it gets a copy, and picture stays
    // unchanged as the source of the expected pixels below.
    copy.Assign(picture);
    std::unique_ptr<Texture> by_image;
    const auto image_calls = CallsOf([&] { by_image = std::make_unique<Texture>(c.name, &copy, true); });

    // The loop below uses one index for both lists, so unequal lengths have to end the test here.
    ASSERT_EQ(map_calls.size(), image_calls.size());
    for (size_t i = 0; i < map_calls.size(); ++i) {
      EXPECT_EQ(map_calls[i].method, image_calls[i].method) << i;
      EXPECT_EQ(map_calls[i].args, image_calls[i].args) << i << " " << map_calls[i].method;
    }
    const auto map_levels = Levels(by_map->m_pSurface);
    const auto image_levels = Levels(static_cast<Texture2D_D3D7*>(by_image->texture.Get())->m_pSurface);
    ASSERT_EQ(map_levels.size(), image_levels.size());
    for (size_t i = 0; i < map_levels.size(); ++i) {
      EXPECT_EQ(platform_testing::ReadSurface(map_levels[i]).rgba, platform_testing::ReadSurface(image_levels[i]).rgba)
          << "level " << i;
    }

    // Level 0: the picture made 24-bit when grey, then resampled bilinearly to the surface.
    Image expected;
    expected.Assign(picture);
    // The conversion comes before the resizing: the expected picture has to take the same steps in
    // the same order to match byte for byte.
    if (expected.bits == 8) expected.Convert(24);
    const auto w = static_cast<unsigned>(by_map->width), h = static_cast<unsigned>(by_map->height);
    if (expected.width != w || expected.height != h) expected.ResizeInPlace(w, h, 1);
    const platform_testing::Picture top = platform_testing::ReadSurface(map_levels[0]);
    ASSERT_EQ(top.width, static_cast<int>(w));
    const unsigned bpp = expected.BytesPerPixel();
    // Mismatches are counted so that a wrong picture gives one failure instead of as many as 512
    // for a 32 x 16 surface.
    int wrong = 0;
    for (unsigned y = 0; y < h; ++y) {
      for (unsigned x = 0; x < w; ++x) {
        const uint8_t* e = expected.pixels.data() + (static_cast<size_t>(y) * w + x) * bpp;  // rows as in memory
        const uint8_t* t = top.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
        // The surface picture has four bytes per pixel while expected has three or four, hence the
        // separate strides. Alpha is compared just for 32-bit pictures, as the others have none.
        if (t[0] != e[0] || t[1] != e[1] || t[2] != e[2] || (bpp == 4 && t[3] != e[3])) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}
