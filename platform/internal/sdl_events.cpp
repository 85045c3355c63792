/*
 * Keeps the process-wide list of SDL event listeners and passes each event on to them. A listener
 * is identified by its function and context together, so removal needs the same pair that was
 * added. One mutex guards the list.
 */
#include "platform/internal/sdl_events.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {
// Never destroyed: singletons torn down after main returns may still remove listeners.
std::mutex& ListenerMutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::vector<std::pair<SdlEventListener, void*>>& Listeners() {
  static auto* listeners = new std::vector<std::pair<SdlEventListener, void*>>();
  return *listeners;
}
}  // namespace

void AddSdlEventListener(SdlEventListener listener, void* context) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  Listeners().emplace_back(listener, context);
}

void RemoveSdlEventListener(SdlEventListener listener, void* context) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  auto& l = Listeners();
  // Erases every equal pair, so a listener added twice is gone after one removal.
  l.erase(std::remove(l.begin(), l.end(), std::make_pair(listener, context)), l.end());
}

void DispatchSdlEvent(const SDL_Event& event) {
  // Listeners run from a copy with the mutex released, so they can add or remove listeners without
  // deadlock. One removed meanwhile may still get this event.
  std::vector<std::pair<SdlEventListener, void*>> copy;
  {
    std::lock_guard<std::mutex> lock(ListenerMutex());
    copy = Listeners();
  }
  for (auto& [listener, context] : copy) listener(event, context);
}
}  // namespace platform
