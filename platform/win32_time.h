// Tick count, performance counter and Sleep.
#pragma once

#include "platform/win32_types.h"

DWORD GetTickCount();  // milliseconds, wraps like the Windows counter
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
