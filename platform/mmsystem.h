// The multimedia timer: a millisecond clock and its resolution requests.
#pragma once

#include "platform/win32_types.h"

typedef UINT MMRESULT;

#define TIMERR_NOERROR 0u
#define TIMERR_BASE 96u
#define TIMERR_NOCANDO (TIMERR_BASE + 1u)

typedef struct timecaps_tag {
  UINT wPeriodMin;
  UINT wPeriodMax;
} TIMECAPS, *LPTIMECAPS;

// The clock always runs at 1 ms; the period requests are accepted and change nothing.
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Milliseconds on a monotonic clock, wrapping at 2^32 like the Windows counter.
DWORD timeGetTime();
