#include "platform/signal_safe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::signal_safe {
namespace {
// Each mapping starts with its length, so delete needs no size.
constexpr std::size_t kHeader = 16;

void* MapBlock(std::size_t size) noexcept {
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
  const ssize_t n = readlink(path, buffer, capacity - 1);
  if (n < 0) return -1;
  buffer[n] = '\0';
  return static_cast<long>(n);
}

bool NativePath(const char* engine_path, char* buffer, std::size_t capacity) {
  const std::size_t n = CopyText(buffer, capacity, engine_path);
  if (engine_path[n] != '\0') return false;
  for (std::size_t i = 0; i < n; ++i)
    if (buffer[i] == '\\') buffer[i] = '/';
  return true;
}

int OpenEnginePath(const char* engine_path, int flags, int mode) {
  char path[4096];
  if (!NativePath(engine_path, path, sizeof path)) return -1;
  int fd;
  do fd = open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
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
  out->path = p;
  return true;
}

namespace {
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
      if (*p == '\0' && !visit(context, static_cast<uint32_t>(number))) {
        close(fd);
        return;
      }
    }
  }
  close(fd);
}
}  // namespace platform::signal_safe
