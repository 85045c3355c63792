#include "engine/core/sound/wav_decoder.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace {
constexpr uint32_t FourCc(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}
constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kWave = FourCc("WAVE");
constexpr uint32_t kFmt = FourCc("fmt ");
constexpr uint32_t kData = FourCc("data");

bool ReadU32(cStream& s, uint32_t& value) {
  uint8_t b[4];
  if (s.Read(b, 4) != 4) return false;
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

// Fills the record from the 8-byte header at the stream's position; the form type is
// whatever the next 4 bytes hold (0 when the stream ends first).
bool ReadChunkHeader(cStream& s, RiffChunk& chunk) {
  chunk = RiffChunk{};
  if (!ReadU32(s, chunk.id) || !ReadU32(s, chunk.size)) return false;
  chunk.data_offset = s.Seek(0, 1);
  ReadU32(s, chunk.form_type);
  return true;
}

// Walks the chunks below `parent` (or from the stream start) by their sizes, pad byte
// included, until one has the id. Odd sizes and chunks of any length are stepped over.
bool FindChunk(cStream& s, RiffChunk& chunk, const RiffChunk* parent, uint32_t id) {
  const uint64_t end = s.GetSize();
  uint64_t pos = parent ? uint64_t{parent->data_offset} + 4 : 0;  // skip the parent's form type
  while (pos + 8 <= end) {
    s.Seek(static_cast<int32_t>(pos), 0);
    if (!ReadChunkHeader(s, chunk)) return false;
    if (chunk.id == id) {
      s.Seek(static_cast<int32_t>(std::min<uint64_t>(pos + 12, end)), 0);
      return true;
    }
    pos += 8 + uint64_t{chunk.size} + (chunk.size & 1);
  }
  return false;
}

struct WaveHeader {
  RiffChunk riff;
  RiffChunk fmt;
  uint8_t fields[16] = {};  // tag, channels, rate, bytes per second, block, bits
  uint16_t extra_size = 0;
};

bool ReadWaveHeader(cStream& s, WaveHeader& h) {
  s.Seek(0, 0);
  if (!ReadChunkHeader(s, h.riff) || h.riff.id != kRiff || h.riff.form_type != kWave) return false;
  if (!FindChunk(s, h.fmt, &h.riff, kFmt) || h.fmt.size < 16) return false;
  s.Seek(static_cast<int32_t>(h.fmt.data_offset), 0);
  if (s.Read(h.fields, 16) != 16) return false;
  const uint16_t tag = uint16_t(h.fields[0] | h.fields[1] << 8);
  h.extra_size = 0;
  if (tag != WAVE_FORMAT_PCM) {
    uint8_t b[2];
    if (s.Read(b, 2) != 2) return false;
    h.extra_size = uint16_t(b[0] | b[1] << 8);
    // The extra bytes must lie inside the chunk and the stream.
    const uint64_t extra_end = uint64_t{h.fmt.data_offset} + 18 + h.extra_size;
    if (h.fmt.size < 18u + h.extra_size || extra_end > s.GetSize()) return false;
  }
  return true;
}
}  // namespace

cSoundDecoder* OpenWavDecoder(cStream* stream) {
  if (!stream) return nullptr;
  const uint32_t position = stream->Seek(0, 1);
  const uint32_t size = stream->GetSize();
  cSubStream window(stream, position, size - std::min(position, size));
  WaveHeader header;
  const bool valid = ReadWaveHeader(window, header);
  stream->Seek(static_cast<int32_t>(position), 0);
  return valid ? new cWavDecoder(stream) : nullptr;
}

cWavDecoder::cWavDecoder(cStream* source)
    : m_source(source),
      m_window(source, source->Seek(0, 1), source->GetSize() - std::min(source->Seek(0, 1), source->GetSize())) {
  WaveHeader header;
  ReadWaveHeader(m_window, header);
  m_format.assign(sizeof(WAVEFORMATEX) + header.extra_size, 0);
  std::memcpy(m_format.data(), header.fields, 16);
  std::memcpy(m_format.data() + 16, &header.extra_size, 2);
  if (header.extra_size) {
    m_window.Seek(static_cast<int32_t>(header.fmt.data_offset + 18), 0);
    m_window.Read(m_format.data() + sizeof(WAVEFORMATEX), header.extra_size);
  }

  RiffChunk data;
  const uint32_t window_size = m_window.GetSize();
  if (FindChunk(m_window, data, &header.riff, kData)) {
    // The first 4 bytes of the data are never played; a chunk that claims more than the
    // file holds is cut to what is there.
    m_data_start = m_window.Seek(0, 1);
    const uint32_t claimed = data.size < 4 ? 0 : data.size - 4;
    m_data_length = std::min<uint32_t>(claimed, window_size - static_cast<uint32_t>(m_data_start));
  } else {
    m_data_start = window_size;
    m_data_length = 0;
    // The chunk search stopped anywhere; the window stands at the (empty) data so that
    // the position reads 0 before the first read, as it does for a file with data.
    m_window.Seek(static_cast<int32_t>(m_data_start), 0);
    LOG_WARNING("WAV sound without a \"data\" chunk: it plays nothing");
  }
}

cWavDecoder::~cWavDecoder() { delete m_source; }

float cWavDecoder::GetDuration() {
  const WAVEFORMATEX* f = GetFormat();
  const double rate = double(f->nBlockAlign) * f->nSamplesPerSec;
  return rate > 0 ? static_cast<float>(m_data_length / rate) : 0.0f;
}

float cWavDecoder::GetPosition() {
  const WAVEFORMATEX* f = GetFormat();
  const double rate = double(f->nBlockAlign) * f->nSamplesPerSec;
  const double offset = double(m_window.Seek(0, 1)) - double(m_data_start);
  return rate > 0 ? static_cast<float>(offset / rate) : 0.0f;
}

void cWavDecoder::SeekSource(uint32_t offset) { m_source->Seek(static_cast<int32_t>(offset), 0); }

uint32_t cWavDecoder::Read(SoundReadState& state, void* destination, uint32_t bytes) {
  auto* out = static_cast<uint8_t*>(destination);
  const uint64_t data_end = uint64_t(m_data_start) + m_data_length;
  m_window.Seek(static_cast<int32_t>(state.position), 0);
  uint32_t written = 0;
  bool short_read = false;
  bool empty_pass = false;  // a pass from the data start that delivered nothing
  bool from_start = false;
  while (written < bytes) {
    const uint64_t pos = m_window.Seek(0, 1);
    const uint32_t wanted = bytes - written;
    const uint32_t available = pos < data_end ? static_cast<uint32_t>(std::min<uint64_t>(wanted, data_end - pos)) : 0;
    const uint32_t got = available ? m_window.Read(out + written, available) : 0;
    written += got;
    if (got == wanted) break;
    if (got == 0 && from_start) empty_pass = true;
    if (!state.loop || empty_pass) {
      short_read = true;
      break;
    }
    Rewind(state);
    m_window.Seek(static_cast<int32_t>(m_data_start), 0);
    from_start = true;
  }
  state.position = m_window.Seek(0, 1);
  state.at_end = state.loop ? empty_pass : (short_read || uint64_t(state.position) >= data_end);
  return written;
}
