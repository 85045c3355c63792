// The crash reporter: when the process meets a fault that nothing handles, it writes a memory
// dump into the log directory, a crash block into the log (date, modules, the fault, the
// registers, the stack trace) and starts the crash-report program of the "bin" folder beside
// the program; then the process ends.
//
// Everything the reporter does while a crash is handled is safe in a signal handler: static
// buffers and no heap, the platform's signal-safe formatting and file helpers (names matched
// case-insensitively like the file layer does), plain system calls for the dump, the log
// lines and the debugger output. The platform ends the process by itself if the handling
// hangs or faults.
#pragma once

#include "platform/dbghelp.h"
#include "platform/win32_exception.h"
#include "platform/win32_types.h"

class CrashHandler {
 public:
  using Callback = LONG (*)(EXCEPTION_POINTERS* pointers);

  // The file name of the crash-report program in the "bin" folder beside the program.
  static constexpr const char* kReportProgram = "crash_report";

  // True once the static initialiser has run Install (see crash_install.cpp); only a program
  // that names it gets that initialiser linked in.
  static const bool installed;

  // Installs OnException as the crash callback and the symbol path "<current directory>\dbg";
  // the reporter is removed again at process exit. The game calls it first in its entry point.
  static bool Install();
  // Installs (a callback that is code) or removes (null) the reporter; false for a callback
  // outside the loaded modules.
  static bool SetFilter(Callback callback);
  static void SetSymbolPath(const char* path);
  static LONG WINAPI TopLevelFilter(EXCEPTION_POINTERS* pointers);
  // Dump, crash block, report program; returns EXCEPTION_EXECUTE_HANDLER.
  static LONG OnException(EXCEPTION_POINTERS* pointers);

  // Texts in one static buffer, valid until the next call; null when there is nothing (more).
  static const char* FaultDescription(EXCEPTION_POINTERS* pointers);
  static const char* RegisterDump(EXCEPTION_POINTERS* pointers);
  // Options: bit 0 the frame's four stack words, bit 1 the module, bit 2 the symbol, bit 3 the
  // source line.
  static const char* FirstStackFrame(int options, EXCEPTION_POINTERS* pointers);
  static const char* NextStackFrame(int options, EXCEPTION_POINTERS* pointers);

  // The module lines of the crash block, then an empty line.
  static void LogModules();
  // Base addresses of a process's modules; false when there are more than capacity.
  static bool GetModuleList(DWORD process_id, DWORD capacity, HMODULE* modules, DWORD* count);
  static const char* ExceptionName(DWORD code);
  // A module's file name without its directory, cut to size; its length.
  static int ModuleBaseName(HANDLE process, HMODULE module, char* buffer, int size);

  // The symbol path in use (for tests).
  static const char* SymbolPath();
};
