// Debug help: symbols, stack walks and memory dumps of the current process.
//
// Symbols come from the ELF symbol table of the module that holds an address (the program or
// a shared library, found with dl_iterate_phdr); a module without one is looked up in the
// symbol search path (';'-separated folders) as "<file name>.debug" or "<file name>", and its
// exported symbols are used last (dladdr). With SYMOPT_UNDNAME the names are demangled and
// shown without their parameter lists, as "Class::Method". Source lines are not offered:
// SymGetLineFromAddr always fails. Only the current process can be examined; the process handle
// arguments are not checked.
//
// StackWalk walks the stack of the thread that is handling a fault (or calls StackWalk), from
// the frame whose program counter the first call's AddrPC holds, with the unwinder and its
// call-frame tables; a context that is not on the calling thread's stack is walked by its
// frame pointers instead, through the memory reader. AddrPC is the faulting instruction for
// the first frame and a caller's call instruction (its return address - 1) for the others, so
// that a call that never returns is still shown in its own function; AddrFrame is the frame's
// canonical frame address, Params the four stack words above the return address.
//
// The memory dump is this layer's own format (not the Windows minidump format), written by
// MiniDumpWriteDump, little-endian and with fixed-width fields:
//   header, 32 bytes:
//     char magic[8]     "BMDUMP\0\0"
//     uint32 version    1
//     uint32 streams    the number of streams that follow
//     uint32 process_id
//     uint32 thread_id  the faulting thread (MINIDUMP_EXCEPTION_INFORMATION::ThreadId)
//     uint64 time       seconds since 1970-01-01 UTC
//   then each stream: uint32 type; uint32 reserved (0); uint64 size; size bytes of data:
//     1 exception  uint32 code; uint32 flags; uint64 address; uint32 parameter count;
//                  uint32 signal; int32 signal code; uint32 reserved; uint64 parameters[15]
//     2 registers  uint32 context flags; uint32 eflags; uint16 cs, ds, es, fs, gs, ss;
//                  uint32 reserved; uint64 rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi,
//                  r8 ... r15, rip
//     3 stack      uint64 start address; the faulting thread's stack from 128 bytes below its
//                  stack pointer upward (at most 1 MiB)
//     4 modules    uint32 count; per module: uint64 base; uint64 size; uint32 path length;
//                  the path's bytes (no terminator)
//     5 threads    uint32 count; the process's thread ids, uint32 each
//     6 memory     uint64 start address; the bytes of one writable data segment of a module
//                  (MiniDumpWithDataSegs only; 64 MiB at most in all)
//   Streams 1 to 3 are present only with exception information; memory that can not be read
//   is written as zeros. Writing uses no heap and only system calls, so it works from a handler.
#pragma once

#include "platform/win32_exception.h"
#include "platform/win32_types.h"

typedef DWORD* PDWORD;
typedef CHAR* PCHAR;

// Symbol options.
#define SYMOPT_CASE_INSENSITIVE 0x00000001u
#define SYMOPT_UNDNAME 0x00000002u
#define SYMOPT_DEFERRED_LOADS 0x00000004u
#define SYMOPT_NO_CPP 0x00000008u
#define SYMOPT_LOAD_LINES 0x00000010u

DWORD SymGetOptions();  // SYMOPT_UNDNAME at start
DWORD SymSetOptions(DWORD SymOptions);
BOOL SymInitialize(HANDLE hProcess, LPCSTR UserSearchPath, BOOL fInvadeProcess);
BOOL SymCleanup(HANDLE hProcess);

typedef struct _IMAGEHLP_SYMBOL {
  DWORD SizeOfStruct;  // sizeof(IMAGEHLP_SYMBOL)
  DWORD64 Address;
  DWORD Size;
  DWORD Flags;
  DWORD MaxNameLength;  // room in Name, terminator included
  CHAR Name[1];
} IMAGEHLP_SYMBOL, *PIMAGEHLP_SYMBOL;

typedef struct _IMAGEHLP_LINE {
  DWORD SizeOfStruct;
  PVOID Key;
  DWORD LineNumber;
  PCHAR FileName;
  DWORD64 Address;
} IMAGEHLP_LINE, *PIMAGEHLP_LINE;

