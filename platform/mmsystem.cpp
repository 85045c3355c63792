/*
 * Answers the multimedia clock calls from the steady clock, unless an installed hook table
 * supplies the time or fails the capability query; period requests are only range-checked.
 */
#include "platform/mmsystem.h"

#include <chrono>

#include "platform/internal/hooks.h"

namespace {
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  const platform::hooks::Clock* hooks = platform::hooks::g_clock;
  if ((hooks && hooks->time_caps_fail()) || !caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kPeriodMin;
  caps->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

DWORD timeGetTime() {
  DWORD held;
  if (const platform::hooks::Clock* hooks = platform::hooks::g_clock; hooks && hooks->multimedia_time(&held))
    return held;
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so a count of 4294967297 ms comes back as 1.
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
