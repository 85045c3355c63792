// Unhandled-exception filter over POSIX fatal signals and uncaught C++ exceptions.
//
// SetUnhandledExceptionFilter installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
// and SIGTRAP (on an alternate signal stack, so a stack overflow can still be reported) and a
// std::terminate handler. Each fault reaches the filter as an exception record with the
// matching code, the faulting address and the registers of the interrupted thread. The filter
// answers like its Windows counterpart:
//   EXCEPTION_EXECUTE_HANDLER  the process ends at once with status 128 + signal number
//                              (134 for an uncaught C++ exception), without a core file;
//   EXCEPTION_CONTINUE_SEARCH  the default action runs (the signal's own death, or the
//                              previous terminate handler).
// A fault can not be resumed here, so EXCEPTION_CONTINUE_EXECUTION counts as continue-search.
// A second fault on the thread that is running the filter also ends in the default action;
// a fault on another thread meanwhile waits until the first one has ended the process. While
// the filter runs, a watchdog alarm ends a handler that hangs (for instance on a lock that the
// crashed code held).
#pragma once

#include "platform/win32_types.h"

typedef uint64_t DWORD64;
typedef DWORD64* PDWORD64;
typedef void* PVOID;

// Exception codes, with the values the engine's name table uses.
#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
// abort() (SIGABRT): the program ended itself abnormally.
#define EXCEPTION_FATAL_APP_EXIT 0x40000015u
// An uncaught C++ exception (std::terminate); the conventional code of C++ exceptions.
#define EXCEPTION_CPP_EXCEPTION 0xE06D7363u

#define EXCEPTION_NONCONTINUABLE 0x1u
#define EXCEPTION_MAXIMUM_PARAMETERS 15

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;  // chained record; always null here
  PVOID ExceptionAddress;                     // the faulting instruction
  DWORD NumberParameters;
  // Access violation, stack overflow, in-page error: [0] 0 read, 1 write, 8 execute;
  // [1] the data address that faulted.
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

#define CONTEXT_AMD64 0x00100000u
#define CONTEXT_CONTROL (CONTEXT_AMD64 | 0x1u)
#define CONTEXT_INTEGER (CONTEXT_AMD64 | 0x2u)
#define CONTEXT_SEGMENTS (CONTEXT_AMD64 | 0x4u)
#define CONTEXT_FULL (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS)

// The x86-64 integer register set of the interrupted thread. DS and ES are flat on
// x86-64 Linux and read as 0; SS is 0 when the kernel does not report it.
typedef struct _CONTEXT {
  DWORD ContextFlags;
  DWORD EFlags;
  WORD SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
  DWORD64 Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
  DWORD64 R8, R9, R10, R11, R12, R13, R14, R15;
  DWORD64 Rip;
} CONTEXT, *PCONTEXT;

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS, *LPEXCEPTION_POINTERS;

typedef LONG(WINAPI* PTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* pointers);
typedef PTOP_LEVEL_EXCEPTION_FILTER LPTOP_LEVEL_EXCEPTION_FILTER;

// Installs the filter and returns the one it replaces. The first non-null filter installs
// the signal and terminate handlers; null removes them again (the previous signal actions
// and terminate handler come back).
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// Message texts of the exception codes, from the layer's system message table.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

// Only FORMAT_MESSAGE_FROM_SYSTEM (with or without IGNORE_INSERTS) is served: it copies the
// text of an exception code, cut to nSize - 1 characters, and returns its length; an unknown
// code returns 0 with ERROR_NOT_FOUND. Arguments must be null.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, void* Arguments);

namespace platform {
// Gives the calling thread an alternate signal stack, so that a stack overflow on it is
// reported like any other fault. The thread that installs the filter gets one by itself;
// every other thread that should report its own stack overflow calls this once at its start.
// The stack is released when the thread ends.
void EnableFaultReportingOnThisThread();
}  // namespace platform
