// The engine's rendering device: one object, owned by the render manager, through whose
// operations everything is drawn. RenderSystem_D3D7 implements it.
#pragma once

#include <vector>

#include "engine/core/maths.h"
#include "engine/render/render_settings.h"
#include "platform/ddraw.h"

// One display mode a device can render to. bpp is 16 or 32 (24-bit modes count as 32);
// the description, owned by the driver, keeps the true bit count and refresh rate.
struct VideoModeEntry {
  VideoMode mode;
  const DDSURFACEDESC2* description = nullptr;
};

struct DeviceInfo {
  virtual ~DeviceInfo();
  std::vector<VideoModeEntry*> modes;  // owned
  VideoModeEntry* selected_mode = nullptr;
  bool full_screen = false;  // "video_fullscreen" for the current device creation
};

struct DriverInfo {
  virtual ~DriverInfo();
  std::vector<DeviceInfo*> devices;  // owned
  DeviceInfo* selected_device = nullptr;
};

class RenderSystem {
 public:
  RenderSystem();

  // The portable defaults: world identity, ambient (0, 0, 0, 1), no blending, blend 0/0,
  // no culling, no lighting, no normalising, Z test off, Z writes on.
  virtual void ResetStates();
  virtual ~RenderSystem();
  // Asks the next full reset to release and restore the device objects.
  virtual void CheckMode();
  // Bit 0: re-create the device; bit 1: restore the device objects.
  virtual void Reset(int flags);
  // Tests for lost surfaces and restores them when possible; true when usable.
  virtual bool TestDevice() = 0;
  virtual void BeginFrame() = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;
  virtual void DrawIndexedColored(bool strip, int base_vertex, int first_vertex, int vertex_count, int first_index,
                                  int primitive_count, const Color* colour) = 0;
  virtual void DrawIndexed(bool strip, int base_vertex, int first_vertex, int vertex_count, int first_index,
                           int primitive_count) = 0;
  virtual void SetWorld(const Matrix4* m) = 0;
  virtual void SetAmbient(const Color* c) = 0;
  virtual void SetBlend(int source, int destination) = 0;
  virtual void SetAnisotropy(int stage, int level) = 0;
  virtual void SetFilter(int stage, int mode) = 0;
  virtual void SetTextureTransform(int stage, const Matrix4* m) = 0;
  virtual void SetCullMode(int mode) = 0;
  virtual void SetAddressU(int stage, bool wrap) = 0;
  virtual void SetAddressV(int stage, bool wrap) = 0;
  virtual void SetAlphaBlend(bool on) = 0;
  virtual void SetLighting(bool on) = 0;
  virtual void SetNormalizeNormals(bool on) = 0;
  virtual void SetZEnable(bool on) = 0;
  virtual void SetZWrite(bool on) = 0;
  virtual void UnsetTexture(int stage) = 0;
  // True while the device exists: from its creation until it is released (a lost device
  // still exists).
  virtual bool HasDevice() const = 0;
  // The larger of the device's maximum texture width and height; 0 without a device or
  // when the device names no limit.
  virtual unsigned MaxTextureSide() const = 0;

  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  std::vector<DriverInfo*> drivers;  // owned
  DriverInfo* selected_driver = nullptr;
  int clear_flags = 3;
  Color clear_color{0, 0, 0, 1};
  bool restore_requested = false;
  bool device_usable = true;

 protected:
  // The two halves of a re-creation, done by the implementation.
  virtual void ReleaseObjects() = 0;
  virtual void CreateDevice(bool log_caps) = 0;
};

// The render device as everything that draws reaches it: the render manager's render
// system, or null while there is no render manager (nothing was ever drawn, or a test of
// a part alone). Never creates the manager.
RenderSystem* Renderer();
