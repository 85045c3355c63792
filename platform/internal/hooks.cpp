/*
 * Defines the hook table pointers, null by constant initialization, so even code running in static
 * initializers reads them as unset.
 */
#include "platform/internal/hooks.h"

namespace platform::hooks {
constinit const Clock* g_clock = nullptr;
constinit const DebugOutput* g_debug_output = nullptr;
constinit const Window* g_window = nullptr;
constinit const Sound* g_sound = nullptr;
constinit const Render* g_render = nullptr;
constinit const Crash* g_crash = nullptr;
}  // namespace platform::hooks
