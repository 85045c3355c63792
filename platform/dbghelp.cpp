/*
 * Names addresses, walks a stack and writes memory dumps on Linux behind the calls of the Windows
 * debug help library. A symbol query, valid only after SymInitialize, finds the loaded object
 * around the address, maps its ELF symbol table once and falls back on the dynamic linker. A stack
 * walk records its frames on the first call and hands out one per call, or follows frame pointers
 * when unwinding recorded none. A dump is a header and typed streams pushed through one writer.
 * The working data is static, so calls must not overlap.
 */
#include "platform/dbghelp.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/internal/crash_codes.h"
#include "platform/internal/errno_errors.h"
#include "platform/internal/signal_safe_system.h"
#include "platform/signal_safe.h"
#include "platform/tlhelp32.h"
#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_handle.h"

namespace ss = platform::signal_safe;

// The demangler of the system's libiberty that takes no memory from the heap: it builds the
// name on the stack and hands it out in pieces.
extern "C" int cplus_demangle_v3_callback(const char* mangled, int options,
                                          void (*callback)(const char* piece, size_t length, void* opaque),
                                          void* opaque);

namespace {
// ---------------------------------------------------------------------------------------
// Modules and symbols

DWORD g_options = SYMOPT_UNDNAME;
// Guards SymGetSymFromAddr and SymCleanup only; module queries and stack walks work without it.
bool g_initialized = false;
// Folders separated by semicolons, read when a module's own file yields no symbol table.
char g_search_path[1024];

// The extent of one loaded object. end is exclusive, and base is rounded down to a page while bias
// is kept as the loader reports it, so the two can differ.
struct ModuleInfo {
  uintptr_t bias;  // load bias: symbol values are relative to it
  uintptr_t base;
  uintptr_t end;
  char path[512];
};

// Carries the query into the dl_iterate_phdr callback and the answer back out; out is filled only
// when found is set.
struct ModuleSearch {
  uintptr_t address;
  ModuleInfo* out;
  bool found;
};

// Goes through all loadable segments even after a hit, since low and high must cover the whole
// object. Returning 0 moves on to the next object and 1 ends the iteration.
int VisitLoadedObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  uintptr_t low = UINTPTR_MAX, high = 0;
  bool inside = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    const uintptr_t stop = start + ph.p_memsz;
    if (start < low) low = start;
    if (stop > high) high = stop;
    // The address has to lie in a segment, not just between low and high: an address in a gap
    // between two segments belongs to no module.
    if (search->address >= start && search->address < stop) inside = true;
  }
  if (!inside) return 0;
  ModuleInfo* m = search->out;
  m->bias = info->dlpi_addr;
  // Rounds down to a 4096-byte page: 0x401234 becomes 0x401000.
  m->base = low & ~static_cast<uintptr_t>(0xFFF);
  m->end = high;
  // The program itself has no name here.
  if (!info->dlpi_name || !info->dlpi_name[0]) {
    if (ss::ReadLink("/proc/self/exe", m->path, sizeof m->path) < 0) m->path[0] = '\0';
  } else {
    ss::CopyText(m->path, sizeof m->path, info->dlpi_name);
  }
  search->found = true;
  return 1;
}

bool FindModule(uintptr_t address, ModuleInfo* out) {
  ModuleSearch search{address, out, false};
  dl_iterate_phdr(VisitLoadedObject, &search);
  return search.found;
}

// The symbol table of one file, mapped read-only for the life of the symbol engine.
struct SymbolImage {
  // The module's path, which is the cache key, even when the table came from a separate symbol
  // file.
  char path[512];
  const char* map;
  size_t size;
  const Elf64_Sym* symbols;
  size_t count;
  const char* strings;
  size_t strings_size;
};

// Slots are handed out in order and freed only all together by ReleaseImages. Once 64 are taken,
// further modules go without a table and LookUp turns to dladdr.
constexpr int kMaxImages = 64;
SymbolImage g_images[kMaxImages];
int g_image_count = 0;

// Compares by subtraction because offset + length could wrap around. With offset 100, length 50
// and file size 120, 50 is more than the 20 bytes left, so the range is refused.
bool InFile(size_t offset, size_t length, size_t file_size) {
  return offset <= file_size && length <= file_size - offset;
}

