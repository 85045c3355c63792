// Fatal signals and uncaught exceptions reach the exception filter with the right record; the
// stack walk, the symbols and the dump describe the crash. Each crash happens in a child copy
// of this executable (DISABLED_CrashChild.Run) and is reported back through a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/dbghelp.h"
#include "platform/signal_safe.h"
#include "platform/testing/crash.h"
#include "platform/win32_createprocess.h"
#include "platform/win32_error.h"
#include "platform/win32_exception.h"
#include "tests/support/crash_child.h"
#include "tests/support/crash_dump_reader.h"
#include "tests/support/crash_faults.h"
#include "tests/support/temp_dir.h"

namespace {
// ---- the child's side -----------------------------------------------------------------

int g_report_fd = -1;
// What the filter is to do, from CRASH_ANSWER. It is global because the filter gets nothing but
// the exception pointers.
std::string g_answer;
std::string g_dump_path;

// Writes each line straight to the descriptor with no buffer kept between calls, so the lines
// written before a death are in the file for the parent to read. A line is cut to 1023 characters,
// and without a report file nothing is written.
void Report(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0 && g_report_fd >= 0)
    (void)!write(g_report_fd, line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
}

CRASH_FUNCTION void ExecuteIllegal() { __builtin_trap(); }
CRASH_FUNCTION void AbortNow() { std::abort(); }
CRASH_FUNCTION void HitBreakpoint() { asm volatile("int3"); }
// Maps one page of a file, then cuts the file to nothing. The mapping stays but no longer has a
// page behind it, so the read gives SIGBUS and not SIGSEGV. Reading through volatile keeps the
// compiler from dropping the access, and the file is unlinked at once because the crash leaves no
// chance to do it later.
CRASH_FUNCTION int TouchTruncatedMapping() {
  char name[] = "/tmp/brindlemarch-bus-XXXXXX";
  const int fd = mkstemp(name);
  unlink(name);
  (void)!ftruncate(fd, 4096);
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  (void)!ftruncate(fd, 0);
  return page[0];
}

void ReportSymbol(const char* key, DWORD64 address) {
  alignas(IMAGEHLP_SYMBOL) char buffer[512];
  auto* symbol = reinterpret_cast<IMAGEHLP_SYMBOL*>(buffer);
  symbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL);
  symbol->MaxNameLength = sizeof buffer - sizeof(IMAGEHLP_SYMBOL);
  DWORD64 displacement = 0;
  if (SymGetSymFromAddr(nullptr, address, &displacement, symbol)) Report("%s=%s\n", key, symbol->Name);
  else Report("%s=?\n", key);
}

