// The fixed-function device of the render layer, checked by drawing small scenes under
// Mesa and reading the pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/device_fixture.h"

using namespace test_support;
using platform_testing::Picture;

namespace {

// The members follow the fixed order that the format flags imply: position, normal, diffuse
// colour, one texture coordinate pair. Moving or adding a member means changing kFvf as well.
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD diffuse;
  float u, v;
};
// Nine members of four bytes make 36; padding would shift the fields away from where the device
// reads them.
static_assert(sizeof(Vertex) == 36);
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DeviceDrawTest : public WindowedDeviceTest {
 protected:
  // The base set-up has to run first, because the device and size used on the next line come from
  // it. The tests then give coordinates for a picture of 64 x 48 pixels.
  void SetUp() override {
    WindowedDeviceTest::SetUp();
    DrawInPixels(device, width, height);
  }

  // A quad from (x0, y0) to (x1, y1) in pixels, y up, drawn as a strip.
  void Quad(float x0, float y0, float x1, float y1, DWORD colour, D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP) {
    // The texture's v runs against y: it is 1 at y0 and 0 at y1, so the first row of a texture
    // appears at the top of the quad.
    Vertex v[4] = {{x0, y0, 0.5f, 0, 0, -1, colour, 0, 1},
                   {x0, y1, 0.5f, 0, 0, -1, colour, 0, 0},
                   {x1, y0, 0.5f, 0, 0, -1, colour, 1, 1},
                   {x1, y1, 0.5f, 0, 0, -1, colour, 1, 0}};
    WORD strip[4] = {0, 1, 2, 3};
    // A strip over 0, 1, 2, 3 makes the triangles 0 1 2 and 2 1 3 with the winding kept, and the
    // list spells out the same two, so both forms cover the same pixels.
    WORD list[6] = {0, 1, 2, 2, 1, 3};
    bool is_strip = type == D3DPT_TRIANGLESTRIP;
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(device->DrawIndexedPrimitive(type, kFvf, v, 4, is_strip ? strip : list, is_strip ? 4 : 6, 0), D3D_OK);
  }

  // Rows of the picture count from the top while the scenes have y up, so row r shows the strip
  // from y 47 - r to 48 - r.
  Picture Frame() { return platform_testing::ReadSurface(back); }

  // Takes w * h pixels, top row first, and hands the caller a reference to release. Without alpha
  // the mask stays zero, so the top byte of each pixel has no meaning to the device.
  IDirectDrawSurface7* MakeTexture(int w, int h, const std::vector<uint32_t>& argb, bool alpha) {
    DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, DWORD(w),
                            DWORD(h));
    d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
    d.ddpfPixelFormat.dwFlags = DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0u);
    d.ddpfPixelFormat.dwRGBBitCount = 32;
    d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    d.ddpfPixelFormat.dwGBitMask = 0xFF00;
    d.ddpfPixelFormat.dwBBitMask = 0xFF;
    d.ddpfPixelFormat.dwRGBAlphaBitMask = alpha ? 0xFF000000u : 0u;
    IDirectDrawSurface7* t = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &t, nullptr), DD_OK);
    DDSURFACEDESC2 lock = Desc(0, 0);
    EXPECT_EQ(t->Lock(nullptr, &lock, 0, nullptr), DD_OK);
    // Rows are copied one at a time because the surface's pitch may be larger than w * 4 bytes.
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, &argb[size_t(y) * w], size_t(w) * 4);
    t->Unlock(nullptr);
    return t;
  }
};

TEST_F(DeviceDrawTest, ClearFillsTheViewportWithTheColour) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DRGBA(0, 0, 0, 1), 1.0f, 0), D3D_OK);
  // The viewport covers columns 16 to 31 and rows 8 to 23, counted from the top. The checks take
  // its first and last pixel and neighbours just outside; those must keep the black of the first
  // clear, which ran over the full picture.
  D3DVIEWPORT7 vp{16, 8, 16, 16, 0, 1};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0), D3D_OK);
  Picture p = Frame();
  EXPECT_EQ(p.Argb(0, 0), 0xFF000000u);
  EXPECT_EQ(p.Argb(16, 8), 0xFF204080u);
  EXPECT_EQ(p.Argb(31, 23), 0xFF204080u);
  EXPECT_EQ(p.Argb(32, 24), 0xFF000000u);
  EXPECT_EQ(p.Argb(15, 8), 0xFF000000u);
}

