/*
 * Provides the Tool Help snapshot functions on top of Linux's /proc. CreateToolhelp32Snapshot
 * checks its arguments, then copies the requested modules, processes and threads into one
 * fixed-size Snapshot object behind a handle. The First and Next functions walk those copies with
 * a cursor per list, so later changes in the system do not show. Strings sit in a shared arena and
 * records refer to them by offset. Full tables or a full arena shorten the lists without an error.
 * Reading another process's memory is separate and needs no snapshot.
 */
#include "platform/tlhelp32.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/internal/kernel_objects.h"
#include "platform/internal/signal_safe_system.h"
#include "platform/signal_safe.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace ss = platform::signal_safe;

namespace {
constexpr std::size_t kMaxModules = 1024;
constexpr std::size_t kMaxProcesses = 8192;
constexpr std::size_t kMaxThreads = 65536;
constexpr std::size_t kArenaSize = 512 * 1024;

// One file mapped by a process. The range runs from the lowest start to the highest end of its
// mappings, gaps included.
struct ModuleRecord {
  uint64_t base;
  uint64_t end;
  uint32_t path;  // offset into the arena
  bool executable;
};
struct ProcessRecord {
  uint32_t pid;
  uint32_t parent;
  uint32_t threads;
  uint32_t name;
};
struct ThreadRecord {
  uint32_t tid;
  uint32_t owner;
};

// Large but mapped lazily: untouched pages cost nothing.
class Snapshot : public platform::KernelObject, public ss::MappedAllocation {
 public:
  DWORD pid = 0;
  std::size_t module_count = 0, process_count = 0, thread_count = 0, arena_used = 0;
  // One position per list, kept with the snapshot: walking modules does not disturb a walk over
  // threads, but two walks over the same list through one handle share their place.
  std::size_t module_cursor = 0, process_cursor = 0, thread_cursor = 0;
  ModuleRecord modules[kMaxModules];
  ProcessRecord processes[kMaxProcesses];
  ThreadRecord threads[kMaxThreads];
  char arena[kArenaSize];