// Maps the whole file and points the image straight into it, so symbols and strings stay valid
// only until the mapping is released. map and size are set on success alone.
bool MapSymbolTable(const char* path, SymbolImage* image) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The size check makes the ELF header readable before any of its fields is looked at.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
    close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives the descriptor, so it can be closed here on success and failure alike.
  close(fd);
  if (map == MAP_FAILED) return false;
  const char* base = static_cast<const char*>(map);
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
  // The section table must have the expected entry size and lie wholly inside the file, since the
  // loop below indexes it directly.
  bool ok = std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 && eh->e_ident[EI_CLASS] == ELFCLASS64 &&
            eh->e_shentsize == sizeof(Elf64_Shdr) &&
            InFile(eh->e_shoff, size_t{eh->e_shnum} * sizeof(Elf64_Shdr), size);
  if (ok) {
    ok = false;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
    for (unsigned i = 0; i < eh->e_shnum && !ok; ++i) {
      const Elf64_Shdr& sym = sections[i];
      // Only the full symbol table counts, not the dynamic one. Its sh_link is the index of the
      // string table section, so it is checked before it is used as an index.
      if (sym.sh_type != SHT_SYMTAB || sym.sh_entsize != sizeof(Elf64_Sym) || sym.sh_link >= eh->e_shnum) continue;
      const Elf64_Shdr& str = sections[sym.sh_link];
      if (!InFile(sym.sh_offset, sym.sh_size, size) || !InFile(str.sh_offset, str.sh_size, size)) continue;
      image->symbols = reinterpret_cast<const Elf64_Sym*>(base + sym.sh_offset);
      // Division drops a partial entry at the end of the section.
      image->count = sym.sh_size / sizeof(Elf64_Sym);
      image->strings = base + str.sh_offset;
      image->strings_size = str.sh_size;
      ok = image->count > 0 && image->strings_size > 0;
    }
  }
  if (!ok) {
    munmap(map, size);
    return false;
  }
  image->map = base;
  image->size = size;
  return true;
}

// Separate symbol files: "<folder>/<file name>.debug" or "<folder>/<file name>".
bool MapFromSearchPath(const char* module_path, SymbolImage* image) {
  const char* name = ss::BaseName(module_path);
  const char* p = g_search_path;
  while (*p) {
    const char* stop = p;
    while (*stop && *stop != ';') ++stop;
    char candidate[1024];
    size_t n = static_cast<size_t>(stop - p);
    // The 8 bytes cover a slash, ".debug" and the terminator. Empty entries, as in "a;;b", and
    // entries too long for the buffer are skipped without an error.
    if (n > 0 && n + std::strlen(name) + 8 < sizeof candidate) {
      std::memcpy(candidate, p, n);
      // Windows-style folder separators are accepted in the search path. With the entry "C\syms"
      // and the module "/opt/game", the files tried are "C/syms/game.debug" and then
      // "C/syms/game".
      for (size_t i = 0; i < n; ++i)
        if (candidate[i] == '\\') candidate[i] = '/';
      if (candidate[n - 1] != '/') candidate[n++] = '/';
      ss::CopyText(candidate + n, sizeof candidate - n, name);
      const size_t with_name = n + std::strlen(name);
      ss::CopyText(candidate + with_name, sizeof candidate - with_name, ".debug");
      if (MapSymbolTable(candidate, image)) return true;
      // Cuts ".debug" off again for the second try.
      candidate[with_name] = '\0';
      if (MapSymbolTable(candidate, image)) return true;
    }
    // Steps over the semicolon, or stays on the terminator so that the loop ends.
    p = *stop ? stop + 1 : stop;
  }
  return false;
}

// The symbol table for a module, loaded on first use; null when it has none.
const SymbolImage* ImageFor(const ModuleInfo& module) {
  for (int i = 0; i < g_image_count; ++i)
    if (std::strcmp(g_images[i].path, module.path) == 0) return g_images[i].symbols ? &g_images[i] : nullptr;
  if (g_image_count == kMaxImages) return nullptr;
  // The slot is claimed and given its path before any file is opened, so a module without a table
  // is remembered too and its files are not tried again until SymCleanup.
  SymbolImage* image = &g_images[g_image_count++];
  std::memset(image, 0, sizeof *image);
  ss::CopyText(image->path, sizeof image->path, module.path);
  if (!MapSymbolTable(module.path, image) && !MapFromSearchPath(module.path, image)) return nullptr;
  return image;
}

// Names handed out by LookUpInImage point into these mappings and are dead after this. With the
// count back at 0, later lookups map their files afresh.
void ReleaseImages() {
  for (int i = 0; i < g_image_count; ++i)
    if (g_images[i].map) munmap(const_cast<char*>(g_images[i].map), g_images[i].size);
  g_image_count = 0;
}

// name is borrowed, from a mapped string table or from the dynamic linker. size is 0 when the
// extent is unknown.
struct FoundSymbol {
  const char* name;
  uintptr_t start;
  size_t size;
};

