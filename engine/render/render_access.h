// The render system and the light switch as drawing code reaches them. Without a render
// manager (nothing was ever drawn) there is no render system and nothing is set.
#pragma once

#include "engine/render/camera.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_system.h"

inline RenderSystem* Renderer() {
  cRenderManager* manager = Singletone<cRenderManager>::instance;
  return manager ? manager->GetRenderSystem() : nullptr;
}

inline void SetSceneLighting(bool on) {
  cRenderManager* manager = Singletone<cRenderManager>::instance;
  if (manager && manager->GetLightManager()) manager->GetLightManager()->SetLighting(on);
}
