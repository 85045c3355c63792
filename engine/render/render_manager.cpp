#include "engine/render/render_manager.h"

#include <algorithm>
#include <climits>

#include "engine/core/config.h"
#include "engine/core/log.h"
#include "engine/core/property.h"

#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "platform/win32_gdi.h"

namespace {
struct Setting {
  const char* key;
  enum { kInt, kBool, kFloat } type;
  void* variable;
};

// In this order they join the store's list of saved keys.
const Setting kSettings[] = {
    {"x_size", Setting::kInt, &m_video_mode.x_size},
    {"m_video_mode.y_size", Setting::kInt, &m_video_mode.y_size},
    {"m_video_mode.bpp", Setting::kInt, &m_video_mode.bpp},
    {"video_fullscreen", Setting::kBool, &g_video_fullscreen},
    {"video_vsync", Setting::kBool, &g_video_vsync},
    {"video_brightness", Setting::kFloat, &g_video_brightness},
    {"video_contrast", Setting::kFloat, &g_video_contrast},
    {"video_gamma", Setting::kFloat, &g_video_gamma},
    {"render_use_mip_mapping", Setting::kBool, &g_render_use_mip_mapping},
    {"render_show_octree_nodes", Setting::kBool, &g_render_show_octree_nodes},
    {"render_show_faces_edges", Setting::kBool, &g_render_show_faces_edges},
    {"render_show_faces_normals", Setting::kBool, &g_render_show_faces_normals},
    {"render_show_mip_maps", Setting::kBool, &g_render_show_mip_maps},
    {"render_texture_anisotropy", Setting::kInt, &g_render_texture_anisotropy},
    {"controls_invert_mouse", Setting::kBool, &g_controls_invert_mouse},
    {"screen_capture_take_screenshot_format", Setting::kInt, &g_screen_capture_format},
};

// A value already in the store (read from the configuration file) replaces the initial
// one as the variable is bound.
void BindSettings() {
  cConfig* config = Singletone<cConfig>::Instance();
  for (const Setting& s : kSettings) {
    config->Persist(s.key);
    switch (s.type) {
      case Setting::kInt: AddIntPropertyModifier(config->settings, s.key, static_cast<int*>(s.variable)); break;
      case Setting::kBool: AddBoolPropertyModifier(config->settings, s.key, static_cast<bool*>(s.variable)); break;
      case Setting::kFloat: AddFloatPropertyModifier(config->settings, s.key, static_cast<float*>(s.variable)); break;
    }
  }
}
// A size that no mode of the display reaches (none at all, negative, a text that is no
// number, more than the display has) would fail the device on every start, and the file
// would keep it: it gives way to the fallback mode as soon as it is read.
void CheckVideoMode() {
  int largest_width = g_desktop_mode.x_size;
  int largest_height = g_desktop_mode.y_size;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
    largest_width = std::max(largest_width, int(std::min<DWORD>(mode.dmPelsWidth, INT_MAX)));
    largest_height = std::max(largest_height, int(std::min<DWORD>(mode.dmPelsHeight, INT_MAX)));
    mode.dmSize = sizeof mode;
  }
  const int width = m_video_mode.x_size;
  const int height = m_video_mode.y_size;
  if (width > 0 && height > 0 && width <= largest_width && height <= largest_height) return;
  LOG_WARNING("The video mode %dx%d from the configuration cannot be shown; using %dx%d in a window", width, height,
              kFallbackVideoWidth, kFallbackVideoHeight);
  UseFallbackVideoMode();
}
}  // namespace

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
  BindSettings();
  ReadDesktopMode();
  CheckVideoMode();
  m_render_system.Reset(CreateRenderSystem());
  m_camera_manager = new CameraManager();
  m_light_manager = new LightManager();
  RegisterGraphicsResourceKinds();
}

cRenderManager::~cRenderManager() {
  delete m_camera_manager;
  m_camera_manager = nullptr;
  delete m_light_manager;
  m_light_manager = nullptr;
  m_render_system.Release();
}

void cRenderManager::TestDevice() { m_render_system->TestDevice(); }

RenderSystem* Renderer() {
  cRenderManager* manager = cRenderManager::Live();
  return manager ? manager->GetRenderSystem() : nullptr;
}