// The function or object whose extent holds the address (the innermost when several do).
bool LookUpInImage(const SymbolImage& image, uintptr_t relative, FoundSymbol* out) {
  const Elf64_Sym* best = nullptr;
  for (size_t i = 0; i < image.count; ++i) {
    const Elf64_Sym& s = image.symbols[i];
    const unsigned type = ELF64_ST_TYPE(s.st_info);
    if ((type != STT_FUNC && type != STT_OBJECT && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF) continue;
    // The extent is half open: a symbol at 0x1000 with size 0x40 holds 0x103F but not 0x1040.
    // Symbols of size 0 therefore never match.
    if (s.st_value > relative || relative - s.st_value >= s.st_size || s.st_name >= image.strings_size) continue;
    // Among symbols that hold the address the highest start wins; with equal starts the first in
    // the table is kept.
    if (!best || s.st_value > best->st_value) best = &s;
  }
  if (!best) return false;
  out->name = image.strings + best->st_name;
  out->start = best->st_value;
  out->size = best->st_size;
  return true;
}

// Tries the file's symbol table first, as it also holds local functions, and asks dladdr when
// there is no table or no symbol in it holds the address.
bool LookUp(uintptr_t address, FoundSymbol* out) {
  ModuleInfo module;
  if (!FindModule(address, &module)) return false;
  if (const SymbolImage* image = ImageFor(module)) {
    if (LookUpInImage(*image, address - module.bias, out)) {
      // Table values are relative to the load bias, so the start is moved back to a real address
      // here; dladdr below already gives one.
      out->start += module.bias;
      return true;
    }
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname && info.dli_saddr) {
    out->name = info.dli_sname;
    out->start = reinterpret_cast<uintptr_t>(info.dli_saddr);
    out->size = 0;
    return true;
  }
  return false;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }
}  // namespace

namespace {
// Room for the whole demangled name: the parameter list is cut only once it is complete.
char g_demangled[4096];

// Progress of one demangling into g_demangled; length leaves out the terminator, which Demangle
// adds at the end.
struct DemangledText {
  size_t length;
  bool cut;
};

void AppendPiece(const char* piece, size_t length, void* opaque) {
  auto* text = static_cast<DemangledText*>(opaque);
  // Using >= keeps one byte for the terminator, so at most 4095 characters fit. A piece that does
  // not fit is dropped whole, and cut makes Demangle reject the result.
  if (text->length + length >= sizeof g_demangled) {
    text->cut = true;
    return;
  }
  std::memcpy(g_demangled + text->length, piece, length);
  text->length += length;
}

// "Class::Method" for a C++ name, cut to capacity; false for a name that is not one (or whose
// demangled form does not fit the buffer), which is then shown as it stands. The demangler's
// working memory is on the stack and grows with the name: names too long for that are left.
bool Demangle(const char* mangled, char* out, size_t capacity) {
  // Measured on the mangled name, despite the constant's name.
  constexpr size_t kLongestDemangled = 1024;
  constexpr int kParameters = 1, kAnsi = 2;  // DMGL_PARAMS, DMGL_ANSI
  if (!StartsWith(mangled, "_Z") || std::strlen(mangled) > kLongestDemangled) return false;
  DemangledText text{0, false};
  if (!cplus_demangle_v3_callback(mangled, kParameters | kAnsi, AppendPiece, &text) || text.cut) return false;
  g_demangled[text.length] = '\0';
  // The parameters have to go before the copy: cutting to capacity first could lose the opening
  // bracket's partner and leave half a parameter list in out.
  platform::StripSymbolParameters(g_demangled);
  ss::CopyText(out, capacity, g_demangled);
  return true;
}
}  // namespace

namespace platform {
// Cuts a demangled name before its parameter list, the last top-level "(...)": what follows it
// can only be qualifiers (" const", " [clone .cold]"). "(anonymous namespace)", the insides of
// templates and lambdas, and operator names are not parameter lists.
void StripSymbolParameters(char* name) {
  // Nesting over all bracket kinds together. Only a "(" met at depth 0 can start the parameter
  // list, and a later one replaces an earlier one, so "ns::Foo::Bar(int) const" ends up as
  // "ns::Foo::Bar".
  int depth = 0;
  char* parameters = nullptr;
  for (char* p = name; *p;) {
    if (depth == 0 && StartsWith(p, "(anonymous namespace)")) {
      p += std::strlen("(anonymous namespace)");
      continue;
    }
    // Operator names contain brackets that would upset the depth count, so they are stepped over
    // as a unit. The check of the character before keeps names that merely end in "operator" out.
    // In "Foo::operator()(int)" the first "()" is skipped and the cut falls at the second "(".
    if (StartsWith(p, "operator") && (p == name || p[-1] == ':' || p[-1] == ' ')) {
      p += std::strlen("operator");
      if (StartsWith(p, "()")) p += 2;
      while (*p && std::strchr("<>=!+-*/%^&|~[],", *p)) ++p;
      continue;
    }
    switch (*p) {
      case '<':
      case '{':
      case '[': ++depth; break;
      case '>':
      case '}':
      case ']':
        // Never goes below 0, so a stray closing character, such as the one in "->", can not hide
        // a later top-level bracket.
        if (depth > 0) --depth;
        break;
      case '(':
        if (depth == 0) parameters = p;
        ++depth;
        break;
      case ')':
        if (depth > 0) --depth;
        break;
      default: break;
    }
    ++p;
  }
  if (parameters) *parameters = '\0';
}
}  // namespace platform

DWORD SymGetOptions() { return g_options; }

DWORD SymSetOptions(DWORD SymOptions) {
  g_options = SymOptions;
  return g_options;
}

// A repeated call replaces the search path but keeps the tables already loaded, and modules
// already found to have none stay that way until SymCleanup.
BOOL SymInitialize(HANDLE, LPCSTR UserSearchPath, BOOL) {
  ss::CopyText(g_search_path, sizeof g_search_path, UserSearchPath ? UserSearchPath : "");
  g_initialized = true;
  return TRUE;
}

