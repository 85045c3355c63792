/*
 * Plays one decoder's data through a looping DirectSound buffer used as a ring. Start rewinds the
 * source, fills the ring through StreamTick and sets the buffer playing; later StreamTick calls
 * move the fades on and let Refill replace what has been played. ReadPcm takes the data straight
 * from the decoder or through the converter. StreamTick takes no lock itself and relies on its
 * caller holding the sound lock, which guards the state shared with the refill thread.
 */
#include "engine/core/sound/sound_channel.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/scoped_lock.h"
#include "engine/core/sound/direct_sound.h"
#include "engine/core/sound/sound_system.h"

// The main thread's calls take the sound lock too: it is recursive and cheap, and the
// refill thread reads every field that they write.

cSoundChannel::cSoundChannel(cDirectSound* device, void* key, cSoundDecoder* decoder)
    : m_device(device), m_decoder(decoder), m_key(key) {
  // The early returns leave m_buffer null, which is how the creator recognises a channel that
  // cannot play.
  if (!m_device || !m_decoder) return;
  const WAVEFORMATEX* format = m_decoder->GetFormat();
  if (!format || !cPcmConverter::Supports(*format)) {
    LOG_WARNING("Sound format not playable (tag %d, %d channels, %d bits): skipped", format ? format->wFormatTag : 0,
                format ? format->nChannels : 0, format ? format->wBitsPerSample : 0);
    return;
  }
  m_length = cPcmConverter::ConvertedLength(*format, m_decoder->GetLength());
  if (!cPcmConverter::IsPoolFormat(*format)) m_converter = std::make_unique<cPcmConverter>(*format);
  RewindSource();
  m_buffer = m_device->AcquireBuffer(format, m_decoder->GetLength());
  if (m_buffer) {
    DSBCAPS caps{};
    caps.dwSize = sizeof(caps);
    // The ring arithmetic needs the size of the buffer actually handed out. If it cannot be read,
    // it stays 0 and Refill does nothing.
    if (SUCCEEDED(m_buffer->GetCaps(&caps))) m_buffer_size = caps.dwBufferBytes;
  }
}

cSoundChannel::~cSoundChannel() {
  cSoundSystem* system = Singletone<cSoundSystem>::instance;
  // RemoveChannel takes the channel off the lists under the sound lock, so the refill thread can
  // no longer reach it when its buffer goes back to the device.
  if (system && system->RemoveChannel(this) && m_buffer) m_device->ReleaseBuffer(m_buffer);
}

void cSoundChannel::SetBufferGain(float gain) {
  if (!m_buffer) return;
  const float x = 1.0f - std::clamp(gain, 0.0f, 1.0f);
  // A gain of 0.5 gives -2500, which is -25 dB; gains below about 0.03 become silence.
  const LONG volume = x > 0.97f ? DSBVOLUME_MIN : static_cast<LONG>(x * -5000.0f);
  m_buffer->SetVolume(volume);
}

void cSoundChannel::RewindSource() {
  m_decoder->Rewind(m_read);
  // The converter still holds frames from the old position, which would otherwise be heard before
  // the new start.
  if (m_converter) m_converter->Reset();
  m_converter_done = false;
}

// With a converter the decoder's own end flag comes too early, because pulled bytes may still be
// waiting to be converted.
bool cSoundChannel::SourceAtEnd() const { return m_converter ? m_converter_done : m_read.at_end; }

uint32_t cSoundChannel::ReadPcm(void* destination, uint32_t bytes) {
  if (!m_converter) return m_decoder->Read(m_read, destination, bytes);
  // Only whole frames are written: a request for 10 bytes yields at most 8.
  const uint32_t frames = bytes / cPcmConverter::kBlock;
  const uint32_t made = m_converter->Convert(static_cast<int16_t*>(destination), frames,
                                             [this](void* d, uint32_t n) { return m_decoder->Read(m_read, d, n); });
  if (made < frames) m_converter_done = true;
  return made * cPcmConverter::kBlock;
}

void cSoundChannel::Start(bool fade_in) {
  if (!m_buffer) return;
  ScopedLock lock(m_device->LockSection());
  RewindSource();
  m_buffer->Stop();
  m_buffer->SetCurrentPosition(0);
  // Position and counters go back together: with nothing queued, Refill takes the whole ring as
  // free and writes from m_write_offset.
  m_queued = m_write_offset = m_played = 0;
  // This first fill happens before Play, so the buffer does not start on old contents. The zero
  // step leaves the fade time as it is.
  StreamTick(0.0f);
  if (m_state == kSoundChannelStopped) return;  // nothing to play at all
  // Only looping sounds fade in, so SetLoop has to come before Start.
  if (m_read.loop && fade_in) {
    SetBufferGain(0.0f);
    m_fade_time = kFadeSeconds;
    m_state = kSoundChannelFadingIn;
  } else {
    SetBufferGain(m_volume);
    m_state = kSoundChannelPlaying;
  }
  m_buffer->Play(0, 0, DSBPLAY_LOOPING);
  m_paused = false;
}

// Stops the buffer but leaves m_state alone: unless Start follows, the next Advance turns a
// playing channel into a stopped one.
void cSoundChannel::Rewind() {
  if (!m_decoder) return;
  ScopedLock lock(m_device->LockSection());
  RewindSource();
  if (m_buffer) m_buffer->Stop();
  m_queued = 0;
  m_write_offset = 0;
}

void cSoundChannel::SetLoop(bool loop) {
  ScopedLock lock(m_device->LockSection());
  m_read.loop = loop;
}

