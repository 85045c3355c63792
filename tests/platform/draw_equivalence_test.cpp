// A frame of a thousand textured, blended GUI quads through the Direct3D layer against the
// same draws made directly with OpenGL into a framebuffer of the same kind: the layer must
// make exactly the same picture, pixel for pixel, however few states it sends per draw.
// The window system header first: it defines APIENTRY the way SDL's GL header accepts.
#include "platform/win32_types.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bench/gui_quads.h"
#include "tests/support/device_fixture.h"

using namespace test_support;
using namespace gui_quads;

namespace {

// Each entry gives a return type, a GL function name without its gl prefix, and the parameter
// list. The struct built from the list below offers one callable member for each entry, so a GL
// function has to be added here before the test can call it through g.
#define DIRECT_GL(X)                                                                                \
  X(void, GetIntegerv, (GLenum, GLint*))                                                            \
  X(void, PushAttrib, (GLbitfield))                                                                 \
  X(void, PopAttrib, (void))                                                                        \
  X(void, PushClientAttrib, (GLbitfield))                                                           \
  X(void, PopClientAttrib, (void))                                                                  \
  X(void, MatrixMode, (GLenum))                                                                     \
  X(void, PushMatrix, (void))                                                                       \
  X(void, PopMatrix, (void))                                                                        \
  X(void, LoadIdentity, (void))                                                                     \
  X(void, LoadMatrixf, (const GLfloat*))                                                            \
  X(void, ActiveTexture, (GLenum))                                                                  \
  X(void, ClientActiveTexture, (GLenum))                                                            \
  X(void, Enable, (GLenum))                                                                         \
  X(void, Disable, (GLenum))                                                                        \
  X(void, EnableClientState, (GLenum))                                                              \
  X(void, DisableClientState, (GLenum))                                                             \
  X(void, TexEnvi, (GLenum, GLenum, GLint))                                                         \
  X(void, BlendFunc, (GLenum, GLenum))                                                              \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                               \
  X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
  X(void, Clear, (GLbitfield))                                                                      \
  X(void, GenTextures, (GLsizei, GLuint*))                                                          \
  X(void, DeleteTextures, (GLsizei, const GLuint*))                                                 \
  X(void, BindTexture, (GLenum, GLuint))                                                            \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                                   \
  X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(void, PixelStorei, (GLenum, GLint))                                                             \
  X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                      \
  X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                     \
  X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                      \
  X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                   \
  X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                     \
  X(void, GenFramebuffers, (GLsizei, GLuint*))                                                      \
  X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                             \
  X(void, BindFramebuffer, (GLenum, GLuint))                                                        \
  X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                            \
  X(GLenum, CheckFramebufferStatus, (GLenum))

GUI_QUADS_GL_STRUCT(DirectGl, DIRECT_GL)

// The frame drawn in the back buffer's own store, or (true) in the window's framebuffer,
// where a back buffer with the program's 32-bit Z buffer goes once presented whole.
class DrawEquivalenceTest : public WindowedDeviceTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The size is set before the base SetUp runs, because the comparison at the end walks both
  // pictures as kWidth by kHeight. With a false parameter the fixture's own surfaces are used as
  // they are. With a true one the Z buffer is replaced and the back buffer presented once, which
  // brings the layer to the state that DrawnInWindow reports in the test.
  void SetUp() override {
    width = kWidth;
    height = kHeight;
    WindowedDeviceTest::SetUp();
    if (!GetParam()) return;
    // The old Z buffer has to come off the back buffer before another can take its place. The
    // member is cleared straight after the release, since a failed assertion further down returns
    // early and would otherwise leave it pointing at a surface already given up.
    ASSERT_EQ(back->DeleteAttachedSurface(0, zbuffer), DD_OK);
    zbuffer->Release();
    zbuffer = nullptr;
    DDSURFACEDESC2 zd = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT,
                             DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY, DWORD(width), DWORD(height));
    zd.ddpfPixelFormat.dwSize = sizeof zd.ddpfPixelFormat;
    zd.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER | DDPF_STENCILBUFFER;
    // The depth of 32 counts the stencil bits too: the mask 0xFFFFFF00 holds 24 bits of depth and
    // 0xFF the remaining 8 of stencil. The masks must not overlap and together fill the 32 bits.
    zd.ddpfPixelFormat.dwZBufferBitDepth = 32;
    zd.ddpfPixelFormat.dwStencilBitDepth = 8;
    zd.ddpfPixelFormat.dwZBitMask = 0xFFFFFF00;
    zd.ddpfPixelFormat.dwStencilBitMask = 0xFF;
    ASSERT_EQ(dd->CreateSurface(&zd, &zbuffer, nullptr), DD_OK);
    ASSERT_EQ(back->AddAttachedSurface(zbuffer), DD_OK);
    // The target is set again because its attached Z buffer has changed since the device was given
    // it.
    ASSERT_EQ(device->SetRenderTarget(back, 0), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // The primary surface is addressed in screen coordinates, so the destination is the window's
    // rectangle on the screen. The null source rectangle takes the whole back buffer, as a partial
    // copy would not be the whole present that this case depends on.
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(window, &screen));
    ASSERT_EQ(primary->Blt(&screen, back, nullptr, 0, nullptr), DD_OK);
  }
};

