// The render system on DirectDraw 7 and Direct3D 7: drivers, devices and display modes,
// creation and release of the device, lost surfaces and full resets, render states,
// drawing and the frame.
#pragma once

#include <string>
#include <vector>

#include "engine/render/device_object.h"
#include "engine/render/render_system.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/win32_gdi.h"

struct DeviceInfo_D3D7 : DeviceInfo {
  GUID guid{};
  const GUID* guid_ptr = nullptr;
  char name[64] = {};
  char description[64] = {};
  D3DDEVICEDESC7 desc{};
  bool hardware = false;
};

struct DriverInfo_D3D7 : DriverInfo {
  GUID guid{};
  GUID* guid_ptr = nullptr;  // null for the primary display driver
  char description[64] = {};
  DDCAPS hardware_caps{};
  DDCAPS emulation_caps{};
  bool can_render_windowed = false;
  DEVMODEA desktop{};
  // Modes at least 640 x 400, largest first (width, height, bit count; ties keep the
  // enumeration order). Never changed once the devices point into it.
  std::vector<DDSURFACEDESC2> mode_descriptions;
};

class RenderSystem_D3D7 : public RenderSystem, public DeviceObject {
 public:
  RenderSystem_D3D7();
  ~RenderSystem_D3D7() override;

  void ResetStates() override;
  bool TestDevice() override;
  void BeginFrame() override;
  void EndScene() override;
  void Present() override;
  void DrawIndexedColored(bool strip, int base_vertex, int first_vertex, int vertex_count, int first_index,
                          int primitive_count, const Color* colour) override;
  void DrawIndexed(bool strip, int base_vertex, int first_vertex, int vertex_count, int first_index,
                   int primitive_count) override;
  void SetWorld(const Matrix4* m) override;
  void SetAmbient(const Color* c) override;
  void SetBlend(int source, int destination) override;
  void SetAnisotropy(int stage, int level) override;
  void SetFilter(int stage, int mode) override;
  void SetTextureTransform(int stage, const Matrix4* m) override;
  void SetCullMode(int mode) override;
  void SetAddressU(int stage, bool wrap) override;
  void SetAddressV(int stage, bool wrap) override;
  void SetAlphaBlend(bool on) override;
  void SetLighting(bool on) override;
  void SetNormalizeNormals(bool on) override;
  void SetZEnable(bool on) override;
  void SetZWrite(bool on) override;
  void UnsetTexture(int stage) override;
  bool HasDevice() const override;
  unsigned MaxTextureSide() const override;
  void Reset(int flags) override;

  // The steps of device creation, public for the tests of device and mode choice.
  void BuildDeviceList();
  void SelectDevice(bool software_only);
  void SelectMode();
  bool CreateObjects(bool log_caps);
  void CreateDevice(bool log_caps) override;
  void ReleaseObjects() override;

  DriverInfo_D3D7* SelectedDriver() const { return static_cast<DriverInfo_D3D7*>(selected_driver); }
  DeviceInfo_D3D7* SelectedDevice() const;

  IDirectDrawSurface7* PrimarySurface() const { return m_primary; }
  IDirectDrawSurface7* BackBuffer() const { return m_back_buffer; }
  IDirectDrawSurface7* ZBuffer() const { return m_z_buffer; }
  const DDSURFACEDESC2& BackBufferDesc() const { return m_back_buffer_desc; }

 private:
  int ManagedStages() const;
  void DrawCurrentBuffers(bool strip, int base_vertex, int first_vertex, int vertex_count, int first_index,
                          int primitive_count);
  void SetStageColourModulate();

  IDirectDrawSurface7* m_primary = nullptr;
  IDirectDrawSurface7* m_back_buffer = nullptr;
  IDirectDrawSurface7* m_z_buffer = nullptr;
  DDSURFACEDESC2 m_back_buffer_desc{};
  bool m_lighting = false;
  bool m_alpha_blend = false;
  // Set when TestDevice itself asked for a restore; the next frame then performs it.
  bool m_restore_from_test = false;
};

// Constructs the render system (used once by the render manager).
RenderSystem* CreateRenderSystem();

// Engine blend number (0..10) to a D3DBLEND_* value; anything else is D3DBLEND_ZERO.
DWORD GetBlendD3D(int blend);
// 1 clockwise, 2 counter-clockwise, anything else no culling.
DWORD GetCullModeD3D(int mode);
DWORD GetTextureAdressD3D(bool wrap);
