/*
 * Answers questions about the screen from platform::ddraw, asking CurrentDisplay afresh on each
 * call, so no sizes are cached here. The address of one static object serves as the only device
 * context: GetDC hands it out for any window, while GetDeviceCaps and ReleaseDC accept no other
 * value. Numbered modes come from the first driver's list, the current settings from the desktop
 * mode.
 */
#include "platform/win32_gdi.h"

#include <cstring>

#include "platform/internal/ddraw_objects.h"

namespace {
// Carries no state; only the address of its one instance matters, as a non-null handle to compare
// with.
struct ScreenDc {};
ScreenDc g_screen_dc;
HDC ScreenHandle() { return reinterpret_cast<HDC>(&g_screen_dc); }
}  // namespace

DesktopWindowHandle GetDesktopWindow() { return {}; }

BOOL GetWindowRect(DesktopWindowHandle, LPRECT rect) {
  if (!rect) return FALSE;
  platform::ddraw::DisplayMode desktop = platform::ddraw::CurrentDisplay().desktop;
  *rect = RECT{0, 0, LONG(desktop.width), LONG(desktop.height)};
  return TRUE;
}

HDC GetDC(HWND) { return ScreenHandle(); }

int ReleaseDC(HWND, HDC dc) { return dc == ScreenHandle() ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (dc != ScreenHandle()) return 0;
  platform::ddraw::DisplayMode desktop = platform::ddraw::CurrentDisplay().desktop;
  switch (index) {
    case HORZRES: return int(desktop.width);
    case VERTRES: return int(desktop.height);
    case BITSPIXEL: return int(desktop.bits);
    case PLANES: return 1;
    case VREFRESH: return int(desktop.refresh);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    // Millimetres at 96 dots per inch.
    case HORZSIZE: return int(desktop.width * 254 / 960);
    // Integer division drops the fraction: 1080 lines give 1080 * 254 / 960 = 285 mm.
    case VERTSIZE: return int(desktop.height * 254 / 960);
    default: return 0;
  }
}

BOOL EnumDisplaySettingsA(LPCSTR device_name, DWORD mode_number, LPDEVMODEA mode) {
  if (!mode || device_name || mode->dmSize < sizeof(DEVMODEA)) return FALSE;
  platform::ddraw::Display display = platform::ddraw::CurrentDisplay();
  platform::ddraw::DisplayMode m;
  if (mode_number == ENUM_CURRENT_SETTINGS || mode_number == ENUM_REGISTRY_SETTINGS) {
    m = display.desktop;
  } else {
    // Mode numbers count from 0, and the FALSE past the last one ends a caller's enumeration loop.
    if (display.drivers.empty() || mode_number >= display.drivers[0].modes.size()) return FALSE;
    m = display.drivers[0].modes[mode_number];
  }
  // Both fields are the caller's input, so they are saved across the clearing below.
  WORD size = mode->dmSize;
  WORD extra = mode->dmDriverExtra;
  std::memset(mode, 0, sizeof *mode);
  mode->dmSize = size;
  mode->dmDriverExtra = extra;
  std::memcpy(mode->dmDeviceName, "DISPLAY", 8);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = m.bits;
  mode->dmPelsWidth = m.width;
  mode->dmPelsHeight = m.height;
  mode->dmDisplayFrequency = m.refresh;
  return TRUE;
}
