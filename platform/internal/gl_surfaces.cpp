// The OpenGL stores behind the DirectDraw surfaces (render targets with their framebuffers,
// Z buffers, texture chains), the copies between them and the memory copies, and the present
// that puts a picture in a window.
#include "platform/internal/gl_surfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_functions.h"

namespace platform::ddraw {
namespace {
struct GlUpload {
  GLint internal;
  GLenum format;
  GLenum type;
};

GlUpload UploadOf(Format format) {
  switch (format) {
    case Format::ARGB8888: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case Format::XRGB8888: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
    case Format::RGB888: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    case Format::RGB565: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case Format::ARGB1555: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case Format::XRGB1555: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case Format::ARGB4444: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
  }
}

bool HasAlpha(Format format) {
  return format == Format::ARGB8888 || format == Format::ARGB1555 || format == Format::ARGB4444;
}

int g_swap_interval = -1;

// Where a present composes its picture when a test captures it, kept at the window's size:
// what the window system backs a window with (a pbuffer of another size under the offscreen
// driver) does not then change the copy the test reads.
GLuint CaptureFramebuffer(int width, int height) {
  static GLuint framebuffer = 0, texture = 0;
  static int made_width = 0, made_height = 0;
  const gl::Functions& f = gl::F();
  if (framebuffer && made_width == width && made_height == height) return framebuffer;
  if (!framebuffer) {
    f.GenFramebuffers(1, &framebuffer);
    f.GenTextures(1, &texture);
  }
  f.BindTexture(GL_TEXTURE_2D, texture);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  f.BindTexture(GL_TEXTURE_2D, 0);
  gl::BindFramebuffer(framebuffer);
  f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  made_width = width;
  made_height = height;
  gl::InvalidateDrawState();  // a texture was bound on the draws' active unit
  return f.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? framebuffer : 0;
}
}  // namespace

void SurfaceGroup::ReleaseGl() {
  if (texture) owner->repeat.Flush();
  if (texture && gl::Current()) gl::F().DeleteTextures(1, &texture);
  // A new texture may get the same name: nothing the draws remember of this one holds.
  if (texture) gl::InvalidateDrawState();
  texture = 0;
  sampler_epoch = 0;
}

void Surface::ReleaseGl() {
  in_window = false;
  if (!framebuffer && !color_texture && !depth_renderbuffer) return;
  group->owner->repeat.Disturb();
  if (!gl::Current()) return;
  const gl::Functions& f = gl::F();
  if (framebuffer) {
    if (gl::BoundFramebuffer() == framebuffer) gl::BindFramebuffer(0);
    f.DeleteFramebuffers(1, &framebuffer);
  }
  if (color_texture) f.DeleteTextures(1, &color_texture);
  if (depth_renderbuffer) f.DeleteRenderbuffers(1, &depth_renderbuffer);
  framebuffer = color_texture = depth_renderbuffer = 0;
  framebuffer_complete = false;
  framebuffer_depth = nullptr;
  gl::InvalidateDrawState();
}

bool Surface::EnsureDepthStore() {
  if (depth_renderbuffer) return true;
  if (!gl::Ready()) return false;
  const gl::Functions& f = gl::F();
  f.GenRenderbuffers(1, &depth_renderbuffer);
  f.BindRenderbuffer(GL_RENDERBUFFER, depth_renderbuffer);
  f.RenderbufferStorage(GL_RENDERBUFFER, format == Format::Z16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8, width,
                        height);
  f.BindRenderbuffer(GL_RENDERBUFFER, 0);
  return depth_renderbuffer != 0;
}

bool Surface::BindAsTarget() {
  if (!IsRenderTarget() || !gl::Ready()) return false;
  if (in_window) {
    gl::BindFramebuffer(0);
    return true;
  }
  const gl::Functions& f = gl::F();
  if (!framebuffer) {
    f.GenTextures(1, &color_texture);
    f.BindTexture(GL_TEXTURE_2D, color_texture);
    GlUpload up = UploadOf(format);
    f.TexImage2D(GL_TEXTURE_2D, 0, HasAlpha(format) ? GL_RGBA8 : GL_RGB8, width, height, 0, up.format, up.type,
                 nullptr);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    f.BindTexture(GL_TEXTURE_2D, 0);
    f.GenFramebuffers(1, &framebuffer);
    gl::BindFramebuffer(framebuffer);
    f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_texture, 0);
    // A new surface starts black, like fresh video memory.
    f.Disable(GL_SCISSOR_TEST);
    f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.ClearColor(0, 0, 0, 0);
    f.Clear(GL_COLOR_BUFFER_BIT);
    gl::InvalidateDrawState();
    framebuffer_depth = nullptr;
    framebuffer_complete = f.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  } else {
    gl::BindFramebuffer(framebuffer);
  }
  // The framebuffer is checked when it is made or its attachments change, not per draw.
  if (framebuffer_depth != attached_z) {
    GLuint rb = 0;
    bool stencil = false;
    if (attached_z && attached_z->EnsureDepthStore()) {
      rb = attached_z->depth_renderbuffer;
      stencil = attached_z->format == Format::Z24S8;
    }
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (rb)
      f.FramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, rb);
    framebuffer_depth = attached_z;
    framebuffer_complete = f.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  return framebuffer_complete;
}