void cSoundChannel::SetVolume(float volume) {
  ScopedLock lock(m_device->LockSection());
  m_volume = std::clamp(volume, 0.0f, 1.0f);
  // Takes effect at once; during a fade the next StreamTick sets the gain again, scaled from the
  // new volume.
  SetBufferGain(m_volume);
}

void cSoundChannel::FadeOut() {
  ScopedLock lock(m_device->LockSection());
  m_state = kSoundChannelFadingOut;
  m_fade_time = kFadeSeconds;
}

void cSoundChannel::StreamTick(float dt) {
  m_fade_time -= dt;
  switch (m_state) {
    case kSoundChannelNew:
    // A new channel refills too, because Start makes its first fill before leaving that state.
    case kSoundChannelPlaying: Refill(); break;
    case kSoundChannelFadingIn:
      if (m_fade_time > 0) {
        SetBufferGain((kFadeSeconds - m_fade_time) * m_volume / kFadeSeconds);
      } else {
        m_state = kSoundChannelPlaying;
        SetBufferGain(m_volume);
      }
      Refill();
      break;
    case kSoundChannelFadingOut:
      if (m_fade_time > 0) {
        // With 0.3 s left of 1.5 and a volume of 0.5, the gain is 0.1.
        SetBufferGain(m_fade_time * m_volume / kFadeSeconds);
      } else {
        m_state = kSoundChannelStopped;
        if (m_buffer) m_buffer->Stop();
      }
      Refill();
      break;
    default: break;
  }
}

// Replaces the part of the ring played since the last pass with new data, then with silence once
// the data run out. Passes must come less than one lap apart, as the play position alone cannot
// show a full extra lap.
void cSoundChannel::Refill() {
  if (!m_buffer || !m_decoder || m_buffer_size == 0) return;
  DWORD play = 0;
  if (FAILED(m_buffer->GetCurrentPosition(&play, nullptr))) return;
  const uint32_t size = m_buffer_size;

  uint32_t free;
  uint32_t played = m_played;
  if (m_queued == 0) {
    free = size;  // nothing written since the start: the whole ring
    played = 0;
  } else {
    // In a ring of 8000 bytes, a last position of 6000 and a play position of 1000 free 2000 +
    // 1000 = 3000 bytes.
    free = m_write_offset <= play ? play - m_write_offset : size - m_write_offset + play;
    played += free;
  }
  uint32_t queued = m_queued > free ? m_queued - free : 0;
  uint32_t write = m_write_offset;

  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  if (free > 0 && !SourceAtEnd()) {
    // A buffer that cannot be locked skips the pass; nothing has moved yet.
    if (FAILED(m_buffer->Lock(write % size, free, &p1, &n1, &p2, &n2, 0)) || !p1) return;
    const uint32_t got1 = ReadPcm(p1, n1);
    // The second piece, at the start of the ring, is filled only if the first is full; otherwise
    // there would be a gap inside the data.
    const uint32_t got2 = (!SourceAtEnd() && p2 && got1 == n1) ? ReadPcm(p2, n2) : 0;
    m_buffer->Unlock(p1, got1, p2, got2);
    queued += got1 + got2;
    write += got1 + got2;
    free -= got1 + got2;
  }
  // The buffer loops, so samples left from the previous lap would be heard again. The modulo is
  // needed because `write` may have run past the end of the ring.
  if (free > 0 && SUCCEEDED(m_buffer->Lock(write % size, free, &p1, &n1, &p2, &n2, 0)) && p1) {
    // The data ended: silence after it.
    std::memset(p1, 0, n1);
    if (p2) std::memset(p2, 0, n2);
    m_buffer->Unlock(p1, n1, p2, n2);
  }
  m_queued = queued;
  m_played = played;
  // Everything written has been played. (Also when a damaged stream delivered less than
  // its stated length: the channel ends instead of playing silence for ever.)
  if (SourceAtEnd() && (played >= m_length || queued == 0)) {
    m_state = kSoundChannelStopped;
    m_buffer->Stop();
  }
  // The next pass begins where this span ended, not at `write`, since the rest of the span was
  // given to silence.
  m_write_offset = play;
}

void cSoundChannel::Advance(float) {
  ScopedLock lock(m_device->LockSection());
  // Fading channels are left to StreamTick, which ends them itself.
  if (m_state == kSoundChannelPlaying && !IsBufferPlaying()) {
    m_state = kSoundChannelStopped;
    if (m_buffer) m_buffer->Stop();
  }
}

void cSoundChannel::Pause() {
  ScopedLock lock(m_device->LockSection());
  if (m_paused) return;
  if (m_buffer) m_buffer->Stop();
  m_paused = true;
}

void cSoundChannel::Resume() {
  ScopedLock lock(m_device->LockSection());
  if (!m_paused) return;
  m_paused = false;
  // The refill thread went on while the application was inactive: a fade-out or the end
  // of the data may have stopped the channel meanwhile.
  if (m_state != kSoundChannelStopped && m_buffer) m_buffer->Play(0, 0, DSBPLAY_LOOPING);
}

bool cSoundChannel::IsPlaying() {
  ScopedLock lock(m_device->LockSection());
  // False during a fade, even while the buffer is audible; IsBufferPlaying asks the buffer alone.
  return m_state == kSoundChannelPlaying && IsBufferPlaying();
}

bool cSoundChannel::IsBufferPlaying() {
  DWORD status = 0;
  return m_buffer && SUCCEEDED(m_buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

int cSoundChannel::GetState() {
  ScopedLock lock(m_device->LockSection());
  return m_state;
}

bool cSoundChannel::IsPaused() {
  ScopedLock lock(m_device->LockSection());
  return m_paused;
}

float cSoundChannel::GetVolume() {
  ScopedLock lock(m_device->LockSection());
  return m_volume;
}
