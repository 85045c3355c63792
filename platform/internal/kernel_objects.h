// Inside the layer: the kernel objects behind HANDLE. Every file, mutex, event, thread,
// snapshot and process object of the layer derives from KernelObject, so CloseHandle can
// release any of them.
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

// A kernel object that WaitForSingleObject can wait on. Other families deriving
// their waitable objects (mutexes) from it get waiting for free.
struct WaitableObject : KernelObject {
  // Returns WAIT_OBJECT_0 or WAIT_TIMEOUT; timeout in milliseconds or INFINITE.
  virtual DWORD Wait(DWORD timeout) = 0;
};
}  // namespace platform
