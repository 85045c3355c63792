/*
 * Maps memory, formats text, reads files and parses /proc listings with system calls and buffers
 * that the caller owns. Format hands its arguments to FormatV, which writes through a bounded
 * Output. OpenEnginePath puts a path into slash form with NativePath, tries it as written, and on
 * a missing name walks it folder by folder, asking FindNoCase for another spelling. ParseMapsLine
 * is built on ParseHex and ForEachNumberedEntry on ParseDecimal; both parsers move the caller's
 * pointer past the digits they read. The loops around read, write and process_vm_readv go round
 * again when a signal interrupts them.
 */
#include "platform/signal_safe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/internal/signal_safe_system.h"

namespace platform::signal_safe {
namespace {
// Each mapping starts with its length, so delete needs no size.
constexpr std::size_t kHeader = 16;

void* MapBlock(std::size_t size) noexcept {
  // The stored length counts the header too, as munmap needs it: 100 bytes map 116, and the caller
  // gets the address 16 past the start, still 16-byte aligned because mmap returns page
  // boundaries.
  const std::size_t total = size + kHeader;
  void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  *static_cast<std::size_t*>(p) = total;
  return static_cast<char*>(p) + kHeader;
}
}  // namespace

void* MappedAllocation::operator new(std::size_t size) {
  void* p = MapBlock(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* MappedAllocation::operator new(std::size_t size, const std::nothrow_t&) noexcept { return MapBlock(size); }

void MappedAllocation::operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  munmap(block, *reinterpret_cast<std::size_t*>(block));
}

// The kernel does the copying, so an unmapped address ends the loop instead of raising a fault
// here. A result below size means that the rest could not be read; pid 0 stands for this process.
std::size_t ReadMemory(int pid, uintptr_t address, void* out, std::size_t size) {
  if (pid == 0) pid = getpid();
  std::size_t done = 0;
  while (done < size) {
    iovec local{static_cast<char*>(out) + done, size - done};
    iovec remote{reinterpret_cast<void*>(address + done), size - done};
    const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return done;
}

namespace {
struct Output {
  char* buffer;
  std::size_t capacity;
  std::size_t length;
  void Put(char c) {
    // One byte stays free for the terminator that FormatV writes: with capacity 8, seven
    // characters are stored and later ones are dropped.
    if (length + 1 < capacity) buffer[length++] = c;
  }
  void Repeat(char c, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Put(c);
  }
};

// The digits of value, most significant first, into digits (room for 64 bits in base 8 or more).
std::size_t Digits(unsigned long long value, unsigned base, bool upper, char* digits) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  std::size_t n = 0;
  // The body runs before the test so that 0 still yields one digit. Remainders come lowest first:
  // 345 in base 10 gives 5, 4, 3, which the loop below turns round.
  do {
    reversed[n++] = set[value % base];
    value /= base;
  } while (value);
  for (std::size_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  return n;
}
}  // namespace

std::size_t Format(char* buffer, std::size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::size_t n = FormatV(buffer, capacity, format, args);
  va_end(args);
  return n;
}

// A conversion in the switch leaves its characters in text and length, and the code after the
// switch adds sign and padding. The result counts what was stored, so unlike snprintf's it does
// not reveal a cut.
std::size_t FormatV(char* buffer, std::size_t capacity, const char* format, va_list args) {
  if (!buffer || capacity == 0) return 0;
  Output out{buffer, capacity, 0};
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      out.Put(*f);
      continue;
    }
    const char* conversion = f++;
    bool left = false, zero = false;
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else break;
    }
    std::size_t width = 0;
    for (; *f >= '0' && *f <= '9'; ++f) width = width * 10 + static_cast<std::size_t>(*f - '0');
    int longs = 0;
    bool size = false;
    for (; *f == 'l'; ++f) ++longs;
    if (*f == 'z') {
      size = true;
      ++f;
    }
    char digits[24];
    const char* text = digits;
    std::size_t length = 0;
    bool negative = false;
    switch (*f) {
      case 'd':
      case 'i': {
        long long v = longs >= 2           ? va_arg(args, long long)
                      : longs == 1 || size ? va_arg(args, long)
                                           : va_arg(args, int);
        negative = v < 0;
        // Negating as unsigned also works for the lowest long long, whose magnitude has no signed
        // form.
        const unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v)
                                              : static_cast<unsigned long long>(v);
        length = Digits(u, 10, false, digits);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const unsigned long long u = longs >= 2           ? va_arg(args, unsigned long long)
                                     : longs == 1 || size ? va_arg(args, unsigned long)
                                                          : va_arg(args, unsigned);
        length = Digits(u, *f == 'u' ? 10 : 16, *f == 'X', digits);
        break;
      }
      case 'c':
        digits[0] = static_cast<char>(va_arg(args, int));
        length = 1;
        zero = false;
        break;
      case 's':
        text = va_arg(args, const char*);
        if (!text) text = "(null)";
        length = std::strlen(text);
        zero = false;
        break;
      case '%': out.Put('%'); continue;
      default:  // not a conversion of this formatter: shown as it stands
        for (const char* p = conversion; p <= f && *p; ++p) out.Put(*p);
        // The format ended inside a conversion: step back, so that the loop's increment lands on
        // the terminator and not beyond it.
        if (!*f) --f;
        continue;
    }
    // For %06d and -42, used is 3 and pad is 3; the sign goes out before the zeros, giving -00042.
    // With '-' the padding is spaces on the right, whatever the 0 flag says.
    const std::size_t used = length + (negative ? 1 : 0);
    const std::size_t pad = width > used ? width - used : 0;
    if (!left && !zero) out.Repeat(' ', pad);
    if (negative) out.Put('-');
    if (!left && zero) out.Repeat('0', pad);
    for (std::size_t i = 0; i < length; ++i) out.Put(text[i]);
    if (left) out.Repeat(' ', pad);
  }
  buffer[out.length] = '\0';
  return out.length;
}

