// Starting a program, and the ids of the current process and thread.
//
// CreateProcessA starts exactly the file lpApplicationName names (backslashes read as '/'):
// nothing is searched for, and no shell ever reads the command line. lpCommandLine is split
// into the child's argv by the Windows command-line rules (blanks separate arguments, double
// quotes group them, backslashes escape a quote); without it argv is just the program path.
// A null lpApplicationName is refused with ERROR_INVALID_PARAMETER. Without bInheritHandles
// the child keeps only standard input, output and error. A file that does not exist or can
// not be executed fails the call (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...), as on
// Windows, rather than a child that dies at once. Safe to call from a crash handler: the heap
// is not used and no fork handlers run.
#pragma once

#include "platform/win32_thread.h"  // GetCurrentThreadId
#include "platform/win32_types.h"

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize;
  DWORD dwXCountChars, dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Creation flags that only concern consoles and windows; accepted and ignored.
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define CREATE_NO_WINDOW 0x08000000u
#define DETACHED_PROCESS 0x00000008u
// Not offered (ERROR_NOT_SUPPORTED).
#define CREATE_SUSPENDED 0x00000004u

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();  // a pseudo handle; closing it is refused
