// Streams over files: cWin32File owns a system file handle, cFileHandle shares one
// between holders, cFileStream is the stream over it, and cSafeFileStream writes a file
// so that the previous one stays whole until the new one is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/smart_pointers.h"
#include "engine/core/stream.h"
#include "platform/win32_sync.h"
#include "platform/win32_types.h"

// The engine's open codes (creation, access bits, share bits).
enum FileCreation { kFileCreateAlways = 0, kFileCreateNew = 1, kFileOpenAlways = 2, kFileOpenExisting = 3 };
enum FileAccess { kFileExecute = 1, kFileRead = 2, kFileWrite = 4, kFileReadWrite = 6 };
enum FileShare { kFileShareDelete = 1, kFileShareRead = 2, kFileShareWrite = 4 };

class cWin32File {
 public:
  // Opens the file; a failure is logged and leaves an invalid handle.
  cWin32File(const std::string& path, int creation, int access, int share);
  virtual ~cWin32File();
  cWin32File(const cWin32File&) = delete;
  cWin32File& operator=(const cWin32File&) = delete;

  HANDLE handle;
  // One file position is shared by everything that reads through this handle.
  CRITICAL_SECTION read_lock;
};

class cFileHandle {
 public:
  // A file that fails to open is dropped at once: the handle then holds no file.
  cFileHandle(const std::string& path, int creation, int access, int share);
  virtual ~cFileHandle();

  SmartPtr<cWin32File> file;
};

class cFileStream : public cStream {
 public:
  // A file that cannot be opened gives an inert stream: size 0, reads and writes of 0.
  cFileStream(const std::string& path, int creation, int access, int share);
  ~cFileStream() override;

  uint32_t GetSize() override;
  // Truncates or extends the file to size bytes.
  void SetSize(uint32_t size) override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  // Origin 0 from the start, 1 from the position, any other from the end. A seek that
  // the system refuses (before the start) leaves the position where it was.
  uint32_t Seek(int32_t offset, int origin) override;
  CRITICAL_SECTION* SharedReadLock() override;

  bool IsOpen() const;
  // Pushes written data to the disk.
  bool Flush();
  void Close();

 private:
  cFileHandle m_file;
};

// Writes path through a temporary file beside it ("<path>.tmp"). Commit flushes it and
// renames it over path; without a successful Commit (a failed write, a full disk, a
// crash) the previous file stays as it was and the temporary one is removed.
class cSafeFileStream : public cStream {
 public:
  explicit cSafeFileStream(const std::string& path);
  ~cSafeFileStream() override;

  uint32_t GetSize() override;
  void SetSize(uint32_t size) override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  uint32_t Seek(int32_t offset, int origin) override;

  bool IsOpen() const;
  // True when every write went through and the file now holds exactly what was written.
  bool Commit();

  const std::string& TemporaryPath() const { return m_temporary; }

 private:
  std::string m_path;
  std::string m_temporary;
  std::unique_ptr<cFileStream> m_stream;
  bool m_failed = false;
};
