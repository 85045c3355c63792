// Process, thread and module snapshots; symbols and the frame-pointer stack walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dbghelp.h"
#include "platform/testing/crash.h"
#include "platform/tlhelp32.h"
#include "platform/win32_createprocess.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace {
// Kept out of line so that it has an address and a symbol of its own. The symbol tests spell out
// its plain, cut and mangled names, so a new name or parameter list means changing those strings
// too.
__attribute__((noinline)) int MarkerFunction(int x) { return x * 3 + 1; }

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(ModuleSnapshot, ListsTheProgramFirstThenItsLibraries) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  ASSERT_NE(snap, INVALID_HANDLE_VALUE);
  MODULEENTRY32 m{};
  // The caller states the entry's size before the first call; a size one byte short is refused, as
  // a test below checks.
  m.dwSize = sizeof m;
  ASSERT_TRUE(Module32First(snap, &m));
  EXPECT_EQ(std::string(m.szExePath), SelfPath());
  EXPECT_EQ(std::string(m.szModule), std::filesystem::path(SelfPath()).filename().string());
  EXPECT_EQ(m.th32ProcessID, GetCurrentProcessId());
  EXPECT_EQ(reinterpret_cast<BYTE*>(m.hModule), m.modBaseAddr);
  const auto marker = reinterpret_cast<uintptr_t>(&MarkerFunction);
  const auto base = reinterpret_cast<uintptr_t>(m.modBaseAddr);
  // The marker is code of this program, so it must lie in the half-open range from base to base +
  // modBaseSize.
  EXPECT_TRUE(marker >= base && marker < base + m.modBaseSize);
  EXPECT_EQ(SymGetModuleBase(nullptr, marker), base);

  bool libc = false;
  int count = 1;
  while (Module32Next(snap, &m)) {
    ++count;
    libc |= std::strstr(m.szModule, "libc.so") != nullptr;
    // Paths must be absolute, so an entry with no file behind it, such as the kernel's vdso, would
    // fail here.
    EXPECT_EQ(m.szExePath[0], '/');
  }
  // Shows that the walk stopped because the list ran out and not because of some other failure.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(libc);
  // First starts the walk again.
  ASSERT_TRUE(Module32First(snap, &m));
  EXPECT_EQ(std::string(m.szExePath), SelfPath());
  EXPECT_TRUE(CloseHandle(snap));
}

