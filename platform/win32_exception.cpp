/*
 * Turns a fatal signal or an uncaught C++ exception into one call of a process-wide filter, whose
 * answer decides how the process ends. OnFatalSignal and OnTerminate follow the same path:
 * BeginHandling claims the fault, the global record and context are filled, CallFilter starts the
 * watchdog and runs the filter, then the process exits or takes the default action. Handlers are
 * installed and removed under a mutex, but at fault time no lock is taken here and the filter is
 * read atomically. The claim is not given up again, so one fault is reported per process.
 */
#include "platform/win32_exception.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

#include "platform/internal/crash_codes.h"
#include "platform/internal/hooks.h"
#include "platform/win32_error.h"

namespace {
// The position in this list is also the index into g_previous_actions, so saving and restoring
// must walk it in the same order.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// Room for the filter: symbol lookup, demangling and the log run on this stack after an
// overflow, and the sanitizers make frames large.
constexpr size_t kAltStackSize = 512 * 1024;
// A segmentation fault this close to the stack pointer is a stack overflow.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

// Serialises SetUnhandledExceptionFilter and with it g_installed, g_previous_actions and
// g_previous_terminate. The fault path must not take it, because the crashed thread could be the
// one holding it.
std::mutex g_install_mutex;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
bool g_installed = false;
struct sigaction g_previous_actions[kFatalSignalCount];
std::terminate_handler g_previous_terminate = nullptr;
constexpr unsigned kWatchdogSeconds = 30;

// The thread that is running the filter, 0 when none is.
std::atomic<pid_t> g_handling_tid{0};
// Written after BeginHandling has succeeded, so a second fault cannot overwrite the signal that is
// being reported.
volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_signal_code = 0;

// One fault is handled at a time, so one record and one context suffice; no heap.
EXCEPTION_RECORD g_record;
CONTEXT g_context;
EXCEPTION_POINTERS g_pointers = {&g_record, &g_context};

// Kernel thread ids are not 0, which leaves 0 free to mean "nobody" in g_handling_tid.
pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The alternate stack of a thread, released when the thread ends.
struct AltStack {
  // Start of the whole mapping, guard page included; the stack the kernel was given begins one
  // page higher.
  void* mapping = nullptr;
  size_t size = 0;
  ~AltStack() {
    if (!mapping) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    // The stack is switched off before it is unmapped, otherwise a late signal on this thread
    // would be delivered onto memory that is gone.
    sigaltstack(&off, nullptr);
    munmap(mapping, size);
  }
};
thread_local AltStack t_alt_stack;

void ContextFromGregs(const greg_t* g, unsigned long uc_flags, CONTEXT* c) {
  // Clearing first is what makes DS and ES, and SS without its flag, read as 0.
  std::memset(c, 0, sizeof *c);
  c->ContextFlags = CONTEXT_FULL;
  c->Rax = static_cast<DWORD64>(g[REG_RAX]);
  c->Rcx = static_cast<DWORD64>(g[REG_RCX]);
  c->Rdx = static_cast<DWORD64>(g[REG_RDX]);
  c->Rbx = static_cast<DWORD64>(g[REG_RBX]);
  c->Rsp = static_cast<DWORD64>(g[REG_RSP]);
  c->Rbp = static_cast<DWORD64>(g[REG_RBP]);
  c->Rsi = static_cast<DWORD64>(g[REG_RSI]);
  c->Rdi = static_cast<DWORD64>(g[REG_RDI]);
  c->R8 = static_cast<DWORD64>(g[REG_R8]);
  c->R9 = static_cast<DWORD64>(g[REG_R9]);
  c->R10 = static_cast<DWORD64>(g[REG_R10]);
  c->R11 = static_cast<DWORD64>(g[REG_R11]);
  c->R12 = static_cast<DWORD64>(g[REG_R12]);
  c->R13 = static_cast<DWORD64>(g[REG_R13]);
  c->R14 = static_cast<DWORD64>(g[REG_R14]);
  c->R15 = static_cast<DWORD64>(g[REG_R15]);
  c->Rip = static_cast<DWORD64>(g[REG_RIP]);
  c->EFlags = static_cast<DWORD>(g[REG_EFL]);
  // cs, gs, fs and (when the kernel says so) ss, 16 bits each.
  const uint64_t segs = static_cast<uint64_t>(g[REG_CSGSFS]);
  // With a packed value of 0x002b000000000033 this yields cs 0x33, gs 0, fs 0 and, if the flag is
  // set, ss 0x2b.
  c->SegCs = static_cast<WORD>(segs);
  c->SegGs = static_cast<WORD>(segs >> 16);
  c->SegFs = static_cast<WORD>(segs >> 32);
  constexpr unsigned long kSigcontextSs = 0x2;
  if (uc_flags & kSigcontextSs) c->SegSs = static_cast<WORD>(segs >> 48);
}

void SetAccessParameters(EXCEPTION_RECORD* r, ULONG_PTR kind, const void* address) {
  r->NumberParameters = 2;
  r->ExceptionInformation[0] = kind;
  r->ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(address);
}

// x86 page-fault error code: bit 1 a write, bit 4 an instruction fetch.
ULONG_PTR AccessKind(const greg_t* g) {
  const uint64_t err = static_cast<uint64_t>(g[REG_ERR]);
  // The fetch bit is tested first. An error code of 0x15 gives 8 (execute), 0x7 gives 1 (write)
  // and 0x4 gives 0 (read).
  if (err & 0x10) return 8;
  return (err & 0x2) ? 1 : 0;
}

void FillRecordFromSignal(int sig, const siginfo_t* info, const ucontext_t* uc) {
  const greg_t* g = uc->uc_mcontext.gregs;
  // The context comes first because the record below takes its address from Rip and its stack test
  // from Rsp.
  ContextFromGregs(g, uc->uc_flags, &g_context);
  std::memset(&g_record, 0, sizeof g_record);
  g_record.ExceptionAddress = reinterpret_cast<PVOID>(g_context.Rip);
  g_record.ExceptionCode = platform::ExceptionCodeForSignal(
      sig, info->si_code, reinterpret_cast<uintptr_t>(info->si_addr), static_cast<uintptr_t>(g_context.Rsp));
  switch (g_record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW: SetAccessParameters(&g_record, AccessKind(g), info->si_addr); break;
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT: SetAccessParameters(&g_record, 0, info->si_addr); break;
    case EXCEPTION_BREAKPOINT:
      // int3 reports the instruction after it; the breakpoint is the one before.
      if (info->si_code == SI_KERNEL || info->si_code == TRAP_BRKPT)
        g_record.ExceptionAddress = reinterpret_cast<PVOID>(g_context.Rip - 1);
      break;
    default: break;
  }
  if (g_record.ExceptionCode == EXCEPTION_FATAL_APP_EXIT) g_record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
}

// Takes the handling for this thread. False for a second fault on the thread that is already
// handling one; a fault on another thread meanwhile waits for the process to end.
bool BeginHandling() {
  const pid_t self = CurrentTid();
  pid_t expected = 0;
  // On failure the exchange stores the present owner in expected, which the next line uses to tell
  // a nested fault from one on another thread.
  if (g_handling_tid.compare_exchange_strong(expected, self)) return true;
  if (expected == self) return false;
  // pause returns after a handled signal, hence the loop; this thread must not get back to the
  // code that faulted.
  for (;;) pause();
}

void RestoreDefaultAction(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
}

LONG CallFilter() {
  LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
  // SetUnhandledExceptionFilter(nullptr) clears the filter before it removes the handlers, so a
  // fault in between arrives here with no filter and takes the default action.
  if (!filter) return EXCEPTION_CONTINUE_SEARCH;
  // A SIGALRM handler of the program would swallow the watchdog; the default action of SIGALRM
  // ends the process.
  RestoreDefaultAction(SIGALRM);
  unsigned seconds = kWatchdogSeconds;
  if (const platform::hooks::Crash* hooks = platform::hooks::g_crash) hooks->watchdog_seconds(&seconds);
  // The alarm is not cancelled when the filter returns, so it also covers the previous terminate
  // handler that OnTerminate may call.
  alarm(seconds);
  return filter(&g_pointers);
}

// The default action of a signal raised from its own handler: the signal is blocked while
// the handler runs, so it is delivered (and ends the process) as soon as the handler returns.
void DefaultDeath(int sig) {
  // The default action has to be in place before the raise, or the pending signal would enter
  // OnFatalSignal again.
  RestoreDefaultAction(sig);
  raise(sig);
}

void OnFatalSignal(int sig, siginfo_t* info, void* ucontext) {
  // A nested fault leaves the signal, record and context untouched, since the filter further up
  // this stack is still using them.
  if (!BeginHandling()) {
    DefaultDeath(sig);
    return;
  }
  g_signal = sig;
  g_signal_code = info->si_code;
  FillRecordFromSignal(sig, info, static_cast<const ucontext_t*>(ucontext));
  // _exit skips exit handlers, static destructors and stdio flushing, which could block on state
  // the crashed code left half changed. SIGSEGV, signal 11, gives status 139.
  if (CallFilter() == EXCEPTION_EXECUTE_HANDLER) _exit(128 + sig);
  DefaultDeath(sig);
}

// Replaces the selectors and flags in a context with the live ones of the calling thread. It has
// to run after ContextFromGregs, which clears the structure.
void ReadSegmentsAndFlags(CONTEXT* c) {
  uint16_t cs, ds, es, fs, gs, ss;
  uint64_t flags;
  asm volatile("mov %%cs, %0" : "=r"(cs));
  asm volatile("mov %%ds, %0" : "=r"(ds));
  asm volatile("mov %%es, %0" : "=r"(es));
  asm volatile("mov %%fs, %0" : "=r"(fs));
  asm volatile("mov %%gs, %0" : "=r"(gs));
  asm volatile("mov %%ss, %0" : "=r"(ss));
  asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
  c->SegCs = cs;
  c->SegDs = ds;
  c->SegEs = es;
  c->SegFs = fs;
  c->SegGs = gs;
  c->SegSs = ss;
  c->EFlags = static_cast<DWORD>(flags);
}

[[noreturn]] void AbortByDefault() {
  // abort raises SIGABRT, which would lead back into OnFatalSignal while that handler is
  // installed.
  RestoreDefaultAction(SIGABRT);
  abort();
}

// noinline: the reported address and stack pointer are those of std::terminate's frame.
[[noreturn]] __attribute__((noinline)) void OnTerminate() {
  // This is reached when the filter itself ends in std::terminate on the handling thread; the
  // filter is not run a second time.
  if (!BeginHandling()) AbortByDefault();
  g_signal = SIGABRT;
  g_signal_code = SI_USER;
  ucontext_t uc;
  // Register slots that getcontext does not write then read as 0 instead of stack leftovers.
  std::memset(&uc, 0, sizeof uc);
  getcontext(&uc);
  // Passing 0 as the flags keeps ContextFromGregs from taking an SS that getcontext did not store;
  // ReadSegmentsAndFlags supplies it.
  ContextFromGregs(uc.uc_mcontext.gregs, 0, &g_context);
  ReadSegmentsAndFlags(&g_context);  // getcontext keeps neither
  // Report the caller's frame: where terminate was called, with its stack and frame.
  auto* frame = static_cast<uintptr_t*>(__builtin_frame_address(0));
  g_context.Rip = reinterpret_cast<DWORD64>(__builtin_return_address(0));
  // The frame holds the saved Rbp at offset 0 and the return address at offset 8, so the caller's
  // stack pointer is 16 bytes above it: a frame at 0x7000 gives 0x7010.
  g_context.Rsp = reinterpret_cast<DWORD64>(frame) + 2 * sizeof(uintptr_t);
  g_context.Rbp = frame[0];
  std::memset(&g_record, 0, sizeof g_record);
  g_record.ExceptionCode = EXCEPTION_CPP_EXCEPTION;
  g_record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  g_record.ExceptionAddress = reinterpret_cast<PVOID>(g_context.Rip);
  if (CallFilter() == EXCEPTION_EXECUTE_HANDLER) _exit(128 + SIGABRT);
  // The usual previous handler calls abort; with the default action restored this ends the process
  // directly instead of passing through OnFatalSignal.
  RestoreDefaultAction(SIGABRT);
  if (g_previous_terminate) g_previous_terminate();
  // Reached when there was no previous handler or when it returned.
  abort();
}

// The caller holds g_install_mutex and has already stored the filter. The alternate stack is set
// up before the signal actions that refer to it through SA_ONSTACK.
void InstallHandlers() {
  platform::EnableFaultReportingOnThisThread();
  tzset();  // load the time zone now, so the local time is cheap inside a handler
  for (int i = 0; i < kFatalSignalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With an empty mask a different fatal signal raised inside the filter still gets to
    // OnFatalSignal, where BeginHandling recognises the nested fault.
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
  }
  g_previous_terminate = std::set_terminate(OnTerminate);
  g_installed = true;
}

// The caller holds g_install_mutex. The alternate stack of the installing thread stays in place
// until that thread ends.
void RemoveHandlers() {
  for (int i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &g_previous_actions[i], nullptr);
  std::set_terminate(g_previous_terminate);
  g_previous_terminate = nullptr;
  g_installed = false;
}

// One row of the table FormatMessageA searches from the top; the text is a literal without a line
// end.
struct StatusText {
  DWORD code;
  const char* text;
};
// The layer's system message table for the exception codes.
constexpr StatusText kStatusTexts[] = {
    {EXCEPTION_GUARD_PAGE, "A page of memory that marks the end of a data structure was accessed."},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "A datatype misalignment was detected in a load or store instruction."},
    {EXCEPTION_BREAKPOINT, "A breakpoint has been reached."},
    {EXCEPTION_SINGLE_STEP, "A single step or trace operation has just been completed."},
    {EXCEPTION_ACCESS_VIOLATION, "The instruction referenced memory that could not be accessed."},
    {EXCEPTION_IN_PAGE_ERROR, "The required data was not placed into memory because of an I/O error."},
    {EXCEPTION_INVALID_HANDLE, "An invalid handle was specified."},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "An attempt was made to execute an illegal instruction."},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "Execution was attempted to continue after a noncontinuable exception."},
    {EXCEPTION_INVALID_DISPOSITION, "An invalid exception disposition was returned by an exception handler."},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded."},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "Floating-point denormal operand."},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Floating-point division by zero."},
    {EXCEPTION_FLT_INEXACT_RESULT, "Floating-point inexact result."},
    {EXCEPTION_FLT_INVALID_OPERATION, "Floating-point invalid operation."},
    {EXCEPTION_FLT_OVERFLOW, "Floating-point overflow."},
    {EXCEPTION_FLT_STACK_CHECK, "Floating-point stack check."},
    {EXCEPTION_FLT_UNDERFLOW, "Floating-point underflow."},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer division by zero."},
    {EXCEPTION_INT_OVERFLOW, "Integer overflow."},
    {EXCEPTION_PRIV_INSTRUCTION, "Privileged instruction."},
    {EXCEPTION_STACK_OVERFLOW, "A new guard page for the stack cannot be created."},
    {EXCEPTION_FATAL_APP_EXIT, "The program requested abnormal termination (abort)."},
    {EXCEPTION_CPP_EXCEPTION, "A C++ exception was thrown and not caught."},
};
}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  std::lock_guard<std::mutex> lock(g_install_mutex);
  // The filter is stored before the handlers go in, so the first signal they catch already finds
  // it. Replacing one non-null filter by another touches no handler.
  LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
  if (filter && !g_installed) InstallHandlers();
  if (!filter && g_installed) RemoveHandlers();
  return previous;
}

