// The draw probe: a frame of textured GUI quads drawn through the DirectDraw/Direct3D layer
// against the same draws issued directly to OpenGL in the layer's own context, in one
// process, on a 1024 x 768 window of the layer's window family.
//
// Through the layer each quad gets the device calls the engine's GUI makes for one window:
// its world matrix, the render states of a model instance (no lighting, no Z, no culling),
// its texture, the stage states of a plain draw, and DrawIndexedPrimitive of its own four
// vertices in the engine's vertex format. The frame clears, draws and presents with a blit
// onto the primary surface, as the engine does in a window, without waiting for a refresh.
// The direct frame sets the same matrices, blending and texture combiner, binds the same
// kind of texture and draws each quad's vertices with glDrawElements into the window's
// back buffer, then swaps. Its state changes are undone at the end of each direct frame,
// so the layer always finds the context as it left it.
//
//   bench_probe --quads [--suffix TEXT] [--unavailable REASON] [--repetitions N] [--filter RE]
//       runs the pairs and writes their rows on standard output
//   bench_probe --count-allocs N
//       draws frames of N quads through the layer until the frame hook ends the process
//   bench_probe --sequence edd...
//       checks that both ways draw the same picture, then times single frames of 50 quads
//       in the order given (e: through the layer, d: direct), to look at one by hand
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "bench/gui_quads.h"
#include "bench/process_util.h"

namespace {
using namespace gui_quads;

// Each row gives a return type, a GL name without its gl prefix and a parameter list. The direct
// frame reaches OpenGL through these entries, so a new GL call below needs its row here first.
#define BENCH_GL(X)                                                                                 \
  X(void, PushAttrib, (GLbitfield))                                                                 \
  X(void, PopAttrib, (void))                                                                        \
  X(void, PushClientAttrib, (GLbitfield))                                                           \
  X(void, PopClientAttrib, (void))                                                                  \
  X(void, GetIntegerv, (GLenum, GLint*))                                                            \
  X(void, BindFramebuffer, (GLenum, GLuint))                                                        \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                               \
  X(void, Enable, (GLenum))                                                                         \
  X(void, Disable, (GLenum))                                                                        \
  X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                  \
  X(void, DepthMask, (GLboolean))                                                                   \
  X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
  X(void, ClearDepth, (GLdouble))                                                                   \
  X(void, Clear, (GLbitfield))                                                                      \
  X(void, MatrixMode, (GLenum))                                                                     \
  X(void, PushMatrix, (void))                                                                       \
  X(void, PopMatrix, (void))                                                                        \
  X(void, LoadMatrixf, (const GLfloat*))                                                            \
  X(void, LoadIdentity, (void))                                                                     \
  X(void, ActiveTexture, (GLenum))                                                                  \
  X(void, ClientActiveTexture, (GLenum))                                                            \
  X(void, TexEnvi, (GLenum, GLenum, GLint))                                                         \
  X(void, BlendFunc, (GLenum, GLenum))                                                              \
  X(void, EnableClientState, (GLenum))                                                              \
  X(void, DisableClientState, (GLenum))                                                             \
  X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                     \
  X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                      \
  X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                   \
  X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                     \
  X(void, GenTextures, (GLsizei, GLuint*))                                                          \
  X(void, BindTexture, (GLenum, GLuint))                                                            \
  X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                                   \
  X(void, UseProgram, (GLuint))                                                                     \
  X(void, Finish, (void))                                                                           \
  X(void, ReadBuffer, (GLenum))                                                                     \
  X(void, PixelStorei, (GLenum, GLint))                                                             \
  X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))
GUI_QUADS_GL_STRUCT(GlFunctions, BENCH_GL)

DDSURFACEDESC2 EmptyDesc() {
  // DirectDraw tells structure versions apart by dwSize, in the nested pixel format too, so both
  // sizes are set and the rest stays zero.
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  return d;
}

// Enumeration callback: `context` is the caller's DDPIXELFORMAT. Cancelling after the first call
// keeps that first format; with nothing enumerated the caller's value stays as it was.
HRESULT FirstTextureFormat(LPDDPIXELFORMAT format, LPVOID context) {
  *static_cast<DDPIXELFORMAT*>(context) = *format;  // ARGB 8888 comes first
  return D3DENUMRET_CANCEL;
}