BOOL SymCleanup(HANDLE) {
  if (!g_initialized) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ReleaseImages();
  g_initialized = false;
  return TRUE;
}

// The caller sets SizeOfStruct and MaxNameLength before the call. Address receives the symbol's
// start, not the queried address.
BOOL SymGetSymFromAddr(HANDLE, DWORD64 Address, PDWORD64 Displacement, PIMAGEHLP_SYMBOL Symbol) {
  if (!g_initialized) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!Symbol || Symbol->SizeOfStruct < sizeof(IMAGEHLP_SYMBOL)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FoundSymbol found;
  if (!LookUp(static_cast<uintptr_t>(Address), &found)) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  Symbol->Address = found.start;
  Symbol->Size = static_cast<DWORD>(found.size);
  Symbol->Flags = 0;
  // The distance into the symbol: 0x401010 in a function that starts at 0x401000 gives 0x10.
  if (Displacement) *Displacement = Address - found.start;
  // Without room for a name the address and size are still a valid answer.
  if (Symbol->MaxNameLength == 0) return TRUE;
  // The raw name is used when undecorating is off and also when Demangle refuses, as it does for
  // plain C names.
  if (!(g_options & SYMOPT_UNDNAME) || !Demangle(found.name, Symbol->Name, Symbol->MaxNameLength))
    ss::CopyText(Symbol->Name, Symbol->MaxNameLength, found.name);
  return TRUE;
}

// Line numbers are not supported: the call fails for any address and leaves the output arguments
// untouched.
BOOL SymGetLineFromAddr(HANDLE, DWORD64, PDWORD, PIMAGEHLP_LINE) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

DWORD64 SymGetModuleBase(HANDLE, DWORD64 Address) {
  ModuleInfo module;
  return FindModule(static_cast<uintptr_t>(Address), &module) ? module.base : 0;
}

PVOID SymFunctionTableAccess(HANDLE, DWORD64 AddrBase) {
  // The unwinder finds its call-frame tables itself; this only tells code from no code.
  static int table_marker;
  ModuleInfo module;
  return FindModule(static_cast<uintptr_t>(AddrBase), &module) ? &table_marker : nullptr;
}

// -------------------------------------------------------------------------------------------
// Stack walk

