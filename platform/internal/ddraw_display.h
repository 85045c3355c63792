// The display the DirectDraw layer enumerates: its drivers, their modes and render devices.
// The layer builds it from SDL; tests set a stand-in of the same records.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace platform::ddraw {

struct DisplayMode {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 32;
  DWORD refresh = 60;
};

struct RenderDeviceInfo {
  std::string name;
  std::string description;
  D3DDEVICEDESC7 desc{};
};

struct DriverInfo {
  bool primary = true;  // the primary display is reported with a null GUID
  GUID guid{};
  std::string description = "Display";
  std::string name = "display";
  DWORD caps2 = DDCAPS2_CANRENDERWINDOWED;
  bool creation_fails = false;  // DirectDrawCreateEx fails for this driver
  std::vector<DisplayMode> modes;
  std::vector<RenderDeviceInfo> devices;
};

struct Display {
  DisplayMode desktop{1024, 768, 32, 60};
  std::vector<DriverInfo> drivers;
};

}  // namespace platform::ddraw
