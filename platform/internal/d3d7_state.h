// Inside the Direct3D layer: what a device holds that drawing needs, as its interface sets it.
// The device object keeps it; the OpenGL side (gl_device.h) draws with it.
#pragma once

#include "platform/d3d.h"

namespace platform::ddraw {
class Surface;

constexpr int kStages = 8;
constexpr int kStageStates = 25;
constexpr int kRenderStates = 256;

inline D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Byte offsets of the parts of one vertex of a flexible vertex format (-1: absent).
struct VertexLayout {
  int stride = 0;
  int normal = -1;
  int diffuse = -1;
  int tex = -1;
  int tex_count = 0;
};

struct DeviceState {
  Surface* target = nullptr;                // reference held by the device
  Surface* textures[kStages] = {};          // references held by the device
  DWORD render_states[kRenderStates] = {};  // by D3DRENDERSTATETYPE
  DWORD stage_states[kStages][kStageStates] = {};
  D3DMATRIX world = Identity();
  D3DMATRIX view = Identity();
  D3DMATRIX projection = Identity();
  D3DMATRIX texture[kStages] = {Identity(), Identity(), Identity(), Identity(),
                                Identity(), Identity(), Identity(), Identity()};
  D3DVIEWPORT7 viewport{};
  D3DMATERIAL7 material{};
};
}  // namespace platform::ddraw
