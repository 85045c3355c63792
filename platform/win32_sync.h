// Critical sections. Like their Windows counterparts they are recursive: the owning
// thread may enter again while it holds one (nested resource finds rely on it).
#pragma once

#include "platform/win32_types.h"

typedef struct _CRITICAL_SECTION {
  void* impl;  // owned std::recursive_mutex, made by InitializeCriticalSection
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
