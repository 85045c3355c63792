// Ogg Vorbis through vorbisfile, read over an engine stream.
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <mutex>

#include "engine/core/sound/sound_decoder.h"

class cOggDecoder : public cSoundDecoder {
 public:
  // Takes ownership of `source`, which OpenOggDecoder has found to hold Ogg Vorbis.
  explicit cOggDecoder(cStream* source);
  ~cOggDecoder() override;

  bool IsBusy() override { return m_busy; }
  float GetDuration() override;
  float GetPosition() override;
  uint32_t GetLength() override;
  const WAVEFORMATEX* GetFormat() override { return &m_format; }
  void SeekSource(uint32_t offset) override;
  uint32_t Read(SoundReadState& state, void* destination, uint32_t bytes) override;

 private:
  // Moves the vorbis file to `frame` unless it is there already; false when it cannot.
  bool SeekTo(int64_t frame);

  cStream* m_source;
  OggVorbis_File m_vorbis{};
  bool m_open = false;
  std::mutex m_read_mutex;  // a second read waits until the first has finished
  std::atomic<bool> m_busy{false};
  WAVEFORMATEX m_format{};
};