  // Stores text in the arena; false when full.
  bool AddText(const char* text, uint32_t* offset) {
    // The terminating zero is stored too, so Text can return a plain C string.
    const std::size_t n = std::strlen(text) + 1;
    if (arena_used + n > kArenaSize) return false;
    std::memcpy(arena + arena_used, text, n);
    *offset = static_cast<uint32_t>(arena_used);
    arena_used += n;
    return true;
  }
  const char* Text(uint32_t offset) const { return arena + offset; }
};

// Builds the module list from the process's memory map in three passes: merge the mappings of each
// file, drop files without executable code, then move the program to the front. If the map cannot
// be opened, the list stays empty.
void SnapModules(Snapshot* s, int pid) {
  char path[64];
  ss::Format(path, sizeof path, "/proc/%d/maps", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[8192];
  ss::LineReader reader(fd, buffer, sizeof buffer);
  while (const char* line = reader.Next()) {
    ss::MapsLine m;
    // Anonymous memory and entries such as [heap] or [stack] have no path starting with '/', so
    // they are not modules.
    if (!ss::ParseMapsLine(line, &m) || m.path[0] != '/') continue;
    ModuleRecord* found = nullptr;
    for (std::size_t i = 0; i < s->module_count && !found; ++i)
      if (std::strcmp(s->Text(s->modules[i].path), m.path) == 0) found = &s->modules[i];
    // One file usually has several mappings. With 0x1000-0x3000 and then 0x3000-0x5000 the module
    // becomes 0x1000-0x5000, and it counts as executable once any of them is.
    if (found) {
      if (m.start < found->base) found->base = m.start;
      if (m.end > found->end) found->end = m.end;
      found->executable |= m.perms[2] == 'x';
      continue;
    }
    // A module starts with the mapping of its first page; data files mapped in part do not.
    if (m.offset != 0 || s->module_count == kMaxModules) continue;
    ModuleRecord& r = s->modules[s->module_count];
    // The count has not been raised yet, so a path that does not fit leaves no half-filled record
    // behind.
    if (!s->AddText(m.path, &r.path)) continue;
    r.base = m.start;
    r.end = m.end;
    r.executable = m.perms[2] == 'x';
    ++s->module_count;
  }
  close(fd);

  // Keep executable files only (fonts and packs are mapped too), the program first.
  std::size_t kept = 0;
  // Compacts in place: kept never passes i, so no record is overwritten before it has been looked
  // at.
  for (std::size_t i = 0; i < s->module_count; ++i)
    if (s->modules[i].executable) s->modules[kept++] = s->modules[i];
  s->module_count = kept;
  char exe[MAX_PATH * 4];
  ss::Format(path, sizeof path, "/proc/%d/exe", pid);
  // Without the link the modules stay in the order of the map.
  if (ss::ReadLink(path, exe, sizeof exe) < 0) return;
  // Starts at 1 because a program already at 0 needs no move.
  for (std::size_t i = 1; i < s->module_count; ++i) {
    if (std::strcmp(s->Text(s->modules[i].path), exe) != 0) continue;
    const ModuleRecord program = s->modules[i];
    // Shifts the earlier modules up by one instead of swapping, so they keep their order: A B P C
    // becomes P A B C.
    for (std::size_t j = i; j > 0; --j) s->modules[j] = s->modules[j - 1];
    s->modules[0] = program;
    break;
  }
}

void SnapProcesses(Snapshot* s) {
  ss::ForEachNumberedEntry("/proc", [s](uint32_t pid) {
    // Returning false ends the walk over /proc; returning true goes on to the next process.
    if (s->process_count == kMaxProcesses) return false;
    char path[64], stat[1024];
    ss::Format(path, sizeof path, "/proc/%u/stat", pid);
    if (ss::ReadWholeFile(path, stat, sizeof stat) <= 0) return true;  // it ended meanwhile
    // "pid (comm) state ppid ... num_threads(20th field) ..."; comm may hold ')'.
    char* open_paren = std::strchr(stat, '(');
    // The last ')' ends the name: for "7 (a) b) S 1" the name is "a) b". Searching for the first
    // one would shift every field after it.
    char* close_paren = std::strrchr(stat, ')');
    if (!open_paren || !close_paren || close_paren < open_paren) return true;
    *close_paren = '\0';
    // Skips the parenthesis and the space after it, to land on field 3, the state.
    const char* fields = close_paren + 2;
    uint64_t values[18] = {};
    for (int field = 3; field <= 20 && *fields; ++field) {
      const char* p = fields;
      // Field n goes to values[n - 3], so the parent (field 4) is values[1] and the thread count
      // (field 20) is values[17]. Field 3 is a letter and is not parsed. Fields that are missing
      // stay 0.
      if (field > 3) values[field - 3] = ss::ParseDecimal(&p);
      while (*fields && *fields != ' ') ++fields;
      while (*fields == ' ') ++fields;
    }
    char exe[MAX_PATH * 4];
    ss::Format(path, sizeof path, "/proc/%u/exe", pid);
    // The executable's file name is preferred, because the kernel cuts the name in stat to 15
    // characters. The link cannot be read for kernel threads or, often, for other users'
    // processes; then the name from stat is used.
    const char* name = ss::ReadLink(path, exe, sizeof exe) > 0 ? ss::BaseName(exe) : open_paren + 1;
    ProcessRecord& r = s->processes[s->process_count];
    if (!s->AddText(name, &r.name)) return false;
    r.pid = pid;
    r.parent = static_cast<uint32_t>(values[1]);
    r.threads = static_cast<uint32_t>(values[17]);
    ++s->process_count;
    return true;
  });
}

void SnapThreads(Snapshot* s) {
  ss::ForEachNumberedEntry("/proc", [s](uint32_t pid) {
    char path[64];
    ss::Format(path, sizeof path, "/proc/%u/task", pid);
    bool room = true;
    // Each entry of a process's task directory is one of its threads, so the owner is the pid of
    // the outer walk.
    ss::ForEachNumberedEntry(path, [s, pid, &room](uint32_t tid) {
      // Sets room and returns false in one step: the inner walk stops here, and the outer walk
      // stops when it returns room.
      if (s->thread_count == kMaxThreads) return room = false;
      s->threads[s->thread_count++] = {tid, pid};
      return true;
    });
    return room;
  });
}

Snapshot* SnapshotOf(HANDLE h) {
  Snapshot* s = platform::HandleAs<Snapshot>(h);
  if (!s) SetLastError(ERROR_INVALID_HANDLE);
  return s;
}

template <class Entry>
bool CheckSize(const Entry* e) {
  // The caller must set dwSize before the call. A larger value is accepted, and only the fields
  // known here are filled in.
  if (e && e->dwSize >= sizeof(Entry)) return true;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return false;
}

BOOL NoMoreEntries() {
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

// Serves both First and Next: First rewinds the cursor, Next continues from it. Next without an
// earlier First begins at the first entry, since cursors start at 0. At the end the cursor stays
// put, so further calls keep failing until First rewinds.
BOOL ModuleAt(HANDLE h, LPMODULEENTRY32 e, bool first) {
  Snapshot* s = SnapshotOf(h);
  if (!s || !CheckSize(e)) return FALSE;
  if (first) s->module_cursor = 0;
  if (s->module_cursor >= s->module_count) return NoMoreEntries();
  const ModuleRecord& m = s->modules[s->module_cursor++];
  const char* path = s->Text(m.path);
  // The module id and both usage counts are constants, the same for every module.
  e->th32ModuleID = 1;
  e->th32ProcessID = s->pid;
  e->GlblcntUsage = 0xFFFF;
  e->ProccntUsage = 0xFFFF;
  e->modBaseAddr = reinterpret_cast<BYTE*>(m.base);
  e->modBaseSize = static_cast<DWORD>(m.end - m.base);
  e->hModule = reinterpret_cast<HMODULE>(m.base);
  ss::CopyText(e->szModule, sizeof e->szModule, ss::BaseName(path));
  ss::CopyText(e->szExePath, sizeof e->szExePath, path);
  return TRUE;
}

BOOL ProcessAt(HANDLE h, LPPROCESSENTRY32 e, bool first) {
  Snapshot* s = SnapshotOf(h);
  if (!s || !CheckSize(e)) return FALSE;
  if (first) s->process_cursor = 0;
  if (s->process_cursor >= s->process_count) return NoMoreEntries();
  const ProcessRecord& p = s->processes[s->process_cursor++];
  e->cntUsage = 0;
  e->th32ProcessID = p.pid;
  e->th32DefaultHeapID = 0;
  e->th32ModuleID = 0;
  e->cntThreads = p.threads;
  e->th32ParentProcessID = p.parent;
  // A fixed value; the snapshot records no priorities, and ThreadAt does the same.
  e->pcPriClassBase = 8;
  e->dwFlags = 0;
  ss::CopyText(e->szExeFile, sizeof e->szExeFile, s->Text(p.name));
  return TRUE;
}

BOOL ThreadAt(HANDLE h, LPTHREADENTRY32 e, bool first) {
  Snapshot* s = SnapshotOf(h);
  if (!s || !CheckSize(e)) return FALSE;
  if (first) s->thread_cursor = 0;
  if (s->thread_cursor >= s->thread_count) return NoMoreEntries();
  const ThreadRecord& t = s->threads[s->thread_cursor++];
  e->cntUsage = 0;
  e->th32ThreadID = t.tid;
  e->th32OwnerProcessID = t.owner;
  e->tpBasePri = 8;
  e->tpDeltaPri = 0;
  e->dwFlags = 0;
  return TRUE;
}
}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID) {
  const DWORD known = TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD | TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32 | TH32CS_INHERIT;
  // Reject unknown flags before anything is allocated.
  if ((dwFlags & ~known) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Process id 0 stands for the calling process. It only selects whose modules are listed;
  // processes and threads are taken from the whole system.
  const int pid = th32ProcessID ? static_cast<int>(th32ProcessID) : getpid();
  if (dwFlags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) {
    char path[64];
    ss::Format(path, sizeof path, "/proc/%d/maps", pid);
    // Checked up front because SnapModules reports nothing itself: a missing or unreadable process
    // would otherwise look like one without modules.
    if (access(path, R_OK) != 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  // No parentheses after Snapshot: with them the whole object would be zeroed first, touching
  // every page of the large arrays.
  Snapshot* s = new (std::nothrow) Snapshot;
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  s->pid = static_cast<DWORD>(pid);
  if (dwFlags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) SnapModules(s, pid);
  if (dwFlags & TH32CS_SNAPPROCESS) SnapProcesses(s);
  if (dwFlags & TH32CS_SNAPTHREAD) SnapThreads(s);
  return platform::HandleFromObject(s);
}

BOOL Module32First(HANDLE h, LPMODULEENTRY32 e) { return ModuleAt(h, e, true); }
BOOL Module32Next(HANDLE h, LPMODULEENTRY32 e) { return ModuleAt(h, e, false); }
BOOL Process32First(HANDLE h, LPPROCESSENTRY32 e) { return ProcessAt(h, e, true); }
BOOL Process32Next(HANDLE h, LPPROCESSENTRY32 e) { return ProcessAt(h, e, false); }
BOOL Thread32First(HANDLE h, LPTHREADENTRY32 e) { return ThreadAt(h, e, true); }
BOOL Thread32Next(HANDLE h, LPTHREADENTRY32 e) { return ThreadAt(h, e, false); }

BOOL Toolhelp32ReadProcessMemory(DWORD th32ProcessID, LPCVOID lpBaseAddress, LPVOID lpBuffer, SIZE_T cbRead,
                                 SIZE_T* lpNumberOfBytesRead) {
  const std::size_t n = ss::ReadMemory(static_cast<int>(th32ProcessID), reinterpret_cast<uintptr_t>(lpBaseAddress),
                                       lpBuffer, cbRead);
  // The count is stored on failure too, so after ERROR_PARTIAL_COPY the caller can tell how much
  // was read.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = n;
  if (n == cbRead) return TRUE;
  SetLastError(ERROR_PARTIAL_COPY);
  return FALSE;
}
