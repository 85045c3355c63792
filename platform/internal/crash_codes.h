// Inside the crash family: how a fatal signal becomes an exception code, and how the symbol
// engine shortens a demangled name. Pure functions, so that tests can check them directly.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

namespace platform {
// The exception code that a fatal signal is reported with. A segmentation fault within reach
// of the stack pointer counts as a stack overflow.
DWORD ExceptionCodeForSignal(int sig, int si_code, uintptr_t fault_address, uintptr_t stack_pointer);

// Cuts a demangled name before its parameter list, as the symbol engine shows names:
// "ns::A<int>::f(int) const" becomes "ns::A<int>::f".
void StripSymbolParameters(char* name);

// The signal behind the fault being handled (0 outside the filter) and its si_code.
int CurrentFaultSignal();
int CurrentFaultSignalCode();
}  // namespace platform
