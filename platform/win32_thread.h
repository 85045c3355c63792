// Threads and events. Handles are kernel objects, so CloseHandle releases them.
//
// Linux has no safe way to pause or kill a running thread, so a thread here is
// created for real at its first ResumeThread, SuspendThread on a running thread is a
// stop request, and TerminateThread is replaced by StopThread: ask the body to stop,
// then join it. A body that loops tests ThreadStopRequested (or waits with
// WaitForThreadStop instead of sleeping).
#pragma once

#include "platform/win32_handle.h"
#include "platform/win32_types.h"

#define CREATE_SUSPENDED 0x00000004u
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// security and stack size are ignored; flags may hold CREATE_SUSPENDED.
HANDLE CreateThread(LPVOID security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id);
// Both return the previous suspend count, or (DWORD)-1 for a bad handle.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
DWORD GetCurrentThreadId();

// security and name are ignored: events are private to the process.
HANDLE CreateEventA(LPVOID security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Events and threads (signalled once the thread has returned).
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

namespace platform {
// The replacement for TerminateThread: requests a stop and joins the thread when it
// was started. Called from the thread itself it only requests the stop.
BOOL StopThread(HANDLE thread);
// Whether a stop was requested for the given thread; a bad handle counts as stopped.
bool ThreadStopRequested(HANDLE thread);
// Waits up to the timeout for a stop request; true when one was made.
bool WaitForThreadStop(HANDLE thread, DWORD milliseconds);
}  // namespace platform
