#include "engine/render/render_manager.h"

#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "platform/win32_gdi.h"

void ReadDesktopMode() {
  HDC dc = GetDC(GetDesktopWindow());
  g_desktop_mode.x_size = GetDeviceCaps(dc, HORZRES);
  g_desktop_mode.y_size = GetDeviceCaps(dc, VERTRES);
  g_desktop_mode.bpp = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(GetDesktopWindow(), dc);
  float width = float(g_desktop_mode.x_size);
  float height = float(g_desktop_mode.y_size);
  // The quotient in double against the float 1.4 (a little below 1.4): 1680 x 1200 is wide.
  g_wide_desktop = height > 0.0f && double(width) / double(height) > double(1.4f);
}

cRenderManager::cRenderManager() {
  ReadDesktopMode();
  m_render_system.Reset(CreateRenderSystem());
  m_camera_manager = new CameraManager();
  m_light_manager = new LightManager();
}

cRenderManager::~cRenderManager() {
  delete m_camera_manager;
  m_camera_manager = nullptr;
  delete m_light_manager;
  m_light_manager = nullptr;
  m_render_system.Release();
}

void cRenderManager::TestDevice() { m_render_system->TestDevice(); }
