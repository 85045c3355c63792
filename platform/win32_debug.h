// Debugger output. On Linux it goes to standard error, unless a test has put a sink in place.
#pragma once

#include "platform/win32_types.h"

void OutputDebugStringA(LPCSTR text);
BOOL IsDebuggerPresent();
