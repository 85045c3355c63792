// Test hooks of the crash family.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

namespace platform_testing {
// The exception code that a fatal signal is reported with. A segmentation fault within reach
// of the stack pointer counts as a stack overflow.
DWORD ExceptionCodeForSignal(int sig, int si_code, uintptr_t fault_address, uintptr_t stack_pointer);

// Seconds that a running exception filter may take before the watchdog ends the process
// (default 30).
void SetCrashWatchdogSeconds(unsigned seconds);

// Cuts a demangled name before its parameter list, as the symbol engine shows names:
// "ns::A<int>::f(int) const" becomes "ns::A<int>::f".
void StripSymbolParameters(char* name);
}  // namespace platform_testing
