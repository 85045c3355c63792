// The one place SDL events pass through. The window family's message pump polls SDL and
// hands every event here; other families (input, sound focus) listen instead of polling
// themselves, so no event is lost to a second poller.
#pragma once

union SDL_Event;

namespace platform {
using SdlEventListener = void (*)(const SDL_Event& event, void* context);

void AddSdlEventListener(SdlEventListener listener, void* context);
void RemoveSdlEventListener(SdlEventListener listener, void* context);

// Delivers one event to every listener, in the order they were added.
void DispatchSdlEvent(const SDL_Event& event);

// The listeners of the families: each registers once, from its own entry points (and from
// the testing library, which sends events straight to the hub).
void EnsureDirectInputListening();
void EnsureCursorListening();
}  // namespace platform
