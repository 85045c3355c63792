// Test hooks of the DirectDraw/Direct3D layer: a stand-in display to enumerate, forced
// failures, lost devices and desktop mode changes, a record of every call made on the
// layer's objects, and read-back of what was drawn and presented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/internal/ddraw_display.h"

namespace platform_testing {

// ---- Stand-in display ----
// The layer's own display records; the defaults describe a plain 1024 x 768 desktop.
using FakeDisplayMode = platform::ddraw::DisplayMode;
using FakeRenderDevice = platform::ddraw::RenderDeviceInfo;
using FakeDisplayDriver = platform::ddraw::DriverInfo;
using FakeDisplay = platform::ddraw::Display;

// Replaces what the system reports (drivers, devices, modes and the desktop) until cleared.
// The picture is still drawn with OpenGL in the real window.
void SetFakeDisplay(const FakeDisplay& display);
void ClearFakeDisplay();
// What the layer reports now (the stand-in when set), as a starting point for variations.
FakeDisplay CurrentDisplay();

// A device description like the layer's own: hardware devices have
// D3DDEVCAPS_HWRASTERIZATION; render_depths is the DDBD_* set of render target depths.
D3DDEVICEDESC7 MakeDeviceDesc(const GUID& guid, bool hardware, DWORD render_depths = DDBD_16 | DDBD_32);

// ---- Forced failures ----
// The next `count` calls of `method` fail with `result`, after `skip` calls that succeed.
// Method names are "Interface::Method" ("IDirect3D7::CreateDevice",
// "IDirectDraw7::SetCooperativeLevel", "IDirectDrawSurface7::Lock", ...) or the free
// function's name ("DirectDrawCreateEx").
void FailCall(const std::string& method, HRESULT result, int count = 1, int skip = 0);
void ClearFailures();

// ---- Device loss ----
// Every surface in video memory is lost; TestCooperativeLevel fails (DDERR_NOEXCLUSIVEMODE
// for a full-screen object, DDERR_EXCLUSIVEMODEALREADYSET for a windowed one) for the next
// `failing_tests` calls, then succeeds so that RestoreAllSurfaces can bring them back.
void LoseDevice(int failing_tests = 1);
// The desktop's display mode changed: the video-memory surfaces of windowed DirectDraw
// objects are lost and those objects report DDERR_WRONGMODE from then on; only new
// DirectDraw objects work again.
void ChangeDesktopMode();

// ---- Recording ----
struct RecordedCall {
  std::string method;         // "IDirect3DDevice7::SetRenderState", ...
  std::vector<DWORD> args;    // integer arguments in order (pointers as 0/1 for null/set)
  std::vector<float> values;  // float arguments (matrices, viewport depths, materials)
};
void StartRecording();
void StopRecording();
void ClearRecording();
std::vector<RecordedCall> RecordedCalls();
// Only the calls of one method, in order.
std::vector<RecordedCall> RecordedCalls(const std::string& method);

// ---- Read-back ----
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, bytes red, green, blue, alpha

  // 0xAARRGGBB of the pixel at (x, y), y counted from the top.
  uint32_t Argb(int x, int y) const;
};
// From now on every present keeps a copy of the picture it put in the window.
void CapturePresents(bool on);
Picture LastPresentedPicture();
int PresentCount();
// Presents that wait for the vertical blank are paced to the display's refresh rate, as in
// the program, while on (off by default in the tests; a held clock turns pacing off).
void PacePresents(bool on);
// How the last present's frame was drawn: as its calls came (from_record false), or again
// from the frame's record at its present, whole or only in a part of the target (y from
// the top) where it differs from the picture presented before.
struct Redrawn {
  bool from_record = false;
  bool whole = false;
  RECT part{};
};
Redrawn LastRedrawn();
// While on, the layer takes the window's back buffer for one whose age is not known.
void ForgetBackBufferAge(bool on);
// The current content of a surface (a render target, a texture level, a plain surface).
Picture ReadSurface(IDirectDrawSurface7* surface);
// Whether a render target is drawn in its window's own framebuffer now (presented whole,
// one pixel for one, and cleared whole since), rather than in a store of its own.
bool DrawnInWindow(IDirectDrawSurface7* surface);

// ---- Object counts ----
// Live objects of the layer: DirectDraw objects, surfaces (chain members counted once per
// chain), Direct3D objects and devices.
struct LiveObjects {
  int directdraw = 0;
  int surface_chains = 0;
  int direct3d = 0;
  int devices = 0;
};
LiveObjects CountLiveObjects();

// Forgets every hook above (the stand-in display, failures, losses, recording, captures).
void ResetRenderTesting();

}  // namespace platform_testing
