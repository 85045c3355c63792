#include "engine/core/sound/sound_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/delegate.h"
#include "engine/core/resource_manager.h"
#include "engine/core/scoped_lock.h"
#include "engine/core/sound/sound_resource.h"
#include "platform/win32_time.h"

namespace {
bool g_alive = false;

constexpr DWORD kRefillMilliseconds = 200;

HWND ApplicationWindow() { return Singletone<cApplication>::Instance()->GetWindow(); }

// Persists the key and binds the variable to it; a value already read from the
// configuration file replaces the variable's default.
void BindSetting(const char* key, float* variable) {
  cConfig* config = Singletone<cConfig>::Instance();
  config->Persist(key);
  AddFloatPropertyModifier(config->settings, key, variable);
}

// A volume setting as read from the configuration: a fraction held to 0..1.
float SaneFraction(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

float FractionOfPercent(int percent) { return std::clamp(percent, 0, 100) / 100.0f; }
}  // namespace

bool cSoundSystem::IsAlive() { return g_alive; }

cSoundSystem::cSoundSystem() : m_device(ApplicationWindow()) {
  m_music_volume_setting = m_sound_volume_setting = 1.0f;
  BindSetting("music_volume", &m_music_volume_setting);
  BindSetting("sound_volume", &m_sound_volume_setting);
  g_alive = true;
  m_sound_volume = m_music_volume = 1.0f;
  // The resource manager is made here, so it would die first; the channels still read
  // its decoders until this system stops, so this system is destroyed just before it.
  cResourceManager* resources = Singletone<cResourceManager>::Instance();
  MoveSingletonBefore(resources, this);
  RegisterSoundResourceKind(*resources);

  m_device.SetRunDelegate(
      DelegateHolder<bool>(new cMemberDelegate<cSoundSystem, bool>(this, &cSoundSystem::StreamLoop)));
  m_device.Resume();

  SetSoundVolume(static_cast<int>(std::lround(SaneFraction(m_sound_volume_setting) * 100)));
  SetMusicVolume(static_cast<int>(std::lround(SaneFraction(m_music_volume_setting) * 100)));

  Singletone<cApplication>::Instance()->AddActivationListener(
      DelegateHolder<bool>(new cMemberDelegate<cSoundSystem, bool>(this, &cSoundSystem::OnActivate)));
}

cSoundSystem::~cSoundSystem() {
  // The thread leaves at the end of its current pass, so it never stops inside a refill.
  m_device.Stop();
  while (!m_music.empty()) delete m_music.front();
  while (!m_sounds.empty()) delete m_sounds.front();
  g_alive = false;
}

void cSoundSystem::StreamLoop(bool) {
  DWORD previous = GetTickCount();
  while (!m_device.StopRequested()) {
    const DWORD now = GetTickCount();
    const float dt = static_cast<DWORD>(now - previous) / 1000.0f;
    {
      ScopedLock lock(m_device.LockSection());
      for (cSoundChannel* channel : m_music) channel->StreamTick(dt);
      for (cSoundChannel* channel : m_sounds) channel->StreamTick(dt);
    }
    if (m_device.WaitForStop(kRefillMilliseconds)) break;
    previous = now;
  }
}

void cSoundSystem::Update(float dt) {
  for (cSoundChannel* channel : m_music) channel->Advance(dt);
  {
    ScopedLock lock(m_device.LockSection());
    for (auto it = m_music.begin(); it != m_music.end();) {
      cSoundChannel* channel = *it++;  // the destructor unlinks it
      if (channel->GetState() == kSoundChannelStopped) delete channel;
    }
  }
  for (cSoundChannel* channel : m_sounds) channel->Advance(dt);
}

cSoundChannel* cSoundSystem::CreateChannel(void* key, cSoundDecoder* decoder, bool music) {
  if (!decoder) return nullptr;
  ScopedLock lock(m_device.LockSection());
  cSoundChannel* channel = new cSoundChannel(&m_device, key, decoder);
  if (!channel->GetBuffer()) {
    delete channel;
    return nullptr;
  }
  if (music) {
    // A piece already fading out keeps its fade; restarting it would jump back to full volume.
    for (cSoundChannel* other : m_music) {
      const int state = other->GetState();
      if (state != kSoundChannelFadingOut && state != kSoundChannelStopped) other->FadeOut();
    }
    m_music.push_back(channel);
    channel->SetLoop(true);
    channel->SetVolume(m_music_volume);
  } else {
    m_sounds.push_back(channel);
    channel->SetVolume(m_sound_volume);
  }
  return channel;
}

void cSoundSystem::PlayMusic(SoundHandle sound) {
  if (!sound) return;
  cSoundDecoder* decoder = DecoderOfSound(sound.Get());
  ScopedLock lock(m_device.LockSection());
  for (cSoundChannel* channel : m_music) {
    if (channel->GetKey() != decoder) continue;
    // Fading in counts as playing: otherwise a second copy would start and this one fade out.
    const int state = channel->GetState();
    if ((state == kSoundChannelPlaying || state == kSoundChannelFadingIn) && channel->IsBufferPlaying()) return;
    channel->Resume();
  }
  if (cSoundChannel* channel = CreateChannel(decoder, decoder, true)) {
    channel->HoldSound(sound);
    channel->SetLoop(true);
    channel->Start(true);
  }
}

void cSoundSystem::FadeOutMusic() {
  if (m_music.empty()) return;
  ScopedLock lock(m_device.LockSection());
  m_music.back()->FadeOut();
}

void cSoundSystem::SetSoundVolume(int percent) {
  const float v = FractionOfPercent(percent);
  // The refill thread walks the same channel list.
  ScopedLock lock(m_device.LockSection());
  m_sound_volume = m_sound_volume_setting = v;
  for (cSoundChannel* channel : m_sounds) channel->SetVolume(v);
}

void cSoundSystem::SetMusicVolume(int percent) {
  const float v = FractionOfPercent(percent);
  // The refill thread walks the same channel list.
  ScopedLock lock(m_device.LockSection());
  m_music_volume = m_music_volume_setting = v;
  for (cSoundChannel* channel : m_music) channel->SetVolume(v);
}

void cSoundSystem::OnActivate(bool active) {
  for (cSoundChannel* channel : m_music) active ? channel->Resume() : channel->Pause();
  for (cSoundChannel* channel : m_sounds) active ? channel->Resume() : channel->Pause();
}

void cSoundSystem::DeleteChannel(cSoundChannel* channel) {
  if (!g_alive || !channel) return;
  if (std::find(m_sounds.begin(), m_sounds.end(), channel) == m_sounds.end()) return;
  ScopedLock lock(m_device.LockSection());
  delete channel;
}

bool cSoundSystem::RemoveChannel(cSoundChannel* channel) {
  if (!g_alive) return false;
  ScopedLock lock(m_device.LockSection());
  for (std::list<cSoundChannel*>* list : {&m_music, &m_sounds}) {
    auto it = std::find(list->begin(), list->end(), channel);
    if (it != list->end()) {
      list->erase(it);
      return true;
    }
  }
  return false;
}
