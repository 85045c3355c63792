// Handles of kernel objects (files, mutexes, events, threads, snapshots, processes):
// CloseHandle releases any of them.
#pragma once

#include "platform/win32_types.h"

BOOL CloseHandle(HANDLE h);
