/*
 * Installs, before main, a hook that hands over a watchdog limit once a test has set one, and
 * forwards two test calls to the platform's own functions for signal codes and symbol names.
 */
#include "platform/testing/crash.h"

#include <atomic>

#include "platform/internal/crash_codes.h"
#include "platform/internal/hooks.h"

namespace {
std::atomic<bool> g_watchdog_set{false};
std::atomic<unsigned> g_watchdog_seconds{0};

// Runs inside the signal handler: atomics only.
bool WatchdogSeconds(unsigned* seconds) {
  if (!g_watchdog_set.load()) return false;
  *seconds = g_watchdog_seconds.load();
  return true;
}

constexpr platform::hooks::Crash kHooks{&WatchdogSeconds};
[[maybe_unused]] const bool g_installed = (platform::hooks::g_crash = &kHooks, true);
}  // namespace

namespace platform_testing {
DWORD ExceptionCodeForSignal(int sig, int si_code, uintptr_t fault_address, uintptr_t stack_pointer) {
  return platform::ExceptionCodeForSignal(sig, si_code, fault_address, stack_pointer);
}

void SetCrashWatchdogSeconds(unsigned seconds) {
  // Seconds first, flag second: a signal handler running between the two stores must not find the
  // flag set with no limit stored.
  g_watchdog_seconds = seconds;
  g_watchdog_set = true;
}

void StripSymbolParameters(char* name) { platform::StripSymbolParameters(name); }
}  // namespace platform_testing
