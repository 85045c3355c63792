// The keyboard table of the DirectInput layer: SDL scancodes to DirectInput scan codes.
#pragma once

#include "platform/win32_types.h"

namespace platform {
// 0 for a scancode that has no DirectInput code.
BYTE DikFromScancode(int scancode);
// The SDL scancode that produces a DirectInput code; 0 (unknown) when none does.
int ScancodeFromDik(BYTE dik);
}  // namespace platform
