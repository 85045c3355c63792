#include "engine/core/crash/crash_handler.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/core/config.h"
#include "engine/core/log.h"
#include "platform/signal_safe.h"
#include "platform/tlhelp32.h"
#include "platform/win32_createprocess.h"
#include "platform/win32_debug.h"
#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_handle.h"
#include "platform/win32_systemtime.h"

namespace ss = platform::signal_safe;

namespace {
constexpr int kStackTraceOptions = 15;
constexpr DWORD kMaxLoggedModules = 250;

CrashHandler::Callback g_callback = nullptr;
bool g_filter_installed = false;
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
char g_symbol_path[MAX_PATH];
bool g_symbols_started = false;

// The switches of the crash block: description, registers, stack trace.
const int g_write_description = 1;
const int g_write_registers = 1;
const int g_write_stack = 1;

// One crash at a time: every text and record lives here, not on the heap.
char g_text[1024];
STACKFRAME g_frame;
alignas(IMAGEHLP_SYMBOL) char g_symbol_buffer[512];
IMAGEHLP_LINE g_line;
// Paths as long as the system's, never cut to the 260 characters of the Windows-shaped records;
// the log directory, a separator and the dump's name always fit, or the dump would be left
// under a cut name.
constexpr size_t kPathRoom = 4096;
constexpr size_t kDumpNameRoom = 64;
char g_dump_path[kPathRoom + 1 + kDumpNameRoom];
char g_native_dump_path[kPathRoom + 1 + kDumpNameRoom];
char g_program_path[kPathRoom];
char g_log_line[1000];  // as long as a log message can be
// Two quoted paths, each of whose characters may be escaped.
char g_command_line[4 * kPathRoom + 256];
MODULEENTRY32 g_module;
HMODULE g_module_bases[kMaxLoggedModules];
int g_log_fd = -1;
// Whether the debugger output goes to standard error (see OutputDebugStringA); read when the
// reporter is installed, so that the crash path writes it with a plain system call.
bool g_debug_output = false;
// Made before the program runs, so that looking the setting up makes no text.
const std::string kLogDirectoryKey = "log_directory";

// The symbol engine and the stack walk name the process by its id.
HANDLE Process() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentProcessId())); }

bool IsCode(const void* address) {
  return address && SymGetModuleBase(Process(), reinterpret_cast<DWORD64>(address)) != 0;
}

bool Readable(const EXCEPTION_POINTERS* p) {
  EXCEPTION_POINTERS pointers;
  EXCEPTION_RECORD record;
  CONTEXT context;
  SIZE_T got = 0;
  return p && Toolhelp32ReadProcessMemory(0, p, &pointers, sizeof pointers, &got) &&
         Toolhelp32ReadProcessMemory(0, pointers.ExceptionRecord, &record, sizeof record, &got) &&
         Toolhelp32ReadProcessMemory(0, pointers.ContextRecord, &context, sizeof context, &got);
}

BOOL ReadCurrentProcessMemory(HANDLE, DWORD64 address, PVOID buffer, DWORD size, LPDWORD read) {
  SIZE_T got = 0;
  const BOOL ok = Toolhelp32ReadProcessMemory(0, reinterpret_cast<LPCVOID>(address), buffer, size, &got);
  if (read) *read = static_cast<DWORD>(got);
  return ok;
}

void StartSymbols() {
  if (g_symbols_started) return;
  SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
  g_symbols_started = SymInitialize(Process(), g_symbol_path, TRUE) != FALSE;
}

void StopSymbols() {
  if (!g_symbols_started) return;
  SymCleanup(Process());
  g_symbols_started = false;
}

// A text being built in a fixed buffer; what does not fit is cut.
struct Text {
  char* buffer;
  size_t capacity;
  size_t length = 0;
  size_t Left() const { return capacity - 1 - length; }
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    length += ss::FormatV(buffer + length, capacity - length, format, args);
    va_end(args);
  }
  // Appends the text cut to what is left.
  void AddCut(const char* text) { length += ss::CopyText(buffer + length, capacity - length, text); }
};

Text StaticText() {
  g_text[0] = '\0';
  return Text{g_text, sizeof g_text};
}

