#include "engine/core/sound/ogg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/stream.h"

namespace {
// Holes (lost pages) are skipped; this many in a row count as a broken stream.
constexpr int kMaxHolesInARow = 64;

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  const uint64_t bytes = std::min<uint64_t>(uint64_t{size} * count, 0x7FFFFFFFu);
  return static_cast<cStream*>(source)->Read(buffer, static_cast<uint32_t>(bytes));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  const int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
  static_cast<cStream*>(source)->Seek(static_cast<int32_t>(offset), origin);
  return 0;  // the library only distinguishes success from -1
}

int CloseCallback(void*) { return 0; }  // the decoder owns the stream

long TellCallback(void* source) { return static_cast<long>(static_cast<cStream*>(source)->Seek(0, 1)); }

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
}  // namespace

cSoundDecoder* OpenOggDecoder(cStream* stream) {
  if (!stream) return nullptr;
  const uint32_t position = stream->Seek(0, 1);
  OggVorbis_File probe{};
  if (ov_open_callbacks(stream, &probe, nullptr, 0, kCallbacks) < 0) return nullptr;
  stream->Seek(static_cast<int32_t>(position), 0);
  ov_clear(&probe);
  return new cOggDecoder(stream);
}

cOggDecoder::cOggDecoder(cStream* source) : m_source(source) {
  m_data_start = 0;
  m_open = ov_open_callbacks(source, &m_vorbis, nullptr, 0, kCallbacks) >= 0;
  const vorbis_info* info = m_open ? ov_info(&m_vorbis, -1) : nullptr;
  if (!info) {
    LOG_WARNING("Ogg Vorbis sound could not be opened: it plays nothing");
    return;
  }
  m_format.wFormatTag = WAVE_FORMAT_PCM;
  m_format.nChannels = static_cast<WORD>(std::clamp(info->channels, 0, 0xFFFF));
  m_format.nSamplesPerSec = static_cast<DWORD>(std::max(info->rate, 0L));
  m_format.wBitsPerSample = 16;
  m_format.nBlockAlign = static_cast<WORD>(m_format.nChannels * 2);
  m_format.nAvgBytesPerSec = m_format.nSamplesPerSec * m_format.nBlockAlign;
  m_format.cbSize = 0;
}

cOggDecoder::~cOggDecoder() {
  if (m_open) ov_clear(&m_vorbis);
  delete m_source;
}

float cOggDecoder::GetDuration() {
  std::lock_guard<std::mutex> lock(m_read_mutex);
  const double t = m_open ? ov_time_total(&m_vorbis, -1) : 0.0;
  return t > 0 ? static_cast<float>(t) : 0.0f;
}

float cOggDecoder::GetPosition() {
  std::lock_guard<std::mutex> lock(m_read_mutex);
  // After a failed seek the library has no position (-1), and ov_time_tell then reads
  // outside its link tables.
  if (!m_open || ov_pcm_tell(&m_vorbis) < 0) return 0.0f;
  const double t = ov_time_tell(&m_vorbis);
  return t > 0 ? static_cast<float>(t) : 0.0f;
}

uint32_t cOggDecoder::GetLength() {
  std::lock_guard<std::mutex> lock(m_read_mutex);
  const ogg_int64_t frames = m_open ? ov_pcm_total(&m_vorbis, -1) : 0;
  if (frames <= 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(frames) * m_format.nBlockAlign, 0xFFFFFFFFu));
}

void cOggDecoder::SeekSource(uint32_t offset) { m_source->Seek(static_cast<int32_t>(offset), 0); }

void cOggDecoder::Reopen() {
  if (m_open) ov_clear(&m_vorbis);
  m_vorbis = OggVorbis_File{};
  m_source->Seek(0, 0);
  m_open = ov_open_callbacks(m_source, &m_vorbis, nullptr, 0, kCallbacks) >= 0;
  m_damaged = false;
}

bool cOggDecoder::SeekTo(int64_t frame) {
  if (m_damaged) Reopen();
  if (!m_open) return false;
  if (ov_pcm_tell(&m_vorbis) == frame) return true;
  if (ov_pcm_seek(&m_vorbis, frame) == 0) return true;
  m_damaged = true;
  return false;
}

uint32_t cOggDecoder::Read(SoundReadState& state, void* destination, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(m_read_mutex);
  m_busy = true;
  auto* out = static_cast<char*>(destination);
  uint32_t total = 0;
  if (!m_open) {
    state.at_end = true;
  } else {
    bool from_start = false;  // nothing came since the last rewind
    bool usable = SeekTo(state.position);
    int holes = 0;
    while (total < bytes) {
      int bitstream = 0;
      long got = 0;
      if (usable && !state.at_end)
        got = ov_read(&m_vorbis, out + total, static_cast<int>(std::min<uint32_t>(bytes - total, INT_MAX)), 0, 2, 1,
                      &bitstream);
      if (got == OV_HOLE && ++holes < kMaxHolesInARow) continue;
      if (got < 0) m_damaged = true;
      if (got <= 0) {
        // The end of the data, or an error taken as the end: loop unless a pass from the
        // start has just delivered nothing.
        if (!state.loop || from_start) {
          state.at_end = true;
          break;
        }
        Rewind(state);
        usable = SeekTo(0);
        from_start = true;
        holes = 0;
        continue;
      }
      holes = 0;
      from_start = false;
      total += static_cast<uint32_t>(got);
    }
    const ogg_int64_t tell = ov_pcm_tell(&m_vorbis);
    if (tell >= 0) state.position = tell;
  }
  m_busy = false;
  return total;
}
