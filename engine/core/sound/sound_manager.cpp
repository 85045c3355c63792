/*
 * Tracks started sound effects, each as an entry that holds the resource and owns one channel of
 * the sound system. Play creates an entry, Stop deletes only its channel, and Update removes
 * entries whose buffer is no longer playing. The entry list and the decoder map must hold the same
 * entries.
 */
#include "engine/core/sound/sound_manager.h"

#include <algorithm>

#include "engine/core/sound/sound_resource.h"
#include "engine/core/sound/sound_system.h"

namespace {
cSoundDecoder* DecoderOf(const SoundHandle& sound) { return DecoderOfSound(sound.Get()); }
}  // namespace

PlayingSound::PlayingSound(const SoundHandle& s) : sound(s) {}

PlayingSound::~PlayingSound() { StopChannel(); }

void PlayingSound::SetLoop(bool l) {
  loop = l;
  if (channel) channel->SetLoop(l);
}

void PlayingSound::Start(bool fade_in) {
  if (!sound) return;
  StopChannel();
  // A resource without a decoder gets no channel; the entry then counts as not playing and goes at
  // the next Update.
  channel = Singletone<cSoundSystem>::Instance()->CreateChannel(nullptr, DecoderOf(sound), false);
  if (!channel) return;
  // The loop flag must be set before Start, whose first fill would otherwise run a short sound to
  // its end and whose fade-in depends on it.
  channel->SetLoop(loop);
  channel->Rewind();
  channel->Start(fade_in);
}

void PlayingSound::StopChannel() {
  if (channel) Singletone<cSoundSystem>::Instance()->DeleteChannel(channel);
  channel = nullptr;
}

bool PlayingSound::IsPlaying() { return channel && channel->IsBufferPlaying(); }

cSoundManager::cSoundManager() = default;

cSoundManager::~cSoundManager() {
  for (PlayingSound* entry : m_entries) delete entry;
  m_entries.clear();
  m_decoders.clear();
}

bool cSoundManager::Play(const SoundHandle& sound, bool loop) {
  if (!sound) return false;
  auto* entry = new PlayingSound(sound);
  m_entries.push_back(entry);
  entry->SetLoop(loop);
  entry->Start(false);
  // The decoder is recorded at the start, so Matches compares with the one the entry began with.
  m_decoders[entry] = DecoderOf(sound);
  return true;
}

bool cSoundManager::Matches(PlayingSound* entry, cSoundDecoder* recorded, const SoundHandle& sound) {
  cSoundDecoder* decoder = DecoderOf(sound);
  // Resources without a decoder all share the null decoder; they match only themselves.
  if (!decoder) return entry->sound.Get() == sound.Get();
  return recorded == decoder;
}

void cSoundManager::Stop(const SoundHandle& sound) {
  if (!sound) return;
  for (auto& [entry, decoder] : m_decoders)
    if (Matches(entry, decoder, sound)) entry->StopChannel();
}

bool cSoundManager::IsPlaying(const SoundHandle& sound) {
  if (!sound) return false;
  return std::any_of(m_decoders.begin(), m_decoders.end(),
                     [&](const auto& e) { return Matches(e.first, e.second, sound); });
}

void cSoundManager::Update() {
  for (size_t i = 0; i < m_entries.size();) {
    PlayingSound* entry = m_entries[i];
    if (entry->IsPlaying()) {
      ++i;
      continue;
    }
    m_decoders.erase(entry);
    delete entry;
    // The following entry moves into this slot, so the index stays where it is.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
