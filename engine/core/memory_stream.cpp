/*
 * Keeps a stream's bytes in one heap buffer whose length equals the data size, so a write past the
 * end reallocates it. Reading, writing and copying start at the shared position and move it on;
 * Resize changes buffer and size together but leaves the position to its callers.
 */
#include "engine/core/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Computed in 64 bits so that the sum cannot wrap: at position 10 of 20, an offset of -15 gives 0
// and +50 gives 20. An unknown origin leaves the position alone.
uint32_t ClampedSeek(uint32_t position, uint32_t size, int32_t offset, int origin) {
  int64_t target;
  switch (origin) {
    case kSeekBegin: target = offset; break;
    case kSeekCurrent: target = static_cast<int64_t>(position) + offset; break;
    case kSeekEnd: target = static_cast<int64_t>(size) + offset; break;
    default: return position;
  }
  if (target < 0) return 0;
  if (target > size) return size;
  return static_cast<uint32_t>(target);
}

cMemoryStream::cMemoryStream() = default;

cMemoryStream::cMemoryStream(cStream& source) { LoadFrom(source); }

cMemoryStream::~cMemoryStream() { std::free(buffer); }

bool cMemoryStream::Resize(uint32_t new_size) {
  if (new_size == 0) {
    std::free(buffer);
    buffer = nullptr;
    size = 0;
    return true;
  }
  // On failure realloc keeps the old block, so buffer and size still match.
  void* grown = std::realloc(buffer, new_size);
  if (!grown) return false;
  buffer = static_cast<uint8_t*>(grown);
  size = new_size;
  return true;
}

bool cMemoryStream::IsEOF() { return position == size; }

uint32_t cMemoryStream::GetSize() { return size; }

void cMemoryStream::SetSize(uint32_t new_size) {
  if (!Resize(new_size)) return;
  position = std::min(position, size);
}

uint32_t cMemoryStream::Read(void* out, uint32_t count) {
  // The inner min keeps the subtraction from wrapping if position lies past size.
  uint32_t n = std::min(count, size - std::min(position, size));
  if (n == 0) return 0;
  std::memcpy(out, buffer + position, n);
  position += n;
  return n;
}

uint32_t cMemoryStream::Write(const void* data, uint32_t count) {
  if (count == 0) return 0;
  if (count > size - std::min(position, size)) {
    uint64_t end = static_cast<uint64_t>(position) + count;
    if (end > 0xFFFFFFFFu || !Resize(static_cast<uint32_t>(end))) return 0;
  }
  std::memcpy(buffer + position, data, count);
  position += count;
  return count;
}

uint32_t cMemoryStream::Seek(int32_t offset, int origin) {
  position = ClampedSeek(position, size, offset, origin);
  return position;
}

void cMemoryStream::CopyFrom(cStream& source, uint32_t count) {
  if (count == 0 || &source == this) return;
  uint32_t n;
  if (count == kCopyAll) {
    n = source.GetSize();
    source.Seek(0, kSeekBegin);
  } else {
    n = std::min(count, BytesLeft(source));
  }
  if (n == 0) return;
  // Kept for the final Resize, so a short read does not cut older data: with size 50, position 40
  // and 30 bytes wanted, the buffer grows to 70; if 5 arrive, it goes back to 50.
  const uint32_t old_size = size;
  uint64_t end = static_cast<uint64_t>(position) + n;
  if (end > 0xFFFFFFFFu) return;
  if (end > size && !Resize(static_cast<uint32_t>(end))) return;
  uint32_t got = 0;
  while (got < n) {
    uint32_t r = source.Read(buffer + position + got, n - got);
    if (r == 0) break;
    got += r;
  }
  position += got;
  // A short read leaves no unread bytes counted as data.
  Resize(std::max(old_size, position));
}

void cMemoryStream::LoadFrom(cStream& source) {
  // Resize(0) below would destroy the data when the source is this stream.
  if (&source == this) {
    position = 0;
    return;
  }
  position = 0;
  Resize(0);
  CopyFrom(source, kCopyAll);
  position = 0;
}
