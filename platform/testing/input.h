// Test input for DirectInput and the cursor: what the keyboard and mouse report, handed
// straight to the layer's input and cursor tracking (as the message pump hands them what it
// takes in), without a window or its messages.
#pragma once

#include "platform/win32_types.h"

namespace platform_testing {
// Keys by DirectInput code (DIK_*). False when the code names no key.
bool SendKey(BYTE dik, bool down);
// Buttons 0 left, 1 right, 2 middle, 3 fourth.
void SendMouseButton(int button, bool down);
// Wheel notches, positive away from the user.
void SendMouseWheel(int notches);
// Relative motion at the current position.
void MoveMouse(int dx, int dy);
// Moves the cursor to (x, y) relative to the window (may be outside it); the motion
// is the difference from the last position. A null window means no window (desktop).
void SetMousePosition(HWND window, int x, int y);
// Keyboard focus gained or lost by the window (null: the layer's only window).
void SetFocus(HWND window, bool focused);
}  // namespace platform_testing