TEST_F(DeviceDrawTest, UnlitQuadTakesItsVertexColours) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  // Stage 1 is on but has no texture: it must pass the colour through.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // The left half is drawn as a strip and the right half as a list. Columns 31 and 32 are the two
  // sides of the seam, so a gap or an overlap there would show.
  Quad(0, 0, 32, 48, 0xFF00FF00);
  Quad(32, 0, 64, 48, 0xFFFF0000, D3DPT_TRIANGLELIST);
  Picture p = Frame();
  EXPECT_EQ(p.Argb(0, 0), 0xFF00FF00u);
  EXPECT_EQ(p.Argb(31, 47), 0xFF00FF00u);
  EXPECT_EQ(p.Argb(32, 0), 0xFFFF0000u);
  EXPECT_EQ(p.Argb(63, 47), 0xFFFF0000u);
}

TEST_F(DeviceDrawTest, LightingWithoutLightsGivesEmissivePlusAmbientWithTheDiffuseAlpha) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
  device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, FALSE);
  device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF000000);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Stage 0 has to hand on the diffuse alpha, since the blend factors above are taken from it.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  D3DMATERIAL7 m{};
  // With no lights and a black ambient state only the emissive red is left, and alpha is the
  // diffuse 0.5. Blended over blue, that is half of 0xFF in red and half in blue, about 0x80 each.
  m.diffuse = {{1}, {0}, {0}, {0.5f}};
  m.ambient = m.diffuse;
  m.emissive = m.diffuse;
  device->SetMaterial(&m);
  Quad(0, 0, 64, 48, 0xFF00FF00);  // the vertex colour is ignored when lit
  EXPECT_TRUE(NearArgb(Frame().Argb(20, 20), 0xFF800080u));
}

TEST_F(DeviceDrawTest, TexturesModulateAndXrgbTexturesAreOpaque) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // 2 x 2: top row red, green; bottom row blue, white; alpha bits zero.
  IDirectDrawSurface7* t = MakeTexture(2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, false);
  device->SetTexture(0, t);
  // Blending makes a wrong alpha visible: if the zero top bytes were used as alpha, the quad would
  // vanish into the black background. Read as opaque, each texel is just multiplied by the grey,
  // so 0xFF becomes 0x80.
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Quad(0, 0, 64, 48, 0xFF808080);
  Picture p = Frame();
  EXPECT_TRUE(NearArgb(p.Argb(5, 5), 0xFF800000u));    // top left: red x grey
  EXPECT_TRUE(NearArgb(p.Argb(60, 5), 0xFF008000u));   // top right: green
  EXPECT_TRUE(NearArgb(p.Argb(5, 40), 0xFF000080u));   // bottom left: blue
  EXPECT_TRUE(NearArgb(p.Argb(60, 40), 0xFF808080u));  // bottom right: white
  t->Release();
}

TEST_F(DeviceDrawTest, TextureTransformWithTwoCountsTakesItsOffsetFromTheThirdRow) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  IDirectDrawSurface7* t = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}, true);
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  D3DMATRIX shift = IdentityMatrix();
  // Two coordinates enter the matrix as (u, v, 1), so the third row is added as the offset. Pixel
  // 5 has u of about 0.09, which moves to 0.59 and the green texel; pixel 60 goes from 0.95 to
  // 1.45.
  shift._31 = 0.5f;  // half the texture to the left
  device->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &shift);
  // Wrapping brings 1.45 back to 0.45, the red texel. Clamping would leave the right side green.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  Quad(0, 0, 64, 48, 0xFFFFFFFF);
  Picture p = Frame();
  EXPECT_TRUE(NearArgb(p.Argb(5, 20), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(p.Argb(60, 20), 0xFFFF0000u));
  t->Release();
}

