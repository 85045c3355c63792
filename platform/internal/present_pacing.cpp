#include "platform/internal/present_pacing.h"

#include <time.h>

#include <cerrno>

#include "platform/internal/hooks.h"

namespace platform::ddraw {
namespace {
// A present this close to its due time is on time: waiting would only risk the next blank.
constexpr int64_t kTolerance = 500'000;

void SleepUntil(int64_t ns) {
  timespec due{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
  }
}
}  // namespace

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool PacingAllowed() {
  if (const hooks::Clock* clock = hooks::g_clock) {
    DWORD held = 0;
    if (clock->multimedia_time(&held) || clock->tick_count(&held)) return false;
  }
  if (const hooks::Render* render = hooks::g_render) return render->paced_presents();
  return true;
}

void PresentPacer::AfterPresent(bool vsync, unsigned refresh_hz) {
  if (!vsync || !PacingAllowed()) {
    m_last_ns = 0;
    return;
  }
  const int64_t period = 1'000'000'000 / int64_t(refresh_hz ? refresh_hz : 60);
  int64_t now = MonotonicNanoseconds();
  if (m_last_ns) {
    const int64_t due = m_last_ns + period;
    if (due - now > kTolerance) {
      SleepUntil(due);
      now = due;  // the cadence, not the wake-up's lateness, sets the next due time
    }
  }
  m_last_ns = now;
}

}  // namespace platform::ddraw
