// The OpenGL side of the DirectDraw surfaces: the copies between render targets and the
// present into a window. The stores themselves are methods of Surface (defined with these,
// in gl_surfaces.cpp).
#pragma once

#include "platform/ddraw.h"

struct SDL_Window;

namespace platform::ddraw {
class Surface;

// Copies src of source into dst of target, both render targets, stretching linearly when
// the sizes differ. False when OpenGL cannot (the caller copies through memory then).
bool BlitTargets(Surface& target, const RECT& dst, Surface& source, const RECT& src);

// Shows a render target in the window: source_rect of it (null: all) into dest_client
// (client pixels; null: the whole picture letterboxed at its own aspect ratio), then swaps,
// waiting for the vertical blank or not.
HRESULT PresentSurface(SDL_Window* window, Surface& source, const RECT* source_rect, const RECT* dest_client,
                       bool vsync);
}  // namespace platform::ddraw
