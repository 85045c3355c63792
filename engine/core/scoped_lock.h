// Holds a critical section for the lifetime of a block.
#pragma once

#include "engine/core/no_copy.h"
#include "platform/win32_sync.h"

class ScopedLock : public NoCopy {
 public:
  explicit ScopedLock(CRITICAL_SECTION* section) : m_section(section) { EnterCriticalSection(m_section); }
  ~ScopedLock() { LeaveCriticalSection(m_section); }

 private:
  CRITICAL_SECTION* m_section;
};
