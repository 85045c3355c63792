// Test control of the tick count: while overridden, GetTickCount returns the set value.
#pragma once

#include "platform/win32_types.h"

namespace platform_testing {
void OverrideTickCount(DWORD value);
void AdvanceTickCount(DWORD milliseconds);
void RestoreTickCount();
}  // namespace platform_testing
