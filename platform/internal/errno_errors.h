// Inside the layer: the Windows error numbers of POSIX failures.
#pragma once

#include "platform/win32_types.h"

namespace platform {
// Maps a POSIX errno value to the nearest Windows error number.
DWORD Win32ErrorFromErrno(int err);
}  // namespace platform
