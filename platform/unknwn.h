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

#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED PLATFORM_HRESULT(0x800401F0u)
#endif