namespace {
constexpr int kMaxFrames = 256;
// Kept in Reserved[1] of the caller's frame between calls. Both values must differ from 0, which
// marks a walk that has not begun.
constexpr DWORD64 kUnwound = 1;
constexpr DWORD64 kFramePointers = 2;

struct TraceFrame {
  uintptr_t pc;
  uintptr_t cfa;
  bool exact;  // pc is the interrupted instruction itself, not a return address
};
// One walk at a time: the trace of the latest first call, tagged by a generation.
TraceFrame g_trace[kMaxFrames];
int g_trace_count = 0;
// Raised at the start of each walk, so a frame left over from an earlier walk can be told from one
// that matches g_trace.
DWORD64 g_trace_generation = 0;

struct CaptureState {
  uintptr_t target;
  bool started;
};

// Called by the unwinder for each frame from the innermost outwards. It drops the frames of the
// walker itself, and of whatever ran above the start address, until the target turns up; from then
// on it records everything.
_Unwind_Reason_Code CaptureFrame(_Unwind_Context* context, void* data) {
  auto* state = static_cast<CaptureState*>(data);
  int before_instruction = 0;
  const uintptr_t ip = _Unwind_GetIPInfo(context, &before_instruction);
  if (!state->started) {
    if (ip != state->target) return _URC_NO_REASON;
    state->started = true;
  }
  // Any result other than _URC_NO_REASON ends the backtrace, so a very deep stack is cut after 256
  // frames.
  if (g_trace_count == kMaxFrames) return _URC_END_OF_STACK;
  // The first frame is where the walk starts: the fault itself, or the reported return address.
  const bool exact = before_instruction != 0 || g_trace_count == 0;
  g_trace[g_trace_count++] = {ip, _Unwind_GetCFA(context), exact};
  return _URC_NO_REASON;
}

// Reads through the caller's routine when there is one, otherwise through the signal-safe reader.
// A short read counts as a failure.
struct MemoryReader {
  HANDLE process;
  PREAD_PROCESS_MEMORY_ROUTINE routine;
  bool Word(DWORD64 address, DWORD64* value) const {
    if (routine) {
      DWORD got = 0;
      return routine(process, address, value, sizeof *value, &got) && got == sizeof *value;
    }
    return ss::ReadMemory(0, static_cast<uintptr_t>(address), value, sizeof *value) == sizeof *value;
  }
  // Fills four consecutive 8-byte words; an unreadable one becomes 0 and does not end the walk.
  void Params(DWORD64 address, DWORD64* params) const {
    for (int i = 0; i < 4; ++i)
      if (!Word(address + 8 * static_cast<DWORD64>(i), &params[i])) params[i] = 0;
  }
};

void SetFlat(ADDRESS* a, DWORD64 offset) {
  a->Offset = offset;
  a->Segment = 0;
  a->Mode = AddrModeFlat;
}

// A caller's frame is shown at its call instruction: the return address may already belong to
// the next function when the call was the last instruction (a call that never returns).
DWORD64 CallSite(DWORD64 return_address, bool exact) {
  return !exact && return_address > 0 ? return_address - 1 : return_address;
}

// Copies the recorded frame at the index in Reserved[0] and moves the index on, so the caller must
// hand the same structure back unchanged.
BOOL NextUnwoundFrame(LPSTACKFRAME f, const CONTEXT* c, const MemoryReader& reader) {
  const DWORD64 index = f->Reserved[0];
  if (f->Reserved[2] != g_trace_generation || index >= static_cast<DWORD64>(g_trace_count)) return FALSE;
  const TraceFrame& t = g_trace[index];
  SetFlat(&f->AddrPC, CallSite(t.pc, t.exact));
  SetFlat(&f->AddrFrame, t.cfa);
  // The first frame takes its stack pointer from the context; each later one uses the frame
  // address recorded for its callee.
  SetFlat(&f->AddrStack, index == 0 ? c->Rsp : g_trace[index - 1].cfa);
  // The return address is the next frame's raw pc, not moved back to the call. The last frame has
  // none and gets 0.
  SetFlat(&f->AddrReturn, index + 1 < static_cast<DWORD64>(g_trace_count) ? g_trace[index + 1].pc : 0);
  reader.Params(t.cfa, f->Params);
  f->Reserved[0] = index + 1;
  return t.pc != 0 ? TRUE : FALSE;
}

// Frame-pointer chain: [rbp] the caller's rbp, [rbp + 8] the return address.
BOOL NextFramePointerFrame(LPSTACKFRAME f, const MemoryReader& reader) {
  // Reserved[0] counts the frames already returned. The first call reports the pc and frame
  // pointer the caller supplied; only later calls follow the chain.
  if (f->Reserved[0] >= static_cast<DWORD64>(kMaxFrames)) return FALSE;
  if (f->Reserved[0] > 0) {
    const DWORD64 rbp = f->AddrFrame.Offset;
    DWORD64 saved = 0, ret = 0;
    // Callers' frames lie at higher addresses, so each saved pointer must be greater than the
    // current one. This also stops a chain that loops.
    if (!reader.Word(rbp, &saved) || !reader.Word(rbp + 8, &ret) || ret == 0 || saved <= rbp) return FALSE;
    // The saved rbp and the return address take 16 bytes: with rbp at 0x7000 they sit at 0x7000
    // and 0x7008, and the caller's stack pointer was 0x7010.
    SetFlat(&f->AddrStack, rbp + 16);
    SetFlat(&f->AddrPC, CallSite(ret, false));
    SetFlat(&f->AddrFrame, saved);
  }
  const DWORD64 rbp = f->AddrFrame.Offset;
  DWORD64 ret = 0;
  SetFlat(&f->AddrReturn, reader.Word(rbp + 8, &ret) ? ret : 0);
  reader.Params(rbp + 16, f->Params);
  ++f->Reserved[0];
  return f->AddrPC.Offset != 0 && rbp != 0 ? TRUE : FALSE;
}
}  // namespace

// Returns one frame per call and FALSE at the end of the stack, without setting an error then. For
// the first call Reserved[1] must be 0 and AddrPC must hold the start address; AddrFrame is needed
// too in case the walk falls back on frame pointers.
BOOL StackWalk(DWORD MachineType, HANDLE hProcess, HANDLE, LPSTACKFRAME StackFrame, PVOID ContextRecord,
               PREAD_PROCESS_MEMORY_ROUTINE ReadMemoryRoutine, PFUNCTION_TABLE_ACCESS_ROUTINE, PGET_MODULE_BASE_ROUTINE,
               PTRANSLATE_ADDRESS_ROUTINE) {
  if (MachineType != IMAGE_FILE_MACHINE_AMD64 || !StackFrame || !ContextRecord) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* context = static_cast<const CONTEXT*>(ContextRecord);
  const MemoryReader reader{hProcess, ReadMemoryRoutine};
  LPSTACKFRAME f = StackFrame;
  if (f->Reserved[1] == 0) {
    // First call: unwind this thread's stack down to the frame the walk starts at.
    g_trace_count = 0;
    ++g_trace_generation;
    CaptureState state{static_cast<uintptr_t>(f->AddrPC.Offset), false};
    _Unwind_Backtrace(CaptureFrame, &state);
    f->Reserved[0] = 0;
    // An empty trace means the unwinder never met the start address, for instance when the context
    // belongs to another thread. The choice holds for the rest of the walk.
    f->Reserved[1] = g_trace_count > 0 ? kUnwound : kFramePointers;
    f->Reserved[2] = g_trace_generation;
  }
  if (f->Reserved[1] == kUnwound) return NextUnwoundFrame(f, context, reader);
  return NextFramePointerFrame(f, reader);
}

// -------------------------------------------------------------------------------------------
// Memory dump

