// Everything that plays: the sound device with its pool and refill thread, the music and
// sound-effect channels, and the two volume settings.
#pragma once

#include <list>

#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"
#include "engine/core/sound/direct_sound.h"
#include "engine/core/sound/sound_channel.h"

class cSoundSystem : public Singletone<cSoundSystem> {
 public:
  cSoundSystem();
  // Stops the refill thread (it finishes its pass first), then deletes every channel.
  ~cSoundSystem() override;

  // Main thread, once per frame: advances the channels and deletes finished music.
  void Update(float dt);
  // Fades the piece in over 1.5 s while the others fade out; a piece already playing (or
  // fading in) is left alone.
  void PlayMusic(SoundHandle sound);
  // Fades out the current piece.
  void FadeOutMusic();
  // 0 to 100; values outside are held to that range.
  void SetSoundVolume(int percent);
  void SetMusicVolume(int percent);
  float GetSoundVolume() const { return m_sound_volume; }
  float GetMusicVolume() const { return m_music_volume; }

  // A channel in the music or sound list, or null (no decoder, no free buffer, no
  // device). The caller starts it.
  cSoundChannel* CreateChannel(void* key, cSoundDecoder* decoder, bool music);
  // Deletes a sound-effect channel.
  void DeleteChannel(cSoundChannel* channel);
  // Unlinks a channel from its list; the channel's destructor calls it.
  bool RemoveChannel(cSoundChannel* channel);
  // Activation listener: pauses every channel on false, resumes them on true.
  void OnActivate(bool active);
  // The refill thread's body: a pass over all channels every 200 ms until stopped.
  void StreamLoop(bool);

  cDirectSound& GetDevice() { return m_device; }
  const std::list<cSoundChannel*>& GetMusicChannels() const { return m_music; }
  const std::list<cSoundChannel*>& GetSoundChannels() const { return m_sounds; }

  // Whether a sound system exists and has not begun its destruction.
  static bool IsAlive();

 private:
  std::list<cSoundChannel*> m_sounds;
  std::list<cSoundChannel*> m_music;
  cDirectSound m_device;
  float m_sound_volume = 1.0f;
  float m_music_volume = 1.0f;
  float m_music_volume_setting = 1.0f;  // bound to "music_volume"
  float m_sound_volume_setting = 1.0f;  // bound to "sound_volume"
};
