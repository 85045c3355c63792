// Little-endian byte building for test fixtures of the engine's binary formats, and
// whole-file read/write helpers. Independent of the engine's own stream code on purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

// Builds a binary fixture in memory by appending to one byte string. The wider integers and floats
// all go through U8 lowest byte first, so the result doesn't depend on the host's byte order. The
// append calls return the writer and can be chained, while PatchU32 overwrites bytes already
// there, for a size known only later. GetU32 reads such a value back.
class ByteWriter {
 public:
  ByteWriter& U8(uint8_t v) {
    m_bytes.push_back(static_cast<char>(v));
    return *this;
  }
  ByteWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  ByteWriter& F32(float v) {
    uint32_t bits;
    // Copies the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is stored as 00 00 80
    // 3F.
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  ByteWriter& Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  // u32 length, then the bytes.
  ByteWriter& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    return Raw(s);
  }
  // u8 length, then the bytes.
  ByteWriter& ShortStr(const std::string& s) {
    // One byte holds the length, so s must be at most 255 bytes long for the prefix to match.
    U8(static_cast<uint8_t>(s.size()));
    return Raw(s);
  }
  void PatchU32(size_t offset, uint32_t v) {
    // Never grows the string: all four bytes from offset on must have been appended before.
    for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<char>(v >> (8 * i));
  }

  size_t size() const { return m_bytes.size(); }
  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

inline uint32_t GetU32(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  // The cast to unsigned keeps a byte of 0x80 or more from sign-extending over the higher bytes.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
