/*
 * Plays PCM sound buffers by mixing them in software into one SDL audio stream. DirectSoundCreate
 * opens a device, and the secondary buffers it creates enter themselves in a shared Mixer, which
 * the audio callback, or a hook in manual mode, asks to sum whatever is playing. Callers fill a
 * buffer through Lock, which hands out a copy, and Unlock, which writes that copy back into the
 * ring. One mutex separates this from the audio thread, and shared ownership of the mixer lets
 * buffers outlive their device. Play fails until SetCooperativeLevel has stored a level.
 */
#include "platform/dsound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/internal/dsound_counts.h"
#include "platform/internal/hooks.h"
#include "platform/internal/reference_count.h"
#include "platform/unknwn.h"

namespace {
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr Uint16 kDeviceFrames = 1024;  // frames the audio device asks for at a time
// 1024 frames of 4 bytes make 4096. GetCaps reports this for the primary buffer, which has no
// storage of its own.
constexpr DWORD kPrimaryBytes = kDeviceFrames * 4u;

std::atomic<size_t> g_live_buffers{0};
std::atomic<int> g_open_devices{0};

class SoundBuffer;

// What a device and its buffers share. The mutex guards every buffer's ring, cursor and
// play state against the audio thread.
struct Mixer {
  std::mutex mutex;
  // These pointers own nothing: the constructor adds a buffer and the last Release removes it
  // before deletion, both under the mutex.
  std::vector<SoundBuffer*> buffers;  // secondary buffers, in creation order
  // Atomic because SetCooperativeLevel writes it, and Play and SetFormat read it, without the
  // mutex.
  std::atomic<DWORD> level{0};        // cooperative level; 0 until one is set
  bool alive = true;                  // false once the device is released
  std::vector<int32_t> scratch;       // the audio callback's accumulator

  // Adds `frames` stereo frames of every playing buffer to `acc`; takes the mutex.
  void Accumulate(int32_t* acc, size_t frames);
};

// Clamping waits until all buffers are summed in 32 bits: two samples of 30000 make 60000 and come
// out as 32767, where 16-bit arithmetic would wrap to a negative value.
void ClampToOutput(const int32_t* acc, int16_t* out, size_t samples) {
  for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32768, 32767));
}

// The one output format: 16-bit PCM at 44.1 kHz, mono or stereo, consistent sizes.
bool SupportedFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) && f.wBitsPerSample == 16 &&
         f.nSamplesPerSec == static_cast<DWORD>(kOutputRate) && f.nBlockAlign == f.nChannels * 2 &&
         f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Volume is in hundredths of a decibel: -2000 is -20 dB and gives 10^-1 = 0.1. Zero gives exactly
