// Inside the window family: the window system's events turned into window messages (posted,
// or sent to the window procedure where the system sends them).
#pragma once

union SDL_Event;

namespace platform {
void TranslateSdlEvent(const SDL_Event& event);
}  // namespace platform