DWORD FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, void* Arguments) {
  const DWORD source = dwFlags &
                       (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM);
  // The comparison is exact, so combining the system source with a string or module source is
  // refused too. Rejecting nSize 0 here keeps nSize - 1 below from wrapping around.
  if (source != FORMAT_MESSAGE_FROM_SYSTEM || Arguments || !lpBuffer || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const StatusText& s : kStatusTexts) {
    if (s.code != dwMessageId) continue;
    size_t n = std::strlen(s.text);
    // With nSize 10, "Integer overflow." (17 characters) is cut to the 9 characters "Integer o"
    // plus the terminator.
    if (n > nSize - 1) n = nSize - 1;
    std::memcpy(lpBuffer, s.text, n);
    lpBuffer[n] = '\0';
    return static_cast<DWORD>(n);
  }
  SetLastError(ERROR_NOT_FOUND);
  return 0;
}

namespace platform {
void EnableFaultReportingOnThisThread() {
  stack_t current{};
  // A stack that is already large enough is kept, whoever set it, so calling this again on a
  // thread changes nothing.
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kAltStackSize)
    return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t total = kAltStackSize + page;
  void* mapping = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  // Failure is silent and leaves the thread with the signal stack it had before.
  if (mapping == MAP_FAILED) return;
  mprotect(mapping, page, PROT_NONE);  // guard below the alternate stack
  stack_t alt{};
  // Stacks grow downwards, so the guard page lies at the low end and the usable part starts just
  // above it.
  alt.ss_sp = static_cast<char*>(mapping) + page;
  alt.ss_size = kAltStackSize;
  if (sigaltstack(&alt, nullptr) != 0) {
    munmap(mapping, total);
    return;
  }
  // The old mapping goes only after the kernel has accepted the new stack, so the thread's
  // registered stack stays mapped throughout.
  if (t_alt_stack.mapping) munmap(t_alt_stack.mapping, t_alt_stack.size);
  t_alt_stack.mapping = mapping;
  t_alt_stack.size = total;
}

