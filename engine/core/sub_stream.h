// A read-only window of size bytes at offset of another stream (one entry of a pack file).
#pragma once

#include <cstdint>

#include "engine/core/stream.h"

class cSubStream : public cStream {
 public:
  // source is not owned and must outlive the window.
  cSubStream(cStream* source, uint32_t offset, uint32_t size);

  bool IsEOF() override;
  uint32_t GetSize() override;
  void SetSize(uint32_t size) override;  // does nothing
  // Seeks the source before every read, under the source's shared read lock, so
  // windows onto one source may be read alternately, also from two threads.
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;  // writes nothing
  uint32_t Seek(int32_t offset, int origin) override;
  CRITICAL_SECTION* SharedReadLock() override;

 private:
  cStream* m_source;
  uint32_t m_offset;
  uint32_t m_position = 0;
  uint32_t m_size;
};