// Takes the first format offered, then lets a 32-bit one replace it: 16, 24, 32 ends at 32, while
// 16, 24 stays at 16. A dwSize of 0 marks "nothing taken yet", so the caller must pass a zeroed
// structure.
HRESULT DepthFormat(LPDDPIXELFORMAT format, LPVOID context) {
  auto* wanted = static_cast<DDPIXELFORMAT*>(context);
  if (wanted->dwSize == 0 || format->dwZBufferBitDepth == 32) *wanted = *format;
  return D3DENUMRET_OK;
}

// Holds one window with two ways of drawing the same m_quads into it, EngineFrame through the
// layer and DirectFrame through OpenGL. Open must succeed before a frame is drawn by either. There
// is no destructor, so the surfaces, the device and the texture last as long as the process.
class QuadScene {
 public:
  // Builds everything in dependency order and stops at the first failure, with its reason in
  // `error`. The OpenGL part comes last because it borrows the context that the layer has made
  // current by then.
  bool Open(std::string& error) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "bench_probe";
    if (!RegisterClassExA(&wc)) return Fail(error, "RegisterClassExA");
    m_window = CreateWindowExA(0, "bench_probe", "bench probe", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                               wc.hInstance, nullptr);
    if (!m_window) return Fail(error, "CreateWindowExA");
    ShowWindow(m_window, SW_SHOWNORMAL);

    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_dd), IID_IDirectDraw7, nullptr)))
      return Fail(error, "DirectDrawCreateEx");
    // Normal cooperation means a window without a flip chain, which is why Present blits.
    if (FAILED(m_dd->SetCooperativeLevel(m_window, DDSCL_NORMAL))) return Fail(error, "SetCooperativeLevel");
    DDSURFACEDESC2 primary = EmptyDesc();
    primary.dwFlags = DDSD_CAPS;
    primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(m_dd->CreateSurface(&primary, &m_primary, nullptr))) return Fail(error, "primary surface");
    IDirectDrawClipper* clipper = nullptr;
    if (FAILED(m_dd->CreateClipper(0, &clipper, nullptr))) return Fail(error, "CreateClipper");
    // The clipper confines blits on the primary surface to this window. The surface keeps its own
    // reference, so the local one can be released straight away.
    clipper->SetHWnd(0, m_window);
    m_primary->SetClipper(clipper);
    clipper->Release();
    DDSURFACEDESC2 back = EmptyDesc();
    back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // Without the 3DDEVICE capability the surface could not serve as the render target of
    // CreateDevice below.
    back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    back.dwWidth = kWidth;
    back.dwHeight = kHeight;
    if (FAILED(m_dd->CreateSurface(&back, &m_back, nullptr))) return Fail(error, "back buffer");
    if (FAILED(m_dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&m_d3d))))
      return Fail(error, "IDirect3D7");
    if (FAILED(m_d3d->CreateDevice(IID_IDirect3DTnLHalDevice, m_back, &m_device))) return Fail(error, "CreateDevice");

    // Zeroed because DepthFormat reads dwSize 0 as "no format yet".
    DDPIXELFORMAT depth{};
    m_d3d->EnumZBufferFormats(IID_IDirect3DTnLHalDevice, DepthFormat, &depth);
    DDSURFACEDESC2 z = EmptyDesc();
    z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    z.dwWidth = kWidth;
    z.dwHeight = kHeight;
    z.ddpfPixelFormat = depth;
    // A size still 0 means that no depth format was offered. The device was created while the back
    // buffer had no depth surface, so the render target is set again after attaching one.
    if (depth.dwSize == 0 || FAILED(m_dd->CreateSurface(&z, &m_depth, nullptr)) ||
        FAILED(m_back->AddAttachedSurface(m_depth)) || FAILED(m_device->SetRenderTarget(m_back, 0)))
      return Fail(error, "depth buffer");
    D3DVIEWPORT7 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    if (FAILED(m_device->SetViewport(&viewport))) return Fail(error, "SetViewport");

    DDSURFACEDESC2 texture = EmptyDesc();
    texture.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    texture.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    texture.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    texture.dwWidth = texture.dwHeight = kTextureSide;
    // The callback fills the pixel format inside the descriptor, so this has to run before
    // CreateSurface.
    m_device->EnumTextureFormats(FirstTextureFormat, &texture.ddpfPixelFormat);
    if (FAILED(m_dd->CreateSurface(&texture, &m_texture, nullptr))) return Fail(error, "texture");
    DDSURFACEDESC2 locked = EmptyDesc();
    if (FAILED(m_texture->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
      return Fail(error, "texture lock");
    const std::vector<uint32_t> pixels = TexturePixels();
    // Copied row by row, since lPitch may be larger than the kTextureSide * 4 bytes of a row.
    for (int y = 0; y < kTextureSide; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch, &pixels[size_t(y * kTextureSide)],
                  kTextureSide * 4);
    m_texture->Unlock(nullptr);
    // Set once here, as EngineFrame leaves the filters alone. They match the GL_LINEAR filters of
    // MakeGlTexture; a change in one place alone would make the two pictures differ.
    m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);

    // One frame through the layer makes the context current on the window.
    m_quads = MakeQuads(1);
    EngineFrame();
    // SDL gives null here when no context is current on this thread. The function pointers are
    // loaded after that test, with the context current.
    m_gl_window = SDL_GL_GetCurrentWindow();
    if (!m_gl_window || !m_gl.Load()) return Fail(error, "no OpenGL context on the window");
    // The drawable is measured in pixels and can be larger than the window on a high-density
    // display. DirectFrame uses it for its viewport and its read-back.
    SDL_GL_GetDrawableSize(m_gl_window, &m_drawable_w, &m_drawable_h);
    MakeGlTexture(pixels);
    return true;
  }

  // Replaces the quads that both kinds of frame draw, so a count set for one measurement stays
  // until the next call.
  void SetQuads(int count) { m_quads = MakeQuads(count); }

  // A swap that does not block lets frames pile up in the driver and land on whoever
  // synchronises next; each measured frame waits until it has been drawn.
  void WaitUntilDrawn() { m_gl.Finish(); }

  // One frame through the layer. With `present` false the picture stays in m_back, where
  // DifferentPixels can lock it, and the caller presents it afterwards.
  void EngineFrame(bool present = true) {
    PumpMessages();
    IDirect3DDevice7* d = m_device;
    // The same colour as the ClearColor of DirectFrame, 0x20, 0x30, 0x48; the two must change
    // together.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203048u, 1.0f, 0);
    d->BeginScene();
    D3DMATRIX view = Identity(), projection = PixelProjection();
    d->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The states are set again for every quad although their values don't change, and LIGHTING
    // even twice. These calls are the work being measured, so hoisting them out of the loop would
    // change the result.
    for (Quad& q : m_quads) {
      d->SetTransform(D3DTRANSFORMSTATE_WORLD, &q.world);
      d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
      d->SetRenderState(D3DRENDERSTATE_NORMALIZENORMALS, FALSE);
      d->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
      d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
      d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
      d->SetTexture(0, m_texture);
      d->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
      d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      // Four vertices and six indices make two triangles. The cast is there because the Direct3D 7
      // call takes a non-const index pointer.
      d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kVertexFormat, q.vertices, 4, const_cast<WORD*>(kIndices), 6, 0);
    }
    d->EndScene();
    if (present) Present();
  }

  // Null rectangles select both surfaces whole; the clipper set in Open keeps the result inside
  // the window.
  void Present() { m_primary->Blt(nullptr, m_back, nullptr, 0, nullptr); }

  // Both ways of drawing must make the same picture, or the times compare different work:
  // the share of pixels that differ by more than a rounding step, 0 to 1 (or -1 when a
  // picture cannot be read).
  double DifferentPixels(int quads) {
    // The new count stays in m_quads after the return, so callers set their own count again before
    // timing.
    SetQuads(quads);
    // Read before the present, as a program reads its frame: a back buffer read after its
    // present gets a store of its own, and the frames timed later would pay for it.
    EngineFrame(false);
    DDSURFACEDESC2 locked = EmptyDesc();
    if (FAILED(m_back->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return -1;
    std::vector<uint32_t> layer(size_t(kWidth) * kHeight);  // 0x..RRGGBB, rows from the top
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&layer[size_t(y) * kWidth], static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch, kWidth * 4);
    m_back->Unlock(nullptr);
    Present();
    // Sized by the drawable, which is what ReadPixels fills. The comparison with the layer's size
    // can therefore wait until the frame is drawn.
    std::vector<uint32_t> direct(size_t(m_drawable_w) * m_drawable_h);  // rows from the bottom
    DirectFrame(&direct);
    if (m_drawable_w != kWidth || m_drawable_h != kHeight) return -1;
    size_t differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // OpenGL returns the bottom row first, so row 0 of the layer's picture pairs with row
        // kHeight - 1 of the direct one.
        const uint32_t a = layer[size_t(y) * kWidth + x], b = direct[size_t(kHeight - 1 - y) * kWidth + x];
        // Shifts 0, 8 and 16 compare blue, green and red; alpha is left out. A channel of 100
        // against 108 passes, against 109 it differs, and the break counts such a pixel once
        // however many channels are off.
        for (int shift = 0; shift < 24; shift += 8) {
          const int d = int((a >> shift) & 255) - int((b >> shift) & 255);
          if (d > 8 || d < -8) {
            ++differing;
            break;
          }
        }
      }
    return double(differing) / (double(kWidth) * kHeight);
  }

  // One frame straight to OpenGL in the layer's context: save the state, set what the quads need,
  // draw, restore, swap. A `picture` must already hold m_drawable_w * m_drawable_h pixels.
  void DirectFrame(std::vector<uint32_t>* picture = nullptr) {
    PumpMessages();
    const GlFunctions& g = m_gl;
    // The attribute stacks cover neither the framebuffer bindings nor the current program, so
    // these are remembered by hand and put back at the end.
    GLint draw_fb = 0, read_fb = 0, program = 0;
    g.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fb);
    g.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fb);
    g.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    g.PushAttrib(GL_ALL_ATTRIB_BITS);
    g.PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    g.UseProgram(0);
    // Framebuffer 0 is the window's own back buffer, the one that the swap shows.
    g.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g.Viewport(0, 0, m_drawable_w, m_drawable_h);
    // Scissor and write masks also limit a clear, so they are reset before it.
    g.Disable(GL_SCISSOR_TEST);
    g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g.DepthMask(GL_TRUE);
    g.ClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x48 / 255.0f, 1);
    g.ClearDepth(1);
    g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Counting down ends with unit 0 active, which the texture calls after the loop rely on.
    // PushAttrib doesn't save matrix contents, so each unit's texture matrix is pushed here and
    // popped near the end.
    for (int unit = 7; unit >= 0; --unit) {
      g.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
      g.Disable(GL_TEXTURE_2D);
      g.MatrixMode(GL_TEXTURE);
      g.PushMatrix();
      g.LoadIdentity();
    }
    g.Enable(GL_TEXTURE_2D);
    // Texture times vertex colour, for colour and alpha, as the two MODULATE stage operations do
    // in EngineFrame.
    g.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    g.Disable(GL_LIGHTING);
    g.Disable(GL_DEPTH_TEST);
    g.Disable(GL_CULL_FACE);
    g.Disable(GL_ALPHA_TEST);
    g.Disable(GL_FOG);
    g.Enable(GL_BLEND);
    g.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const D3DMATRIX projection = PixelProjection();
    g.MatrixMode(GL_PROJECTION);
    g.PushMatrix();
    // No transpose is needed: Direct3D stores rows for row vectors and OpenGL columns for column
    // vectors, so the same sixteen floats mean the same transform.
    g.LoadMatrixf(&projection._11);
    g.MatrixMode(GL_MODELVIEW);
    g.PushMatrix();
    g.ClientActiveTexture(GL_TEXTURE0);
    // An array left enabled would be read during the draw through a pointer that this frame never
    // sets.
    g.DisableClientState(GL_NORMAL_ARRAY);
    g.EnableClientState(GL_VERTEX_ARRAY);
    g.EnableClientState(GL_COLOR_ARRAY);
    g.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const Quad& q : m_quads) {
      // The world matrix alone is enough as modelview, because the view matrix in EngineFrame is
      // the identity.
      g.LoadMatrixf(&q.world._11);
      g.BindTexture(GL_TEXTURE_2D, m_gl_texture);
      g.VertexPointer(3, GL_FLOAT, sizeof(Vertex), &q.vertices[0].x);
      // GL_BGRA in place of a component count reads the bytes in the order blue, green, red,
      // alpha, which is how a Direct3D ARGB colour lies in little-endian memory.
      g.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &q.vertices[0].diffuse);
      g.TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &q.vertices[0].u);
      g.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
    }
    // Modelview is still the current matrix mode here, so this pops the matrix pushed just before
    // the quads; projection follows.
    g.PopMatrix();
    g.MatrixMode(GL_PROJECTION);
    g.PopMatrix();
    for (int unit = 7; unit >= 0; --unit) {
      g.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
      g.MatrixMode(GL_TEXTURE);
      g.PopMatrix();
    }
    if (picture) {
      // Read before the swap, after which the back buffer's contents are undefined. The BGRA
      // reversed layout gives 0xAARRGGBB values, directly comparable with the layer's pixels.
      g.ReadBuffer(GL_BACK);
      g.PixelStorei(GL_PACK_ALIGNMENT, 4);
      g.ReadPixels(0, 0, m_drawable_w, m_drawable_h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture->data());
    }
    g.PopClientAttrib();
    g.PopAttrib();  // the matrix mode and the active unit too
    SDL_GL_SwapWindow(m_gl_window);
    // Draw and read bindings are restored separately, since the layer may have had two different
    // framebuffers bound while the bind above replaced both.
    g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_fb));
    g.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fb));
    g.UseProgram(GLuint(program));
  }

 private:
  // Returns false so that Open can record the reason and leave in one statement, for example "the
  // layer failed: SetViewport".
  static bool Fail(std::string& error, const char* what) {
    error = std::string("the layer failed: ") + what;
    return false;
  }

  // Empties the queue without waiting. Both kinds of frame call it, so its cost falls on both
  // sides of the comparison.
  void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // Needs the layer's context to be current. It makes the direct frame's copy of the same pixels,
  // and the attribute push gives the layer back its own texture binding.
  void MakeGlTexture(const std::vector<uint32_t>& argb) {
    const GlFunctions& g = m_gl;
    g.PushAttrib(GL_TEXTURE_BIT);
    g.ActiveTexture(GL_TEXTURE0);
    g.GenTextures(1, &m_gl_texture);
    g.BindTexture(GL_TEXTURE_2D, m_gl_texture);
    // There is a single level, and the default minifying filter expects mipmaps; without this line
    // the texture would be incomplete and not be sampled.
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 argb.data());
    g.PopAttrib();
  }

  HWND m_window = nullptr;
  IDirectDraw7* m_dd = nullptr;
  IDirectDrawSurface7* m_primary = nullptr;
  IDirectDrawSurface7* m_back = nullptr;
  IDirectDrawSurface7* m_depth = nullptr;
  IDirectDrawSurface7* m_texture = nullptr;
  IDirect3D7* m_d3d = nullptr;
  IDirect3DDevice7* m_device = nullptr;
  // Borrowed from the layer through SDL, for the drawable size and the swap; it is not destroyed
  // here.
  SDL_Window* m_gl_window = nullptr;
  int m_drawable_w = kWidth, m_drawable_h = kHeight;
  GlFunctions m_gl;
  GLuint m_gl_texture = 0;
  std::vector<Quad> m_quads;
};

