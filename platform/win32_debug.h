// Debugger output: to a test's sink when one is set, else to standard error when
// BRINDLEMARCH_DEBUG_OUTPUT is set, else nowhere.
#pragma once

#include "platform/win32_types.h"

void OutputDebugStringA(LPCSTR text);
BOOL IsDebuggerPresent();
