// Where tests steer the layer: a clock held still, a forced failure, a call record, a copy
// of what was drawn or played. Each family reads its table of functions through one
// pointer; the testing library (platform/testing/) installs the tables and the game never
// does, so in the game a hook costs one test of a null pointer and nothing else. The
// pointers are set while the program starts, before any thread of it runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32_types.h"

namespace platform::ddraw {
struct Display;
}

namespace platform::hooks {

struct Clock {
  // True, with *milliseconds set, while a test holds the tick count.
  bool (*tick_count)(DWORD* milliseconds);
  // The same for the multimedia timer.
  bool (*multimedia_time)(DWORD* milliseconds);
  // True while timeGetDevCaps is to fail.
  bool (*time_caps_fail)();
};

struct DebugOutput {
  // True when the text was taken; it then goes nowhere else.
  bool (*output)(const char* text);
};

struct Window {
  // The last error that the next class registration (window creation) fails with, or 0
  // for none; asking uses it up.
  DWORD (*take_class_failure)();
  DWORD (*take_window_failure)();
};

// Adds `frames` stereo frames of a device's buffers to acc (interleaved left/right) and
// moves their play cursors on.
using SoundMixFunction = void (*)(void* device, int32_t* acc, size_t frames);

struct Sound {
  // True when a new device is to open no audio device: it is handed to attach_device and
  // mixed only when the test asks, until detach_device.
  bool (*manual_mixing)();
  void (*attach_device)(void* device, SoundMixFunction mix);
  void (*detach_device)(void* device);
  // S_OK, or the result that DirectSoundCreate (a buffer's Lock) is to fail with.
  HRESULT (*create_failure)();
  HRESULT (*lock_failure)();
  // Everything a device put out (interleaved stereo), on whichever thread mixed it.
  void (*mixed)(const int16_t* samples, size_t count);
};

struct Render {
  // The display to enumerate instead of the system's, or null.
  const ddraw::Display* (*stand_in_display)();
  // A call on one of the layer's objects: its integer arguments (pointers as 0 or 1) and
  // its float arguments.
  void (*record)(const char* method, const DWORD* args, size_t arg_count, const float* values, size_t value_count);
  // S_OK, or the failure armed for this call ("IDirect3DDevice7::BeginScene", ...).
  HRESULT (*injected_failure)(const char* method);
  // Advanced by each desktop mode change that a test makes.
  int (*display_generation)();
  // True (one failure used up) while a simulated loss keeps the cooperative level away.
  bool (*cooperative_level_away)();
  // Whether the next present is to hand over a copy of its picture.
  bool (*capturing_presents)();
  // Each present: the window's drawable size and, when capturing, its picture (rows top to
  // bottom, bytes red, green, blue, alpha), else null.
  void (*presented)(int width, int height, const uint8_t* rgba);
  // Whether a present that waits for the vertical blank is paced to the display's rate
  // where the swap does not wait (tests pace only when they ask to).
  bool (*paced_presents)();
  // The back buffer's age the layer goes by, given what the window system told (0: not
  // known); tests make it unknown.
  int (*back_buffer_age)(int told);
  // A present's frame drawn again from its record: only in part of its target (y from the
  // top), or whole (null).
  void (*redrawn)(const RECT* part);
};

struct Crash {
  // True, with *seconds set, while a test sets how long a running exception filter may take
  // before the watchdog ends the process. Called inside the signal handler: it must be safe
  // there.
  bool (*watchdog_seconds)(unsigned* seconds);
};

extern const Clock* g_clock;
extern const DebugOutput* g_debug_output;
extern const Window* g_window;
extern const Sound* g_sound;
extern const Render* g_render;
extern const Crash* g_crash;

}  // namespace platform::hooks
