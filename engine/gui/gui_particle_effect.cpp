/*
 * Gives a window its own running copy of a particle template. The constructor attaches the copy's
 * model to the window's visual, Update keeps the emitter centred, and the destructor detaches the
 * model before deleting the system that owns it.
 */
#include "engine/gui/gui_particle_effect.h"

#include "engine/gui/gui_window.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"

GUIParticleEffect::GUIParticleEffect(GUIWindow* window_, const ParticlesHandle& particles, float duration)
    : window(window_) {
  auto* resource = static_cast<cParticlesResource*>(particles.Get());
  ParticleSystem* source = resource ? resource->GetTemplate() : nullptr;
  if (!source) return;
  system = new ParticleSystem(*source);
  if (duration > 0.0f) system->parameters.duration = duration;
  if (window && system->GetModelInstance()) window->visual.AddModel(system->GetModelInstance());
}

GUIParticleEffect::~GUIParticleEffect() {
  if (!system) return;
  if (window && system->GetModelInstance()) window->visual.RemoveModel(system->GetModelInstance());
  delete system;
  system = nullptr;
}

void GUIParticleEffect::Update() {
  if (!system) return;
  if (ModelInstance* model = window ? window->visual.GetModel() : nullptr) {
    const BoundingBox& box = model->bounds.world;
    // A box from (0, 0, 0) to (100, 40, 0) puts the emitter at (50, 20, 0).
    system->emitter_position = (box.min + box.max) * 0.5f;
  }
  system->Update();
}

// With a main model, the next Update moves the emitter back to that model's centre.
void GUIParticleEffect::SetPosition(const Vec3& position) {
  if (!system) return;
  system->emitter_position = position;
  system->emitting = true;
}
