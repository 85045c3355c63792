// Ogg Vorbis through vorbisfile, read over an engine stream. A chained file comes out in
// its first link's format throughout: a later link with another rate or channel count is
// resampled and its channels mixed or duplicated, so every link plays at its own speed.
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/sound/sound_decoder.h"

class cOggDecoder : public cSoundDecoder {
 public:
  // Takes ownership of `source`, which should hold Ogg Vorbis (else it plays nothing).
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
  friend cSoundDecoder* OpenOggDecoder(cStream* stream);
  // Opens the source without a word when it is no Ogg Vorbis (m_open stays false).
  enum Probing { kProbing };
  cOggDecoder(cStream* source, Probing);
  void WarnIfSilent();

  // Moves the vorbis file to `frame` unless it is there already; false when it cannot.
  // A vorbis file that has reported a damaged stream is opened afresh first.
  bool SeekTo(int64_t frame);
  // ov_clear and a new ov_open_callbacks from the source's start: the library state after
  // a failed seek or a read error is not safe to seek or read in (some damaged setup
  // headers crash the next ov_read), a freshly opened one is.
  void Reopen();

  // One logical stream of a chained file: where it lies in the library's frames (its own
  // rate) and in frames of the first link's format.
  struct Link {
    int64_t source_start;
    int64_t source_frames;
    int64_t start;
    int64_t frames;
    int64_t rate;
    int channels;
  };
  // Fills the link table when some link's format differs from the first link's.
  void ReadLinks();
  // A read while the link table is in use (positions count frames of the first link's
  // format): bytes written from the link holding the state's position, 0 at the end of the
  // data, or a library error.
  long ReadConverted(SoundReadState& state, char* destination, uint32_t bytes);
  // Makes frames [first, last] of the link present in the cache; false (with `error`, 0 at
  // the link's early end) when the library cannot deliver them.
  bool Cache(size_t link, int64_t first, int64_t last, long& error);

  cStream* m_source;
  OggVorbis_File m_vorbis{};
  bool m_open = false;
  bool m_damaged = false;   // the library reported an error; reopen before the next seek
  std::mutex m_read_mutex;  // a second read waits until the first has finished
  std::atomic<bool> m_busy{false};
  WAVEFORMATEX m_format{};

  std::vector<Link> m_links;     // empty while every link has the first link's format
  std::vector<int16_t> m_cache;  // decoded frames of one converted link, interleaved
  size_t m_cache_link = 0;
  int64_t m_cache_first = -1;  // the link's frame at the cache's start; -1 when empty
  int64_t m_cache_frames = 0;
};