namespace {
// Whether a render target can be drawn in its window's framebuffer: one of the same size,
// the same colour bits (the targets' stores are 8 bits a channel, alpha only with an alpha
// format) and, with a Z buffer, the same depth and stencil.
bool WindowHolds(const Surface& target, SDL_Window* window) {
  gl::WindowFramebuffer fb;
  if (!gl::DescribeWindowFramebuffer(window, &fb)) return false;
  if (fb.width != target.width || fb.height != target.height) return false;
  if (fb.red != 8 || fb.green != 8 || fb.blue != 8 || fb.alpha != (HasAlpha(target.format) ? 8 : 0)) return false;
  if (const Surface* z = target.attached_z) {
    bool z16 = z->format == Format::Z16;
    if (fb.depth != (z16 ? 16 : 24) || fb.stencil != (z16 ? 0 : 8)) return false;
  }
  return true;
}
}  // namespace

void Surface::ConsiderWindow(DWORD count, const D3DRECT* rects, DWORD flags, const D3DVIEWPORT7& viewport) {
  if (kept_apart || (!in_window && group->owner->window_candidate != this)) return;
  if (!(flags & D3DCLEAR_TARGET) || (attached_z && !(flags & D3DCLEAR_ZBUFFER))) return;
  // The layer never tests the stencil, so a stencil left uncleared holds nothing wanted.
  if (viewport.dwX != 0 || viewport.dwY != 0 || LONG(viewport.dwWidth) < width || LONG(viewport.dwHeight) < height)
    return;
  bool whole = count == 0;
  for (DWORD i = 0; i < count && !whole; ++i)
    whole = rects[i].x1 <= 0 && rects[i].y1 <= 0 && rects[i].x2 >= width && rects[i].y2 >= height;
  if (!whole) return;
  SDL_Window* window = group->owner->Window();
  if (!window || !WindowHolds(*this, window)) {
    if (in_window) KeepApart();  // the window changed under it
    return;
  }
  in_window = true;
  presented_since_clear = false;
}

void Surface::KeepApart() {
  kept_apart = true;
  if (group->owner->window_candidate == this) group->owner->window_candidate = nullptr;
  if (!in_window) return;
  group->owner->repeat.Disturb();  // what was recorded goes into the window first
  in_window = false;
  if (!gl::Activate(group->owner->Window()) || !BindAsTarget()) return;
  const gl::Functions& f = gl::F();
  GLbitfield planes = GL_COLOR_BUFFER_BIT;
  if (attached_z) planes |= GL_DEPTH_BUFFER_BIT | (attached_z->format == Format::Z24S8 ? GL_STENCIL_BUFFER_BIT : 0);
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  f.Disable(GL_SCISSOR_TEST);
  f.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, planes, GL_NEAREST);
  gl::InvalidateFramebufferCache();
  gl::InvalidateDrawState();
}

void Surface::ReadBackPixels() {
  group->owner->repeat.Disturb();
  if (pixels.size() != size_t(pitch) * height) pixels.Reset(size_t(pitch) * height);
  // Read after its present, the picture is what the window system left in the window's
  // framebuffer; from then on the target keeps a store of its own.
  bool keep_apart = in_window && presented_since_clear;
  if (!gl::Activate(group->owner->Window()) || !BindAsTarget()) return;
  const gl::Functions& f = gl::F();
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  f.PixelStorei(GL_PACK_ALIGNMENT, 1);
  f.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  int bytes = BytesPerPixel(format);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &rows[size_t(height - 1 - y) * width * 4];
    uint8_t* dst = &pixels[size_t(y) * pitch];
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = src + size_t(x) * 4;
      uint32_t argb = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      WriteArgb(format, argb, dst + size_t(x) * bytes);
    }
  }
  if (keep_apart) KeepApart();
}