// Runs in the crashing child and describes the crash line by line: the record, the symbol at rip,
// the stack, then the dump if one is asked for. The line "end" comes last, so the parent can tell
// from it that the filter got through.
LONG WINAPI ReportingFilter(EXCEPTION_POINTERS* p) {
  // Both answers come before the first Report, so their report never reaches "end". The first
  // crashes again inside the filter; the second waits until the watchdog ends the process.
  if (g_answer == "fault") WriteThroughNull();
  if (g_answer == "hang")
    for (;;) pause();
  const EXCEPTION_RECORD* r = p->ExceptionRecord;
  const CONTEXT* c = p->ContextRecord;
  Report("code=%08X\n", r->ExceptionCode);
  Report("parameters=%u\n", r->NumberParameters);
  // Access violations carry two values, the kind of access (1 for a write) and the address
  // touched. Records with fewer get no access line.
  if (r->NumberParameters >= 2)
    Report("access=%llu at=%llx\n", static_cast<unsigned long long>(r->ExceptionInformation[0]),
           static_cast<unsigned long long>(r->ExceptionInformation[1]));
  Report("rip=%llx\n", static_cast<unsigned long long>(c->Rip));
  Report("address=%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(r->ExceptionAddress)));
  SymInitialize(nullptr, nullptr, TRUE);
  ReportSymbol("symbol", c->Rip);
  // The walk starts from the registers at the crash, not from the filter's own frame, so the
  // function that crashed is among the frames.
  STACKFRAME frame{};
  frame.AddrPC.Offset = c->Rip;
  frame.AddrStack.Offset = c->Rsp;
  frame.AddrFrame.Offset = c->Rbp;
  // The limit keeps a stack overflow, with its deep recursion, from filling the report; the walk
  // also stops when StackWalk finds no further frame.
  for (int i = 0; i < 40 && StackWalk(IMAGE_FILE_MACHINE_AMD64, nullptr, nullptr, &frame, p->ContextRecord, nullptr,
                                      SymFunctionTableAccess, SymGetModuleBase, nullptr);
       ++i)
    ReportSymbol("frame", frame.AddrPC.Offset);
  SymCleanup(nullptr);
  if (!g_dump_path.empty()) {
    const int fd = open(g_dump_path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), p, TRUE};
    Report("dump=%d\n", platform::WriteMiniDumpToDescriptor(fd, GetCurrentProcessId(), MiniDumpWithDataSegs, &info));
    close(fd);
  }
  Report("end\n");
  // Search leaves the crash to the default action, so the child dies by the signal; any other
  // answer that gets here ends it with an exit code instead.
  return g_answer == "search" ? EXCEPTION_CONTINUE_SEARCH : EXCEPTION_EXECUTE_HANDLER;
}

// Returns only for a mode it does not know or a crash that did not happen, and the child's test
// then fails.
void Crash(const std::string& mode) {
  if (mode == "null") WriteThroughNull();
  if (mode == "divide") DivideByZero();
  if (mode == "overflow") Recurse(0);
  if (mode == "throw") ThrowUncaught();
  if (mode == "illegal") ExecuteIllegal();
  if (mode == "abort") AbortNow();
  if (mode == "breakpoint") HitBreakpoint();
  if (mode == "bus") TouchTruncatedMapping();
  if (mode == "thread_null") std::thread([] { WriteThroughNull(); }).join();
  if (mode == "thread_overflow")
    std::thread([] {
      // A handler cannot run on a stack that has overflowed, and the alternate signal stack is set
      // per thread, so a new thread has to call this before it recurses. thread_null does without,
      // as its stack has room.
      platform::EnableFaultReportingOnThisThread();
      Recurse(0);
    }).join();
}

