#include "engine/core/sound/ogg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/stream.h"

namespace {
// Holes (lost pages) are skipped; this many in a row count as a broken stream.
constexpr int kMaxHolesInARow = 64;
// Frames of a converted link decoded at a time.
constexpr int64_t kCacheFrames = 1024;
// Beyond any real file; frame counts of damaged links above it are not converted.
constexpr int64_t kMaxFrames = int64_t{1} << 50;

// The source channel that gives stereo channel `side` (0 left, 1 right) of a link with
// more than two channels: its front pair, in Vorbis channel order.
int FrontChannel(int channels, int side) {
  if (side == 0) return 0;
  return channels == 4 || channels > 8 ? 1 : 2;
}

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
  // The library's open reads the headers and walks a seekable file to its end, so the
  // file is opened once, by the decoder; a stream that is no Ogg Vorbis stays the caller's.
  auto* decoder = new cOggDecoder(stream, cOggDecoder::kProbing);
  if (!decoder->m_open) {
    decoder->m_source = nullptr;
    delete decoder;
    return nullptr;
  }
  decoder->WarnIfSilent();
  return decoder;
}

cOggDecoder::cOggDecoder(cStream* source) : cOggDecoder(source, kProbing) { WarnIfSilent(); }

void cOggDecoder::WarnIfSilent() {
  if (!m_open || !ov_info(&m_vorbis, -1)) LOG_WARNING("Ogg Vorbis sound could not be opened: it plays nothing");
}

cOggDecoder::cOggDecoder(cStream* source, Probing) : m_source(source) {
  m_data_start = 0;
  m_open = ov_open_callbacks(source, &m_vorbis, nullptr, 0, kCallbacks) >= 0;
  const vorbis_info* info = m_open ? ov_info(&m_vorbis, -1) : nullptr;
  if (!info) return;
  m_format.wFormatTag = WAVE_FORMAT_PCM;
  m_format.nChannels = static_cast<WORD>(std::clamp(info->channels, 0, 0xFFFF));
  m_format.nSamplesPerSec = static_cast<DWORD>(std::max(info->rate, 0L));
  m_format.wBitsPerSample = 16;
  m_format.nBlockAlign = static_cast<WORD>(m_format.nChannels * 2);
  m_format.nAvgBytesPerSec = m_format.nSamplesPerSec * m_format.nBlockAlign;
  m_format.cbSize = 0;
  ReadLinks();
}