namespace {
constexpr uint32_t kDumpVersion = 1;
constexpr uint32_t kStreamException = 1;
constexpr uint32_t kStreamRegisters = 2;
constexpr uint32_t kStreamStack = 3;
constexpr uint32_t kStreamModules = 4;
constexpr uint32_t kStreamThreads = 5;
constexpr uint32_t kStreamMemory = 6;
// On x86-64 a leaf function may keep data in the 128 bytes below rsp without moving it, so the
// stack stream starts that far down.
constexpr uintptr_t kRedZone = 128;
constexpr uint64_t kMaxStack = 1024 * 1024;
constexpr uint64_t kMaxDataSegments = 64ull * 1024 * 1024;
constexpr int kMaxSegments = 256;
constexpr int kMaxThreads = 4096;

#pragma pack(push, 1)
// The packed structures go into the file byte for byte, so changing a field or its order changes
// the file format. This one takes 32 bytes.
struct DumpHeader {
  char magic[8];
  uint32_t version;
  uint32_t streams;
  uint32_t process_id;
  uint32_t thread_id;
  uint64_t time;
};
// Precedes each stream; size counts the payload alone, without these 16 bytes, so a reader can
// skip a type it does not know.
struct StreamHeader {
  uint32_t type;
  uint32_t reserved;
  uint64_t size;
};
struct ExceptionStream {
  uint32_t code;
  uint32_t flags;
  uint64_t address;
  uint32_t parameter_count;
  uint32_t signal;
  int32_t signal_code;
  uint32_t reserved;
  uint64_t parameters[EXCEPTION_MAXIMUM_PARAMETERS];
};
struct RegisterStream {
  uint32_t context_flags;
  uint32_t eflags;
  uint16_t cs, ds, es, fs, gs, ss;
  uint32_t reserved;
  uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip;
};
#pragma pack(pop)

struct Range {
  uint64_t start;
  uint64_t size;
};

// Static, which keeps large buffers off the stack of a crashing thread. They are shared between
// dumps, so dumps have to run one at a time.
char g_bounce[64 * 1024];
Range g_segments[kMaxSegments];
uint32_t g_threads[kMaxThreads];
MODULEENTRY32 g_module_entry;

// Where the dump goes: a descriptor, or a file handle of the file layer.
struct DumpWriter {
  // A descriptor of 0 or more is the target; a negative one selects the file handle.
  int fd;
  HANDLE file;
  // Once false it stays false and later writes do nothing, so the stream writers need not check
  // each Put.
  bool ok = true;
  void Put(const void* data, size_t size) {
    if (!ok) return;
    if (fd >= 0) {
      ok = ss::WriteAll(fd, data, size);
      return;
    }
    DWORD written = 0;
    ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  }
  void Stream(uint32_t type, uint64_t size) {
    const StreamHeader h{type, 0, size};
    Put(&h, sizeof h);
  }
  // Process memory through the bounce buffer; what can not be read is written as zeros.
  void Memory(uint64_t start, uint64_t size) {
    // A range of 100 KiB goes out as 64 KiB and then 36 KiB.
    while (size > 0 && ok) {
      const size_t chunk = size < sizeof g_bounce ? static_cast<size_t>(size) : sizeof g_bounce;
      const size_t got = ss::ReadMemory(0, static_cast<uintptr_t>(start), g_bounce, chunk);
      // Padding keeps the payload at exactly the size announced in the stream header; leaving
      // unreadable bytes out would shift everything after them.
      if (got < chunk) std::memset(g_bounce + got, 0, chunk - got);
      Put(g_bounce, chunk);
      start += chunk;
      size -= chunk;
    }
  }
};

// The mapping that holds the stack pointer, or the one just above it when the pointer has run
// off the stack's end (an overflow).
Range StackRange(uint64_t sp) {
  Range r{0, 0};
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return r;
  char buffer[8192];
  ss::LineReader reader(fd, buffer, sizeof buffer);
  uint64_t best_start = 0, best_end = 0;
  while (const char* line = reader.Next()) {
    ss::MapsLine m;
    // Unreadable mappings are passed over. A stack pointer inside a guard area therefore matches
    // nothing there and leads to the stack above it.
    if (!ss::ParseMapsLine(line, &m) || m.perms[0] != 'r') continue;
    if (sp >= m.start && sp < m.end) {
      best_start = m.start;
      best_end = m.end;
      break;
    }
    // Accepts a mapping that starts up to 64 KiB above the pointer and keeps the lowest such
    // start.
    if (m.start > sp && m.start - sp <= 64 * 1024 && (best_end == 0 || m.start < best_start)) {
      best_start = m.start;
      best_end = m.end;
    }
  }
  close(fd);
  if (best_end == 0) return r;
  // With sp 0x10000 in a mapping from 0xF000 to 0x12000, the range starts at 0xFF80 and holds
  // 0x2080 bytes. The next check keeps the start inside the mapping when sp is near or below its
  // lower edge.
  uint64_t start = sp > kRedZone ? sp - kRedZone : 0;
  if (start < best_start) start = best_start;
  uint64_t end = best_end;
  // The cut falls at the high end, so the innermost frames are the ones kept.
  if (end - start > kMaxStack) end = start + kMaxStack;
  r.start = start;
  r.size = end - start;
  return r;
}

// Walks the snapshot again from its start and overwrites g_module_entry, so it must not be called
// inside another loop over the modules.
bool IsModulePath(const char* path, HANDLE modules) {
  g_module_entry.dwSize = sizeof g_module_entry;
  for (BOOL more = Module32First(modules, &g_module_entry); more; more = Module32Next(modules, &g_module_entry))
    if (std::strcmp(g_module_entry.szExePath, path) == 0) return true;
  return false;
}

// Writable mappings of module files, each with the anonymous mapping right after it (.bss).
int DataSegments(HANDLE modules) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[8192];
  ss::LineReader reader(fd, buffer, sizeof buffer);
  int count = 0;
  uint64_t total = 0, last_end = 0;
  bool last_was_data = false;
  while (const char* line = reader.Next()) {
    ss::MapsLine m;
    if (!ss::ParseMapsLine(line, &m)) continue;
    const bool writable = m.perms[0] == 'r' && m.perms[1] == 'w';
    const bool data = writable && m.path[0] == '/' && IsModulePath(m.path, modules);
    // The zero-initialised data has no file behind it, so it is known only by lying directly after
    // a data mapping. last_was_data is then false, so a second anonymous mapping in a row is not
    // taken.
    const bool bss = writable && !m.path[0] && last_was_data && m.start == last_end;
    last_was_data = data;
    last_end = m.end;
    if ((!data && !bss) || count == kMaxSegments || total >= kMaxDataSegments) continue;
    uint64_t size = m.end - m.start;
    // The last segment is shortened to fit: with 60 MiB collected, a mapping of 10 MiB contributes
    // its first 4 MiB.
    if (size > kMaxDataSegments - total) size = kMaxDataSegments - total;
    g_segments[count++] = {m.start, size};
    total += size;
  }
  close(fd);
  return count;
}

