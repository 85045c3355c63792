// The root of the graphics engine: owns the render system and the camera and light
// managers, binds the video and render settings to the configuration store and reads the
// desktop mode once.
#pragma once

#include "engine/core/singleton.h"
#include "engine/core/smart_pointers.h"

class RenderSystem;
class CameraManager;
class LightManager;

class cRenderManager : public Singletone<cRenderManager> {
 public:
  // Binds the settings, reads the desktop, creates the render system (and so the device,
  // which sizes the program window), then the camera and light managers.
  cRenderManager();
  ~cRenderManager() override;

  RenderSystem* GetRenderSystem() const { return m_render_system.Get(); }
  CameraManager* GetCameraManager() const { return m_camera_manager; }
  LightManager* GetLightManager() const { return m_light_manager; }

  // The render manager while it exists, else null; never creates it. Code that only
  // draws asks Renderer() instead.
  static cRenderManager* Live() { return instance; }

  // The render system's device test; its result is not used.
  void TestDevice();

 private:
  SmartPtr<RenderSystem> m_render_system;
  CameraManager* m_camera_manager = nullptr;
  LightManager* m_light_manager = nullptr;
};

// Reads the desktop's size and depth into g_desktop_mode and g_wide_desktop.
void ReadDesktopMode();