// ", name()+disp byte(s)" (or the form for no displacement) and then, when asked, the source
// line, as far as they fit; a name too long for the rest of the text is cut, and nothing follows it.
void AddSymbolAndLine(Text& t, DWORD64 address, const char* with_displacement, const char* without, bool lines) {
  auto* symbol = reinterpret_cast<IMAGEHLP_SYMBOL*>(g_symbol_buffer);
  symbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL);
  symbol->MaxNameLength = sizeof g_symbol_buffer - sizeof(IMAGEHLP_SYMBOL);
  DWORD64 displacement = 0;
  if (!SymGetSymFromAddr(Process(), address, &displacement, symbol)) return;
  char part[sizeof g_text];
  // Both forms are the caller's fixed texts: one %s, and one %d that the shorter one leaves out.
  ss::Format(part, sizeof part, displacement ? with_displacement : without, symbol->Name,
             static_cast<int>(displacement));
  if (std::strlen(part) + 2 > t.Left()) {
    t.Add(", ");
    t.AddCut(symbol->Name);
    return;
  }
  t.Add(", %s", part);
  if (!lines) return;

  std::memset(&g_line, 0, sizeof g_line);
  g_line.SizeOfStruct = sizeof g_line;
  DWORD line_displacement = 0;
  if (!SymGetLineFromAddr(Process(), address, &line_displacement, &g_line) || !g_line.FileName) return;
  if (line_displacement)
    ss::Format(part, sizeof part, "%s, line %04d+%04d byte(s)", g_line.FileName, static_cast<int>(g_line.LineNumber),
               static_cast<int>(line_displacement));
  else ss::Format(part, sizeof part, "%s, line %04d", g_line.FileName, static_cast<int>(g_line.LineNumber));
  t.Add(", ");
  if (std::strlen(part) > t.Left()) t.AddCut(g_line.FileName);
  else t.AddCut(part);
}

// The program's own file, whole; empty when its path cannot be had whole.
const char* ProgramPath() {
  ss::ProgramPath(g_program_path, sizeof g_program_path);
  return g_program_path;
}

// The full file name of a module, from a module snapshot.
bool ModuleFileName(HANDLE snapshot, HMODULE module, char* buffer, size_t size) {
  g_module.dwSize = sizeof g_module;
  for (BOOL more = Module32First(snapshot, &g_module); more; more = Module32Next(snapshot, &g_module)) {
    if (g_module.hModule != module) continue;
    ss::CopyText(buffer, size, g_module.szExePath);
    return true;
  }
  return false;
}

// "log_directory" of the configuration store; until that store exists, the folder of the
// log file, or the program's folder (the setting's initial value).
const char* LogDirectory() {
  static char directory[kPathRoom];
  // The configured log directory is a plain text store that is never bound to a variable:
  // its text is read where it lies, with no callback, lookup copy or cache refresh.
  if (cConfig* config = Singletone<cConfig>::instance) {
    const auto entry = config->settings.find(kLogDirectoryKey);
    const auto* store = entry == config->settings.end()
                            ? nullptr
                            : dynamic_cast<const PropertyValueStore*>(entry->second.value.Get());
    if (store && !store->text.empty()) {
      ss::CopyText(directory, sizeof directory, store->text.c_str());
      return directory;
    }
  }
  cLog* log = Singletone<cLog>::instance;
  if (log && log->enabled && !log->path.empty()) {
    ss::CopyText(directory, sizeof directory, log->path.c_str());
    if (char* slash = std::strrchr(directory, '\\')) *slash = '\0';
    return directory;
  }
  ss::CopyText(directory, sizeof directory, ProgramPath());
  if (char* slash = std::strrchr(directory, '/')) *slash = '\0';
  return directory;
}

// The crash block goes where cLog writes its level-0 messages: appended to the log file and
// to the debugger output, both written directly, with no heap and no lock.
void OpenCrashLog() {
  g_log_fd = -1;
  cLog* log = Singletone<cLog>::instance;
  if (!log || !log->enabled || log->path.empty()) return;
  g_log_fd = ss::OpenEngineFile(log->path.c_str(), ss::EngineFileMode::kAppend);
}

void DebugOutput(const char* text) {
  if (g_debug_output) ss::WriteAll(ss::kStandardError, text, std::strlen(text));
}

void CloseCrashLog() {
  ss::CloseFile(g_log_fd);
  g_log_fd = -1;
}

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Room is left for the line feed.
  size_t length = ss::FormatV(g_log_line, sizeof g_log_line - 1, format, args);
  va_end(args);
  g_log_line[length++] = '\n';
  g_log_line[length] = '\0';
  if (g_log_fd >= 0) ss::WriteAll(g_log_fd, g_log_line, length);
  DebugOutput(g_log_line);
}

