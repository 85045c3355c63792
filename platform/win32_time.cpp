#include "platform/win32_time.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/testing/time.h"

namespace {
std::atomic<bool> g_tick_override{false};
std::atomic<DWORD> g_tick_value{0};

uint64_t MonotonicNanoseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

DWORD GetTickCount() {
  if (g_tick_override.load()) return g_tick_value.load();
  return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace platform_testing {
void OverrideTickCount(DWORD value) {
  g_tick_value = value;
  g_tick_override = true;
}
void AdvanceTickCount(DWORD milliseconds) { g_tick_value += milliseconds; }
void RestoreTickCount() { g_tick_override = false; }
}  // namespace platform_testing