TEST_F(DeviceDrawTest, MipFiltersUseTheChainAndSingleLevelsIgnoreThem) {
  DDSURFACEDESC2 d = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_MIPMAPCOUNT,
                          DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 8, 8);
  // Four levels take 8 x 8 down to 1 x 1: 8, 4, 2, 1.
  d.dwMipMapCount = 4;
  IDirectDrawSurface7* chain = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &chain, nullptr), DD_OK);
  // Level 0 red, level 1 green, level 2 blue, level 3 white.
  const DWORD colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirectDrawSurface7* level = chain;
  // The loop releases each level once it has asked for the next. This extra reference lets it
  // treat the first level like the others, which come from GetAttachedSurface with a reference of
  // their own, and leaves the one in chain intact.
  level->AddRef();
  for (DWORD c : colours) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = c;
    ASSERT_EQ(level->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, {0}};
    IDirectDrawSurface7* next = nullptr;
    HRESULT hr = level->GetAttachedSurface(&caps, &next);
    level->Release();
    level = next;
    // Nothing is attached below the 1 x 1 level, so the fourth lookup ends the loop with level set
    // to null and nothing left to release.
    if (FAILED(hr)) break;
  }
  IDirectDrawSurface7* single = MakeTexture(8, 8, std::vector<uint32_t>(64, 0xFFFF0000), true);
  // Point filtering inside a level keeps its colour pure, so the colour read back tells which
  // level was used.
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  struct Case {
    IDirectDrawSurface7* texture;
    DWORD mip;
    uint32_t expected;
  };
  // An 8 x 8 texture on 4 x 4 pixels is minified by two: level 1.
  for (Case c : {Case{chain, D3DTFP_NONE, 0xFFFF0000}, Case{chain, D3DTFP_POINT, 0xFF00FF00},
                 Case{single, D3DTFP_LINEAR, 0xFFFF0000}}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, c.texture);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mip);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    // The quad lies at the bottom left and covers rows 44 to 47, so row 46 is inside it. The
    // single-level texture must stay red even with a linear mip filter.
    EXPECT_TRUE(NearArgb(Frame().Argb(1, 46), c.expected)) << "mip filter " << c.mip;
  }
  // The device holds a reference to the bound texture. It has to let go before the releases below,
  // or the count of 0 expected for the chain could not be reached.
  device->SetTexture(0, nullptr);
  single->Release();
  EXPECT_EQ(chain->Release(), 0u);
}

TEST_F(DeviceDrawTest, CullModesFollowScreenWinding) {
  // Both triangles are clockwise on screen (y up in the projection, so y down on screen
  // reverses the order given here).
  struct Case {
    DWORD cull;
    bool drawn;
  };
  for (Case c : {Case{D3DCULL_NONE, true}, Case{D3DCULL_CW, false}, Case{D3DCULL_CCW, true}}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, c.cull);
    // On screen (y down): (0,48) top-left... listed so that the turn is clockwise.
    Vertex v[3] = {{0, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                   {0, 48, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                   {64, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
    WORD idx[3] = {0, 1, 2};
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvf, v, 3, idx, 3, 0), D3D_OK);
    // On screen the corners run bottom left, top left, bottom right. Pixel (4, 44) is close to the
    // right angle at the bottom left, well inside the triangle, so it is white when drawn and
    // stays black when culled.
    EXPECT_EQ(Frame().Argb(4, 44) == 0xFFFFFFFFu, c.drawn) << "cull mode " << c.cull;
  }
}

TEST_F(DeviceDrawTest, ZTestKeepsTheNearerSurface) {
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
  // Depth is cleared to 1.0, the far end, so the first quad at 0.2 passes and writes its depth.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  Vertex near_quad[4] = {{0, 0, 0.2f, 0, 0, -1, 0xFFFF0000, 0, 0},
                         {0, 48, 0.2f, 0, 0, -1, 0xFFFF0000, 0, 0},
                         {64, 0, 0.2f, 0, 0, -1, 0xFFFF0000, 0, 0},
                         {64, 48, 0.2f, 0, 0, -1, 0xFFFF0000, 0, 0}};
  Vertex far_quad[4] = {{0, 0, 0.8f, 0, 0, -1, 0xFF00FF00, 0, 0},
                        {0, 48, 0.8f, 0, 0, -1, 0xFF00FF00, 0, 0},
                        {64, 0, 0.8f, 0, 0, -1, 0xFF00FF00, 0, 0},
                        {64, 48, 0.8f, 0, 0, -1, 0xFF00FF00, 0, 0}};
  WORD idx[4] = {0, 1, 2, 3};
  // The nearer quad goes first on purpose: without a working depth test the later green one would
  // cover it.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, kFvf, near_quad, 4, idx, 4, 0);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, kFvf, far_quad, 4, idx, 4, 0);
  EXPECT_EQ(Frame().Argb(30, 20), 0xFFFF0000u);
}

