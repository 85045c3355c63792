/*
 * Gives the stream base class its defaults and a copy loop built on the virtual calls; BytesLeft
 * bounds partial copies and CountFits.
 */
#include "engine/core/stream.h"

#include <algorithm>
#include <vector>

bool cStream::IsEOF() { return false; }

cStream::~cStream() = default;

CRITICAL_SECTION* cStream::SharedReadLock() { return nullptr; }

void cStream::CopyFrom(cStream& source, uint32_t count) {
  if (count == 0) return;
  uint32_t n;
  if (count == kCopyAll) {
    n = source.GetSize();
    source.Seek(0, kSeekBegin);
  } else {
    n = std::min(count, BytesLeft(source));
  }
  uint32_t chunk = std::min<uint32_t>(n, 0x100000);
  if (chunk == 0) return;
  std::vector<uint8_t> buffer(chunk, 0);
  while (n > 0) {
    uint32_t got = source.Read(buffer.data(), chunk);
    // A source that delivers nothing ends the copy early; without this the loop would never
    // finish.
    if (got == 0) break;
    Write(buffer.data(), got);
    n -= got;
    chunk = std::min(n, chunk);
  }
}

uint32_t BytesLeft(cStream& in) {
  uint32_t size = in.GetSize();
  uint32_t position = in.Seek(0, kSeekCurrent);
  return position < size ? size - position : 0;
}

bool CountFits(cStream& in, uint32_t count, uint32_t element_size) {
  // The product is 64-bit: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and pass.
  return static_cast<uint64_t>(count) * element_size <= BytesLeft(in);
}
