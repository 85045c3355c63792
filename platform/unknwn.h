// The base of every COM-shaped interface of the platform layer: reference counting and
// interface queries. Release returns the count that remains, which callers may check.
#pragma once

#include "platform/win32_types.h"

#ifndef PLATFORM_IUNKNOWN_DEFINED
#define PLATFORM_IUNKNOWN_DEFINED
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, LPVOID* object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
#endif

namespace platform {
// The one Release of the layer's counted objects: drops a reference and deletes the object
// with the last one. A Release on a count that is already 0 changes nothing and answers 0.
// destroy runs in the object's own member context, so private destructors stay private.
template <class Count, class Destroy>
ULONG ReleaseReference(Count& refs, Destroy destroy) {
  if (!(refs > 0)) return 0;
  auto left = --refs;
  if (left == 0) destroy();
  return ULONG(left);
}
}  // namespace platform

#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED PLATFORM_HRESULT(0x800401F0u)
#endif