void Surface::WriteBackPixels() {
  group->owner->repeat.Disturb();
  KeepApart();
  if (pixels.empty() || !gl::Activate(group->owner->Window()) || !BindAsTarget()) return;
  const gl::Functions& f = gl::F();
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  int bytes = BytesPerPixel(format);
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = &rows[size_t(height - 1 - y) * width * 4];
    const uint8_t* src = pixels.Read() + size_t(y) * pitch;
    for (int x = 0; x < width; ++x) {
      uint32_t argb = ReadArgb(format, src + size_t(x) * bytes);
      uint8_t* p = dst + size_t(x) * 4;
      p[0] = argb & 0xFF;
      p[1] = (argb >> 8) & 0xFF;
      p[2] = (argb >> 16) & 0xFF;
      p[3] = argb >> 24;
    }
  }
  f.BindTexture(GL_TEXTURE_2D, color_texture);
  f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  f.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  f.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  f.BindTexture(GL_TEXTURE_2D, 0);
  gl::InvalidateDrawState();
}

bool Surface::TextureUpToDate() const {
  if (role != SurfaceRole::Texture || !group->texture || !group->texture_complete) return false;
  for (const auto& member : group->members)
    if (member->level_dirty || !member->level_defined) return false;
  return true;
}

bool Surface::BindTexture() {
  if (role != SurfaceRole::Texture || !gl::Ready()) return false;
  const gl::Functions& f = gl::F();
  SurfaceGroup& g = *group;
  if (!g.texture) f.GenTextures(1, &g.texture);
  f.BindTexture(GL_TEXTURE_2D, g.texture);
  bool uploaded = false;
  for (auto& member : g.members) {
    Surface& s = *member;
    if (!s.level_dirty && s.level_defined) continue;
    GlUpload up = UploadOf(s.format);
    f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    f.TexImage2D(GL_TEXTURE_2D, s.level, up.internal, s.width, s.height, 0, up.format, up.type, s.pixels.Read());
    s.level_dirty = false;
    uploaded = uploaded || !s.level_defined;
    s.level_defined = true;
  }
  if (uploaded || !g.texture_complete) {
    g.texture_complete = true;
    for (auto& member : g.members) g.texture_complete = g.texture_complete && member->level_defined;
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, int(g.members.size()) - 1);
    g.sampler_epoch = 0;
  }
  return true;
}