// 1.0, which MixInto tests for, and the minimum is cut to true silence.
float GainOf(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

class SoundBuffer final : public IDirectSoundBuffer {
 public:
  SoundBuffer(std::shared_ptr<Mixer> mixer, DWORD flags, const WAVEFORMATEX& format, DWORD size)
      : m_mixer(std::move(mixer)), m_flags(flags), m_format(format), m_size(size) {
    if (!Primary()) {
      // Registration comes after every member is initialised, since the audio thread may call
      // MixInto as soon as the mutex is free.
      std::lock_guard<std::mutex> lock(m_mixer->mutex);
      m_mixer->buffers.push_back(this);
      ++g_live_buffers;
    }
  }

  ULONG AddRef() override { return ++m_refs; }

  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) {
      if (!Primary()) {
        // Taking the mutex here means the audio thread has either finished with this buffer or
        // will not find it. The guard must go out of scope before the delete, which may drop the
        // last reference to the mixer and destroy the mutex with it.
        std::lock_guard<std::mutex> lock(m_mixer->mutex);
        auto& list = m_mixer->buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        --g_live_buffers;
      }
      delete this;
    }
    // Returns the local copy because m_refs may be gone by now.
    return left;
  }

  HRESULT GetCaps(LPDSBCAPS caps) override {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags;
    caps->dwBufferBytes = Primary() ? kPrimaryBytes : Size();
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }

  HRESULT GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) override {
    if (Primary()) return DSERR_INVALIDCALL;
    // Both cursors are read under one lock, so they belong to the same moment. Either pointer may
    // be null.
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    if (play_cursor) *play_cursor = m_cursor;
    if (write_cursor) *write_cursor = WriteCursor();
    return DS_OK;
  }

  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    *volume = m_volume;
    return DS_OK;
  }

  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    // A buffer that ran to its end without looping reports 0, because MixInto clears m_playing.
    // The looping bit shows only while playing.
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    *status = m_playing ? (DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0u)) : 0u;
    return DS_OK;
  }

  // Gives the caller a private copy of the span, so it can write at leisure while the audio thread
  // goes on reading the ring; the new bytes are heard only after Unlock. A span that passes the
  // end wraps: in a 1000-byte ring, offset 900 and 300 bytes give a first part of 100 and a second
  // of 200 from the start.
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
               DWORD flags) override {
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    *ptr1 = nullptr;
    *bytes1 = 0;
    if (ptr2) *ptr2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (Primary()) return DSERR_PRIOLEVELNEEDED;  // writing the primary needs DSSCL_WRITEPRIMARY
    if (const platform::hooks::Sound* hooks = platform::hooks::g_sound) {
      if (HRESULT forced = hooks->lock_failure(); forced != S_OK) return forced;
    }

    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    const DWORD size = Size();
    // The flags replace the caller's offset and length before the range check, so ignored
    // arguments cannot make the call fail.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursor();
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // The ring is made, zeroed, when it is first locked: until then it plays silence.
    if (!m_ring) m_ring.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!m_ring) return DSERR_OUTOFMEMORY;

    PendingLock pending;
    pending.offset = offset;
    pending.bytes1 = std::min(bytes, size - offset);
    // A caller that passes no second pointer pair gets just the part up to the end of the ring and
    // learns its length from bytes1.
    pending.bytes2 = (ptr2 && bytes2) ? bytes - pending.bytes1 : 0;
    // A refill locks about the same span every time: the last unlocked copy is reused.
    const DWORD needed = pending.bytes1 + pending.bytes2;
    // Moving the spare out leaves it null, so a second Lock made before the Unlock allocates its
    // own copy.
    if (m_spare && m_spare_capacity >= needed) {
      pending.memory = std::move(m_spare);
      pending.capacity = m_spare_capacity;
    } else {
      pending.memory.reset(new (std::nothrow) uint8_t[needed]);
      pending.capacity = needed;
    }
    if (!pending.memory) return DSERR_OUTOFMEMORY;
    // The copy starts with the ring's present contents, so bytes the caller leaves alone are
    // written back with the values they had at Lock. The wrapped part follows directly after the
    // first, an address that Unlock checks.
    std::memcpy(pending.memory.get(), m_ring.get() + offset, pending.bytes1);
    std::memcpy(pending.memory.get() + pending.bytes1, m_ring.get(), pending.bytes2);

    *ptr1 = pending.memory.get();
    *bytes1 = pending.bytes1;
    if (ptr2 && bytes2) {
      *ptr2 = pending.bytes2 ? pending.memory.get() + pending.bytes1 : nullptr;
      *bytes2 = pending.bytes2;
    }
    // Growth of the list moves the unique_ptr but not the bytes it points to, so the addresses
    // given out stay valid.
    m_locks.push_back(std::move(pending));
    return DS_OK;
  }

  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
    if (m_mixer->level == 0) return DSERR_PRIOLEVELNEEDED;
    if (Primary() && !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    // Playback goes on from the current cursor, without a rewind. On a buffer already playing,
    // this only updates the looping flag.
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    m_playing = true;
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD new_position) override {
    if (Primary()) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    if (new_position >= Size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: in stereo, 10 becomes 8. MixInto relies on this to keep
    // channels in step and its reads inside the ring.
    m_cursor = new_position - new_position % m_format.nBlockAlign;
    return DS_OK;
  }

  HRESULT SetFormat(LPCWAVEFORMATEX format) override {
    if (!Primary()) return DSERR_INVALIDCALL;
    if (!format) return DSERR_INVALIDPARAM;
    if (m_mixer->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!SupportedFormat(*format)) return DSERR_BADFORMAT;
    // The device keeps mixing at its one output format; the primary just records the request.
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    m_format = *format;
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    m_volume = volume;
    // The gain is worked out once here, so the mixing loop does not call pow.
    m_gain = GainOf(volume);
    return DS_OK;
  }

  HRESULT Stop() override {
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    // The cursor stays where it is, so a later Play resumes from there.
    m_playing = false;
    return DS_OK;
  }

  // Finds the lock by its first pointer, so several can be open and may close in any order. The
  // byte counts may be smaller than what was locked; only that many bytes reach the ring. Once
  // closed, a lock is no longer in the list, and its pointer is refused.
  HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override {
    if (!ptr1) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    auto it = std::find_if(m_locks.begin(), m_locks.end(),
                           [&](const PendingLock& l) { return l.memory.get() == ptr1; });
    if (it == m_locks.end()) return DSERR_INVALIDPARAM;
    if (bytes1 > it->bytes1 || bytes2 > it->bytes2 || (bytes2 && ptr2 != it->memory.get() + it->bytes1))
      return DSERR_INVALIDPARAM;
    std::memcpy(m_ring.get() + it->offset, it->memory.get(), bytes1);
    std::memcpy(m_ring.get(), it->memory.get() + it->bytes1, bytes2);
    // Keeps the larger of the two copies for the next Lock. The memory must be moved out before
    // the erase, which would free it.
    if (!m_spare || it->capacity > m_spare_capacity) {
      m_spare = std::move(it->memory);
      m_spare_capacity = it->capacity;
    }
    m_locks.erase(it);
    return DS_OK;
  }

  // Mixer side, with the mixer's mutex held.
  void MixInto(int32_t* acc, size_t frames) {
    // Adds up to `frames` frames at the cursor and moves it on. A buffer that ends midway returns
    // early and leaves the rest of acc as it was.
    if (!m_playing || Primary()) return;
    const size_t block = m_format.nBlockAlign;
    const bool stereo = m_format.nChannels == 2;
    const bool unity = m_gain == 1.0f;
    for (size_t i = 0; i < frames; ++i) {
      int16_t s[2] = {0, 0};
      // Copies 2 bytes for mono or 4 for stereo, which fits s because SupportedFormat admits no
      // more than two channels. With no ring the zeros stand, yet the cursor still advances, so a
      // buffer that was never locked also comes to its end.
      if (m_ring) std::memcpy(s, m_ring.get() + m_cursor, block);
      if (!stereo) s[1] = s[0];
      // At unity gain the samples are added untouched, without a trip through floating point.
      for (int c = 0; c < kOutputChannels; ++c)
        acc[i * 2 + c] += unity ? s[c] : static_cast<int32_t>(std::lrint(s[c] * m_gain));
      m_cursor += static_cast<DWORD>(block);
      // Size and cursor are both multiples of the frame size, so the cursor lands exactly on the
      // end. It goes back to 0 even without looping, so the next Play starts from the beginning.
      if (m_cursor >= Size()) {
        m_cursor = 0;
        if (!m_looping) {
          m_playing = false;
          return;
        }
      }
    }
  }

 private:
  struct PendingLock {
    std::unique_ptr<uint8_t[]> memory;
    DWORD capacity = 0;
    DWORD offset = 0;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
  };

  // Private, so outside code cannot delete a buffer and has to go through Release.
  ~SoundBuffer() override = default;

  bool Primary() const { return (m_flags & DSBCAPS_PRIMARYBUFFER) != 0; }
  DWORD Size() const { return m_size; }
  // Where writing is safe: one device period ahead of the play cursor while playing.
  DWORD WriteCursor() const {
    // Needs the mutex, and a secondary buffer: the primary's size of 0 would make the modulo
    // divide by zero. In stereo the lead is 1024 * 4 = 4096 bytes, so cursor 6000 in an 8000-byte
    // ring gives 10096 % 8000 = 2096.
    if (!m_playing) return m_cursor;
    return static_cast<DWORD>((m_cursor + static_cast<uint64_t>(kDeviceFrames) * m_format.nBlockAlign) % Size());
  }

  std::atomic<ULONG> m_refs{1};
  std::shared_ptr<Mixer> m_mixer;
  const DWORD m_flags;
  WAVEFORMATEX m_format;
  // The ring comes from calloc, so it has to go back through free, not delete[].
  struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  const DWORD m_size;
  std::unique_ptr<uint8_t[], FreeBytes> m_ring;  // this and the rest are guarded by the mixer's mutex
  std::vector<PendingLock> m_locks;
  std::unique_ptr<uint8_t[]> m_spare;  // the copy of the last lock, for the next one
  DWORD m_spare_capacity = 0;
  DWORD m_cursor = 0;
  bool m_playing = false;
  bool m_looping = false;
  LONG m_volume = DSBVOLUME_MAX;
  float m_gain = 1.0f;
};

