/*
 * Holds each thread's last error and translates errno values for code that calls POSIX functions.
 * Every thread starts at ERROR_SUCCESS, and a value stays until that thread sets another.
 */
#include "platform/win32_error.h"

#include <cerrno>

#include "platform/internal/errno_errors.h"

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

void SetLastError(DWORD error) { t_last_error = error; }
DWORD GetLastError() { return t_last_error; }

namespace platform {
DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    // ENOENT also covers a missing directory within a path, so that case gives file not found, not
    // path not found.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    // An unlisted errno still gives a nonzero code, so a failure never reads as ERROR_SUCCESS.
    default: return ERROR_INVALID_FUNCTION;
  }
}
}  // namespace platform