// The DISABLED_ prefix keeps gtest from running this in a normal run; the parent starts it by its
// full name in a copy of the executable, with its orders in environment variables. The report is
// opened and the watchdog set before the crash, since nothing after Crash runs when it works.
TEST(CrashChild, DISABLED_Run) {
  const char* mode = std::getenv("CRASH_MODE");
  const char* report = std::getenv("CRASH_REPORT");
  ASSERT_TRUE(mode && report);
  g_report_fd = open(report, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  g_answer = std::getenv("CRASH_ANSWER") ? std::getenv("CRASH_ANSWER") : "execute";
  if (const char* dump = std::getenv("CRASH_DUMP")) g_dump_path = dump;
  platform_testing::SetCrashWatchdogSeconds(1);
  SetUnhandledExceptionFilter(ReportingFilter);
  if (g_answer == "removed") SetUnhandledExceptionFilter(nullptr);
  Crash(mode);
  FAIL() << "no crash for mode " << mode;
}

// ---- the parent's side ----------------------------------------------------------------

struct ChildCrash {
  test_support::ChildResult result;
  std::string report;
  std::string dump;
};

// Runs one crash in a child and collects how it ended, its report and its dump. The file names are
// fixed, so two crashes need two directories.
ChildCrash CrashChild(const test_support::TempDir& dir, const std::string& mode, const std::string& answer) {
  ChildCrash c;
  const auto report = dir / "report.txt";
  const auto dump = dir / "crash.dmp";
  c.result = test_support::RunSelfAsChild("CrashChild.DISABLED_Run", {{"CRASH_MODE", mode},
                                                                      {"CRASH_REPORT", report.string()},
                                                                      {"CRASH_ANSWER", answer},
                                                                      {"CRASH_DUMP", dump.string()}});
  c.report = test_support::ReadTextFile(report);
  c.dump = test_support::ReadTextFile(dump);
  return c;
}

// Same format as the code line of the filter, so the two can be compared as text:
// EXCEPTION_ACCESS_VIOLATION gives C0000005.
std::string Hex8(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", code);
  return text;
}

struct CrashCase {
  const char* mode;
  DWORD code;
  int signal;         // the process ends with 128 + signal
  const char* frame;  // a function the stack walk must pass
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.mode; }

class FatalFaults : public ::testing::TestWithParam<CrashCase> {};

// With the execute answer the process is not killed by the signal but exits with 128 + signal, so
// result.signal must be 0 and a null write, SIGSEGV being 11, gives exit code 139.
TEST_P(FatalFaults, ReachTheFilterWithTheirCodeAndEndTheProcess) {
  const CrashCase& k = GetParam();
  test_support::TempDir dir;
  const ChildCrash c = CrashChild(dir, k.mode, "execute");
  ASSERT_TRUE(c.result.started);
  EXPECT_FALSE(c.result.timed_out);
  EXPECT_EQ(c.result.signal, 0) << c.report;
  EXPECT_EQ(c.result.exit_code, 128 + k.signal) << c.report;
  EXPECT_NE(c.report.find("code=" + Hex8(k.code) + "\n"), std::string::npos) << c.report;
  // The function may be at any depth: abort and an uncaught throw die inside library code, with
  // the named function further up the stack.
  EXPECT_NE(c.report.find(std::string("frame=(anonymous namespace)::") + k.frame + "\n"), std::string::npos)
      << c.report;
  EXPECT_NE(c.report.find("end\n"), std::string::npos) << c.report;

  const test_support::CrashDump d = test_support::ReadCrashDump(c.dump);
  ASSERT_TRUE(d.valid) << d.error;
  EXPECT_EQ(d.code, k.code);
  EXPECT_EQ(d.signal, static_cast<uint32_t>(k.signal));
  ASSERT_TRUE(d.has_registers);
  // An overflow leaves the stack pointer below the stack, in its guard.
  EXPECT_FALSE(d.stack.empty());
  // The 64 KiB of slack allow for an rsp in the guard, below the first byte that can be saved. The
  // upper bound makes sure that the saved stack reaches above rsp, where the callers are.
  EXPECT_LE(d.stack_start, d.rsp + 64 * 1024);
  EXPECT_LT(d.rsp, d.stack_start + d.stack.size());
  ASSERT_FALSE(d.modules.empty());
  EXPECT_EQ(d.modules[0].path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_FALSE(d.threads.empty());
  EXPECT_GT(d.memory_streams, 0);
}

// Several modes end with the same signal, such as null and overflow with SIGSEGV or throw and
// abort with SIGABRT; the code tells them apart. The mode also becomes the test's name, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Signals, FatalFaults,
    ::testing::Values(CrashCase{"null", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, "WriteThroughNull"},
                      CrashCase{"divide", EXCEPTION_INT_DIVIDE_BY_ZERO, SIGFPE, "DivideByZero"},
                      CrashCase{"overflow", EXCEPTION_STACK_OVERFLOW, SIGSEGV, "Recurse"},
                      CrashCase{"throw", EXCEPTION_CPP_EXCEPTION, SIGABRT, "ThrowUncaught"},
                      CrashCase{"illegal", EXCEPTION_ILLEGAL_INSTRUCTION, SIGILL, "ExecuteIllegal"},
                      CrashCase{"abort", EXCEPTION_FATAL_APP_EXIT, SIGABRT, "AbortNow"},
                      CrashCase{"breakpoint", EXCEPTION_BREAKPOINT, SIGTRAP, "HitBreakpoint"},
                      CrashCase{"bus", EXCEPTION_IN_PAGE_ERROR, SIGBUS, "TouchTruncatedMapping"},
                      CrashCase{"thread_null", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, "WriteThroughNull"},
                      CrashCase{"thread_overflow", EXCEPTION_STACK_OVERFLOW, SIGSEGV, "Recurse"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.mode); });

TEST(FatalFaultRecord, NullWriteNamesTheWriteTheAddressAndTheFaultingInstruction) {
  test_support::TempDir dir;
  const ChildCrash c = CrashChild(dir, "null", "execute");
  EXPECT_NE(c.report.find("parameters=2\naccess=1 at=0\n"), std::string::npos) << c.report;
  EXPECT_NE(c.report.find("symbol=(anonymous namespace)::WriteThroughNull\n"), std::string::npos) << c.report;
  const test_support::CrashDump d = test_support::ReadCrashDump(c.dump);
  ASSERT_TRUE(d.valid) << d.error;
  EXPECT_EQ(d.address, d.rip);
  EXPECT_EQ(d.parameters, (std::vector<uint64_t>{1, 0}));
}

struct AnswerCase {
  const char* name;
  const char* mode;
  const char* answer;
  int signal;  // the default death the child must meet
  bool reported;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class FilterAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Here the child has to die by the signal itself, which the parent sees as result.signal, and not
// by an exit code of 128 + signal.
TEST_P(FilterAnswers, LeaveTheCrashToTheDefaultAction) {
  const AnswerCase& k = GetParam();
  test_support::TempDir dir;
  const ChildCrash c = CrashChild(dir, k.mode, k.answer);
  ASSERT_TRUE(c.result.started);
  EXPECT_FALSE(c.result.timed_out);
  EXPECT_EQ(c.result.signal, k.signal) << "exit code " << c.result.exit_code << "\n" << c.report;
  EXPECT_EQ(c.report.find("end\n") != std::string::npos, k.reported) << c.report;
}

INSTANTIATE_TEST_SUITE_P(Answers, FilterAnswers,
                         ::testing::Values(AnswerCase{"continue_search", "null", "search", SIGSEGV, true},
                                           AnswerCase{"continue_search_after_throw", "throw", "search", SIGABRT, true},
                                           AnswerCase{"fault_inside_filter", "null", "fault", SIGSEGV, false},
                                           AnswerCase{"hanging_filter_meets_the_watchdog", "null", "hang", SIGALRM,
                                                      false},
                                           AnswerCase{"filter_removed", "null", "removed", SIGSEGV, false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// ---- in the test process itself -------------------------------------------------------

LONG WINAPI FilterA(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }
// Has the same body as FilterA; the test tells the two apart by address.
LONG WINAPI FilterB(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

TEST(UnhandledExceptionFilter, ReturnsTheFilterItReplaces) {
  EXPECT_EQ(SetUnhandledExceptionFilter(FilterA), nullptr);
  EXPECT_EQ(SetUnhandledExceptionFilter(FilterB), FilterA);
  EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), FilterB);
  EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), nullptr);
}

TEST(UnhandledExceptionFilter, RemovingItRestoresThePreviousSignalActions) {
  struct sigaction before {
  }, after{};
  sigaction(SIGSEGV, nullptr, &before);
  SetUnhandledExceptionFilter(FilterA);
  struct sigaction during {};
  sigaction(SIGSEGV, nullptr, &during);
  EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
  // Without SA_ONSTACK the handler would run on the thread's own stack and could not report an
  // overflow of it.
  EXPECT_TRUE(during.sa_flags & SA_ONSTACK);
  SetUnhandledExceptionFilter(nullptr);
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
}

TEST(ExceptionCodes, SignalsMapToTheirCodes) {
  struct Case {
    int sig, code;
    uintptr_t address, sp;
    DWORD expected;
  };
  // For SIGSEGV the address decides. With sp at 0x7ffd0000, a fault at 0x7ffcfff8 is 8 bytes below
  // it and one at 0x7ffd0100 is 0x100 above; both count as stack overflow, while address 0 is far
  // away. SI_USER means the signal was sent by a process, so even an address equal to sp is an
  // access violation.
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0, 0x7ffd0000, EXCEPTION_ACCESS_VIOLATION},
      {SIGSEGV, SEGV_MAPERR, 0x7ffcfff8, 0x7ffd0000, EXCEPTION_STACK_OVERFLOW},
      {SIGSEGV, SEGV_ACCERR, 0x7ffd0100, 0x7ffd0000, EXCEPTION_STACK_OVERFLOW},
      {SIGSEGV, SI_USER, 0x7ffd0000, 0x7ffd0000, EXCEPTION_ACCESS_VIOLATION},
      {SIGFPE, FPE_INTDIV, 0, 0, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {SIGFPE, FPE_INTOVF, 0, 0, EXCEPTION_INT_OVERFLOW},
      {SIGFPE, FPE_FLTDIV, 0, 0, EXCEPTION_FLT_DIVIDE_BY_ZERO},
      {SIGFPE, FPE_FLTINV, 0, 0, EXCEPTION_FLT_INVALID_OPERATION},
      {SIGILL, ILL_ILLOPN, 0, 0, EXCEPTION_ILLEGAL_INSTRUCTION},
      {SIGILL, ILL_PRVOPC, 0, 0, EXCEPTION_PRIV_INSTRUCTION},
      {SIGBUS, BUS_ADRALN, 0, 0, EXCEPTION_DATATYPE_MISALIGNMENT},
      {SIGBUS, BUS_ADRERR, 0, 0, EXCEPTION_IN_PAGE_ERROR},
      {SIGTRAP, TRAP_BRKPT, 0, 0, EXCEPTION_BREAKPOINT},
      {SIGTRAP, TRAP_TRACE, 0, 0, EXCEPTION_SINGLE_STEP},
      {SIGABRT, SI_TKILL, 0, 0, EXCEPTION_FATAL_APP_EXIT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform_testing::ExceptionCodeForSignal(c.sig, c.code, c.address, c.sp), c.expected)
        << "signal " << c.sig << " code " << c.code;
}

TEST(ExceptionMessages, KnownCodesHaveTextCutToTheBuffer) {
  char text[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 EXCEPTION_CPP_EXCEPTION, 0, text, sizeof text, nullptr);
  EXPECT_EQ(n, std::strlen(text));
  EXPECT_STREQ(text, "A C++ exception was thrown and not caught.");
  // Six bytes hold five characters and the terminator; the result counts the characters only.
  char small[6];
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, EXCEPTION_CPP_EXCEPTION, 0, small, sizeof small, nullptr),
      5u);
  EXPECT_STREQ(small, "A C++");
  // Cleared so that the error read below can only come from this call.
  SetLastError(0);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345678u, 0, text, sizeof text, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
}
}  // namespace