// Bool() gives false and true, and the lambda turns them into readable suffixes, so the second
// case runs as
// Targets/DrawEquivalenceTest.AThousandQuadsMatchTheSameDrawsMadeDirectly/InTheWindow.
INSTANTIATE_TEST_SUITE_P(Targets, DrawEquivalenceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InTheWindow" : "InItsOwnStore";
                         });

// Draws one list of quads twice, from the same vertices, indices, texture pixels and projection,
// first through the device and then with plain GL calls. The first picture is read back before any
// direct call is made, so neither path can disturb the other's result. A change to a state in one
// half needs its counterpart in the other, or the pictures differ for a reason that has nothing to
// do with the layer.
TEST_P(DrawEquivalenceTest, AThousandQuadsMatchTheSameDrawsMadeDirectly) {
  const std::vector<Quad> quads = MakeQuads(1000);
  const std::vector<uint32_t> pixels = TexturePixels();

  DDSURFACEDESC2 td = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, DDSCAPS_TEXTURE, kTextureSide,
                           kTextureSide);
  td.ddpfPixelFormat = Argb8888();
  IDirectDrawSurface7* texture = nullptr;
  ASSERT_EQ(dd->CreateSurface(&td, &texture, nullptr), DD_OK);
  DDSURFACEDESC2 lock = Desc(0, 0);
  ASSERT_EQ(texture->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
  // Rows are copied one at a time because the surface's pitch may be larger than a row of pixels:
  // row y starts at y * lPitch bytes in the surface but at y * kTextureSide pixels in the source.
  for (int y = 0; y < kTextureSide; ++y)
    std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, &pixels[size_t(y * kTextureSide)],
                kTextureSide * 4);
  texture->Unlock(nullptr);

  // The engine's GUI pass: the states of a plain textured draw set again before each quad.
  IDirect3DDevice7* d = device;
  // The colour is red 0x20, green 0x30 and blue 0x48, the same three values that the direct half
  // passes to ClearColor.
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203048u, 1.0f, 0), D3D_OK);
  // Checks that this run really draws where its parameter says. Without it both cases could take
  // the same path and still pass.
  ASSERT_EQ(platform_testing::DrawnInWindow(back), GetParam());
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  D3DMATRIX view = Identity(), projection = PixelProjection();
  d->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
  d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  // After the first quad only the world matrix and the vertices can change; the other calls repeat
  // values that are already set. A layer that leaves out repeated states has to notice that
  // nothing changed here and still send each new matrix.
  for (const Quad& q : quads) {
    D3DMATRIX world = q.world;
    d->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    d->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The casts are needed because the Direct3D 7 call takes non-const pointers. Four vertices and
    // six indices make the two triangles of one quad.
    ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kVertexFormat, const_cast<Vertex*>(q.vertices), 4,
                                      const_cast<WORD*>(kIndices), 6, 0),
              D3D_OK);
  }
  ASSERT_EQ(d->EndScene(), D3D_OK);
  platform_testing::Picture layer = platform_testing::ReadSurface(back);
  ASSERT_EQ(layer.width, kWidth);
  ASSERT_EQ(layer.height, kHeight);

  // The same frame straight through OpenGL, on the context the layer made current, into a
  // framebuffer like the back buffer's; every state it touches is put back afterwards.
  DirectGl g;
  ASSERT_TRUE(g.Load());
  GLint draw_fb = 0, read_fb = 0;
  // Framebuffer bindings are not covered by the attribute stacks pushed below, so they are saved
  // by hand. Draw and read are kept apart because they may name different framebuffers.
  g.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fb);
  g.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fb);
  g.PushAttrib(GL_ALL_ATTRIB_BITS);
  g.PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  GLuint target_texture = 0, framebuffer = 0, gl_texture = 0;
  g.ActiveTexture(GL_TEXTURE0);
  g.GenTextures(1, &target_texture);
  g.BindTexture(GL_TEXTURE_2D, target_texture);
  // The null pointer only allocates storage, so the contents are undefined until the Clear below.
  // GL_RGB8 keeps no alpha, which costs nothing here: the blend factors use source alpha alone and
  // the comparison skips the alpha byte.
  g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  g.GenFramebuffers(1, &framebuffer);
  g.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  g.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_texture, 0);
  ASSERT_EQ(g.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  g.GenTextures(1, &gl_texture);
  g.BindTexture(GL_TEXTURE_2D, gl_texture);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Only level 0 is uploaded, and this limit tells GL that the chain ends there.
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL_BGRA with unsigned bytes reads blue, green, red, alpha, which is how a 0xAARRGGBB word lies
  // in little-endian memory. The words copied into the Direct3D surface therefore go up
  // unconverted.
  g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());

  g.Viewport(0, 0, kWidth, kHeight);
  // The scissor test limits Clear as well as drawing, so one left on would leave part of the
  // target undefined.
  g.Disable(GL_SCISSOR_TEST);
  g.ClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x48 / 255.0f, 1);
  g.Clear(GL_COLOR_BUFFER_BIT);
  // The context still carries the layer's state, and a higher unit left enabled would be applied
  // on top of unit 0's result.
  for (int unit = 7; unit >= 1; --unit) {
    g.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
    g.Disable(GL_TEXTURE_2D);
  }
  // Each unit has a texture matrix stack of its own, so unit 0 must be active before the push. It
  // stays active until the matching pop.
  g.ActiveTexture(GL_TEXTURE0);
  g.MatrixMode(GL_TEXTURE);
  g.PushMatrix();
  g.LoadIdentity();
  g.Enable(GL_TEXTURE_2D);
  // This one mode multiplies both colour and alpha of the texture by the vertex colour, matching
  // the two D3DTOP_MODULATE stages above.
  g.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  g.Disable(GL_LIGHTING);
  g.Disable(GL_DEPTH_TEST);
  g.Disable(GL_CULL_FACE);
  g.Disable(GL_ALPHA_TEST);
  g.Disable(GL_FOG);
  g.Enable(GL_BLEND);
  g.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  g.MatrixMode(GL_PROJECTION);
  g.PushMatrix();
  // Direct3D stores row-vector matrices by rows and GL column-vector matrices by columns, which
  // puts the sixteen floats in the same order. The matrix is loaded without a transpose.
  g.LoadMatrixf(&projection._11);
  g.MatrixMode(GL_MODELVIEW);
  g.PushMatrix();
  g.ClientActiveTexture(GL_TEXTURE0);
  g.DisableClientState(GL_NORMAL_ARRAY);
  g.EnableClientState(GL_VERTEX_ARRAY);
  g.EnableClientState(GL_COLOR_ARRAY);
  g.EnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (const Quad& q : quads) {
    // The view matrix is the identity in the Direct3D half, so the world matrix alone serves as
    // the modelview matrix.
    g.LoadMatrixf(&q.world._11);
    g.VertexPointer(3, GL_FLOAT, sizeof(Vertex), &q.vertices[0].x);
    g.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &q.vertices[0].diffuse);
    g.TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &q.vertices[0].u);
    g.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
  }
  std::vector<uint8_t> direct(size_t(kWidth) * kHeight * 4);  // rows from the bottom
  g.PixelStorei(GL_PACK_ALIGNMENT, 1);
  g.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, direct.data());
  // PopMatrix works on the current matrix mode, which is still GL_MODELVIEW here. The other two
  // stacks are selected before their pops. The attribute pops come last because they bring back
  // the old matrix mode and active unit.
  g.PopMatrix();
  g.MatrixMode(GL_PROJECTION);
  g.PopMatrix();
  g.MatrixMode(GL_TEXTURE);
  g.PopMatrix();
  g.PopClientAttrib();
  g.PopAttrib();
  // The old framebuffers are bound again before the temporary one is deleted, since deleting a
  // bound framebuffer makes GL fall back to framebuffer 0.
  g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_fb));
  g.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fb));
  g.DeleteFramebuffers(1, &framebuffer);
  g.DeleteTextures(1, &target_texture);
  g.DeleteTextures(1, &gl_texture);

  int differing = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* a = &layer.rgba[(size_t(y) * kWidth + x) * 4];
      // The layer's picture starts with the top row and ReadPixels with the bottom one, so row 0
      // of the first is compared with row kHeight - 1 of the second.
      const uint8_t* b = &direct[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      // Differing pixels are counted and only the first is described, so a bad frame gives one
      // message instead of thousands.
      if (++differing == 1) first = "first at " + std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(differing, 0) << first;
  // The frame is not trivially equal: the quads cover most of it, blended.
  EXPECT_NE(layer.Argb(50, 30), 0xFF203048u);
  texture->Release();
}

}  // namespace
