// The cursor position. Screen coordinates are the desktop's; client coordinates are
// pixels of a window's client area, the same units as its client size, and are not
// clamped to it (a captured mouse can be outside).
#pragma once

#include "platform/win32_types.h"

BOOL GetCursorPos(LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