// Built on the first call, without opening anything; main calls Open on it before frames are
// drawn.
QuadScene& Scene() {
  static QuadScene scene;
  return scene;
}

// Registers the pair for one quad count. With a reason in `unavailable` the rows are still added,
// but the engine sampler just reports that reason and no frame is drawn.
void AddQuadPair(int quads, const std::string& suffix, const std::string& unavailable) {
  const std::string name = "gui_quads_" + std::to_string(quads);
  // Makes the benchmark body for either side. The values are captured by copy because the bodies
  // run later, in RunPairs, after this function has returned.
  auto frames = [quads](bool engine) {
    return [quads, engine](benchmark::State& state) {
      // Outside the timed loop, and needed on every run because the pairs of 50 and 1000 quads
      // share one scene.
      Scene().SetQuads(quads);
      for (auto _ : state) {
        engine ? Scene().EngineFrame() : Scene().DirectFrame();
        Scene().WaitUntilDrawn();
      }
    };
  };
  bench::Pair pair;
  pair.name = name;
  if (unavailable.empty()) {
    pair.engine = bench::BenchmarkSampler(name + "/engine", frames(true), bench::Clock::kProcessCpu);
    pair.peer = bench::BenchmarkSampler(name + "/peer", frames(false), bench::Clock::kProcessCpu);
  } else {
    pair.engine = [unavailable] {
      bench::Measurement m;
      m.error = unavailable;
      return m;
    };
  }
  const std::string label = std::to_string(quads) + " GUI quads";
  const auto goal = bench::Goal::AtMost(1.2);
  pair.rows.push_back({label + ": frame time vs direct GL" + suffix, "x", goal, bench::RealRatio});
  // The pair of 1000 quads gets this second row; the pair of 50 reports frame time alone.
  if (quads >= 1000) pair.rows.push_back({label + ": process CPU vs direct GL" + suffix, "x", goal, bench::CpuRatio});
  bench::AddPair(std::move(pair));
}

