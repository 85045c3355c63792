/*
 * Implements Windows-style file, search and directory calls on POSIX. Names given by the caller
 * pass through ResolvePath, which turns backslashes into slashes and finds existing entries
 * regardless of ASCII case. CreateFileA and FindFirstFileA wrap their state in a kernel object
 * behind a handle, and the later calls get it back with HandleAs. Failures are reported by the
 * return value together with SetLastError. File positions and search cursors are plain fields
 * without a lock, so threads that share a handle must take turns.
 */
#include "platform/win32_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/internal/errno_errors.h"
#include "platform/internal/kernel_objects.h"
#include "platform/internal/listing_order.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace {
// Independent of the locale: bytes outside a to z, including those of UTF-8 sequences, pass
// unchanged, so accented letters compare by exact bytes.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// An empty directory means a relative path and adds no slash, and a root or trailing slash is not
// doubled: "" and "a" give "a", "/" and "a" give "/a".
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is missing still counts as
  // existing.
  return lstat(path.c_str(), &st) == 0;
}

// The names in a directory, "." and ".." excluded; empty when it cannot be read.
std::vector<std::string> ReadNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.push_back(e->d_name);
  }
  closedir(d);
  // readdir returns names in no fixed order. Sorting makes listings repeatable and lets
  // ResolvePath pick the same entry each time when several differ only in case.
  std::sort(names.begin(), names.end(), platform::ListingOrderLess);
  return names;
}

// Last error for a failed POSIX call on path; a missing parent is "path not found".
void SetErrorFromErrno(int err, const std::string& path) {
  // The error number comes in as a value because the stat below may change errno. Calls that work
  // on a handle pass an empty path, which skips the parent test.
  DWORD code = platform::Win32ErrorFromErrno(err);
  if (err == ENOENT) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st;
      std::string parent = path.substr(0, slash);
      // For "save/a.dat" with no directory "save" this reports the path, not the file, as missing.
      if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) code = ERROR_PATH_NOT_FOUND;
    }
  }
  SetLastError(code);
}

FILETIME ToFileTime(const struct timespec& t) {
  // 100-nanosecond intervals since 1601-01-01.
  const uint64_t kEpochDelta = 116444736000000000ull;
  // One second and 500 ns after the Unix epoch gives 116444736000000000 + 10000000 + 5. Times
  // before 1970 work as well: the unsigned product wraps and the sum wraps back.
  uint64_t v = kEpochDelta + static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(st.st_mode)) return FILE_ATTRIBUTE_NORMAL;
  // Pipes, sockets and device nodes all land here. The callers fill st with stat, so a link is
  // judged by its target.
  return FILE_ATTRIBUTE_DEVICE;
}

// State behind a file handle. The object owns the descriptor and closes it when it is deleted.
struct FileObject : platform::KernelObject {
  int fd = -1;
  // The file pointer is kept here and every read and write says where it goes: a seek is
  // then no system call, and reading an entry of a pack costs one call, not two.
  int64_t position = 0;
  // The access the caller asked for, which can be narrower than the descriptor's: CREATE_ALWAYS
  // with read access alone opens read-write in order to truncate, yet WriteFile must still refuse.
  bool can_read = false;
  bool can_write = false;
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};

struct FindEntry {
  std::string name;
  // st holds data only when this is true; a link without a target, for example, is listed without
  // it.
  bool have_stat = false;
  struct stat st;
};

// A snapshot taken by FindFirstFileA: entries created or removed later do not affect the search.
// next is the index FindNextFileA will return.
struct FindObject : platform::KernelObject {
  std::vector<FindEntry> entries;
  size_t next = 0;
};

