// The Ogg Vorbis decoder over the engine's stream callbacks, through the sound resource
// as the game loads and plays it.
//
// Every Ogg page carries a CRC, and the library drops a page whose CRC does not match: a
// plain mutation would only ever test damaged pages. So after each mutation the CRCs of
// the pages are made right again, and changed headers and packets reach the decoder.
#include <array>
#include <cstring>

#include "fuzz/sound_fuzz.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {
uint32_t OggCrc(const uint8_t* data, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

// Page: "OggS", version, flags, granule (8), serial (4), sequence (4), CRC (4), segment
// count, lacing values, body.
void FixPageCrcs(uint8_t* data, size_t size) {
  for (size_t at = 0; at + 27 <= size; ++at) {
    if (std::memcmp(data + at, "OggS", 4) != 0) continue;
    const size_t segments = data[at + 26];
    if (at + 27 + segments > size) return;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += data[at + 27 + i];
    if (at + length > size) return;
    std::memset(data + at + 22, 0, 4);
    const uint32_t crc = OggCrc(data + at, length);
    for (int i = 0; i < 4; ++i) data[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    at += length - 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int) {
  size = LLVMFuzzerMutate(data, size, max_size);
  FixPageCrcs(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzSound(data, size);
  return 0;
}
