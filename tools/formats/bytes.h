// Little-endian byte building shared by the binary format writers of tools/formats.
// Header-only; it needs nothing of the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace formats {

class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    m_data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Bytes& Floats(const float* v, int n) {
    for (int i = 0; i < n; ++i) F32(v[i]);
    return *this;
  }
  Bytes& Raw(const std::string& bytes) {
    m_data += bytes;
    return *this;
  }
  // uint32 length, then the bytes, no terminator.
  Bytes& Str(const std::string& s) { return U32(static_cast<uint32_t>(s.size())).Raw(s); }
  // One byte of length, then the bytes (the caller keeps them under 256).
  Bytes& ShortStr(const std::string& s) { return U8(static_cast<uint8_t>(s.size())).Raw(s); }
  void PatchU32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_data[offset + i] = static_cast<char>(v >> (8 * i));
  }

  size_t size() const { return m_data.size(); }
  const std::string& str() const { return m_data; }

 private:
  std::string m_data;
};

// The engine file header: int32 total size, five magic characters, int32 version. The
// size is patched by FinishFile.
inline void BeginFile(Bytes& out, const char magic[5], int32_t version) {
  out.U32(0).Raw(std::string(magic, 5)).I32(version);
}

// Patches the size field with the bytes written, or with `size_override` when given
// (damaged files for tests).
inline std::string FinishFile(Bytes& out, std::optional<uint32_t> size_override = std::nullopt) {
  out.PatchU32(0, size_override.value_or(static_cast<uint32_t>(out.size())));
  return out.str();
}

}  // namespace formats
