// Inside the crash family: the signal-safe pieces that only the layer uses (memory and /proc
// reading, path opening, objects mapped from the kernel). Same rules as signal_safe.h: no
// heap, no stdio, no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/signal_safe.h"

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

// Opens an engine path (backslashes read as '/') with open(2) flags; -1 when that fails. A
// name that does not exist with its exact case is looked up case-insensitively (ASCII), as
// the file layer does it: among several matches the first in listing order; a file that
// O_CREAT makes where nothing matches gets its name as given.
int OpenEnginePath(const char* engine_path, int flags, int mode = 0644);
// The POSIX form of an engine path into buffer; false when it does not fit.
bool NativePath(const char* engine_path, char* buffer, std::size_t capacity);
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
