// RIFF WAVE files with PCM data.
#pragma once

#include <vector>

#include "engine/core/sound/sound_decoder.h"
#include "engine/core/sub_stream.h"

// One chunk header of a RIFF file; ids are four characters read as a little-endian uint32.
struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t form_type = 0;    // the first 4 bytes of the chunk's data
  uint32_t data_offset = 0;  // position of the chunk's data in the stream
  uint32_t flags = 0;
};

class cWavDecoder : public cSoundDecoder {
 public:
  // Takes ownership of `source`, whose wave header must be valid (OpenWavDecoder checks it).
  explicit cWavDecoder(cStream* source);
  ~cWavDecoder() override;

  float GetDuration() override;
  float GetPosition() override;
  uint32_t GetLength() override { return m_data_length; }
  const WAVEFORMATEX* GetFormat() override { return reinterpret_cast<const WAVEFORMATEX*>(m_format.data()); }
  void SeekSource(uint32_t offset) override;
  uint32_t Read(SoundReadState& state, void* destination, uint32_t bytes) override;

 private:
  cStream* m_source;
  cSubStream m_window;
  std::vector<uint8_t> m_format;  // WAVEFORMATEX (18 bytes) and its extra bytes
  uint32_t m_data_length = 0;
};
