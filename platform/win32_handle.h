// Kernel objects behind HANDLE: every file, mutex, event and thread object of the
// platform layer derives from KernelObject, so CloseHandle can release any of them.
#pragma once

#include "platform/win32_types.h"

namespace platform {
struct KernelObject {
  virtual ~KernelObject() = default;
};

// Returns the object behind a handle, or null for null and INVALID_HANDLE_VALUE.
KernelObject* ObjectFromHandle(HANDLE h);
template <class T>
T* HandleAs(HANDLE h) {
  return dynamic_cast<T*>(ObjectFromHandle(h));
}
inline HANDLE HandleFromObject(KernelObject* o) { return static_cast<HANDLE>(o); }
}  // namespace platform

BOOL CloseHandle(HANDLE h);