void WriteDump(EXCEPTION_POINTERS* pointers) {
  MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), pointers, TRUE};
  const int fd = ss::OpenEngineFile(g_dump_path, ss::EngineFileMode::kReplace);
  if (fd < 0) return;
  platform::WriteMiniDumpToDescriptor(fd, GetCurrentProcessId(), MiniDumpWithDataSegs, &info);
  // The report program is told the file's real name, also when its folders matched in
  // another case.
  ss::NativePathOfOpenFile(g_dump_path, fd, g_native_dump_path, sizeof g_native_dump_path);
  ss::CloseFile(fd);
}

// One argument of a command line, quoted for the Windows splitting rules.
void AddArgument(Text& t, const char* argument) {
  if (t.length) t.Add(" ");
  t.Add("\"");
  for (const char* p = argument;; ++p) {
    size_t slashes = 0;
    while (*p == '\\') {
      ++slashes;
      ++p;
    }
    if (!*p || *p == '"') {
      // Backslashes before a quote, or before the closing quote, are doubled.
      for (size_t i = 0; i < slashes * 2; ++i) t.Add("\\");
      if (!*p) break;
      t.Add("\\\"");
    } else {
      for (size_t i = 0; i < slashes; ++i) t.Add("\\");
      t.Add("%c", *p);
    }
  }
  t.Add("\"");
}

// The crash-report program lies in the "bin" folder beside the program file, whatever the
// current directory is; it gets the dump's path, and no shell sees the command line.
void StartReportProgram() {
  char program[kPathRoom + 64];
  ss::CopyText(program, sizeof program, ProgramPath());
  char* slash = std::strrchr(program, '/');
  if (!slash) {
    LogLine("No crash report program: the program's own path is not known");
    return;
  }
  ss::Format(slash + 1, sizeof program - static_cast<size_t>(slash + 1 - program), "bin/%s",
             CrashHandler::kReportProgram);
  Text command{g_command_line, sizeof g_command_line};
  g_command_line[0] = '\0';
  AddArgument(command, program);
  AddArgument(command, g_native_dump_path);
  if (command.Left() == 0) {  // full: something may have been cut
    LogLine("The crash report program %s was not started: its command line is too long", program);
    return;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(program, g_command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) LogLine("No crash report program at %s", program);
  else LogLine("The crash report program %s could not be started (error %u)", program, static_cast<unsigned>(error));
}

struct ExceptionNameEntry {
  DWORD code;
  const char* name;
};
constexpr ExceptionNameEntry kExceptionNames[] = {
    {0x80000001u, "EXCEPTION_GUARD_PAGE"},
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003u, "EXCEPTION_BREAKPOINT"},
    {0x80000004u, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008u, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091u, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
};
}  // namespace