// The argument after the first match of `name`. The loop stops one short of the end, so a name
// standing last gives the fallback.
std::string Argument(int argc, char** argv, const char* name, const std::string& fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return fallback;
}

bool Flag(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}
}  // namespace

// Looks for --count-allocs first, then --sequence; without either it runs the pairs, so --quads
// itself is not tested for.
int main(int argc, char** argv) {
  if (Flag(argc, argv, "--count-allocs")) {
    std::string error;
    if (!Scene().Open(error)) {
      std::fprintf(stderr, "bench_probe: %s\n", error.c_str());
      return 1;
    }
    // A bare --count-allocs draws 1000 quads.
    Scene().SetQuads(std::atoi(Argument(argc, argv, "--count-allocs", "1000").c_str()));
    for (;;) Scene().EngineFrame();  // the frame hook ends the process
  }

  if (Flag(argc, argv, "--sequence")) {
    std::string error;
    if (!Scene().Open(error)) return 1;
    Scene().SetQuads(50);
    std::fprintf(stderr, "different pixels: 50 quads %.4f%%, 1000 quads %.4f%%\n", Scene().DifferentPixels(50) * 100,
                 Scene().DifferentPixels(1000) * 100);
    // The comparisons above leave their own count behind, and C++ doesn't fix which of the two
    // arguments is evaluated first, so the count is set again.
    Scene().SetQuads(50);
    for (char c : Argument(argc, argv, "--sequence", "")) {
      const double t0 = bench::MonotonicSeconds();
      // Any letter other than e draws a direct frame. The time includes the wait for the drawing
      // to finish.
      c == 'e' ? Scene().EngineFrame() : Scene().DirectFrame();
      Scene().WaitUntilDrawn();
      std::fprintf(stderr, "%c %.2f ms\n", c, (bench::MonotonicSeconds() - t0) * 1000);
    }
    return 0;
  }
  const std::string suffix = Argument(argc, argv, "--suffix", "");
  std::string unavailable = Argument(argc, argv, "--unavailable", "");
  const int repetitions = std::atoi(Argument(argc, argv, "--repetitions", "7").c_str());
  const std::string filter = Argument(argc, argv, "--filter", ".");
  // Open writes its failure into `unavailable`, so a layer that can't start ends up as the reason
  // in the rows, just like one given on the command line.
  if (unavailable.empty() && !Scene().Open(unavailable)) std::fprintf(stderr, "bench_probe: %s\n", unavailable.c_str());
  if (unavailable.empty()) {
    for (int quads : {50, 1000}) {
      const double differing = Scene().DifferentPixels(quads);
      // One percent is about 7864 of the 786432 pixels at 1024 x 768. A picture that couldn't be
      // read gives -1 and prints as -100.0%. Either case is a warning, and the measurement goes
      // on.
      if (differing < 0 || differing > 0.01)
        std::fprintf(stderr, "bench_probe: the two frames of %d quads differ in %.1f%% of the pixels\n", quads,
                     differing * 100);
    }
  }
  AddQuadPair(50, suffix, unavailable);
  AddQuadPair(1000, suffix, unavailable);
  // Google Benchmark's own flags pass through.
  std::vector<char*> gb_argv{argv[0]};
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_", 12) == 0) gb_argv.push_back(argv[i]);
  // Counted before the closing null is added, following the argv convention that argv[argc] is
  // null.
  int gb_argc = int(gb_argv.size());
  gb_argv.push_back(nullptr);
  bench::Initialize(&gb_argc, gb_argv.data());
  const std::vector<bench::RowResult> rows = bench::RunPairs(filter, repetitions);
  // Standard output carries the rows, while this program's own diagnostics go to standard error,
  // so the rows can be captured by themselves.
  std::fputs(bench::FormatRows(rows).c_str(), stdout);
  return 0;
}
