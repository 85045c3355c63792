// The video and render settings, in static storage for the whole process. The render
// manager binds them to the configuration store; the graphics engine reads them directly.
#pragma once

struct VideoMode {
  int x_size = 0;
  int y_size = 0;
  int bpp = 0;
};

extern VideoMode m_video_mode;            // "x_size", "m_video_mode.y_size", "m_video_mode.bpp"
extern bool g_video_fullscreen;           // "video_fullscreen"
extern bool g_video_vsync;                // "video_vsync"
extern float g_video_brightness;          // "video_brightness"
extern float g_video_contrast;            // "video_contrast"
extern float g_video_gamma;               // "video_gamma"
extern bool g_render_use_mip_mapping;     // "render_use_mip_mapping"
extern bool g_render_show_octree_nodes;   // "render_show_octree_nodes"
extern bool g_render_show_faces_edges;    // "render_show_faces_edges"
extern bool g_render_show_faces_normals;  // "render_show_faces_normals"
extern bool g_render_show_mip_maps;       // "render_show_mip_maps"
extern int g_render_texture_anisotropy;   // "render_texture_anisotropy"
extern bool g_controls_invert_mouse;      // "controls_invert_mouse"
extern int g_screen_capture_format;       // "screen_capture_take_screenshot_format"

// What the program falls back to when the configured mode cannot be shown or made:
// 1024 x 768 in a window (the depth stays).
constexpr int kFallbackVideoWidth = 1024;
constexpr int kFallbackVideoHeight = 768;
void UseFallbackVideoMode();
bool IsFallbackVideoMode();

// The desktop at start-up, written once by the render manager.
extern VideoMode g_desktop_mode;
extern bool g_wide_desktop;  // width / height > 1.4
