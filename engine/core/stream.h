// The byte stream every reader and writer of the engine works on. Binary data is
// little-endian throughout.
#pragma once

#include <cstdint>

#include "engine/core/no_copy.h"
#include "platform/win32_sync.h"

// Origins of cStream::Seek.
enum SeekOrigin { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// CopyFrom's count for "the whole source, from its start".
constexpr uint32_t kCopyAll = 0xFFFFFFFFu;

class cStream : public NoCopy {
 public:
  virtual bool IsEOF();
  virtual uint32_t GetSize() = 0;
  virtual ~cStream();
  virtual void SetSize(uint32_t size) = 0;
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* data, uint32_t count) = 0;
  // Returns the new position; Seek(0, kSeekCurrent) asks for the position.
  virtual uint32_t Seek(int32_t offset, int origin) = 0;
  // Appends bytes read from source: at most the bytes after its position, or with
  // kCopyAll the whole source from its start.
  virtual void CopyFrom(cStream& source, uint32_t count);
  // The lock that makes "seek, then read" on this stream one step for readers that
  // share it across threads (sub-streams over one pack file); null when the stream
  // is never shared.
  virtual CRITICAL_SECTION* SharedReadLock();
};

// Holds a stream's shared read lock, if it has one, for the extent of a block.
class StreamReadGuard : public NoCopy {
 public:
  explicit StreamReadGuard(cStream& stream) : m_lock(stream.SharedReadLock()) {
    if (m_lock) EnterCriticalSection(m_lock);
  }
  ~StreamReadGuard() {
    if (m_lock) LeaveCriticalSection(m_lock);
  }

 private:
  CRITICAL_SECTION* m_lock;
};

// Bytes between the position and the end. Every count or length read from a stream is
// checked against this before anything is allocated for it.
uint32_t BytesLeft(cStream& in);
// Whether count elements of element_size bytes can still be in the stream.
bool CountFits(cStream& in, uint32_t count, uint32_t element_size);
