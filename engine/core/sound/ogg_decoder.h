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
  // A vorbis file that has reported a damaged stream is opened afresh first.
  bool SeekTo(int64_t frame);
  // ov_clear and a new ov_open_callbacks from the source's start: the library state after
  // a failed seek or a read error is not safe to seek or read in (some damaged setup
  // headers crash the next ov_read), a freshly opened one is.
  void Reopen();

  cStream* m_source;
  OggVorbis_File m_vorbis{};
  bool m_open = false;
  bool m_damaged = false;  // the library reported an error; reopen before the next seek
  std::mutex m_read_mutex;  // a second read waits until the first has finished
  std::atomic<bool> m_busy{false};
  WAVEFORMATEX m_format{};
};
