/*
 * Serves ticks and the performance counter from one steady clock, which wall-clock changes do not
 * move; a hook may supply the tick count instead.
 */
#include "platform/win32_time.h"

#include <chrono>
#include <thread>

#include "platform/internal/hooks.h"

namespace {
uint64_t MonotonicNanoseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

DWORD GetTickCount() {
  DWORD held;
  if (const platform::hooks::Clock* hooks = platform::hooks::g_clock; hooks && hooks->tick_count(&held)) return held;
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction
  // still gives the right interval across one wrap.
  return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  // Must match the nanosecond unit that QueryPerformanceCounter reports.
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