void cOggDecoder::ReadLinks() {
  const long count = ov_streams(&m_vorbis);
  const int64_t rate = m_format.nSamplesPerSec;
  if (count < 2 || rate <= 0 || m_format.nChannels == 0) return;
  std::vector<Link> links;
  bool differ = false;
  int64_t source = 0, start = 0;
  for (long i = 0; i < count; ++i) {
    const vorbis_info* info = ov_info(&m_vorbis, static_cast<int>(i));
    const ogg_int64_t frames = ov_pcm_total(&m_vorbis, static_cast<int>(i));
    // A link the table cannot describe: the file is read as the library delivers it.
    if (!info || info->rate <= 0 || info->channels <= 0 || frames < 0 || frames > kMaxFrames) return;
    Link link{source, frames, start, frames, info->rate, info->channels};
    // Output frame k of the link samples its source at k * link rate / rate; it exists
    // while that lies before the link's end.
    if (link.rate != rate)
      link.frames = static_cast<int64_t>((static_cast<__int128>(frames) * rate + link.rate - 1) / link.rate);
    if (link.frames > kMaxFrames) return;
    differ = differ || link.rate != rate || link.channels != m_format.nChannels;
    links.push_back(link);
    source += link.source_frames;
    start += link.frames;
    if (source > kMaxFrames || start > kMaxFrames) return;
  }
  if (differ) m_links = std::move(links);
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
  const ogg_int64_t frames = !m_open           ? 0
                             : m_links.empty() ? ov_pcm_total(&m_vorbis, -1)
                                               : m_links.back().start + m_links.back().frames;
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

bool cOggDecoder::Cache(size_t link, int64_t first, int64_t last, long& error) {
  if (m_cache_link == link && m_cache_first >= 0 && first >= m_cache_first && last < m_cache_first + m_cache_frames)
    return true;
  const Link& l = m_links[link];
  const size_t channels = static_cast<size_t>(l.channels);
  if (m_cache_link != link || m_cache_first < 0 || first < m_cache_first || first > m_cache_first + m_cache_frames) {
    m_cache.clear();
    m_cache_link = link;
    m_cache_first = first;
    m_cache_frames = 0;
  } else {
    // Going on from the cache: keep only what is still wanted.
    const int64_t drop = first - m_cache_first;
    m_cache.erase(m_cache.begin(), m_cache.begin() + static_cast<ptrdiff_t>(drop * l.channels));
    m_cache_first = first;
    m_cache_frames -= drop;
  }
  while (m_cache_first + m_cache_frames <= last) {
    const int64_t next = m_cache_first + m_cache_frames;
    if (!SeekTo(l.source_start + next)) {
      error = OV_EINVAL;
      return false;
    }
    const size_t at = m_cache.size();
    const size_t want = static_cast<size_t>(std::min(kCacheFrames, l.source_frames - next));
    m_cache.resize(at + want * channels);
    int bitstream = 0;
    long got = 0;
    int holes = 0;
    do {
      got = ov_read(&m_vorbis, reinterpret_cast<char*>(m_cache.data() + at), static_cast<int>(want * channels * 2), 0,
                    2, 1, &bitstream);
    } while (got == OV_HOLE && ++holes < kMaxHolesInARow);
    // Data of another link: the link ended before its stated length.
    if (got > 0 && static_cast<size_t>(bitstream) != link) got = 0;
    const size_t frames = got > 0 ? static_cast<size_t>(got) / (channels * 2) : 0;
    m_cache.resize(at + frames * channels);
    if (frames == 0) {
      if (got < 0) m_damaged = true;
      error = got < 0 ? got : 0;
      return false;
    }
    m_cache_frames += static_cast<int64_t>(frames);
  }
  return true;
}

long cOggDecoder::ReadConverted(SoundReadState& state, char* destination, uint32_t bytes) {
  const Link& last_link = m_links.back();
  if (state.position < 0) return OV_EINVAL;
  if (state.position >= last_link.start + last_link.frames) return 0;
  const auto it = std::upper_bound(m_links.begin(), m_links.end(), state.position,
                                   [](int64_t position, const Link& l) { return position < l.start; });
  const size_t index = static_cast<size_t>(it - m_links.begin()) - 1;
  const Link& l = m_links[index];
  const int64_t rate = m_format.nSamplesPerSec;
  const int target = m_format.nChannels;
  const uint32_t block = m_format.nBlockAlign;
  const int64_t k0 = state.position - l.start;
  const int64_t count = std::min<int64_t>({bytes / block, l.frames - k0, INT_MAX / block});

  if (l.rate == rate && l.channels == target) {
    // A link in the first link's format comes straight from the library.
    if (!SeekTo(l.source_start + k0)) return OV_EINVAL;
    int bitstream = 0;
    long got = ov_read(&m_vorbis, destination, static_cast<int>(count * block), 0, 2, 1, &bitstream);
    if (got > 0 && static_cast<size_t>(bitstream) != index) got = 0;  // the link ended early
    if (got > 0) state.position += got / block;
    return got;
  }

  // Output frame k lies between source frames a and a + 1, at frac / rate past a.
  long error = 0;
  int64_t made = 0;
  for (; made < count; ++made) {
    const __int128 at = static_cast<__int128>(k0 + made) * l.rate;
    const int64_t a = static_cast<int64_t>(at / rate);
    const int64_t frac = static_cast<int64_t>(at % rate);
    const int64_t b = std::min(a + 1, l.source_frames - 1);  // the last frame is held
    if (!Cache(index, a, b, error)) break;
    const int16_t* fa = m_cache.data() + (a - m_cache_first) * l.channels;
    const int16_t* fb = m_cache.data() + (b - m_cache_first) * l.channels;
    auto sample = [&](int c) { return fa[c] + (int64_t{fb[c]} - fa[c]) * frac / rate; };
    for (int t = 0; t < target; ++t) {
      int64_t v;
      if (l.channels == target) {
        v = sample(t);
      } else if (l.channels == 1) {
        v = sample(0);
      } else if (target == 1) {
        v = 0;
        for (int c = 0; c < l.channels; ++c) v += sample(c);
        v /= l.channels;
      } else if (target == 2 && l.channels > 2) {
        v = sample(FrontChannel(l.channels, t));
      } else {
        v = sample(t % l.channels);  // a first link of more channels than a channel plays
      }
      const int16_t out = static_cast<int16_t>(v);
      std::memcpy(destination + made * block + t * 2, &out, 2);
    }
  }
  state.position += made;
  if (made == 0) return error;
  return static_cast<long>(made * block);
}

uint32_t cOggDecoder::Read(SoundReadState& state, void* destination, uint32_t bytes) {
  std::lock_guard<std::mutex> lock(m_read_mutex);
  m_busy = true;
  auto* out = static_cast<char*>(destination);
  uint32_t total = 0;
  if (!m_open) {
    state.at_end = true;
  } else {
    const bool converting = !m_links.empty();
    const uint32_t whole = converting ? m_format.nBlockAlign : 1;  // converted reads give whole frames
    bool from_start = false;                                       // nothing came since the last rewind
    bool usable = converting || SeekTo(state.position);
    int holes = 0;
    while (bytes - total >= whole) {
      int bitstream = 0;
      long got = 0;
      if (usable && !state.at_end && converting) got = ReadConverted(state, out + total, bytes - total);
      else if (usable && !state.at_end)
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
        usable = converting || SeekTo(0);
        from_start = true;
        holes = 0;
        continue;
      }
      holes = 0;
      from_start = false;
      total += static_cast<uint32_t>(got);
    }
    // A converted read has moved the position itself, in frames of the first link's format.
    const ogg_int64_t tell = converting ? -1 : ov_pcm_tell(&m_vorbis);
    if (tell >= 0) state.position = tell;
  }
  m_busy = false;
  return total;
}