TEST_F(DeviceDrawTest, OneToOneQuadsHitWholePixels) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  Quad(10, 10, 20, 20, 0xFFFFFFFF);  // y up: rows 28..37 from the top
  Picture p = Frame();
  // Rows come from 48 - 20 = 28 up to, but not including, 48 - 10 = 38, and columns from 10 to 19.
  // The two white checks are opposite corners and the four black ones lie one pixel beyond each
  // side, so an offset of a whole pixel in either direction fails. The comparison is exact because
  // no blending or filtering is involved.
  EXPECT_EQ(p.Argb(10, 28), 0xFFFFFFFFu);
  EXPECT_EQ(p.Argb(19, 37), 0xFFFFFFFFu);
  EXPECT_EQ(p.Argb(9, 28), 0xFF000000u);
  EXPECT_EQ(p.Argb(20, 28), 0xFF000000u);
  EXPECT_EQ(p.Argb(10, 27), 0xFF000000u);
  EXPECT_EQ(p.Argb(10, 38), 0xFF000000u);
}

// Draws in a row that change one state each: every change reaches the picture, and what
// a draw switched on (blending, a second stage) is off again when the next turns it off.
TEST_F(DeviceDrawTest, StatesChangedBetweenDrawsTakeEffect) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  IDirectDrawSurface7* red = MakeTexture(1, 1, {0xFFFF0000}, true);
  IDirectDrawSurface7* green = MakeTexture(1, 1, {0xFF00FF00}, true);
  IDirectDrawSurface7* blue = MakeTexture(1, 1, {0xFF0000FF}, true);
  // The vertex alpha has to pass through stage 0, or the 0x80 used below would not reach the
  // blender.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // y up: the top half of the picture is y 24..48.
  device->SetTexture(0, red);
  Quad(0, 0, 16, 48, 0xFFFFFFFF);
  device->SetTexture(0, green);
  Quad(16, 0, 32, 48, 0xFFFFFFFF);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  // Alpha 0x80 is about one half, so over red the red stays at 0xFF while green and blue rise to
  // about 0x80. This covers rows 0 to 23 only, which is why row 5 is checked for the mix and row
  // 40 for the unmixed texture colour.
  Quad(0, 24, 32, 48, 0x80FFFFFF);  // half white over the top halves
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  // The alpha is the same as in the blended quad, so full white here shows that blending is really
  // off.
  Quad(32, 0, 48, 48, 0x80FFFFFF);  // no blending: plain white
  device->SetTexture(0, red);
  device->SetTexture(1, blue);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  // The vertices carry a single coordinate pair, so stage 1 is pointed at set 0 instead of its
  // default set 1.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  Quad(48, 24, 64, 48, 0xFFFFFFFF);  // red + blue
  // Blue stays bound to stage 1; only the operation is switched off, and the next quad must show
  // no trace of it.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Quad(48, 0, 64, 24, 0xFFFFFFFF);  // red alone again
  Picture p = Frame();
  EXPECT_TRUE(NearArgb(p.Argb(8, 40), 0xFFFF0000u));
  EXPECT_TRUE(NearArgb(p.Argb(24, 40), 0xFF00FF00u));
  EXPECT_TRUE(NearArgb(p.Argb(8, 5), 0xFFFF8080u));
  EXPECT_TRUE(NearArgb(p.Argb(24, 5), 0xFF80FF80u));
  EXPECT_TRUE(NearArgb(p.Argb(40, 20), 0xFFFFFFFFu));
  EXPECT_TRUE(NearArgb(p.Argb(56, 5), 0xFFFF00FFu));
  EXPECT_TRUE(NearArgb(p.Argb(56, 40), 0xFFFF0000u));
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  red->Release();
  green->Release();
  blue->Release();
}

// Filters belong to the texture, not to the stage: a texture drawn with another stage's or
// another texture's filter in between still gets the one asked for.
TEST_F(DeviceDrawTest, EachTextureGetsTheFilterOfItsOwnDraw) {
  // Both textures hold the same two texels, so a difference between steps can only come from the
  // filter. Each texture comes back with a filter other than the one it was last drawn with.
  IDirectDrawSurface7* a = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF}, true);
  IDirectDrawSurface7* b = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF}, true);
  struct Step {
    IDirectDrawSurface7* texture;
    DWORD filter;
    bool sharp;  // the pixel left of the middle is pure red
  };
  // Stretched over 64 pixels, a linear filter mixes the two texels near the middle.
  for (Step step : {Step{a, D3DTFG_LINEAR, false}, Step{b, D3DTFG_POINT, true}, Step{a, D3DTFG_POINT, true},
                    Step{b, D3DTFG_LINEAR, false}, Step{a, D3DTFG_LINEAR, false}}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, step.texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, step.filter);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, step.filter == D3DTFG_POINT ? D3DTFN_POINT : D3DTFN_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    Quad(0, 0, 64, 48, 0xFFFFFFFF);
    // The centre of pixel 30 lies at 30.5 / 64 * 2 = 0.95 texels. Point filtering takes the first
    // texel, pure red, while linear filtering mixes in about 45 percent of the blue one.
    EXPECT_EQ(Frame().Argb(30, 20) == 0xFFFF0000u, step.sharp)
        << (step.texture == a ? "a" : "b") << " filter " << step.filter;
  }
  device->SetTexture(0, nullptr);
  a->Release();
  b->Release();
}