// Stores at most 4096 ids in g_threads and returns how many there are.
int ThreadIds() {
  int count = 0;
  ss::ForEachNumberedEntry("/proc/self/task", [&count](uint32_t tid) {
    if (count == kMaxThreads) return false;
    g_threads[count++] = tid;
    return true;
  });
  return count;
}

// Writes exactly three streams, a number WriteDump has already put into the header. Both records
// must be non-null, which WriteDump checks.
void WriteExceptionStreams(DumpWriter& w, const EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* rec = pointers->ExceptionRecord;
  ExceptionStream e{};
  e.code = rec->ExceptionCode;
  e.flags = rec->ExceptionFlags;
  e.address = reinterpret_cast<uint64_t>(rec->ExceptionAddress);
  e.parameter_count = rec->NumberParameters;
  e.signal = static_cast<uint32_t>(platform::CurrentFaultSignal());
  e.signal_code = platform::CurrentFaultSignalCode();
  // Copies the whole array whatever parameter_count says; the count tells a reader how many
  // entries carry meaning.
  for (int i = 0; i < EXCEPTION_MAXIMUM_PARAMETERS; ++i) e.parameters[i] = rec->ExceptionInformation[i];
  w.Stream(kStreamException, sizeof e);
  w.Put(&e, sizeof e);

  const CONTEXT* c = pointers->ContextRecord;
  // Filled by position, so the order must follow the fields of RegisterStream; the 0 is its
  // reserved field.
  const RegisterStream r{c->ContextFlags, c->EFlags, c->SegCs, c->SegDs, c->SegEs, c->SegFs, c->SegGs, c->SegSs, 0,
                         c->Rax,          c->Rcx,    c->Rdx,   c->Rbx,   c->Rsp,   c->Rbp,   c->Rsi,   c->Rdi,   c->R8,
                         c->R9,           c->R10,    c->R11,   c->R12,   c->R13,   c->R14,   c->R15,   c->Rip};
  w.Stream(kStreamRegisters, sizeof r);
  w.Put(&r, sizeof r);

  const Range stack = StackRange(c->Rsp);
  // The payload is the start address followed by the bytes. If no stack was found, the stream is
  // still written, with start 0 and no bytes.
  w.Stream(kStreamStack, sizeof(uint64_t) + stack.size);
  w.Put(&stack.start, sizeof stack.start);
  w.Memory(stack.start, stack.size);
}

// The module records hold 260 characters; the program, the first module, is named whole.
char g_program_path[4096];

// Reads the entry that g_module_entry holds at the moment, so it has to be called right after
// Module32First or Module32Next.
const char* ModulePath(bool first) {
  return first && ss::ProgramPath(g_program_path, sizeof g_program_path) ? g_program_path : g_module_entry.szExePath;
}