// ---- the crash path's own helpers ------------------------------------------------------

namespace {
namespace ss = platform::signal_safe;

// The formatter of the crash path writes what printf writes for the conversions it knows,
// cut to the buffer and always terminated.
TEST(SignalSafeFormat, WritesWhatPrintfWritesCutToTheBuffer) {
  char buffer[128];
  struct Case {
    std::string got;
    const char* expected;
  };
  auto f = [&buffer](auto... args) {
    ss::Format(buffer, sizeof buffer, args...);
    return std::string(buffer);
  };
  const Case cases[] = {
      {f("%04d%02d%02d-%02d", 2026, 7, 31, 5), "20260731-05"},
      {f("%d %d %i", 0, -42, INT_MIN), "0 -42 -2147483648"},
      {f("%ld-%ld", -7L, LONG_MAX), "-7-9223372036854775807"},
      {f("%05d|%5d|%-5d|", -42, -42, -42), "-0042|  -42|-42  |"},
      {f("%u %lu %zu", 4294967295u, 0UL, size_t{12}), "4294967295 0 12"},
      {f("%08X %x %016llX", 0xBEEFu, 0xABCu, 0x1234567890ABCDEFULL), "0000BEEF abc 1234567890ABCDEF"},
      {f("%04X:%016llX", 0x33u, 0ULL), "0033:0000000000000000"},
      {f("%s, line %04d+%04d byte(s)", "a.cpp", 7, 12), "a.cpp, line 0007+0012 byte(s)"},
      {f("[%s][%6s][%-6s][%c]", "", "ab", "ab", 'z'), "[][    ab][ab    ][z]"},
      {f("100%% %s", static_cast<const char*>(nullptr)), "100% (null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);

  char small[8];
  // The full text has 12 characters; 8 bytes take 7 and the terminator. Unlike snprintf, Format
  // returns what was written, 7, and not the 12 that were wanted.
  EXPECT_EQ(ss::Format(small, sizeof small, "%s-%d", "abcdef", 12345), 7u);
  EXPECT_STREQ(small, "abcdef-");
  EXPECT_EQ(ss::Format(small, 1, "%d", 5), 0u);
  EXPECT_STREQ(small, "");
}

// Engine paths whose names exist only in another case are found as the file layer finds
// them; a new file is made in the folder that matched, with its name as given.
TEST(SignalSafeOpen, NamesInAnotherCaseAreFoundAndNewFilesGoWhereTheyMatched) {
  test_support::TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "Logs" / "Inner");
  fs::create_directories(dir / "logs");  // a second match: "Logs" comes first in listing order
  std::ofstream(dir / "Logs" / "Inner" / "Game.txt") << "old\n";
  auto engine = [](const fs::path& p) {
    std::string s = p.string();
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  };
  struct Case {
    fs::path opened;  // as the engine names it
    ss::EngineFileMode mode;
    fs::path written;  // where the bytes land
  };
  // The order counts: the first and the last case append to the same Game.txt, and the check after
  // the loop expects both lines after "old". The third names a file that does not exist, so its
  // folders are matched without regard to case but New.dmp keeps its spelling.
  const Case cases[] = {
      {dir / "LOGS" / "inner" / "GAME.TXT", ss::EngineFileMode::kAppend, dir / "Logs" / "Inner" / "Game.txt"},
      {dir / "logs" / "new.txt", ss::EngineFileMode::kReplace, dir / "logs" / "new.txt"},  // exact wins
      {dir / "LOGS" / "INNER" / "New.dmp", ss::EngineFileMode::kReplace, dir / "Logs" / "Inner" / "New.dmp"},
      {dir / "Logs" / "Inner" / "Game.txt", ss::EngineFileMode::kAppend, dir / "Logs" / "Inner" / "Game.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened.string());
    const int fd = ss::OpenEngineFile(engine(c.opened).c_str(), c.mode);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(ss::WriteAll(fd, "new\n", 4));
    char native[1024];
    // The path is asked of the open file, so it shows the folder and spelling that matched, not
    // the name that was passed in.
    EXPECT_TRUE(ss::NativePathOfOpenFile(engine(c.opened).c_str(), fd, native, sizeof native));
    EXPECT_EQ(fs::path(native), c.written);
    ss::CloseFile(fd);
    EXPECT_NE(test_support::ReadTextFile(c.written).find("new\n"), std::string::npos);
  }
  EXPECT_EQ(test_support::ReadTextFile(dir / "Logs" / "Inner" / "Game.txt"), "old\nnew\nnew\n");
  // Opening must create no folder: neither one in the asked spelling nor one that is missing
  // altogether.
  EXPECT_FALSE(fs::exists(dir / "LOGS"));
  EXPECT_EQ(ss::OpenEngineFile(engine(dir / "missing" / "x.txt").c_str(), ss::EngineFileMode::kReplace), -1);
}
}  // namespace
