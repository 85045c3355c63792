/*
 * Holds the device-independent half of rendering: ownership of the driver, device and mode lists,
 * the default states and the order of a device reset. CheckMode just raises a flag; Reset acts on
 * it and calls the operations that an implementation supplies.
 */
#include "engine/render/render_system.h"

#include "engine/core/delete_all.h"
#include "engine/core/log.h"
#include "engine/render/device_object.h"
#include "platform/win32_window.h"

namespace {
const char kDottedLine[] = "........................................................";
}  // namespace

DeviceInfo::~DeviceInfo() { DeleteAllAndClear(modes); }

DriverInfo::~DriverInfo() { DeleteAllAndClear(devices); }

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() { DeleteAllAndClear(drivers); }

void RenderSystem::ResetStates() {
  SetWorld(&Matrix4::identity);
  Color ambient(0, 0, 0, 1);
  SetAmbient(&ambient);
  SetAlphaBlend(false);
  SetBlend(0, 0);
  SetCullMode(0);
  SetLighting(false);
  SetNormalizeNormals(false);
  SetZEnable(false);
  SetZWrite(true);
}

void RenderSystem::CheckMode() { restore_requested = true; }

void RenderSystem::Reset(int flags) {
  if (flags & 1) {
    LOG_WARNING("\nReseting m_d3d device:");
    if (restore_requested) ReleaseDeviceObjects();
    LOG_WARNING("%s", kDottedLine);
    ReleaseObjects();
    LOG_WARNING("%s", kDottedLine);
    CreateDevice(false);
    LOG_WARNING("%s", kDottedLine);
    ResetStates();
  }
  if ((flags & 2) && restore_requested) RestoreDeviceObjects();
  if (flags & 1) device_usable = true;
  // Cleared by bit 1 alone, so Reset(1) followed by Reset(2) still restores what the first call
  // released; Reset(3) does both in one call.
  if (flags & 2) restore_requested = false;
  InvalidateRect(nullptr, nullptr, TRUE);
}