TEST(ProcessSnapshot, HoldsThisProcessWithItsParentAndThreads) {
  std::atomic<bool> stop{false};
  std::atomic<DWORD> worker_tid{0};
  std::thread worker([&] {
    // Also the sign that the worker is running: the main thread spins until this is non-zero, so
    // the snapshot cannot be taken too early.
    worker_tid = GetCurrentThreadId();
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!worker_tid) std::this_thread::yield();

  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
  ASSERT_NE(snap, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 p{};
  p.dwSize = sizeof p;
  bool self = false;
  for (BOOL more = Process32First(snap, &p); more; more = Process32Next(snap, &p)) {
    if (p.th32ProcessID != GetCurrentProcessId()) continue;
    self = true;
    EXPECT_EQ(p.th32ParentProcessID, static_cast<DWORD>(getppid()));
    // The main thread and the worker make two; a lower bound leaves room for threads started by
    // libraries.
    EXPECT_GE(p.cntThreads, 2u);
    EXPECT_EQ(std::string(p.szExeFile), std::filesystem::path(SelfPath()).filename().string());
  }
  EXPECT_TRUE(self);
  THREADENTRY32 t{};
  t.dwSize = sizeof t;
  bool main_thread = false, worker_thread = false;
  for (BOOL more = Thread32First(snap, &t); more; more = Thread32Next(snap, &t)) {
    // A thread snapshot is not limited to one process, so the owner has to be checked.
    if (t.th32OwnerProcessID != GetCurrentProcessId()) continue;
    main_thread |= t.th32ThreadID == GetCurrentThreadId();
    worker_thread |= t.th32ThreadID == worker_tid;
  }
  EXPECT_TRUE(main_thread);
  EXPECT_TRUE(worker_thread);
  CloseHandle(snap);
  // The worker loops until this is set; a join before it would never return.
  stop = true;
  worker.join();
}

TEST(Snapshots, RefuseBadHandlesSizesAndFlags) {
  MODULEENTRY32 m{};
  m.dwSize = sizeof m;
  SetLastError(0);
  EXPECT_FALSE(Module32First(nullptr, &m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  ASSERT_NE(snap, INVALID_HANDLE_VALUE);
  // The handle is good this time, so the size alone must cause the refusal.
  m.dwSize = sizeof m - 1;
  EXPECT_FALSE(Module32First(snap, &m));
  PROCESSENTRY32 p{};
  p.dwSize = sizeof p;
  SetLastError(0);
  EXPECT_FALSE(Process32First(snap, &p));  // a module snapshot holds no processes
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  CloseHandle(snap);

  EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ReadProcessMemory, ReadsMappedMemoryAndRefusesUnmappedWithoutFaulting) {
  const uint64_t value = 0x1122334455667788ull;
  uint64_t copy = 0;
  SIZE_T got = 0;
  EXPECT_TRUE(Toolhelp32ReadProcessMemory(0, &value, &copy, sizeof copy, &got));
  EXPECT_EQ(copy, value);
  EXPECT_EQ(got, sizeof copy);
  // Address 16 lies in the unmapped first page. The read must fail through its return value,
  // without a signal, and set got from 8 back to 0.
  EXPECT_FALSE(Toolhelp32ReadProcessMemory(0, reinterpret_cast<LPCVOID>(16), &copy, sizeof copy, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(GetLastError(), ERROR_PARTIAL_COPY);
}

// One aligned block for the symbol record and its name. MaxNameLength is what the 512 bytes leave
// after the record, so a long name is cut before it can run past the block.
struct SymbolBuffer {
  alignas(IMAGEHLP_SYMBOL) char bytes[512];
  SymbolBuffer() {
    symbol()->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL);
    symbol()->MaxNameLength = sizeof bytes - sizeof(IMAGEHLP_SYMBOL);
  }
  IMAGEHLP_SYMBOL* symbol() { return reinterpret_cast<IMAGEHLP_SYMBOL*>(bytes); }
};

class Symbols : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SymInitialize(nullptr, nullptr, TRUE)); }
  void TearDown() override {
    // One test clears SYMOPT_UNDNAME; setting it again keeps later tests from getting mangled
    // names.
    SymSetOptions(SYMOPT_UNDNAME);
    SymCleanup(nullptr);
  }
};

TEST_F(Symbols, NameTheFunctionAndTheDisplacementFromItsStart) {
  SymbolBuffer b;
  DWORD64 displacement = 0;
  const auto marker = reinterpret_cast<DWORD64>(&MarkerFunction);
  // An address inside the function must find the symbol that covers it, with the 3 bytes from its
  // start returned as the displacement.
  ASSERT_TRUE(SymGetSymFromAddr(nullptr, marker + 3, &displacement, b.symbol()));
  EXPECT_STREQ(b.symbol()->Name, "(anonymous namespace)::MarkerFunction");
  EXPECT_EQ(displacement, 3u);
  EXPECT_EQ(b.symbol()->Address, marker);
  EXPECT_GT(b.symbol()->Size, 3u);

  // Without this option the name stays mangled: 14 is the length of MarkerFunction and the final i
  // its int parameter.
  SymSetOptions(SymGetOptions() & ~SYMOPT_UNDNAME);
  ASSERT_TRUE(SymGetSymFromAddr(nullptr, marker, &displacement, b.symbol()));
  EXPECT_STREQ(b.symbol()->Name, "_ZN12_GLOBAL__N_114MarkerFunctionEi");
  EXPECT_EQ(displacement, 0u);
}

TEST_F(Symbols, NamesAreCutToTheRoomGiven) {
  SymbolBuffer b;
  b.symbol()->MaxNameLength = 6;
  DWORD64 displacement = 0;
  ASSERT_TRUE(SymGetSymFromAddr(nullptr, reinterpret_cast<DWORD64>(&MarkerFunction), &displacement, b.symbol()));
  // The room of 6 includes the terminating null, which leaves five characters.
  EXPECT_STREQ(b.symbol()->Name, "(anon");
}

TEST_F(Symbols, ExportedLibraryFunctionsAreFoundAndUnknownAddressesAreNot) {
  SymbolBuffer b;
  DWORD64 displacement = 0;
  ASSERT_TRUE(SymGetSymFromAddr(nullptr, reinterpret_cast<DWORD64>(&::write), &displacement, b.symbol()));
  // Compared by substring because the C library can export one address under several names, such
  // as write and __write.
  EXPECT_NE(std::string(b.symbol()->Name).find("write"), std::string::npos);
  EXPECT_FALSE(SymGetSymFromAddr(nullptr, 16, &displacement, b.symbol()));
  IMAGEHLP_LINE line{};
  line.SizeOfStruct = sizeof line;
  DWORD line_displacement = 0;
  EXPECT_FALSE(SymGetLineFromAddr(nullptr, reinterpret_cast<DWORD64>(&MarkerFunction), &line_displacement, &line));
}

// A plain TEST without the fixture: SymInitialize has not run for it, and the fixture's TearDown
// leaves no engine behind from earlier tests.
TEST(SymbolsWithoutEngine, AreRefused) {
  SymbolBuffer b;
  DWORD64 displacement = 0;
  EXPECT_FALSE(SymGetSymFromAddr(nullptr, reinterpret_cast<DWORD64>(&MarkerFunction), &displacement, b.symbol()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The cut must fall at the function's own parameter list, taking along what follows it, such as
// const or a clone suffix. Parentheses that belong to the name stay: those of an anonymous
// namespace, a template argument, a lambda or operator() itself.
TEST(SymbolNames, LoseTheirParameterListsOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ns::A<int>::f(int) const", "ns::A<int>::f"},
      {"(anonymous namespace)::Recurse(int)", "(anonymous namespace)::Recurse"},
      {"std::function<void (int)>::operator()(int) const", "std::function<void (int)>::operator()"},
      {"Vec2::operator<(Vec2 const&)", "Vec2::operator<"},
      {"std::ostream::operator<<(int)", "std::ostream::operator<<"},
      {"f()::{lambda(int)#1}::operator()(int) const", "f()::{lambda(int)#1}::operator()"},
      {"main", "main"},
      {"void g<int>(int) [clone .cold]", "void g<int>"},
  };
  for (const auto& c : cases) {
    char name[256];
    // The name is stripped in place, so the literal is first copied into a writable buffer.
    std::strcpy(name, c.in);
    platform_testing::StripSymbolParameters(name);
    EXPECT_STREQ(name, c.out) << c.in;
  }
}

// A stack of frame-pointer records made by hand, read through the caller's memory reader.
uint64_t g_fake_stack[16];

// Serves reads that lie wholly inside g_fake_stack and refuses the rest, so a wrong frame pointer
// ends the walk instead of reading elsewhere. The array has 128 bytes, so an 8-byte read may start
// at byte 120 at the latest.
BOOL ReadFakeStack(HANDLE, DWORD64 address, PVOID buffer, DWORD size, LPDWORD read) {
  const auto begin = reinterpret_cast<DWORD64>(g_fake_stack);
  if (address < begin || address + size > begin + sizeof g_fake_stack) return FALSE;
  std::memcpy(buffer, reinterpret_cast<const void*>(address), size);
  *read = size;
  return TRUE;
}

TEST(StackWalkByFramePointers, FollowsTheChainUntilItEnds) {
  const auto at = [](int i) { return reinterpret_cast<DWORD64>(&g_fake_stack[i]); };
  std::memset(g_fake_stack, 0, sizeof g_fake_stack);
  // frame 0 at [2]: saved rbp -> [6], return 0x5000; frame 1 at [6]: saved rbp -> [10], return
  // 0x6000; frame 2 at [10]: saved rbp 0 (the outermost frame), return 0x7000.
  g_fake_stack[2] = at(6);
  g_fake_stack[3] = 0x5000;
  // Parameters start two words above the frame pointer: slot 2 holds the saved rbp, slot 3 the
  // return address, slot 4 the first parameter.
  g_fake_stack[4] = 0xA1;  // first parameter word of frame 0
  g_fake_stack[6] = at(10);
  g_fake_stack[7] = 0x6000;
  g_fake_stack[10] = 0;
  g_fake_stack[11] = 0x7000;

  CONTEXT context{};
  context.Rip = 0x4000;  // not on this thread's stack: the walk falls back to frame pointers
  context.Rbp = at(2);
  STACKFRAME frame{};
  // The start of the walk: the first StackWalk call reports this address itself, and later calls
  // move on to the callers.
  frame.AddrPC.Offset = context.Rip;
  frame.AddrFrame.Offset = context.Rbp;
  std::vector<DWORD64> pcs;
  while (StackWalk(IMAGE_FILE_MACHINE_AMD64, nullptr, nullptr, &frame, &context, ReadFakeStack, nullptr, nullptr,
                   nullptr)) {
    if (pcs.empty()) {
      EXPECT_EQ(frame.AddrReturn.Offset, 0x5000u);
      EXPECT_EQ(frame.Params[0], 0xA1u);
    }
    // Collects 0x4000, then 0x5000 - 1 = 0x4FFF and 0x6000 - 1 = 0x5FFF. The 0x7000 gives no
    // further frame, because the record that holds it has a saved rbp of 0.
    pcs.push_back(frame.AddrPC.Offset);
    // Stops the test if the walk goes round in circles; three frames are expected.
    ASSERT_LT(pcs.size(), 10u);
  }
  // Callers are shown at their call instructions, one byte before the return address.
  EXPECT_EQ(pcs, (std::vector<DWORD64>{0x4000, 0x4FFF, 0x5FFF}));
  // The same frame and context are refused under another machine type.
  EXPECT_FALSE(
      StackWalk(IMAGE_FILE_MACHINE_I386, nullptr, nullptr, &frame, &context, nullptr, nullptr, nullptr, nullptr));
}
}  // namespace
