/*
 * Defines the process-wide settings with the values they hold until something writes them, and the
 * switch to the fallback mode, which changes size and windowing but not colour depth.
 */
#include "engine/render/render_settings.h"

VideoMode m_video_mode{1024, 768, 32};
bool g_video_fullscreen = true;
bool g_video_vsync = true;
float g_video_brightness = 1.0f;
float g_video_contrast = 1.0f;
float g_video_gamma = 1.0f;
bool g_render_use_mip_mapping = true;
bool g_render_show_octree_nodes = false;
bool g_render_show_faces_edges = false;
bool g_render_show_faces_normals = false;
bool g_render_show_mip_maps = false;
int g_render_texture_anisotropy = 1;
bool g_controls_invert_mouse = false;
int g_screen_capture_format = 0;

VideoMode g_desktop_mode{0, 0, 0};
bool g_wide_desktop = false;

void UseFallbackVideoMode() {
  m_video_mode.x_size = kFallbackVideoWidth;
  m_video_mode.y_size = kFallbackVideoHeight;
  g_video_fullscreen = false;
}

// Depth is not compared: 1024 x 768 in a window counts at 16 bits as at 32.
bool IsFallbackVideoMode() {
  return m_video_mode.x_size == kFallbackVideoWidth && m_video_mode.y_size == kFallbackVideoHeight &&
         !g_video_fullscreen;
}
