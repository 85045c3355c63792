// Test control of the multimedia timer: a fake clock with microsecond steps, and a
// failing capabilities query.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

namespace platform_testing {
// While overridden, timeGetTime returns the fake clock's whole milliseconds.
void OverrideMultimediaTime(DWORD milliseconds);
void AdvanceMultimediaTimeMicroseconds(uint64_t microseconds);
void RestoreMultimediaTime();
// While set, timeGetDevCaps fails with TIMERR_NOCANDO.
void FailTimeGetDevCaps(bool fail);
}  // namespace platform_testing
