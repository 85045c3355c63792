/*
 * Treats a handle as the address of its kernel object, so lookup is a cast and closing is a
 * delete.
 */
#include "platform/win32_handle.h"

#include "platform/internal/kernel_objects.h"
#include "platform/win32_error.h"

namespace platform {
KernelObject* ObjectFromHandle(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<KernelObject*>(h);
}
}  // namespace platform

BOOL CloseHandle(HANDLE h) {
  platform::KernelObject* o = platform::ObjectFromHandle(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Close each handle only once: the object is gone after this.
  delete o;
  return TRUE;
}
