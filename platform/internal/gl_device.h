// The Direct3D device's drawing, done with OpenGL on the device's render target (bound by the
// caller): clears and indexed primitives, with every state of the device applied.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/internal/d3d7_state.h"

namespace platform::ddraw {
// Row-vector product a x b, as Direct3D chains its transforms.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

// Clears the viewport, or the parts of the rectangles inside it: the colour, the depth and
// the stencil as flags (D3DCLEAR_*) say, the depth and stencil only where the target has a
// Z buffer for them.
void ClearTarget(const DeviceState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil);

// While a clip is set, clears and draws reach only that rectangle of the target (y counted
// from the top, as Direct3D counts), through the scissor; set back to null, the scissor is
// off again, as the draws otherwise keep it. The context is current and the target bound.
void ClipDrawing(const RECT* clip, int target_height);

// Whether OpenGL draws this primitive type.
bool SupportsPrimitive(D3DPRIMITIVETYPE type);

// Draws the indexed primitives; every index is below vertex_count. colour_scratch holds the
// vertex colours reordered when the context cannot read them as Direct3D lays them out.
void DrawIndexed(const DeviceState& state, D3DPRIMITIVETYPE type, const VertexLayout& layout, const uint8_t* vertices,
                 DWORD vertex_count, const WORD* indices, DWORD index_count, std::vector<uint8_t>& colour_scratch);
}  // namespace platform::ddraw
