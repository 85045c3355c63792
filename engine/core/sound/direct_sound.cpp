/*
 * Opens the DirectSound device and lends out a fixed set of equal streaming buffers. The
 * constructor fills the pool; AcquireBuffer takes a buffer out by nulling its slot, and
 * ReleaseBuffer stops it and puts it in the first empty slot. Both hold the sound lock, as does
 * the free count. A second list keeps every buffer, lent or free, for the destructor to release.
 */
#include "engine/core/sound/direct_sound.h"

#include "engine/core/log.h"
#include "engine/core/scoped_lock.h"

const WAVEFORMATEX& cDirectSound::PoolFormat() {
  // One frame is 2 channels * 16 bits / 8 = 4 bytes, so a second takes 44100 * 4 = 176400 bytes.
  static const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  return format;
}

cDirectSound::cDirectSound(HWND window) {
  InitializeCriticalSection(&m_lock);
  HRESULT hr = DirectSoundCreate(nullptr, &m_device, nullptr);
  if (FAILED(hr)) {
    m_device = nullptr;
    LOG_WARNING("No sound device (error %08x): the game runs without sound", static_cast<unsigned>(hr));
    return;
  }
  m_device->SetCooperativeLevel(window, DSSCL_PRIORITY);

  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  // The looping primary buffer keeps the mixer running while no sound plays.
  if (SUCCEEDED(m_device->CreateSoundBuffer(&desc, &m_primary, nullptr)) && m_primary)
    m_primary->Play(0, 0, DSBPLAY_LOOPING);
  else m_primary = nullptr;

  CreatePool(kPoolSize);
  m_last_index = 0;
}

cDirectSound::~cDirectSound() {
  // The refill thread must be gone before the buffers and the lock are.
  Stop();
  // This list includes buffers still lent out, whose pool slots are null. The pool repeats the
  // same pointers without a reference of its own, so it is only cleared.
  for (IDirectSoundBuffer* buffer : m_all_buffers) buffer->Release();
  m_all_buffers.clear();
  m_pool.clear();
  if (m_primary) m_primary->Release();
  if (m_device) m_device->Release();
  DeleteCriticalSection(&m_lock);
  m_run.Release();
}

void cDirectSound::Run() { m_run.Invoke(true); }

void cDirectSound::CreatePool(int count) {
  if (!m_device) return;
  WAVEFORMATEX format = PoolFormat();
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = kBufferBytes;
  desc.lpwfxFormat = &format;
  for (int i = 0; i < count; ++i) {
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(m_device->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer) {
      LOG_WARNING("Sound buffer %d of %d could not be created", i + 1, count);
      // The buffers made so far stay usable in a smaller pool.
      break;
    }
    m_pool.push_back(buffer);
    m_all_buffers.push_back(buffer);
  }
}

IDirectSoundBuffer* cDirectSound::AcquireBuffer(const WAVEFORMATEX* format, uint32_t) {
  ScopedLock lock(&m_lock);
  const int size = static_cast<int>(m_pool.size());
  for (int tries = 0; tries < size; ++tries) {
    // The search resumes after the last slot tried and wraps: with 50 slots, 49 is followed by 0.
    // An empty pool skips the loop, so size is never a zero divisor here.
    m_last_index = (m_last_index + 1) % size;
    IDirectSoundBuffer* buffer = m_pool[m_last_index];
    if (!buffer) continue;
    buffer->SetCurrentPosition(0);
    // Pool buffers keep their format (the call fails); channels convert other formats.
    if (format) buffer->SetFormat(format);
    m_pool[m_last_index] = nullptr;
    return buffer;
  }
  return nullptr;
}

void cDirectSound::ReleaseBuffer(IDirectSoundBuffer* buffer) {
  if (!buffer) return;
  ScopedLock lock(&m_lock);
  buffer->Stop();
  for (IDirectSoundBuffer*& slot : m_pool) {
    if (!slot) {
      slot = buffer;
      return;
    }
  }
  cLog* log = Singletone<cLog>::Instance();
  log->level = 2;
  log->source_file = "source\\dsound\\cDirectSound";
  log->source_line = 129;
  log->Printf("Sound buffer free error!!!");
}

int cDirectSound::FreeBufferCount() {
  ScopedLock lock(&m_lock);
  int n = 0;
  for (IDirectSoundBuffer* b : m_pool) n += b != nullptr;
  return n;
}