FileObject* FileFromHandle(HANDLE h) {
  FileObject* f = platform::HandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// Windows wildcard match, case-insensitive: '*' any run, '?' any one character.
bool WildMatch(const char* p, const char* s) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      // A star at the end of the pattern accepts whatever is left, including nothing.
      if (!*p) return true;
      // Tries the rest of the pattern at each remaining position. For "*.dat" and "a.b.dat" the
      // first dot fails on 'b' and the second one matches. The empty remainder need not be tried,
      // as the pattern still wants a character here.
      for (; *s; ++s)
        if (WildMatch(p, s)) return true;
      return false;
    }
    if (!*s) return false;
    if (*p != '?' && UpperAscii(*p) != UpperAscii(*s)) return false;
    ++p;
    ++s;
  }
  // The pattern is used up, so the name must be as well; "sav" does not match "save".
  return *s == '\0';
}

// As on Windows, "x.*" also matches "x" without a dot, so "*.*" matches every name.
bool PatternMatches(const std::string& pattern, const std::string& name) {
  if (WildMatch(pattern.c_str(), name.c_str())) return true;
  // "save.*" is retried as "save" for the name "save". Names that contain a dot were settled by
  // the full pattern above.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
    return WildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

void FillFindData(const FindEntry& e, LPWIN32_FIND_DATAA data) {
  std::memset(data, 0, sizeof *data);
  // At most MAX_PATH - 1 bytes are copied, so the zeroing above leaves a terminator; longer names
  // are cut.
  size_t n = std::min(e.name.size(), static_cast<size_t>(MAX_PATH - 1));
  std::memcpy(data->cFileName, e.name.data(), n);
  if (e.have_stat) {
    data->dwFileAttributes = AttributesOf(e.st);
    uint64_t size = S_ISDIR(e.st.st_mode) ? 0 : static_cast<uint64_t>(e.st.st_size);
    data->nFileSizeLow = static_cast<DWORD>(size);
    // A size of 0x140000000 bytes is split into high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->ftLastWriteTime = ToFileTime(e.st.st_mtim);
    data->ftLastAccessTime = ToFileTime(e.st.st_atim);
    // st_ctim is the time of the last inode change, so a change of permissions moves this value
    // too.
    data->ftCreationTime = ToFileTime(e.st.st_ctim);
  } else {
    // Without stat data the entry keeps zero size and times and is presented as a normal file.
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
}

// The result is not empty, so it can be opened as it is: "save/a.dat" gives "save", "a.dat" gives
// "." and "/a" gives "/".
std::string DirectoryOf(const std::string& posix) {
  size_t slash = posix.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return posix.substr(0, slash);
}

// Makes a rename durable: the directory entry itself is flushed.
void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures stay silent: the rename has already happened, and MoveFileExA still reports success.
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
}  // namespace

namespace platform {
bool ListingOrderLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII. Folding to upper case puts '_'
    // after the letters.
    unsigned char ca = static_cast<unsigned char>(UpperAscii(a[i]));
    unsigned char cb = static_cast<unsigned char>(UpperAscii(b[i]));
    if (ca != cb) return ca < cb;
  }
  // When one name is the beginning of the other, the shorter comes first: "save" before "save1".
  if (a.size() != b.size()) return a.size() < b.size();
  // Names equal except for case are ordered by their bytes, "A" before "a", so distinct names do
  // not tie and the sort has one result.
  return a < b;
}

// Rebuilds the path one component at a time, using the spelling found on disk. With "data/maps" on
// disk, DATA\Maps\new.map becomes "data/maps/new.map", the last part kept as given if it does not
// exist. The result is empty just for a null or empty path, which callers use as their error test.
std::string ResolvePath(const char* path) {
  if (!path) return std::string();
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.empty()) return s;

  // Starting from "/" or from nothing is what keeps an absolute path absolute and a relative one
  // relative.
  std::string current = s[0] == '/' ? "/" : "";
  bool searching = true;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t end = s.find('/', pos);
    if (end == std::string::npos) end = s.size();
    std::string component = s.substr(pos, end - pos);
    pos = end + 1;
    // Skips the empty pieces that leading, doubled and trailing slashes produce.
    if (component.empty()) continue;
    std::string exact = Join(current, component);
    // The exact spelling is tried before the directory is read: it is cheaper, and it wins over
    // another entry that differs only in case.
    if (!searching || component == "." || component == ".." || Exists(exact)) {
      current = exact;
      continue;
    }
    std::string found;
    for (const std::string& name : ReadNames(current))
      if (EqualNoCase(name, component)) {
        found = name;
        break;
      }
    if (found.empty()) {
      // Nothing deeper can exist: the rest is kept as given.
      searching = false;
      current = exact;
    } else {
      current = Join(current, found);
    }
  }
  // The loop drops a trailing slash; putting it back keeps the demand that the name be a
  // directory.
  if (s.back() == '/' && !current.empty() && current.back() != '/') current += '/';
  return current;
}

