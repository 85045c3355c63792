// The local wall-clock time as a broken-down SYSTEMTIME.
#pragma once

#include "platform/win32_types.h"

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

// Safe in a crash handler once the time zone is loaded (installing the exception filter
// loads it).
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
