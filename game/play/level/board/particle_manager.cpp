/*
 * Loads one particle system per effect id and plays copies of them through a pool of emitters. A
 * request takes a free emitter of the same effect or adds one to the pool; Update marks it free
 * again when it has run out, and the pool shrinks only on destruction. Its size is therefore set
 * by how many emitters of each effect were busy at once.
 */
#include "game/play/level/board/particle_manager.h"

#include <string>

#include "engine/render/graphics_resources.h"
#include "engine/render/particle_system.h"

namespace {
// Indexed by ParticleEffect, so both lists must keep the same order. A name left out still
// compiles and leaves a null entry at the end, which the constructor would then try to join to a
// string.
const char* const kEffectNames[kEffectCount] = {
    "chip_collect",
    "chip_select",
    "powerup_explosion",
    "powerup_cross",
    "powerup_discard",
    "totem_explosion",
    "totem_destroy",
    "totem_discard",
    "totem_swap",
    "chip_key",
    "totem_reshuffle",
    "game_panel_key",
    "game_panel_coin",
    "game_panel_mana",
    "game_panel_mana_bubbles_0",
    "game_panel_mana_bubbles_1",
    "sand_dust",
    "sand_blow_out",
    "totem_active",
};
}  // namespace

Emiter::Emiter(ParticleSystem* system_, int effect_) : system(system_), effect(effect_) {}

// Defined here because the header only forward-declares ParticleSystem, and delete needs the full
// type.
Emiter::~Emiter() { delete system; }

ParticleManager::ParticleManager() {
  systems.reserve(kEffectCount);
  for (const char* name : kEffectNames) systems.emplace_back(std::string("particle systems\\") + name);
}

ParticleManager::~ParticleManager() {
  for (Emiter* e : emitters) delete e;
  emitters.clear();
  systems.clear();
}

const char* const* ParticleManager::EffectNames() { return kEffectNames; }

// Gives the shared template, not a copy: a caller that wants to run it must copy it, as GetEmitter
// does.
ParticleSystem* ParticleManager::GetSystem(int effect) const {
  if (effect < 0 || effect >= static_cast<int>(systems.size())) return nullptr;
  auto* resource = static_cast<cParticlesResource*>(systems[effect].Get());
  return resource ? resource->GetTemplate() : nullptr;
}

// The manager keeps ownership. Once the emitter turns free it can be handed to another request, so
// a pointer held longer may be showing someone else's effect. A reused system keeps its old
// position until the caller sets a new one.
Emiter* ParticleManager::GetEmitter(const int& effect) {
  if (effect < 0 || effect >= kEffectCount) return nullptr;
  Emiter* found = nullptr;
  for (Emiter* e : emitters) {
    if (e->free && e->effect == effect) {
      found = e;
      break;
    }
  }
  if (!found) {
    ParticleSystem* source = GetSystem(effect);
    found = new Emiter(source ? new ParticleSystem(*source) : nullptr, effect);
    emitters.push_back(found);
  }
  found->free = false;
  if (found->system) found->system->emitting = true;
  return found;
}

Emiter* ParticleManager::StartEffect(const int& effect, const float* position) {
  Emiter* e = GetEmitter(effect);
  if (e && e->system) e->system->emitter_position = Vec3(position[0], position[1], 0.0f);
  return e;
}

// Systems advance without the dt given here. One that is still emitting keeps its emitter busy,
// and an emitter without a system is freed at the first update.
void ParticleManager::Update(float /*dt*/) {
  for (Emiter* e : emitters) {
    if (e->free) continue;
    if (e->system) e->system->Update();
    // A system that does not loop stops by itself at the end of its cycle (its emission
    // time then starts again at 0); the emitter is free once its last particle has died.
    if (!e->system || (!e->system->emitting && e->system->live_count == 0)) e->free = true;
  }
}

void ParticleManager::Render() {
  for (Emiter* e : emitters)
    if (!e->free && e->system) e->system->Render();
}