// Changes separators and nothing else, so the case stays as in the given path.
std::string EnginePath(const std::string& posix_path) {
  std::string s = posix_path;
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}
}  // namespace platform

HANDLE CreateFileA(LPCSTR file_name, DWORD desired_access, DWORD /*share_mode*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD creation_disposition, DWORD /*flags_and_attributes*/, HANDLE /*template_file*/) {
  if (!file_name || !*file_name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Asking for neither access still gives a handle; ReadFile and WriteFile refuse it, but
  // GetFileSize and SetFilePointer work.
  const bool want_read = (desired_access & (GENERIC_READ | GENERIC_ALL)) != 0;
  const bool want_write = (desired_access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  int flags = O_CLOEXEC;
  bool truncate = false;
  switch (creation_disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      // Truncation is put off until the opened descriptor has proved to be a regular file, which
      // is why O_TRUNC is not used.
      truncate = true;
      break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!want_write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      truncate = true;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Truncation needs a writable descriptor even when the caller only asked to read.
  flags |= (want_write || truncate) ? (want_read ? O_RDWR : O_WRONLY) : O_RDONLY;

  const std::string path = platform::ResolvePath(file_name);
  // Only regular files open. Opening a pipe waits for its other end, a device may do
  // anything: they are refused, and the open itself never waits, should the entry
  // change between the test and the open.
  struct stat before;
  // Remembered from before the open, because O_CREAT hides whether the file was already there; the
  // last error at the end depends on it.
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed && !S_ISREG(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd;
  do {
    fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else if (errno == ENXIO) SetLastError(ERROR_ACCESS_DENIED);  // a pipe or socket after all
    else SetErrorFromErrno(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // Repeats the file type test on what was really opened, then clears O_NONBLOCK, which was wanted
  // for the open alone.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    // Saved because close may overwrite errno.
    int err = errno;
    close(fd);
    SetErrorFromErrno(err, path);
    return INVALID_HANDLE_VALUE;
  }
  // From here on the object owns the descriptor.
  FileObject* f = new FileObject;
  f->fd = fd;
  f->can_read = want_read;
  f->can_write = want_write;
  // Windows reports an existing file that "always" dispositions opened or replaced.
  const bool always = creation_disposition == CREATE_ALWAYS || creation_disposition == OPEN_ALWAYS;
  // A valid handle can come with ERROR_ALREADY_EXISTS, so success must be judged by the handle and
  // not by the last error.
  SetLastError(always && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return platform::HandleFromObject(f);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read, LPOVERLAPPED overlapped) {
  // Cleared first, so the early failures below report 0 bytes.
  if (bytes_read) *bytes_read = 0;
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (overlapped || (!buffer && bytes_to_read)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->can_read) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  char* out = static_cast<char*>(buffer);
  while (total < bytes_to_read) {
    // Continues after a short read until the request is met or the file ends. With position 100, a
    // request for 50 and a file of 120 bytes, the call succeeds with 20 and leaves the position at
    // 120.
    ssize_t n = pread(f->fd, out + total, bytes_to_read - total, static_cast<off_t>(f->position + total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetErrorFromErrno(errno, std::string());
      // The bytes that arrived before the error still count: position and bytes_read both include
      // them.
      f->position += total;
      if (bytes_read) *bytes_read = total;
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with what was read
    total += static_cast<DWORD>(n);
  }
  f->position += total;
  if (bytes_read) *bytes_read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written, LPOVERLAPPED overlapped) {
  if (bytes_written) *bytes_written = 0;
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (overlapped || (!buffer && bytes_to_write)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  const char* in = static_cast<const char*>(buffer);
  while (total < bytes_to_write) {
    // The position may lie beyond the end of the file; the gap then reads as zeros.
    ssize_t n = pwrite(f->fd, in + total, bytes_to_write - total, static_cast<off_t>(f->position + total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 makes no progress and sets no errno, so it is reported as a full
      // disk instead of being retried forever.
      SetErrorFromErrno(n < 0 ? errno : ENOSPC, std::string());
      f->position += total;
      if (bytes_written) *bytes_written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  f->position += total;
  if (bytes_written) *bytes_written = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distance_high, DWORD move_method) {
  FileObject* f = FileFromHandle(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With a high part the low part is taken as unsigned, so its top bit does not spread: high 1 and
  // low 0x10 make 0x100000010. Without one the 32-bit distance keeps its sign.
  int64_t offset = distance_high
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                              static_cast<uint32_t>(distance))
                       : static_cast<int64_t>(distance);
  int64_t base;
  switch (move_method) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = f->position; break;
    case FILE_END: {
      struct stat st;
      // -1 marks the failure; nothing between here and the test below may change errno.
      base = fstat(f->fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
      break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetErrorFromErrno(errno, std::string());
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + offset;
  // The failures up to here leave the old position in place.
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (target > std::numeric_limits<off_t>::max()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // No system call is made, and a position past the end is allowed; the file grows at the next
  // write or SetEndOfFile.
  f->position = target;
  if (distance_high) *distance_high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so callers need a cleared
  // last error to tell them apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

BOOL SetEndOfFile(HANDLE file) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Cuts the file at the current position, or extends it with zeros when the position lies past
  // the end.
  if (ftruncate(f->fd, static_cast<off_t>(f->position)) != 0) {
    SetErrorFromErrno(errno, std::string());
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
  FileObject* f = FileFromHandle(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetErrorFromErrno(errno, std::string());
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size_high) *size_high = static_cast<DWORD>(size >> 32);
  // As in SetFilePointer, the low half alone may look like the failure value, so the last error is
  // cleared.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  // WriteFile keeps no buffer of its own, so fsync on the descriptor covers what was written
  // through the handle.
  if (fsync(f->fd) != 0) {
    SetErrorFromErrno(errno, std::string());
    return FALSE;
  }
  return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string engine(pattern);
  std::replace(engine.begin(), engine.end(), '\\', '/');
  size_t slash = engine.find_last_of('/');
  std::string dir_part = slash == std::string::npos ? std::string() : engine.substr(0, slash + 1);
  std::string name_part = slash == std::string::npos ? engine : engine.substr(slash + 1);

  FindObject* find = new FindObject;
  // Wildcards count in the last component alone; in a directory part they are ordinary characters.
  const bool wild = name_part.find_first_of("*?") != std::string::npos;
  if (!wild) {
    // A plain name lists the entry itself, spelt as the file system spells it.
    std::string resolved = platform::ResolvePath(engine.c_str());
    while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    FindEntry e;
    if (!name_part.empty() && stat(resolved.c_str(), &e.st) == 0) {
      e.have_stat = true;
      size_t s = resolved.find_last_of('/');
      e.name = s == std::string::npos ? resolved : resolved.substr(s + 1);
      find->entries.push_back(e);
    } else {
      // Reached with stat's errno, or with ENOENT when the pattern ended in a slash and stat was
      // not called.
      SetErrorFromErrno(name_part.empty() ? ENOENT : errno, resolved);
    }
  } else {
    std::string dir = dir_part.empty() ? std::string(".") : platform::ResolvePath(dir_part.c_str());
    struct stat dir_st;
    if (stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
    } else {
      std::vector<std::string> names = ReadNames(dir);
      // ReadNames leaves these two out. They go in front but still have to match, so "*" lists
      // them and "*.map" does not.
      names.insert(names.begin(), {".", ".."});
      for (const std::string& name : names) {
        if (!PatternMatches(name_part, name)) continue;
        FindEntry e;
        e.name = name;
        // An entry that cannot be examined is still listed, with have_stat false.
        e.have_stat = stat(Join(dir, name).c_str(), &e.st) == 0;
        find->entries.push_back(e);
      }
      if (find->entries.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
    }
  }
  // Whichever branch came up empty has already set the last error.
  if (find->entries.empty()) {
    delete find;
    return INVALID_HANDLE_VALUE;
  }
  FillFindData(find->entries[0], data);
  // Entry 0 has just been delivered, so FindNextFileA continues with entry 1.
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return platform::HandleFromObject(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  FindObject* find = platform::HandleAs<FindObject>(handle);
  if (!find || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The cursor stays at the end, so further calls give the same answer.
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  FillFindData(find->entries[find->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  FindObject* find = platform::HandleAs<FindObject>(handle);
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Frees the whole snapshot; the handle must not be used afterwards.
  delete find;
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD buffer_length, LPSTR buffer) {
  std::vector<char> cwd(4096);
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) {
      SetErrorFromErrno(errno, std::string());
      return 0;
    }
    // ERANGE means the path did not fit, so the buffer doubles from 4096 until it does.
    cwd.resize(cwd.size() * 2);
  }
  std::string engine = platform::EnginePath(cwd.data());
  // Too small (the terminator counts): the size needed, terminator included.
  if (engine.size() + 1 > buffer_length || !buffer) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    // For "/home" a buffer of 5 returns 6, the size needed, while a buffer of 6 returns 5, the
    // length without the terminator. A result below buffer_length therefore means success, except
    // for 0.
    return static_cast<DWORD>(engine.size() + 1);
  }
  std::memcpy(buffer, engine.c_str(), engine.size() + 1);
  return static_cast<DWORD>(engine.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  std::string resolved = platform::ResolvePath(path);
  // A null path also ends up here, since ResolvePath turns it into an empty string. The change
  // applies to the whole process and to relative paths used later.
  if (resolved.empty() || chdir(resolved.c_str()) != 0) {
    SetErrorFromErrno(resolved.empty() ? ENOENT : errno, resolved);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES /*security*/) {
  std::string resolved = platform::ResolvePath(path);
  if (resolved.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Creates the last component only; a missing parent is an error. An entry that differs just in
  // case was already found by ResolvePath, so asking for "SAVE" next to "save" reports that it
  // exists.
  if (mkdir(resolved.c_str(), 0777) != 0) {
    if (errno == EEXIST) SetLastError(ERROR_ALREADY_EXISTS);
    else if (errno == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
    else SetErrorFromErrno(errno, resolved);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
  std::string resolved = platform::ResolvePath(path);
  struct stat st;
  // Directories are refused before unlink is tried. lstat looks at the link itself, so a symbolic
  // link to a directory can be deleted.
  if (!resolved.empty() && lstat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (resolved.empty() || unlink(resolved.c_str()) != 0) {
    SetErrorFromErrno(resolved.empty() ? ENOENT : errno, resolved);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags) {
  std::string from = platform::ResolvePath(existing);
  // An existing target is found regardless of case, so moving to "SAVE.DAT" over "save.dat"
  // replaces that file and keeps its spelling.
  std::string to = platform::ResolvePath(new_name);
  if (from.empty() || to.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // rename would replace an existing file without a word, so the missing flag has to be checked
  // here.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && Exists(to)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // rename does not cross file systems; such a move fails, and nothing is copied instead.
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetErrorFromErrno(errno, from);
    return FALSE;
  }
  // Flushes the target's directory entry, not the file's data; a caller who needs the contents on
  // disk calls FlushFileBuffers before the move.
  if (flags & MOVEFILE_WRITE_THROUGH) SyncDirectory(DirectoryOf(to));
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  std::string resolved = platform::ResolvePath(path);
  struct stat st;
  // stat follows links, so a link whose target is missing fails here although DeleteFileA can
  // still remove it.
  if (resolved.empty() || stat(resolved.c_str(), &st) != 0) {
    SetErrorFromErrno(resolved.empty() ? ENOENT : errno, resolved);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}
