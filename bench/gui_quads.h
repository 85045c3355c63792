// The scene the draw probe measures and the draw-equivalence test compares: GUI-button
// quads in the engine's vertex layout on a 1024 x 768 screen, one shaded texture, and a
// loader for the OpenGL entry points each side calls directly.
#pragma once

#include "platform/d3d.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gui_quads {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kTextureSide = 64;
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
inline constexpr WORD kIndices[6] = {0, 1, 2, 2, 1, 3};

// The engine's vertex layout.
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t diffuse;  // 0xAARRGGBB
  float u, v;
};
static_assert(sizeof(Vertex) == 36);

inline D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// Pixels (x right, y down, z 0) to clip space, like the GUI camera. The same 16 floats serve
// Direct3D (row vectors) and OpenGL (column vectors, column-major).
inline D3DMATRIX PixelProjection() {
  D3DMATRIX m{};
  m._11 = 2.0f / kWidth;
  m._22 = -2.0f / kHeight;
  m._33 = 1;
  m._41 = -1;
  m._42 = 1;
  m._44 = 1;
  return m;
}

struct Quad {
  D3DMATRIX world;
  Vertex vertices[4];
};

// GUI buttons in rows over the screen, overlapping where there are many, each with its own
// vertices, colour and translucency.
inline std::vector<Quad> MakeQuads(int count) {
  std::vector<Quad> quads(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Quad& q = quads[size_t(i)];
    const int column = i % 14, row = (i / 14) % 16;
    q.world = Identity();
    q.world._11 = 96;
    q.world._22 = 48;
    q.world._41 = float(8 + column * 72 + (i / 224) * 5);
    q.world._42 = float(8 + row * 47 + (i / 224) * 3);
    const uint32_t colour = (uint32_t(0x60 + i * 11 % 0xA0) << 24) | (uint32_t(40 + i * 37 % 200) << 16) |
                            (uint32_t(80 + i * 53 % 170) << 8) | uint32_t(120 + i * 29 % 130);
    for (int k = 0; k < 4; ++k) {
      const float x = float(k & 1), y = float(k >> 1);
      q.vertices[k] = {x, y, 0, 0, 0, -1, colour, x, y};
    }
  }
  return quads;
}

// A button-like picture: a rounded, shaded body whose edge fades out.
inline std::vector<uint32_t> TexturePixels() {
  std::vector<uint32_t> argb(kTextureSide * kTextureSide);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      const int edge = std::min(std::min(x, kTextureSide - 1 - x), std::min(y, kTextureSide - 1 - y));
      const uint32_t alpha = edge >= 6 ? 255u : uint32_t(edge * 42);
      const uint32_t shade = uint32_t(255 - y * 2);
      argb[size_t(y * kTextureSide + x)] = alpha << 24 | shade << 16 | (uint32_t(x * 3) << 8) | 255u;
    }
  return argb;
}

}  // namespace gui_quads

// A struct of OpenGL entry points from a list X(ret, name, args), each loaded as "gl"+name;
// Load answers false when one is missing. The includer brings SDL's OpenGL header.
#define GUI_QUADS_GL_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
#define GUI_QUADS_GL_LOAD(ret, name, args)                                         \
  name = reinterpret_cast<ret(APIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name)); \
  ok = ok && name != nullptr;
#define GUI_QUADS_GL_STRUCT(Name, LIST) \
  struct Name {                         \
    LIST(GUI_QUADS_GL_MEMBER)           \
    bool Load() {                       \
      bool ok = true;                   \
      LIST(GUI_QUADS_GL_LOAD)           \
      return ok;                        \
    }                                   \
  };