BOOL SymGetSymFromAddr(HANDLE hProcess, DWORD64 Address, PDWORD64 Displacement, PIMAGEHLP_SYMBOL Symbol);
BOOL SymGetLineFromAddr(HANDLE hProcess, DWORD64 Address, PDWORD Displacement, PIMAGEHLP_LINE Line);
DWORD64 SymGetModuleBase(HANDLE hProcess, DWORD64 Address);
PVOID SymFunctionTableAccess(HANDLE hProcess, DWORD64 AddrBase);

typedef enum { AddrMode1616, AddrMode1632, AddrModeReal, AddrModeFlat } ADDRESS_MODE;

typedef struct _tagADDRESS {
  DWORD64 Offset;
  WORD Segment;
  ADDRESS_MODE Mode;
} ADDRESS, *LPADDRESS;

typedef struct _tagSTACKFRAME {
  ADDRESS AddrPC;
  ADDRESS AddrReturn;
  ADDRESS AddrFrame;
  ADDRESS AddrStack;
  PVOID FuncTableEntry;
  DWORD64 Params[4];
  BOOL Far;
  BOOL Virtual;
  DWORD64 Reserved[3];  // the walk's own state: zero the frame before the first call
} STACKFRAME, *LPSTACKFRAME;

typedef BOOL (*PREAD_PROCESS_MEMORY_ROUTINE)(HANDLE hProcess, DWORD64 qwBaseAddress, PVOID lpBuffer, DWORD nSize,
                                             LPDWORD lpNumberOfBytesRead);
typedef PVOID (*PFUNCTION_TABLE_ACCESS_ROUTINE)(HANDLE hProcess, DWORD64 AddrBase);
typedef DWORD64 (*PGET_MODULE_BASE_ROUTINE)(HANDLE hProcess, DWORD64 Address);
typedef DWORD64 (*PTRANSLATE_ADDRESS_ROUTINE)(HANDLE hProcess, HANDLE hThread, LPADDRESS lpaddr);

#define IMAGE_FILE_MACHINE_I386 0x014Cu
#define IMAGE_FILE_MACHINE_AMD64 0x8664u

// Only IMAGE_FILE_MACHINE_AMD64 is walked; ContextRecord is a CONTEXT. A null memory reader
// reads the current process's memory.
BOOL StackWalk(DWORD MachineType, HANDLE hProcess, HANDLE hThread, LPSTACKFRAME StackFrame, PVOID ContextRecord,
               PREAD_PROCESS_MEMORY_ROUTINE ReadMemoryRoutine,
               PFUNCTION_TABLE_ACCESS_ROUTINE FunctionTableAccessRoutine, PGET_MODULE_BASE_ROUTINE GetModuleBaseRoutine,
               PTRANSLATE_ADDRESS_ROUTINE TranslateAddress);

typedef enum _MINIDUMP_TYPE { MiniDumpNormal = 0x0, MiniDumpWithDataSegs = 0x1 } MINIDUMP_TYPE;

typedef struct _MINIDUMP_EXCEPTION_INFORMATION {
  DWORD ThreadId;
  PEXCEPTION_POINTERS ExceptionPointers;
  BOOL ClientPointers;
} MINIDUMP_EXCEPTION_INFORMATION, *PMINIDUMP_EXCEPTION_INFORMATION;

// Writes the dump of the current process (see above) to a file opened for writing; hProcess is
// not used, ProcessId must be the current process's (or 0). UserStreamParam and CallbackParam
// have no counterpart here and are ignored. FALSE when a write failed.
BOOL MiniDumpWriteDump(HANDLE hProcess, DWORD ProcessId, HANDLE hFile, MINIDUMP_TYPE DumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION ExceptionParam, PVOID UserStreamParam, PVOID CallbackParam);

namespace platform {
// The dump of the current process (see above) into an open descriptor; FALSE when a write
// failed. UserStreamParam and CallbackParam of MiniDumpWriteDump have no counterpart.
BOOL WriteMiniDumpToDescriptor(int fd, DWORD ProcessId, MINIDUMP_TYPE DumpType,
                               const MINIDUMP_EXCEPTION_INFORMATION* ExceptionParam);
}  // namespace platform
