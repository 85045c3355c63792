// Memory streams from and to std::string bytes, for tests of the stream readers.
#pragma once

#include <string>

#include "engine/core/memory_stream.h"

namespace test_support {
// A memory stream holding `bytes`, positioned at its start.
struct BytesStream : cMemoryStream {
  explicit BytesStream(const std::string& bytes) {
    if (!bytes.empty()) Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Seek(0, 0);
  }
};

// All bytes of a stream, read from its start.
inline std::string BytesOf(cStream& stream) {
  std::string bytes(stream.GetSize(), '\0');
  stream.Seek(0, 0);
  if (!bytes.empty()) bytes.resize(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}
}  // namespace test_support
