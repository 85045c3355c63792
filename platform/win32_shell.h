// Shell folders. The per-user application-data folder is $XDG_DATA_HOME, by default
// ~/.local/share, returned in the engine's backslash form.
#pragma once

#include "platform/win32_types.h"

#define CSIDL_APPDATA 0x001A
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// path receives at most MAX_PATH characters. Only CSIDL_APPDATA is known; with
// CSIDL_FLAG_CREATE a missing folder is created with its parents.
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPSTR path);
