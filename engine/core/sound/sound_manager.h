// The game's and the GUI's way to play sound effects: once or looped, stopped by
// resource, asked whether a resource is playing. One entry per started instance, kept
// until the frame after its channel has finished.
#pragma once

#include <map>
#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"
#include "engine/core/sound/sound_channel.h"

// One started instance: a reference to the resource and the channel that plays it.
struct PlayingSound {
  explicit PlayingSound(const SoundHandle& sound);
  // Deletes the channel, then releases the reference.
  ~PlayingSound();
  PlayingSound(const PlayingSound&) = delete;
  PlayingSound& operator=(const PlayingSound&) = delete;

  void SetLoop(bool loop);
  void Start(bool fade_in);
  void StopChannel();
  bool IsPlaying();

  SoundHandle sound;
  cSoundChannel* channel = nullptr;  // null when none could be made, or after a stop
  bool loop = false;
};

class cSoundManager : public Singletone<cSoundManager> {
 public:
  cSoundManager();
  ~cSoundManager() override;

  // False for an empty handle; true otherwise, also when no channel could be made.
  bool Play(const SoundHandle& sound, bool loop);
  // Stops every instance of the sound's resource; the entries stay until the next Update.
  void Stop(const SoundHandle& sound);
  // Whether an entry for the resource exists (until the Update after it ended).
  bool IsPlaying(const SoundHandle& sound);
  // Once per frame, after cSoundSystem::Update: drops the entries that no longer play.
  void Update();

  size_t GetEntryCount() const { return m_entries.size(); }

 private:
  static bool Matches(PlayingSound* entry, cSoundDecoder* recorded, const SoundHandle& sound);

  std::vector<PlayingSound*> m_entries;
  std::map<PlayingSound*, cSoundDecoder*> m_decoders;
};
