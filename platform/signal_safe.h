// Helpers of the crash family that are safe inside a signal handler: no heap, no stdio, no
// locks, only system calls on descriptors and memory that the caller owns.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <new>

namespace platform::signal_safe {
// Objects behind handles that the crash path creates (snapshots, processes) are mapped
// straight from the kernel, so creating one works even when the heap is corrupt.
class MappedAllocation {
 public:
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
};

// Reads size bytes at address of process pid (0: this one) into out without faulting; returns
// the bytes read (short on an unreadable page).
std::size_t ReadMemory(int pid, uintptr_t address, void* out, std::size_t size);

// printf-style formatting into buffer (capacity bytes, at least 1), always terminated; what
// does not fit is cut. Returns the length written. Conversions: d i u x X c s and %%, with the
// flags '-' and '0', a field width, and the length modifiers l, ll and z. Anything else is
// copied as it stands.
std::size_t Format(char* buffer, std::size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
std::size_t FormatV(char* buffer, std::size_t capacity, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Copies src into dst (capacity bytes, at least 1), always terminated; returns the length copied.
std::size_t CopyText(char* dst, std::size_t capacity, const char* src);
// The part after the last '/' (or '\\').
const char* BaseName(const char* path);
// Reads the whole file into buffer (capacity - 1 bytes at most, terminated); -1 on failure.
long ReadWholeFile(const char* path, char* buffer, std::size_t capacity);
// readlink into a terminated buffer; the length, or -1.
long ReadLink(const char* path, char* buffer, std::size_t capacity);
// Opens an engine path (backslashes read as '/') with open(2) flags; -1 when that fails. A
// name that does not exist with its exact case is looked up case-insensitively (ASCII), as
// the file layer does it: among several matches the first in listing order; a file that
// O_CREAT makes where nothing matches gets its name as given.
int OpenEnginePath(const char* engine_path, int flags, int mode = 0644);
// The full path of the program file into buffer; 0 when it cannot be read or does not fit
// (a path is never cut), else its length.
std::size_t ProgramPath(char* buffer, std::size_t capacity);

// The two ways the crash path opens its files, for callers above the platform layer.
enum class EngineFileMode {
  kAppend,   // write-only, appending, created when missing
  kReplace,  // read and write, created or truncated
};
int OpenEngineFile(const char* engine_path, EngineFileMode mode);
void CloseFile(int fd);
constexpr int kStandardError = 2;
// The POSIX path of a file opened from engine_path: its POSIX form when that names it
// exactly, else the name the system holds for the descriptor (folders matched in another
// case). False when neither can be had.
bool NativePathOfOpenFile(const char* engine_path, int fd, char* buffer, std::size_t capacity);

// The POSIX form of an engine path into buffer; false when it does not fit.
bool NativePath(const char* engine_path, char* buffer, std::size_t capacity);
// Writes all of data to the descriptor, retrying short writes; false on failure.
bool WriteAll(int fd, const void* data, std::size_t size);

// Line-by-line reading of a descriptor through a caller-owned buffer.
class LineReader {
 public:
  LineReader(int fd, char* buffer, std::size_t capacity) : m_fd(fd), m_buffer(buffer), m_capacity(capacity) {}
  // The next line without its line feed, terminated in place; null at the end. A line longer
  // than the buffer is cut.
  const char* Next();

 private:
  int m_fd;
  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  bool m_eof = false;
};

// One line of /proc/<pid>/maps: "start-end perms offset dev inode   path".
struct MapsLine {
  uint64_t start, end, offset;
  char perms[5];
  const char* path;  // empty for anonymous mappings
};
bool ParseMapsLine(const char* line, MapsLine* out);

// Calls visit(context, number) for each entry of a directory whose name is a decimal number,
// until visit returns false.
using NumberVisitor = bool (*)(void* context, uint32_t number);
void ForEachNumberedEntry(const char* directory, NumberVisitor visit, void* context);
template <class Visit>
void ForEachNumberedEntry(const char* directory, Visit visit) {
  ForEachNumberedEntry(
      directory, [](void* context, uint32_t number) { return (*static_cast<Visit*>(context))(number); }, &visit);
}

// Small decimal and hexadecimal parsing of /proc text; advances *text past the digits.
uint64_t ParseHex(const char** text);
uint64_t ParseDecimal(const char** text);
}  // namespace platform::signal_safe
