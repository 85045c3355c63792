// A copy of a particle system drawn with a window: the copy's model is one of the
// window's extra models, and its emitter follows the window. Its owner updates it once a
// frame and must delete it before the window.
#pragma once

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"

class GUIWindow;
class ParticleSystem;

class GUIParticleEffect {
 public:
  // A duration above 0 replaces the template's; 0 or below keeps it. An empty handle, or
  // one without a template, gives an effect without a system, which does nothing.
  GUIParticleEffect(GUIWindow* window, const ParticlesHandle& particles, float duration);
  virtual ~GUIParticleEffect();
  GUIParticleEffect(const GUIParticleEffect&) = delete;
  GUIParticleEffect& operator=(const GUIParticleEffect&) = delete;

  // The emitter to the centre of the window's main model (it stays where it is without
  // one), then one frame of the system.
  void Update();
  // Places the emitter and starts the system.
  void SetPosition(const Vec3& position);

  GUIWindow* window;                 // not owned
  ParticleSystem* system = nullptr;  // owned
};
