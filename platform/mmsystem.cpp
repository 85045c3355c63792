#include "platform/mmsystem.h"

#include <atomic>
#include <chrono>

#include "platform/testing/mmsystem.h"

namespace {
std::atomic<bool> g_override{false};
std::atomic<uint64_t> g_fake_microseconds{0};
std::atomic<bool> g_fail_caps{false};

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (g_fail_caps.load() || !caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kPeriodMin;
  caps->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

DWORD timeGetTime() {
  if (g_override.load()) return static_cast<DWORD>(g_fake_microseconds.load() / 1000u);
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace platform_testing {
void OverrideMultimediaTime(DWORD milliseconds) {
  g_fake_microseconds = static_cast<uint64_t>(milliseconds) * 1000u;
  g_override = true;
}
void AdvanceMultimediaTimeMicroseconds(uint64_t microseconds) { g_fake_microseconds += microseconds; }
void RestoreMultimediaTime() { g_override = false; }
void FailTimeGetDevCaps(bool fail) { g_fail_caps = fail; }
}  // namespace platform_testing