// A null src gives an empty string. With capacity 4, "abcdef" is stored as "abc" and 3 is
// returned.
std::size_t CopyText(char* dst, std::size_t capacity, const char* src) {
  std::size_t n = 0;
  if (src)
    while (src[n] && n + 1 < capacity) {
      dst[n] = src[n];
      ++n;
    }
  dst[n] = '\0';
  return n;
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

long ReadWholeFile(const char* path, char* buffer, std::size_t capacity) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done + 1 < capacity) {
    const ssize_t n = read(fd, buffer + done, capacity - 1 - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  buffer[done] = '\0';
  return static_cast<long>(done);
}

long ReadLink(const char* path, char* buffer, std::size_t capacity) {
  // readlink adds no terminator, so a byte is held back for it. A longer target is cut without an
  // error, which ProgramPath has to infer from the length.
  const ssize_t n = readlink(path, buffer, capacity - 1);
  if (n < 0) return -1;
  buffer[n] = '\0';
  return static_cast<long>(n);
}

bool NativePath(const char* engine_path, char* buffer, std::size_t capacity) {
  const std::size_t n = CopyText(buffer, capacity, engine_path);
  // A character left in the source at index n means that the copy was cut; a shortened path could
  // name another file, so it is refused.
  if (engine_path[n] != '\0') return false;
  for (std::size_t i = 0; i < n; ++i)
    if (buffer[i] == '\\') buffer[i] = '/';
  return true;
}

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// b is measured by length and need not be terminated, while a must end exactly there: with
// b_length 4, "Data" equals the start of "DATA/maps" but "Data2" does not.
bool EqualNoCase(const char* a, const char* b, std::size_t b_length) {
  std::size_t i = 0;
  for (; i < b_length && a[i]; ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return i == b_length && a[i] == '\0';
}

int OpenAt(int directory, const char* name, int flags, int mode) {
  int fd;
  do fd = openat(directory, name, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The entry of directory whose name equals name[0, length) but for ASCII case, into found
// (the first in byte order when several do, as the listings sort them); false when none does.
bool FindNoCase(int directory, const char* name, std::size_t length, char* found, std::size_t capacity) {
  // The walk in OpenEnginePath passes an O_PATH descriptor, which cannot be listed, so the same
  // folder is opened again for reading.
  const int fd = OpenAt(directory, ".", O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  bool any = false;
  alignas(8) char entries[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, entries, sizeof entries);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const char* entry = entries + at + 19;  // d_ino, d_off, d_reclen, d_type
      // Moving on before the tests lets the continue statements below skip an entry without
      // stalling the loop.
      at += *reinterpret_cast<const unsigned short*>(entries + at + 16);
      if (!EqualNoCase(entry, name, length) || std::strlen(entry) + 1 > capacity) continue;
      if (any && std::strcmp(entry, found) >= 0) continue;
      CopyText(found, capacity, entry);
      any = true;
    }
  }
  close(fd);
  return any;
}
}  // namespace

int OpenEnginePath(const char* engine_path, int flags, int mode) {
  char path[4096];
  if (!NativePath(engine_path, path, sizeof path) || !path[0]) return -1;
  int fd;
  do fd = open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  // Only a missing name starts the search by case; other failures, such as denied permission, go
  // back to the caller at once.
  if (fd >= 0 || errno != ENOENT) return fd;

  // Component by component, each name taken exactly when it exists, else case-insensitively.
  int directory = OpenAt(AT_FDCWD, path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY, 0);
  for (char* p = path; directory >= 0;) {
    while (*p == '/') ++p;
    char* end = p;
    while (*end && *end != '/') ++end;
    // Trailing slashes do not start a new component: in "a/b//", b is the last one.
    const bool last = *end == '\0' || end[std::strspn(end, "/")] == '\0';
    const std::size_t length = static_cast<std::size_t>(end - p);
    *end = '\0';
    char name[256];
    // O_CREAT is held back, because with it openat would make a file under the given spelling
    // before FindNoCase could look for an existing one. Earlier components serve just as the base
    // of the next openat, for which O_PATH is enough.
    const int exact_flags = last ? flags & ~O_CREAT : O_PATH | O_DIRECTORY;
    int next = OpenAt(directory, p, exact_flags, mode);
    if (next < 0 && errno == ENOENT && FindNoCase(directory, p, length, name, sizeof name))
      next = OpenAt(directory, name, exact_flags, mode);
    // Neither spelling could be opened, so O_CREAT comes back and a new file takes the spelling
    // given.
    if (next < 0 && last && (flags & O_CREAT)) next = OpenAt(directory, p, flags, mode);
    close(directory);
    if (last) return next;
    // A folder that could not be opened leaves directory negative, which ends the loop with -1.
    directory = next;
    p = end + 1;
  }
  return -1;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// With capacity 16, ReadLink asks for 15 bytes, and a result of 15 may be a cut name. It is
// therefore refused, and the longest path accepted has 14 characters.
std::size_t ProgramPath(char* buffer, std::size_t capacity) {
  const long n = ReadLink("/proc/self/exe", buffer, capacity);
  // readlink fills the buffer to its end when the name is longer than that.
  if (n <= 0 || static_cast<std::size_t>(n) + 1 >= capacity) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(n);
}

int OpenEngineFile(const char* engine_path, EngineFileMode mode) {
  return OpenEnginePath(engine_path,
                        mode == EngineFileMode::kAppend ? O_WRONLY | O_APPEND | O_CREAT : O_RDWR | O_CREAT | O_TRUNC);
}

void CloseFile(int fd) {
  if (fd >= 0) close(fd);
}

bool NativePathOfOpenFile(const char* engine_path, int fd, char* buffer, std::size_t capacity) {
  if (NativePath(engine_path, buffer, capacity) && access(buffer, F_OK) == 0) return true;
  char link[64];
  Format(link, sizeof link, "/proc/self/fd/%d", fd);
  if (ReadLink(link, buffer, capacity) >= 0) return true;
  buffer[0] = '\0';
  return false;
}

// Unread bytes lie from m_begin up to m_end. Lines are handed out in place, the newline replaced
// by a terminator, so a returned pointer holds only until the next call, which may move or refill
// the buffer. Null means the end of input.
const char* LineReader::Next() {
  for (;;) {
    for (std::size_t i = m_begin; i < m_end; ++i) {
      if (m_buffer[i] != '\n') continue;
      m_buffer[i] = '\0';
      const char* line = m_buffer + m_begin;
      m_begin = i + 1;
      return line;
    }
    if (m_eof) {
      if (m_begin >= m_end) return nullptr;
      m_buffer[m_end] = '\0';
      const char* line = m_buffer + m_begin;
      m_begin = m_end;
      return line;
    }
    // Keep the partial line, drop what was consumed.
    std::memmove(m_buffer, m_buffer + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    // With capacity 8, seven characters without a newline come back as one piece, and the rest of
    // that line follows on the next call.
    if (m_end + 1 >= m_capacity) {  // a line longer than the buffer: cut it here
      m_buffer[m_end] = '\0';
      m_begin = m_end;
      return m_buffer;
    }
    const ssize_t n = read(m_fd, m_buffer + m_end, m_capacity - 1 - m_end);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) m_eof = true;
    else m_end += static_cast<std::size_t>(n);
  }
}

// Stops at the first character that is not a hex digit, so "7f-" gives 127 and leaves *text on the
// dash for the caller to check. No digits give 0; beyond 16 significant digits the top ones are
// lost.
uint64_t ParseHex(const char** text) {
  uint64_t v = 0;
  const char* p = *text;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') v = v * 16 + static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<uint64_t>(c - 'A' + 10);
    else break;
  }
  *text = p;
  return v;
}

uint64_t ParseDecimal(const char** text) {
  uint64_t v = 0;
  const char* p = *text;
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint64_t>(*p++ - '0');
  *text = p;
  return v;
}

// Takes a line such as "00400000-0040b000 r-xp 00001000 08:01 1234 /bin/x": address range,
// permissions, offset, two skipped fields, path. On false, out may be partly filled.
bool ParseMapsLine(const char* line, MapsLine* out) {
  const char* p = line;
  out->start = ParseHex(&p);
  if (*p++ != '-') return false;
  out->end = ParseHex(&p);
  if (*p++ != ' ') return false;
  for (int i = 0; i < 4; ++i) {
    if (!*p) return false;
    out->perms[i] = *p++;
  }
  out->perms[4] = '\0';
  if (*p++ != ' ') return false;
  out->offset = ParseHex(&p);
  for (int field = 0; field < 2; ++field) {  // device, inode
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  // This points into line, so it lasts no longer than that buffer; a mapping without a name gives
  // an empty string.
  out->path = p;
  return true;
}

namespace {
// The record layout that getdents64 fills: d_name runs on past its declared single character,
// within d_reclen bytes.
struct Dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};
}  // namespace

void ForEachNumberedEntry(const char* directory, NumberVisitor visit, void* context) {
  // getdents64 rather than opendir: opendir takes its buffer from the heap.
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buffer[8192];
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* d = reinterpret_cast<const Dirent64*>(buffer + at);
      at += d->d_reclen;
      const char* p = d->d_name;
      if (*p < '0' || *p > '9') continue;
      const uint64_t number = ParseDecimal(&p);
      // The whole name must be digits: "12" is visited as 12, "12a" is passed over. A visitor that
      // returns false ends the listing, and the descriptor has to be closed on that way out too.
      if (*p == '\0' && !visit(context, static_cast<uint32_t>(number))) {
        close(fd);
        return;
      }
    }
  }
  close(fd);
}
}  // namespace platform::signal_safe
