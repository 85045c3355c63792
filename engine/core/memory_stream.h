// A stream over a heap buffer that is always exactly as large as the data.
#pragma once

#include <cstdint>

#include "engine/core/stream.h"

class cMemoryStream : public cStream {
 public:
  cMemoryStream();
  // The whole of source (rewound first), position 0; source is left at its end.
  explicit cMemoryStream(cStream& source);
  explicit cMemoryStream(cMemoryStream& source) : cMemoryStream(static_cast<cStream&>(source)) {}
  ~cMemoryStream() override;

  bool IsEOF() override;
  uint32_t GetSize() override;
  // Exactly size bytes (0 frees the buffer); the position is held to the new size.
  void SetSize(uint32_t size) override;
  uint32_t Read(void* buffer, uint32_t count) override;
  // Grows the stream when the data runs past its end.
  uint32_t Write(const void* data, uint32_t count) override;
  // Positions are held to 0..size.
  uint32_t Seek(int32_t offset, int origin) override;
  // Reads straight into the buffer; only the bytes actually delivered count as data.
  void CopyFrom(cStream& source, uint32_t count) override;

  // Replaces the contents with the whole of source, as the constructor does.
  void LoadFrom(cStream& source);

  uint8_t* buffer = nullptr;
  uint32_t position = 0;
  uint32_t size = 0;

 private:
  bool Resize(uint32_t new_size);
};

// The shared clamped seek of the window-like streams (memory and sub-streams).
uint32_t ClampedSeek(uint32_t position, uint32_t size, int32_t offset, int origin);
