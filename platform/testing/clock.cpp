// The tick count and the multimedia timer held by a test.
#include <atomic>
#include <cstdint>

#include "platform/internal/hooks.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/time.h"

namespace {
// Atomics let a test change the clock while other threads read it; the override flags decide
// whether the stored values count.
std::atomic<bool> g_tick_override{false};
std::atomic<DWORD> g_tick_value{0};
std::atomic<bool> g_time_override{false};
// Microseconds let steps below a millisecond add up: from 5 ms, two advances of 600 give 6200,
// read as 6 ms.
std::atomic<uint64_t> g_time_microseconds{0};
std::atomic<bool> g_fail_caps{false};

bool TickCount(DWORD* milliseconds) {
  if (!g_tick_override.load()) return false;
  *milliseconds = g_tick_value.load();
  return true;
}

// False sends timeGetTime on to the steady clock.
bool MultimediaTime(DWORD* milliseconds) {
  if (!g_time_override.load()) return false;
  *milliseconds = static_cast<DWORD>(g_time_microseconds.load() / 1000u);
  return true;
}

bool TimeCapsFail() { return g_fail_caps.load(); }

constexpr platform::hooks::Clock kHooks{&TickCount, &MultimediaTime, &TimeCapsFail};
// In place before main: a test that uses these calls is steered from its first line.
[[maybe_unused]] const bool g_installed = (platform::hooks::g_clock = &kHooks, true);
}  // namespace

namespace platform_testing {
void OverrideTickCount(DWORD value) {
  // The value goes in before the flag, so a reader that finds the override newly on does not get
  // the old value.
  g_tick_value = value;
  g_tick_override = true;
}
// Wraps at 32 bits; the sum shows only while the override is on.
void AdvanceTickCount(DWORD milliseconds) { g_tick_value += milliseconds; }
void RestoreTickCount() { g_tick_override = false; }

void OverrideMultimediaTime(DWORD milliseconds) {
  g_time_microseconds = static_cast<uint64_t>(milliseconds) * 1000u;
  g_time_override = true;
}
void AdvanceMultimediaTimeMicroseconds(uint64_t microseconds) { g_time_microseconds += microseconds; }
void RestoreMultimediaTime() { g_time_override = false; }
void FailTimeGetDevCaps(bool fail) { g_fail_caps = fail; }
}  // namespace platform_testing