// Goes over the modules twice because the stream header needs the size first. Both passes must
// choose the same paths, or the announced size would not match what follows.
void WriteModuleStream(DumpWriter& w, HANDLE modules) {
  uint32_t count = 0;
  uint64_t size = sizeof count;
  g_module_entry.dwSize = sizeof g_module_entry;
  for (BOOL more = Module32First(modules, &g_module_entry); more; more = Module32Next(modules, &g_module_entry)) {
    // Base, length and path length take 20 bytes, then comes the path without a terminator. A
    // single module with a path of 13 characters makes a stream of 4 + 20 + 13 = 37 bytes.
    size += 8 + 8 + 4 + std::strlen(ModulePath(count == 0));
    ++count;
  }
  w.Stream(kStreamModules, size);
  w.Put(&count, sizeof count);
  bool first = true;
  for (BOOL more = Module32First(modules, &g_module_entry); more; more = Module32Next(modules, &g_module_entry)) {
    const uint64_t base = reinterpret_cast<uint64_t>(g_module_entry.modBaseAddr);
    const uint64_t length = g_module_entry.modBaseSize;
    const char* path = ModulePath(first);
    first = false;
    const uint32_t path_length = static_cast<uint32_t>(std::strlen(path));
    w.Put(&base, sizeof base);
    w.Put(&length, sizeof length);
    w.Put(&path_length, sizeof path_length);
    w.Put(path, path_length);
  }
}
}  // namespace

namespace {
BOOL WriteDump(DumpWriter& w, DWORD ProcessId, MINIDUMP_TYPE DumpType,
               const MINIDUMP_EXCEPTION_INFORMATION* ExceptionParam) {
  // Only the calling process can be dumped; an id of 0 stands for it as well.
  if (ProcessId != 0 && ProcessId != static_cast<DWORD>(getpid())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool with_exception = ExceptionParam && ExceptionParam->ExceptionPointers &&
                              ExceptionParam->ExceptionPointers->ExceptionRecord &&
                              ExceptionParam->ExceptionPointers->ContextRecord;
  HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  // The segments are gathered before anything is written, since their number goes into the header.
  // Without a module snapshot there are none.
  const int segments = (DumpType & MiniDumpWithDataSegs) && modules != INVALID_HANDLE_VALUE ? DataSegments(modules) : 0;
  const int threads = ThreadIds();

  DumpHeader h{};
  std::memcpy(h.magic, "BMDUMP\0\0", 8);
  h.version = kDumpVersion;
  // Three streams for the exception, registers and stack, two for modules and threads, and one per
  // segment: an exception with 5 segments gives 10.
  h.streams = (with_exception ? 3u : 0u) + 2u + static_cast<uint32_t>(segments);
  h.process_id = static_cast<uint32_t>(getpid());
  // The given thread id is used even when the exception pointers are incomplete; without the
  // parameter it is the calling thread.
  h.thread_id = ExceptionParam ? ExceptionParam->ThreadId : static_cast<uint32_t>(syscall(SYS_gettid));
  h.time = static_cast<uint64_t>(time(nullptr));
  w.Put(&h, sizeof h);

  if (with_exception) WriteExceptionStreams(w, ExceptionParam->ExceptionPointers);
  if (modules != INVALID_HANDLE_VALUE) {
    WriteModuleStream(w, modules);
    CloseHandle(modules);
  } else {
    // An empty module list still takes up a stream, which keeps the count in the header right.
    const uint32_t none = 0;
    w.Stream(kStreamModules, sizeof none);
    w.Put(&none, sizeof none);
  }
  const uint32_t thread_count = static_cast<uint32_t>(threads);
  w.Stream(kStreamThreads, sizeof thread_count + sizeof(uint32_t) * thread_count);
  w.Put(&thread_count, sizeof thread_count);
  w.Put(g_threads, sizeof(uint32_t) * thread_count);
  for (int i = 0; i < segments; ++i) {
    // Same layout as the stack stream: the start address, then the bytes.
    w.Stream(kStreamMemory, sizeof(uint64_t) + g_segments[i].size);
    w.Put(&g_segments[i].start, sizeof g_segments[i].start);
    w.Memory(g_segments[i].start, g_segments[i].size);
  }
  if (!w.ok) SetLastError(platform::Win32ErrorFromErrno(errno));
  return w.ok ? TRUE : FALSE;
}
}  // namespace

BOOL MiniDumpWriteDump(HANDLE hProcess, DWORD ProcessId, HANDLE hFile, MINIDUMP_TYPE DumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION ExceptionParam, PVOID, PVOID) {
  (void)hProcess;
  if (!hFile || hFile == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The descriptor of -1 sends the writer to the file handle.
  DumpWriter w{-1, hFile};
  return WriteDump(w, ProcessId, DumpType, ExceptionParam);
}

namespace platform {
// The same dump for a caller that holds a plain descriptor. The descriptor is not closed here and
// stays the caller's.
BOOL WriteMiniDumpToDescriptor(int fd, DWORD ProcessId, MINIDUMP_TYPE DumpType,
                               const MINIDUMP_EXCEPTION_INFORMATION* ExceptionParam) {
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DumpWriter w{fd, nullptr};
  return WriteDump(w, ProcessId, DumpType, ExceptionParam);
}
}  // namespace platform