bool BlitTargets(Surface& target, const RECT& dst, Surface& source, const RECT& src) {
  target.group->owner->repeat.Disturb();
  target.KeepApart();
  source.KeepApart();
  if (!gl::Activate(target.group->owner->Window()) || !target.BindAsTarget() || !source.BindAsTarget()) return false;
  const gl::Functions& f = gl::F();
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
  f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
  f.Disable(GL_SCISSOR_TEST);
  bool same = (dst.right - dst.left) == (src.right - src.left) && (dst.bottom - dst.top) == (src.bottom - src.top);
  f.BlitFramebuffer(src.left, source.height - src.bottom, src.right, source.height - src.top, dst.left,
                    target.height - dst.bottom, dst.right, target.height - dst.top, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  gl::InvalidateFramebufferCache();
  return true;
}

HRESULT PresentSurface(SDL_Window* window, Surface& source, const RECT* source_rect, const RECT* dest_client,
                       bool vsync) {
  if (!gl::Activate(window)) return DDERR_GENERIC;
  const gl::Functions& f = gl::F();
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  SDL_GetWindowSize(window, &ww, &wh);
  if (dw <= 0 || dh <= 0) return source.BindAsTarget() ? DD_OK : DDERR_GENERIC;
  double sx = ww > 0 ? double(dw) / ww : 1.0;
  double sy = wh > 0 ? double(dh) / wh : 1.0;

  RECT src = source_rect ? *source_rect : RECT{0, 0, source.width, source.height};
  int sw = src.right - src.left;
  int sh = src.bottom - src.top;
  int dx0, dy0, dx1, dy1;  // drawable pixels, y from the top
  if (dest_client) {
    dx0 = int(dest_client->left * sx);
    dy0 = int(dest_client->top * sy);
    dx1 = int(dest_client->right * sx);
    dy1 = int(dest_client->bottom * sy);
  } else {
    // Letterboxed: the whole picture at its own aspect ratio, centred.
    double scale = std::min(double(dw) / sw, double(dh) / sh);
    int w = int(sw * scale + 0.5);
    int h = int(sh * scale + 0.5);
    dx0 = (dw - w) / 2;
    dy0 = (dh - h) / 2;
    dx1 = dx0 + w;
    dy1 = dy0 + h;
  }

  // The whole target one pixel for one over the whole drawable: a target drawn in the
  // window is already there; any other becomes the one that may be drawn there.
  DirectDraw* owner = source.group->owner;
  bool whole = src.left == 0 && src.top == 0 && sw == source.width && sh == source.height && dx0 == 0 && dy0 == 0 &&
               dx1 == dw && dy1 == dh && sw == dw && sh == dh;
  if (Surface* other = owner->window_candidate; other && other != &source && other->in_window && whole)
    other->KeepApart();  // its picture is about to be covered
  gl::WindowFramebuffer fb;
  bool in_place = source.in_window && whole && gl::DescribeWindowFramebuffer(window, &fb) && fb.width == dw &&
                  fb.height == dh;
  if (source.in_window && !in_place) source.KeepApart();
  if (whole && !source.kept_apart) owner->window_candidate = &source;
  if (!source.BindAsTarget()) return DDERR_GENERIC;

  const hooks::Render* h = hooks::g_render;
  bool capturing = h && h->capturing_presents();
  if (in_place) {
    source.presented_since_clear = true;
    if (h) {
      std::vector<uint8_t> picture;
      if (capturing) {
        std::vector<uint8_t> rows(size_t(dw) * dh * 4);
        f.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        f.PixelStorei(GL_PACK_ALIGNMENT, 1);
        f.ReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        picture.resize(rows.size());
        size_t stride = size_t(dw) * 4;
        for (int y = 0; y < dh; ++y) std::memcpy(&picture[y * stride], &rows[(dh - 1 - y) * stride], stride);
      }
      h->presented(dw, dh, picture.empty() ? nullptr : picture.data());
    }
  } else {
    // The picture goes straight into the window's back buffer; only where it does not cover
    // the whole drawable (letterboxing, a smaller destination) is the rest cleared to black.
    // A test that captures presents has it composed in a framebuffer of its own first.
    GLuint composed = capturing ? CaptureFramebuffer(dw, dh) : 0;
    if (capturing && !composed) return DDERR_GENERIC;
    f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, composed);
    f.Disable(GL_SCISSOR_TEST);
    if (dx0 > 0 || dy0 > 0 || dx1 < dw || dy1 < dh) {
      f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      f.ClearColor(0, 0, 0, 1);
      f.Clear(GL_COLOR_BUFFER_BIT);
    }
    f.BindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
    bool same_size = (dx1 - dx0) == sw && (dy1 - dy0) == sh;
    f.BlitFramebuffer(src.left, source.height - src.bottom, src.right, source.height - src.top, dx0, dh - dy1, dx1,
                      dh - dy0, GL_COLOR_BUFFER_BIT, same_size ? GL_NEAREST : GL_LINEAR);

    if (h) {
      std::vector<uint8_t> picture;
      if (capturing) {
        f.BindFramebuffer(GL_READ_FRAMEBUFFER, composed);
        std::vector<uint8_t> rows(size_t(dw) * dh * 4);
        f.PixelStorei(GL_PACK_ALIGNMENT, 1);
        f.ReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        picture.resize(rows.size());
        size_t stride = size_t(dw) * 4;
        for (int y = 0; y < dh; ++y) std::memcpy(&picture[y * stride], &rows[(dh - 1 - y) * stride], stride);
        f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        f.BlitFramebuffer(0, 0, dw, dh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
      h->presented(dw, dh, picture.empty() ? nullptr : picture.data());
    }
  }
  // The draws' states are as they were: the copy only switched the scissor off, as the
  // draws keep it.
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl::InvalidateFramebufferCache();

  int interval = vsync ? 1 : 0;
  if (interval != g_swap_interval) {
    SDL_GL_SetSwapInterval(interval);
    g_swap_interval = interval;
  }
  SDL_GL_SwapWindow(window);
  return DD_OK;
}
}  // namespace platform::ddraw