// Defined after SoundBuffer because it needs the complete class to call MixInto.
void Mixer::Accumulate(int32_t* acc, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!alive) return;
  for (SoundBuffer* b : buffers) b->MixInto(acc, frames);
}

void AudioCallback(void* userdata, Uint8* stream, int len) {
  Mixer* mixer = static_cast<Mixer*>(userdata);
  // len counts bytes: 4096 of them are 2048 samples, or 1024 stereo frames.
  const size_t samples = static_cast<size_t>(len) / sizeof(int16_t);
  std::vector<int32_t>& acc = mixer->scratch;  // only this thread touches it
  acc.assign(samples, 0);
  mixer->Accumulate(acc.data(), samples / kOutputChannels);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  ClampToOutput(acc.data(), out, samples);
  if (const platform::hooks::Sound* hooks = platform::hooks::g_sound) hooks->mixed(out, samples);
}

class Device final : public IDirectSound {
 public:
  Device() : m_mixer(std::make_shared<Mixer>()) {}

  HRESULT Open() {
    // In manual mode no SDL device is opened; the hook pulls audio through MixDevice instead.
    // m_manual tells the destructor to detach.
    if (const platform::hooks::Sound* hooks = platform::hooks::g_sound; hooks && hooks->manual_mixing()) {
      hooks->attach_device(this, &Device::MixDevice);
      m_manual = true;
      return DS_OK;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kDeviceFrames;
    want.callback = AudioCallback;
    // A plain pointer is enough, because the destructor closes the device before the m_mixer
    // member lets go of the mixer.
    want.userdata = m_mixer.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the device's own format behind the stream.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return DSERR_NODRIVER;
    }
    ++g_open_devices;
    // SDL opens a device paused, so the callback does not run until this call.
    SDL_PauseAudioDevice(m_device, 0);
    return DS_OK;
  }