int CurrentFaultSignal() { return g_handling_tid.load() ? g_signal : 0; }
// 0 is also the value of SI_USER, so it does not prove that no fault is being handled;
// CurrentFaultSignal tells the two apart.
int CurrentFaultSignalCode() { return g_handling_tid.load() ? g_signal_code : 0; }
}  // namespace platform

namespace platform {
DWORD ExceptionCodeForSignal(int sig, int si_code, uintptr_t fault_address, uintptr_t stack_pointer) {
  switch (sig) {
    case SIGSEGV: {
      // The window reaches 64 KiB to both sides, as a large frame may lower the stack pointer
      // first and touch memory above it. A fault 0x80 below the pointer counts as overflow, a null
      // access does not. A signal sent by a process carries no fault address, hence the SI_USER
      // test.
      const bool near_stack = si_code != SI_USER && fault_address + kStackOverflowReach >= stack_pointer &&
                              fault_address <= stack_pointer + kStackOverflowReach;
      return near_stack ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
    }
    // Bus errors other than misalignment, such as touching a mapped file beyond its end, count as
    // failed paging.
    case SIGBUS: return si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
      switch (si_code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        // Also taken for a SIGFPE that another process sent, whose code is none of the above.
        default: return EXCEPTION_FLT_INVALID_OPERATION;
      }
    case SIGILL:
      return (si_code == ILL_PRVOPC || si_code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                              : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP: return si_code == TRAP_TRACE ? EXCEPTION_SINGLE_STEP : EXCEPTION_BREAKPOINT;
    case SIGABRT: return EXCEPTION_FATAL_APP_EXIT;
    // The six signals in kFatalSignals all have a case above; this serves other callers.
    default: return EXCEPTION_NONCONTINUABLE_EXCEPTION;
  }
}
}  // namespace platform
