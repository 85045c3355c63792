/*
 * Passes ambient colour and lighting switch to the render system. The switch is not stored, so a
 * call made without a render system is lost.
 */
#include "engine/render/light_manager.h"

#include "engine/render/render_manager.h"
#include "engine/render/render_system.h"

void LightManager::Apply() {
  if (RenderSystem* system = Renderer()) system->SetAmbient(&ambient);
}

void LightManager::SetLighting(bool on) {
  if (RenderSystem* system = Renderer()) system->SetLighting(on);
}

void SetSceneLighting(bool on) {
  cRenderManager* manager = cRenderManager::Live();
  if (manager && manager->GetLightManager()) manager->GetLightManager()->SetLighting(on);
}
