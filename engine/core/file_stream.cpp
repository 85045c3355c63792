/*
 * Wraps Win32 file calls in a stream and adds a stream that replaces a file only as a whole. A
 * file that fails to open is dropped by its holder, so an empty pointer is the one sign of "not
 * open", and the stream methods test it before touching the system handle. The replacing stream
 * forwards to an ordinary one over a temporary file and remembers a short write or a wrong size
 * until Commit, which works once and ends the stream.
 */
#include "engine/core/file_stream.h"

#include "engine/core/log.h"
#include "platform/win32_error.h"
#include "platform/win32_file.h"
#include "platform/win32_handle.h"

namespace {
// Code 3 and unknown values fall to OPEN_EXISTING, which creates nothing; CREATE_NEW fails if the
// file already exists.
DWORD CreationCode(int creation) {
  switch (creation) {
    case kFileCreateAlways: return CREATE_ALWAYS;
    case kFileCreateNew: return CREATE_NEW;
    case kFileOpenAlways: return OPEN_ALWAYS;
    default: return OPEN_EXISTING;
  }
}

// The bits add up: kFileReadWrite is 6 = 2 | 4, which yields GENERIC_READ | GENERIC_WRITE.
DWORD AccessCode(int access) {
  DWORD code = 0;
  if (access & kFileExecute) code |= GENERIC_EXECUTE;
  if (access & kFileRead) code |= GENERIC_READ;
  if (access & kFileWrite) code |= GENERIC_WRITE;
  return code;
}

DWORD ShareCode(int share) {
  DWORD code = 0;
  if (share & kFileShareDelete) code |= FILE_SHARE_DELETE;
  if (share & kFileShareRead) code |= FILE_SHARE_READ;
  if (share & kFileShareWrite) code |= FILE_SHARE_WRITE;
  return code;
}
}  // namespace

// ---- cWin32File ----

cWin32File::cWin32File(const std::string& path, int creation, int access, int share) {
  // Set up before the open, so the destructor can delete the lock whether or not the file opened.
  InitializeCriticalSection(&read_lock);
  handle = CreateFileA(path.c_str(), AccessCode(access), ShareCode(share), nullptr, CreationCode(creation),
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Taken before logging, because system calls made there could replace the error code.
    DWORD error = GetLastError();
    LOG_ERROR_AT("sources\\win32\\cWin32File", 21, "Could not open file: %s error: %x", path.c_str(), error);
  }
}

cWin32File::~cWin32File() {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  DeleteCriticalSection(&read_lock);
}

// ---- cFileHandle ----

cFileHandle::cFileHandle(const std::string& path, int creation, int access, int share)
    : file(new cWin32File(path, creation, access, share)) {
  if (file->handle == INVALID_HANDLE_VALUE) file.Reset();
}

cFileHandle::~cFileHandle() = default;

// ---- cFileStream ----

cFileStream::cFileStream(const std::string& path, int creation, int access, int share)
    : m_file(path, creation, access, share) {}

cFileStream::~cFileStream() = default;

bool cFileStream::IsOpen() const { return static_cast<bool>(m_file.file); }

uint32_t cFileStream::GetSize() {
  if (!IsOpen()) return 0;
  DWORD size = GetFileSize(m_file.file->handle, nullptr);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

void cFileStream::SetSize(uint32_t size) {
  if (!IsOpen()) return;
  // Positions up to 4 GiB: the low part alone would be read as a signed offset.
  LONG high = 0;
  if (SetFilePointer(m_file.file->handle, static_cast<LONG>(size), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != ERROR_SUCCESS)
    return;
  // Cuts or extends at the position just set, and leaves the position there: after SetSize(0) the
  // next write starts at byte 0.
  SetEndOfFile(m_file.file->handle);
}

uint32_t cFileStream::Read(void* buffer, uint32_t count) {
  if (!IsOpen()) return 0;
  DWORD got = 0;
  if (!ReadFile(m_file.file->handle, buffer, count, &got, nullptr)) return 0;
  return got;
}

uint32_t cFileStream::Write(const void* data, uint32_t count) {
  if (!IsOpen()) return 0;
  DWORD put = 0;
  WriteFile(m_file.file->handle, data, count, &put, nullptr);
  return put;
}

uint32_t cFileStream::Seek(int32_t offset, int origin) {
  if (!IsOpen()) return 0;
  DWORD method = origin == kSeekBegin ? FILE_BEGIN : origin == kSeekCurrent ? FILE_CURRENT : FILE_END;
  DWORD position = SetFilePointer(m_file.file->handle, offset, nullptr, method);
  // 0xFFFFFFFF can be a real position, so the error code decides. After a refused seek, a move by
  // 0 from the current position reports where the stream still is.
  if (position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
    position = SetFilePointer(m_file.file->handle, 0, nullptr, FILE_CURRENT);
  return position;
}

CRITICAL_SECTION* cFileStream::SharedReadLock() { return IsOpen() ? &m_file.file->read_lock : nullptr; }

bool cFileStream::Flush() { return IsOpen() && FlushFileBuffers(m_file.file->handle); }

void cFileStream::Close() { m_file.file.Release(); }

// ---- cSafeFileStream ----

cSafeFileStream::cSafeFileStream(const std::string& path)
    : m_path(path),
      m_temporary(path + ".tmp"),
      m_stream(std::make_unique<cFileStream>(m_temporary, kFileCreateAlways, kFileReadWrite, kFileShareRead)) {
  // A temporary file that did not open counts as a failed write, so Commit will refuse.
  m_failed = !m_stream->IsOpen();
}

cSafeFileStream::~cSafeFileStream() {
  if (m_stream) {
    // Closed before the delete: the file was opened without delete sharing, so Windows would
    // refuse to delete it while the handle is open.
    m_stream.reset();
    DeleteFileA(m_temporary.c_str());
  }
}

bool cSafeFileStream::IsOpen() const { return m_stream && m_stream->IsOpen(); }

uint32_t cSafeFileStream::GetSize() { return m_stream ? m_stream->GetSize() : 0; }

void cSafeFileStream::SetSize(uint32_t size) {
  if (!m_stream) return;
  m_stream->SetSize(size);
  // The inner SetSize returns nothing, so the size is read back to learn whether it worked.
  if (m_stream->GetSize() != size) m_failed = true;
}

uint32_t cSafeFileStream::Read(void* buffer, uint32_t count) { return m_stream ? m_stream->Read(buffer, count) : 0; }

uint32_t cSafeFileStream::Write(const void* data, uint32_t count) {
  if (!m_stream) return 0;
  uint32_t put = m_stream->Write(data, count);
  if (put != count) m_failed = true;
  return put;
}

uint32_t cSafeFileStream::Seek(int32_t offset, int origin) { return m_stream ? m_stream->Seek(offset, origin) : 0; }

bool cSafeFileStream::Commit() {
  if (!m_stream) return false;
  // Flushed before the rename, so the new contents reach the disk before they take over the real
  // name. An earlier failure skips the flush.
  bool ok = !m_failed && m_stream->Flush();
  // The open handle would block the rename; it also makes a second Commit return false.
  m_stream.reset();
  if (ok) ok = MoveFileExA(m_temporary.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    // Saved before DeleteFileA, which may set its own error code.
    DWORD error = GetLastError();
    DeleteFileA(m_temporary.c_str());
    LOG_ERROR("Could not write file: %s error: %x", m_path.c_str(), error);
  }
  return ok;
}
