// The one OpenGL context of the process (compatibility profile): made on first use, with
// its capabilities. Internal to the DirectDraw/Direct3D layer; the OpenGL calls themselves
// are made by the gl_* files only (gl_functions.h).
#pragma once

struct SDL_Window;

namespace platform::gl {

// True once the context exists (it is made on the first call of Activate).
bool Ready();

// Makes the context current on window, creating it on first use. window may be null:
// the context stays where it is current (or goes to a hidden window of its own). False
// when no context can be made or it cannot draw in window.
bool Activate(SDL_Window* window);

// True when the context exists and is current, so that GL objects can be deleted.
bool Current();

// The window the context is current on, or its own hidden window.
SDL_Window* CurrentWindow();

// Asks SDL for the pixel format every GL window is made with: a 24-bit depth and an 8-bit
// stencil buffer, the layer's Z24S8 Z buffer, so that a back buffer with one can be drawn in
// the window's own framebuffer. Called by whichever part of the platform starts SDL video,
// at once, before the GL library loads and any GL window is made: every GL window and the
// context must share one format. UseDefaultWindowFormat goes back to SDL's defaults, for a
// driver that has no such format.
void RequestWindowFormat();
void UseDefaultWindowFormat();

// What the window's own framebuffer (framebuffer 0 while the context is current on it) is:
// its real size, which under the offscreen driver stays the size the window was made with,
// and its bits per channel. False when it cannot be told. Leaves framebuffer 0 bound.
struct WindowFramebuffer {
  int width = 0;
  int height = 0;
  int red = 0, green = 0, blue = 0, alpha = 0;
  int depth = 0, stencil = 0;
};
bool DescribeWindowFramebuffer(SDL_Window* window, WindowFramebuffer* out);

// How many swaps ago the window's back buffer held the picture it holds now, as the window
// system tells (1: the last presented picture is there, as after a swap that copies or a
// surface whose swap leaves it alone), or 0 when it cannot be told. The context is current
// on window (Activate).
int BackBufferAge(SDL_Window* window);

// Capabilities of the context (defaults before it exists).
int MaxTextureSize();
int MaxTextureUnits();
bool HasAnisotropy();
int MaxAnisotropy();
bool HasBgraVertexColors();

// The device's drawing keeps what it last sent to the context and sends only changes. Code
// that changes fixed-function state, texture bindings or GL objects behind its back (copies,
// presents, uploads, deletions, a new context) calls InvalidateDrawState, and the next draw
// sends everything again. DrawStateEpoch changes with each invalidation.
void InvalidateDrawState();
unsigned DrawStateEpoch();

}  // namespace platform::gl