// After a reset the engine makes its textures and device again: the new ones are drawn
// with their own pictures and states, whatever the old ones left behind.
TEST_F(DeviceDrawTest, ALossAndNewObjectsAfterItDrawAfresh) {
  IDirectDrawSurface7* old_texture = MakeTexture(1, 1, {0xFFFF0000}, true);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  // These factors drop the source and keep the target. Were they to carry over to the new device,
  // the green quad at the end would leave the picture black.
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  device->SetTexture(1, old_texture);
  // Stage 1 now replaces the colour with the old red texture, a second state that would show at
  // the end if it carried over.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  Quad(0, 0, 64, 48, 0xFFFFFFFF);

  platform_testing::LoseDevice();
  // The order matters: the first call reports the loss and the second finds the device usable
  // again, after which the surfaces can be restored.
  EXPECT_EQ(dd->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  ASSERT_EQ(dd->TestCooperativeLevel(), DD_OK);
  ASSERT_EQ(dd->RestoreAllSurfaces(), DD_OK);
  // The old texture is unbound and released along with the old device before a new one is made, so
  // nothing of this test's old set is still held.
  device->SetTexture(1, nullptr);
  old_texture->Release();
  device->Release();
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device), DD_OK);
  // The new device starts without the pixel coordinates set up for the old one, so they are
  // applied again before drawing.
  DrawInPixels(device, width, height);
  IDirectDrawSurface7* new_texture = MakeTexture(1, 1, {0xFF00FF00}, true);
  device->SetTexture(0, new_texture);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  Quad(0, 0, 64, 48, 0xFFFFFFFF);  // the new device's defaults: stage 0 only, no blending
  EXPECT_TRUE(NearArgb(Frame().Argb(30, 20), 0xFF00FF00u));
  device->SetTexture(0, nullptr);
  new_texture->Release();
}

TEST_F(DeviceDrawTest, IndicesPastTheVerticesAreRefused) {
  Vertex v[3] = {};
  // Three vertices allow the indices 0 to 2, so 3 is the first one past the end. The call must be
  // refused as a whole.
  WORD idx[3] = {0, 1, 3};
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFvf, v, 3, idx, 3, 0), DDERR_INVALIDPARAMS);
}

TEST_F(DeviceDrawTest, StatesReadBackAndBadStagesAreRefused) {
  DWORD value = 0;
  // Nothing in this test has set the state yet, so the first read gives the starting value, and
  // the second shows that a set value replaces it.
  ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(D3DMCS_COLOR1));
  device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  device->GetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, &value);
  EXPECT_EQ(value, DWORD(D3DMCS_MATERIAL));
  // Stages run from 0 to 7, which makes 8 the first bad one, even for a null texture. The back
  // buffer is refused on a valid stage because it is not a texture.
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_MODULATE), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetTexture(8, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetTexture(0, back), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  // Scenes do not nest: a second begin fails without ending the first, so one end still succeeds
  // and the next has nothing to close.
  EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_F(DeviceDrawTest, RecordingKeepsEveryCallWithItsArguments) {
  platform_testing::StartRecording();
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  Quad(0, 0, 8, 8, 0xFFFFFFFF);
  platform_testing::StopRecording();
  // This call comes after the stop and must not be recorded, which leaves three calls.
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  auto calls = platform_testing::RecordedCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "IDirect3DDevice7::SetRenderState");
  EXPECT_EQ(calls[0].args, (std::vector<DWORD>{D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE}));
  EXPECT_EQ(calls[1].args, (std::vector<DWORD>{1, D3DTSS_MAGFILTER, D3DTFG_LINEAR}));
  EXPECT_EQ(calls[2].method, "IDirect3DDevice7::DrawIndexedPrimitive");
  // The draw is kept as its type, vertex format, vertex count, index count and flags; the vertex
  // and index pointers are not among the arguments.
  EXPECT_EQ(calls[2].args, (std::vector<DWORD>{D3DPT_TRIANGLESTRIP, kFvf, 4, 4, 0}));
}

}  // namespace
