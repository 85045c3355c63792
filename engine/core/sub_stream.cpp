/*
 * Maps a window's own position onto the source. Seek moves only m_position; the source is
 * repositioned in Read, which clips the count to the window and advances by the bytes delivered.
 */
#include "engine/core/sub_stream.h"

#include <algorithm>

#include "engine/core/memory_stream.h"

cSubStream::cSubStream(cStream* source, uint32_t offset, uint32_t size)
    : m_source(source), m_offset(offset), m_size(size) {}

bool cSubStream::IsEOF() { return m_position == m_size; }

uint32_t cSubStream::GetSize() { return m_size; }

void cSubStream::SetSize(uint32_t) {}

uint32_t cSubStream::Read(void* buffer, uint32_t count) {
  // The inner min keeps the subtraction from wrapping if the position lies past the end.
  uint32_t n = std::min(count, m_size - std::min(m_position, m_size));
  if (n == 0 || !m_source) return 0;
  StreamReadGuard guard(*m_source);
  uint64_t at = static_cast<uint64_t>(m_offset) + m_position;
  if (at > 0x7FFFFFFFu) return 0;  // beyond what a seek can reach
  if (m_source->Seek(static_cast<int32_t>(at), kSeekBegin) != at) return 0;
  uint32_t got = m_source->Read(buffer, n);
  m_position += got;
  return got;
}

uint32_t cSubStream::Write(const void*, uint32_t) { return 0; }

uint32_t cSubStream::Seek(int32_t offset, int origin) {
  m_position = ClampedSeek(m_position, m_size, offset, origin);
  return m_position;
}

// Passing on the source's lock lets nested windows share one; a critical section may be re-entered
// by its owner.
CRITICAL_SECTION* cSubStream::SharedReadLock() { return m_source ? m_source->SharedReadLock() : nullptr; }
