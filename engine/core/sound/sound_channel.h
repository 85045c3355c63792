// One playing stream: a pool buffer used as a ring that the channel keeps filled behind
// the play position with PCM from a (shared) decoder, plus the channel's state, volume
// and fade.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/resource_handle.h"
#include "engine/core/sound/pcm_converter.h"
#include "engine/core/sound/sound_decoder.h"
#include "platform/dsound.h"

class cDirectSound;

enum SoundChannelState {
  kSoundChannelNew = 0,
  kSoundChannelFadingIn = 1,
  kSoundChannelPlaying = 2,
  kSoundChannelUnused = 3,
  kSoundChannelFadingOut = 4,
  kSoundChannelStopped = 5,
};

class cSoundChannel {
 public:
  static constexpr float kFadeSeconds = 1.5f;

  // Takes a pool buffer from the device; GetBuffer is null when none was free or the
  // decoder's format cannot be played.
  cSoundChannel(cDirectSound* device, void* key, cSoundDecoder* decoder);
  // Gives the buffer back when the sound system still listed the channel.
  ~cSoundChannel();
  cSoundChannel(const cSoundChannel&) = delete;
  cSoundChannel& operator=(const cSoundChannel&) = delete;

  // Starts playback from the beginning: a first fill of the whole ring, then play.
  void Start(bool fade_in);
  void Rewind();
  void SetLoop(bool loop);
  void SetVolume(float volume);
  void FadeOut();
  // Keeps the resource (and so the decoder) loaded for as long as the channel lives.
  void HoldSound(const SoundHandle& sound) { m_sound = sound; }

  // Refill thread, with the sound lock held: fades and the ring refill.
  void StreamTick(float dt);
  // Main thread, once per frame: notices a buffer that stopped playing.
  void Advance(float dt);
  void Pause();
  void Resume();

  bool IsPlaying();
  bool IsBufferPlaying();

  int GetState();
  bool IsPaused();
  float GetVolume();
  void* GetKey() const { return m_key; }
  IDirectSoundBuffer* GetBuffer() const { return m_buffer; }
  cSoundDecoder* GetDecoder() const { return m_decoder; }

 private:
  // Gain 0..1 to hundredths of a decibel: linear in decibels down to -48.5 dB, then silence.
  void SetBufferGain(float gain);
  void Refill();
  // Rewinds the decoder into the read state (and the converter with it).
  void RewindSource();
  // Decoded PCM in the pool format straight into `destination`; the bytes written.
  uint32_t ReadPcm(void* destination, uint32_t bytes);
  bool SourceAtEnd() const;

  cDirectSound* m_device;
  cSoundDecoder* m_decoder;  // not owned: it belongs to the sound resource
  SoundReadState m_read;
  int m_state = kSoundChannelNew;
  IDirectSoundBuffer* m_buffer = nullptr;
  void* m_key;
  bool m_paused = false;
  float m_volume = 1.0f;
  float m_fade_time = 0.0f;
  uint32_t m_buffer_size = 0;
  uint32_t m_queued = 0;
  uint32_t m_write_offset = 0;
  uint32_t m_played = 0;

  uint32_t m_length = 0;                       // bytes of the whole data in the pool format
  std::unique_ptr<cPcmConverter> m_converter;  // null for data already in the pool format
  bool m_converter_done = false;
  SoundHandle m_sound;  // released after the buffer has gone back
};