  static void MixDevice(void* device, int32_t* acc, size_t frames) {
    static_cast<Device*>(device)->m_mixer->Accumulate(acc, frames);
  }

  ULONG AddRef() override { return ++m_refs; }

  ULONG Release() override {
    return platform::ReleaseReference(m_refs, [this] { delete this; });
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) override {
    if (!buffer || !desc) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != DSBUFFERDESC_SIZE_32BIT) return DSERR_INVALIDPARAM;

    WAVEFORMATEX format{WAVE_FORMAT_PCM, kOutputChannels, kOutputRate, kOutputRate * 4u, 4, 16, 0};
    DWORD size = 0;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      // The primary is asked for without size or format; it starts from the default above, and
      // SetFormat can change the record later.
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    } else {
      if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      format = *desc->lpwfxFormat;
      if (!SupportedFormat(format)) return DSERR_BADFORMAT;
      if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
      // Drops a trailing partial frame, so 1002 bytes of stereo become 1000; otherwise MixInto's
      // last read would run past the ring.
      size = desc->dwBufferBytes - desc->dwBufferBytes % format.nBlockAlign;
    }
    *buffer = new SoundBuffer(m_mixer, desc->dwFlags, format, size);
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    // No focus tracking here, so the window is not needed (tests run without one).
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    // The level is stored in the shared mixer, so it applies to buffers created earlier as well.
    m_mixer->level = level;
    return DS_OK;
  }

 private:
  ~Device() override {
    if (m_manual) platform::hooks::g_sound->detach_device(this);
    if (m_device) {
      SDL_CloseAudioDevice(m_device);  // waits for a callback in progress
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      --g_open_devices;
    }
    // Buffers still held by someone keep the mixer alive but are never mixed again.
    std::lock_guard<std::mutex> lock(m_mixer->mutex);
    m_mixer->alive = false;
  }

  std::atomic<ULONG> m_refs{1};
  std::shared_ptr<Mixer> m_mixer;
  SDL_AudioDeviceID m_device = 0;
  bool m_manual = false;
};
}  // namespace

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, void* outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;  // only the default device exists
  if (const platform::hooks::Sound* hooks = platform::hooks::g_sound) {
    if (HRESULT forced = hooks->create_failure(); forced != S_OK) return forced;
  }
  Device* created = new Device();
  HRESULT hr = created->Open();
  if (FAILED(hr)) {
    // Open leaves m_device at 0 and m_manual false when it fails, so the destructor run by this
    // Release has nothing to close or detach.
    created->Release();
    return hr;
  }
  *ds = created;
  return DS_OK;
}

namespace platform::sound {
// Counts secondary buffers only, over all devices; the atomic lets it be read without a mixer's
// mutex.
size_t LiveBufferCount() { return g_live_buffers; }
// Counts devices with an open SDL stream; those in manual mode are not included.
int OpenDeviceCount() { return g_open_devices; }
}  // namespace platform::sound
