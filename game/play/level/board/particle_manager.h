// The game's particle systems, loaded once, and the short effects played on the board: a
// request names an effect and a point, and an idle emitter of that effect is reused or a
// new one is made. Other code copies the loaded systems to run them itself.
#pragma once

#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"

class ParticleSystem;

enum ParticleEffect {
  kEffectChipCollect = 0,
  kEffectChipSelect,
  kEffectPowerupExplosion,
  kEffectPowerupCross,
  kEffectPowerupDiscard,
  kEffectTotemExplosion,
  kEffectTotemDestroy,
  kEffectTotemDiscard,
  kEffectTotemSwap,
  kEffectChipKey,
  kEffectTotemReshuffle,
  kEffectGamePanelKey,
  kEffectGamePanelCoin,
  kEffectGamePanelMana,
  kEffectGamePanelManaBubbles0,
  kEffectGamePanelManaBubbles1,
  kEffectSandDust,
  kEffectSandBlowOut,
  kEffectTotemActive,
  kEffectCount
};

class Emiter {
 public:
  Emiter(ParticleSystem* system, int effect);
  virtual ~Emiter();
  Emiter(const Emiter&) = delete;
  Emiter& operator=(const Emiter&) = delete;

  bool free = false;
  ParticleSystem* system = nullptr;  // owned; null when the effect's system is missing
  int effect = 0;
};

class ParticleManager : public Singletone<ParticleManager> {
 public:
  ParticleManager();
  ~ParticleManager() override;

  // The resource names of the effects, in id order.
  static const char* const* EffectNames();

  // GetEmitter, then the system placed at (x, y, 0). Null for an unknown id.
  Emiter* StartEffect(const int& effect, const float* position);
  // A free emitter of the effect, or a new one; started. An effect whose system did not
  // load gives an emitter without a system, which starts, moves and draws nothing.
  Emiter* GetEmitter(const int& effect);
  // Advances the busy emitters; one that stopped and has no live particle becomes free.
  void Update(float dt);
  void Render();

  // The loaded template of an effect, for code that copies it; null when missing.
  ParticleSystem* GetSystem(int effect) const;
  const ParticlesHandle& GetHandle(int effect) const { return systems[effect]; }

  std::vector<Emiter*> emitters;  // owned
  std::vector<ParticlesHandle> systems;
};
