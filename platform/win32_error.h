// Per-thread last-error value with Windows error numbers.
#pragma once

#include "platform/win32_types.h"

// The values are unsigned to match DWORD, so comparing them with GetLastError() mixes no signs.
#define ERROR_SUCCESS 0u
#define ERROR_INVALID_FUNCTION 1u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
// This is the code ENOMEM maps to, not ERROR_OUTOFMEMORY.
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_OUTOFMEMORY 14u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_WRITE_PROTECT 19u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_HANDLE_EOF 38u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_NAME 123u
#define ERROR_NEGATIVE_SEEK 131u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_BUSY 170u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_PARTIAL_COPY 299u
// From here on the list is not in numeric order, so search all of it before adding a number.
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_CLASS_ALREADY_EXISTS 1410u
#define ERROR_CLASS_DOES_NOT_EXIST 1411u
#define ERROR_CANNOT_FIND_WND_CLASS 1407u
#define ERROR_NOT_FOUND 1168u

// Call this after any cleanup, since a later call on the same thread may replace the value.
void SetLastError(DWORD error);
// Reading does not clear the value.
DWORD GetLastError();

namespace platform {
// Maps a POSIX errno value to the nearest Windows error number.
DWORD Win32ErrorFromErrno(int err);
}  // namespace platform