bool CrashHandler::Install() {
  SetFilter(OnException);
  const char* debug_output = std::getenv("BRINDLEMARCH_DEBUG_OUTPUT");
  g_debug_output = debug_output && *debug_output && std::strcmp(debug_output, "0") != 0;
  // Removed again at process exit, whoever installed it.
  static const bool removal_registered = std::atexit([] { SetFilter(nullptr); }) == 0;
  (void)removal_registered;
  char directory[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(sizeof directory, directory);
  if (n == 0 || n >= sizeof directory) directory[0] = '\0';
  char path[MAX_PATH + 8];  // cut to the symbol path's 260 characters by SetSymbolPath
  const size_t length = std::strlen(directory);
  ss::Format(path, sizeof path, "%s%s", directory, length && directory[length - 1] == '\\' ? "dbg" : "\\dbg");
  SetSymbolPath(path);
  return true;
}

bool CrashHandler::SetFilter(Callback callback) {
  if (callback && !IsCode(reinterpret_cast<const void*>(callback))) return false;
  if (callback) {
    g_callback = callback;
    if (!g_filter_installed) {
      g_previous_filter = SetUnhandledExceptionFilter(TopLevelFilter);
      g_filter_installed = true;
    }
    return true;
  }
  // The filter that was there before comes back, even when there was none: the platform's
  // fault handlers are then removed too.
  if (g_filter_installed) {
    SetUnhandledExceptionFilter(g_previous_filter);
    g_previous_filter = nullptr;
    g_filter_installed = false;
  }
  g_callback = nullptr;
  return true;
}

void CrashHandler::SetSymbolPath(const char* path) { ss::CopyText(g_symbol_path, sizeof g_symbol_path, path); }

const char* CrashHandler::SymbolPath() { return g_symbol_path; }

LONG WINAPI CrashHandler::TopLevelFilter(EXCEPTION_POINTERS* pointers) {
  if (pointers && pointers->ExceptionRecord && pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    DebugOutput("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    DebugOutput("EXCEPTION_STACK_OVERFLOW occurred\n");
    DebugOutput("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
  }
  if (!g_callback) return EXCEPTION_CONTINUE_SEARCH;
  // A fault inside is the platform's to stop (it then takes the default action); an exception
  // thrown inside gives up the handling here.
  try {
    StartSymbols();
    const LONG result = IsCode(reinterpret_cast<const void*>(g_callback)) ? g_callback(pointers) : 0;
    StopSymbols();
    return result;
  } catch (...) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
}

LONG CrashHandler::OnException(EXCEPTION_POINTERS* pointers) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char name[kDumpNameRoom];
  ss::Format(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%ld-%ld.dmp", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, static_cast<long>(GetCurrentProcessId()), static_cast<long>(GetCurrentThreadId()));
  ss::Format(g_dump_path, sizeof g_dump_path, "%s\\%s", LogDirectory(), name);
  g_native_dump_path[0] = '\0';
  WriteDump(pointers);

  GetLocalTime(&t);
  OpenCrashLog();
  LogLine("==========CRASH==========");
  LogLine("Date: %02d-%02d-%02d %02d:%02d:%02d", t.wMonth, t.wDay, t.wYear % 100, t.wHour, t.wMinute, t.wSecond);
  LogModules();
  if (g_write_description)
    if (const char* description = FaultDescription(pointers)) LogLine("%s", description);
  if (g_write_registers)
    if (const char* registers = RegisterDump(pointers)) LogLine("%s", registers);
  if (g_write_stack) {
    LogLine("Stack trace (DBGHELP.dll):");
    for (const char* frame = FirstStackFrame(kStackTraceOptions, pointers); frame;
         frame = NextStackFrame(kStackTraceOptions, pointers))
      LogLine("%s", frame);
  }
  StartReportProgram();
  CloseCrashLog();
  return EXCEPTION_EXECUTE_HANDLER;
}

const char* CrashHandler::FaultDescription(EXCEPTION_POINTERS* pointers) {
  if (!Readable(pointers)) return nullptr;
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const DWORD64 address = reinterpret_cast<DWORD64>(record->ExceptionAddress);
  Text t = StaticText();
  t.Add("%s caused an ", ss::BaseName(ProgramPath()));
  if (const char* known = ExceptionName(record->ExceptionCode)) {
    t.AddCut(known);
  } else {
    t.length += FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               record->ExceptionCode, 0, t.buffer + t.length, static_cast<DWORD>(t.Left() + 1),
                               nullptr);
  }
  t.Add(" in module ");
  const DWORD64 module = SymGetModuleBase(Process(), address);
  char module_name[MAX_PATH];
  if (module && ModuleBaseName(Process(), reinterpret_cast<HMODULE>(module), module_name, sizeof module_name) > 0)
    t.AddCut(module_name);
  else t.Add("<UNKNOWN>");
  t.Add(" at %04X:%016llX", pointers->ContextRecord->SegCs, static_cast<unsigned long long>(address));
  AddSymbolAndLine(t, address, "%s()+%04d byte(s)", "%s ", true);
  return g_text;
}

const char* CrashHandler::RegisterDump(EXCEPTION_POINTERS* pointers) {
  if (!Readable(pointers)) return nullptr;
  const CONTEXT* c = pointers->ContextRecord;
  using U = unsigned long long;
  ss::Format(g_text, sizeof g_text,
             "RAX=%016llX  RBX=%016llX  RCX=%016llX  RDX=%016llX\n"
             "RSI=%016llX  RDI=%016llX  RBP=%016llX  RSP=%016llX\n"
             "R8 =%016llX  R9 =%016llX  R10=%016llX  R11=%016llX\n"
             "R12=%016llX  R13=%016llX  R14=%016llX  R15=%016llX\n"
             "RIP=%016llX  FLG=%08X\n"
             "CS=%04X   DS=%04X  SS=%04X  ES=%04X   FS=%04X  GS=%04X",
             U(c->Rax), U(c->Rbx), U(c->Rcx), U(c->Rdx), U(c->Rsi), U(c->Rdi), U(c->Rbp), U(c->Rsp), U(c->R8), U(c->R9),
             U(c->R10), U(c->R11), U(c->R12), U(c->R13), U(c->R14), U(c->R15), U(c->Rip), c->EFlags, c->SegCs, c->SegDs,
             c->SegSs, c->SegEs, c->SegFs, c->SegGs);
  return g_text;
}

const char* CrashHandler::FirstStackFrame(int options, EXCEPTION_POINTERS* pointers) {
  if (!Readable(pointers)) return nullptr;
  const CONTEXT* c = pointers->ContextRecord;
  std::memset(&g_frame, 0, sizeof g_frame);
  g_frame.AddrPC = {c->Rip, 0, AddrModeFlat};
  g_frame.AddrStack = {c->Rsp, 0, AddrModeFlat};
  g_frame.AddrFrame = {c->Rbp, 0, AddrModeFlat};
  return NextStackFrame(options, pointers);
}

const char* CrashHandler::NextStackFrame(int options, EXCEPTION_POINTERS* pointers) {
  if (!Readable(pointers)) return nullptr;
  StartSymbols();
  if (!StackWalk(IMAGE_FILE_MACHINE_AMD64, Process(), nullptr, &g_frame, pointers->ContextRecord,
                 ReadCurrentProcessMemory, SymFunctionTableAccess, SymGetModuleBase, nullptr) ||
      g_frame.AddrFrame.Offset == 0)
    return nullptr;
  const DWORD64 pc = g_frame.AddrPC.Offset;
  const DWORD64 module = SymGetModuleBase(Process(), pc);
  if (!module) return nullptr;
  Text t = StaticText();
  using U = unsigned long long;
  t.Add("%04X:%016llX", pointers->ContextRecord->SegCs, U(pc));
  if (options & 1)
    t.Add(" (0x%016llX 0x%016llX 0x%016llX 0x%016llX)", U(g_frame.Params[0]), U(g_frame.Params[1]),
          U(g_frame.Params[2]), U(g_frame.Params[3]));
  if (options & 2) {
    char module_name[MAX_PATH];
    if (ModuleBaseName(Process(), reinterpret_cast<HMODULE>(module), module_name, sizeof module_name) > 0)
      t.Add(" %s", module_name);
  }
  if (options & 4) AddSymbolAndLine(t, pc, "%s()+%04d byte(s)", "%s", (options & 8) != 0);
  return g_text;
}

void CrashHandler::LogModules() {
  DWORD count = 0;
  HANDLE snapshot = INVALID_HANDLE_VALUE;
  if (GetModuleList(GetCurrentProcessId(), kMaxLoggedModules, g_module_bases, &count) && count > 0)
    snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    LogLine("Failed getting loaded modules for this process!");
  } else {
    for (DWORD i = 0; i < count; ++i) {
      char file_name[MAX_PATH];
      if (!ModuleFileName(snapshot, g_module_bases[i], file_name, sizeof file_name)) file_name[0] = '\0';
      // The module records hold 260 characters; the program's own path is shown whole.
      const char* shown = i == 0 && *ProgramPath() ? g_program_path : file_name;
      LogLine("   0x%016llX - %s", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(g_module_bases[i])),
              shown);
    }
    CloseHandle(snapshot);
  }
  LogLine("%s", "");
}

bool CrashHandler::GetModuleList(DWORD process_id, DWORD capacity, HMODULE* modules, DWORD* count) {
  *count = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool ok = true;
  for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
    if (*count == capacity) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      ok = false;
      break;
    }
    modules[(*count)++] = entry.hModule;
  }
  CloseHandle(snapshot);
  return ok;
}

const char* CrashHandler::ExceptionName(DWORD code) {
  for (const ExceptionNameEntry& e : kExceptionNames)
    if (e.code == code) return e.name;
  return nullptr;
}

int CrashHandler::ModuleBaseName(HANDLE process, HMODULE module, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE,
                                             static_cast<DWORD>(reinterpret_cast<uintptr_t>(process)));
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  char path[MAX_PATH];
  const bool found = ModuleFileName(snapshot, module, path, sizeof path);
  CloseHandle(snapshot);
  if (!found) return 0;
  return static_cast<int>(ss::CopyText(buffer, static_cast<size_t>(size), ss::BaseName(path)));
}
