// The sound device: the DirectSound object, its primary buffer, a fixed pool of streaming
// buffers, the sound lock, and the refill thread (this object's cThread).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/singleton.h"
#include "engine/core/thread.h"
#include "platform/dsound.h"
#include "platform/win32_sync.h"

class cDirectSound : public cThread {
 public:
  static constexpr int kPoolSize = 50;
  static constexpr uint32_t kBufferBytes = 529200;  // 3 s of 44.1 kHz stereo 16-bit

  // The pool format: PCM, 2 channels, 44100 Hz, 16 bits.
  static const WAVEFORMATEX& PoolFormat();

  // The thread exists, suspended. Without an audio device the pool stays empty and every
  // AcquireBuffer returns null: the game runs silent.
  explicit cDirectSound(HWND window);
  ~cDirectSound() override;

  void Run() override;  // invokes the run delegate with true
  void SetRunDelegate(const DelegateHolder<bool>& run) { m_run.Assign(run); }

  // A free pool buffer, rewound to 0, or null. The buffer keeps the pool format.
  IDirectSoundBuffer* AcquireBuffer(const WAVEFORMATEX* format, uint32_t length);
  // Stops the buffer and gives it back to the pool.
  void ReleaseBuffer(IDirectSoundBuffer* buffer);
  void CreatePool(int count);

  void Lock() { EnterCriticalSection(&m_lock); }
  void Unlock() { LeaveCriticalSection(&m_lock); }
  CRITICAL_SECTION* LockSection() { return &m_lock; }

  bool IsOpen() const { return m_device != nullptr; }
  int FreeBufferCount();

 private:
  IDirectSound* m_device = nullptr;
  IDirectSoundBuffer* m_primary = nullptr;
  std::vector<IDirectSoundBuffer*> m_all_buffers;
  int m_last_index = 0;
  std::vector<IDirectSoundBuffer*> m_pool;  // a slot holds its buffer while it is free
  DelegateHolder<bool> m_run;
  CRITICAL_SECTION m_lock;
};
