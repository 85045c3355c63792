// Images from the program's own resources, shaped like LoadImageA. The program carries one
// resource: the cursor 1000, an image compiled into the binary.
#pragma once

#include "platform/win32_error.h"

#include "platform/win32_types.h"

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u

#define LR_DEFAULTCOLOR 0x0000u
#define LR_DEFAULTSIZE 0x0040u
#define LR_LOADFROMFILE 0x0010u

// instance must be the program's module (GetModuleHandleA(NULL)) and name an integer
// resource (MAKEINTRESOURCEA). Only IMAGE_CURSOR images exist; they come at their own size
// whatever cx and cy ask. The handle is an HCURSOR for SetCursor and DestroyCursor. Null
// with the last error set on failure.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

namespace platform {
// The resource id of the program's pointer.
constexpr WORD kProgramCursorId = 1000;
}  // namespace platform
