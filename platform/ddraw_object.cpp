// The DirectDraw object: drivers and display modes, cooperative levels, the display mode,
// surface creation, loss and restoration, and showing pictures in the window.
#include <algorithm>
#include <cstring>

#include <SDL2/SDL.h>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_surfaces.h"
#include "platform/internal/reference_count.h"
#include "platform/internal/sdl_access.h"
#include "platform/internal/window_x11.h"

// {15e65ec0-3b9c-11d2-b92f-00609797ea5b}
const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
// {06675a80-3b9b-11d2-b92f-00609797ea5b}
const GUID IID_IDirectDrawSurface7 = {0x06675a80, 0x3b9b, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace platform::ddraw {

// These outlive every other static: the engine releases its objects at exit, when its
// singletons are destroyed.
Counts& LiveCounts() {
  static auto* counts = new Counts;
  return *counts;
}

// The list holds plain pointers and takes no references. The constructor adds each object and the
// destructor removes it, so an entry is valid for as long as it is listed. SetCooperativeLevel
// walks the list to find another object that is already exclusive.
std::vector<DirectDraw*>& LiveDirectDraws() {
  static auto* list = new std::vector<DirectDraw*>;
  return *list;
}

SDL_Window* WindowFor(HWND hwnd) { return hwnd ? platform::SdlWindowOf(hwnd) : nullptr; }

// ---- Display model ---------------------------------------------------------------------
namespace {
// Returns at once when SDL video is already running; the error handlers and the window format are
// then left as they are. Otherwise the handlers go in before the subsystem starts, and the format
// is requested only after the start has succeeded.
bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  platform::InstallX11ErrorHandlers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  gl::RequestWindowFormat();
  return true;
}

// 24-bit SDL formats (XRGB 8888) are four bytes a pixel: the display reports them as 32.
DWORD BitsOf(Uint32 sdl_format) {
  // Only two-byte formats count as 16 bits and every other size is reported as 32. RGB565 gives 2
  // bytes and so 16; XRGB8888 gives 4 and so 32.
  int bytes = SDL_BYTESPERPIXEL(sdl_format);
  return bytes == 2 ? 16 : 32;
}

// Describes the real display as one primary driver with two devices. Nothing is cached: each call
// asks SDL again. If video can not start, the 1024x768x32 desktop at 60 Hz set here stays in force
// and the mode list falls back to that size.
Display DisplayFromSdl() {
  Display d;
  d.desktop = {1024, 768, 32, 60};
  DriverInfo driver;
  driver.primary = true;
  driver.description = "Primary Display Driver";
  driver.name = "display";
  driver.caps2 = DDCAPS2_CANRENDERWINDOWED | DDCAPS2_FLIPNOVSYNC | DDCAPS2_WIDESURFACES;
  if (EnsureVideo()) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
      d.desktop = {DWORD(desktop.w), DWORD(desktop.h), BitsOf(desktop.format), DWORD(desktop.refresh_rate)};
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
      // The depth is fixed at 32 whatever format SDL names, so two SDL modes that differ only in
      // format turn into the same entry. For example, 800x600 at 60 Hz in RGB565 and in XRGB8888
      // both become 800x600x32 at 60, and the check below keeps the first. A request for a 16-bit
      // mode therefore finds no match on the real display.
      DisplayMode mode{DWORD(m.w), DWORD(m.h), 32, DWORD(m.refresh_rate)};
      bool seen = std::any_of(driver.modes.begin(), driver.modes.end(), [&](const DisplayMode& o) {
        return o.width == mode.width && o.height == mode.height && o.bits == mode.bits && o.refresh == mode.refresh;
      });
      if (!seen) driver.modes.push_back(mode);
    }
  }
  // Guarantees at least one mode, so that enumeration and SetDisplayMode have something to offer
  // even when SDL lists nothing. The depth is 32 here too, even if the desktop itself is 16 bits.
  if (driver.modes.empty()) driver.modes.push_back({d.desktop.width, d.desktop.height, 32, d.desktop.refresh});
  driver.devices.push_back({"Direct3D T&L HAL", "Direct3D T&L HAL over OpenGL",
                            DeviceDesc(IID_IDirect3DTnLHalDevice, true, DDBD_16 | DDBD_32)});
  driver.devices.push_back({"RGB Emulation", "Direct3D software device over OpenGL",
                            DeviceDesc(IID_IDirect3DRGBDevice, false, DDBD_16 | DDBD_32)});
  d.drivers.push_back(std::move(driver));
  return d;
}

DDPIXELFORMAT DisplayPixelFormat(DWORD bits) {
  return PixelFormatOf(bits == 16 ? Format::RGB565 : bits == 24 ? Format::RGB888 : Format::XRGB8888);
}

// Overwrites the whole structure, including dwSize, so callers that validate the caller's dwSize
// must do it first.
void FillModeDesc(const DisplayMode& mode, DDSURFACEDESC2* desc) {
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = sizeof *desc;
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc->dwWidth = mode.width;
  desc->dwHeight = mode.height;
  // The pitch is the width times the bytes per pixel with no row padding: 1024 pixels at 32 bits
  // give 1024 * 4 = 4096.
  desc->lPitch = static_cast<LONG>(mode.width * (mode.bits / 8));
  desc->dwRefreshRate = mode.refresh;
  desc->ddpfPixelFormat = DisplayPixelFormat(mode.bits);
}

}  // namespace

// The result is a copy, and two calls may return different driver lists. Keep an index rather than
// a pointer into it, and check that index again on each use, as DirectDraw::Driver does.
Display CurrentDisplay() {
  if (const Display* stand_in = StandInDisplay()) return *stand_in;
  return DisplayFromSdl();
}

// The texture size, anisotropy and stage limits are read from the gl layer at the time of the
// call. The entry points run PrepareRealDevices before they ask for the display for that reason.
// Lines and triangles get the same capability set.
D3DDEVICEDESC7 DeviceDesc(const GUID& guid, bool hardware, DWORD render_depths) {
  D3DDEVICEDESC7 d{};
  d.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_DRAWPRIMITIVES2;
  if (hardware)
    d.dwDevCaps |= D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                   D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2EX;
  D3DPRIMCAPS caps{};
  caps.dwSize = sizeof caps;
  caps.dwMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  caps.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_MIPMAPLODBIAS | (gl::HasAnisotropy() ? D3DPRASTERCAPS_ANISOTROPY : 0u);
  caps.dwZCmpCaps = 0xFF;
  caps.dwAlphaCmpCaps = 0xFF;
  caps.dwSrcBlendCaps = 0x7FF;
  caps.dwDestBlendCaps = 0x3FF;
  caps.dwShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  caps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY |
                       D3DPTEXTURECAPS_PROJECTED;
  caps.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MIPNEAREST |
                             D3DPTFILTERCAPS_MIPLINEAR | D3DPTFILTERCAPS_LINEARMIPNEAREST |
                             D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                             D3DPTFILTERCAPS_MAGFLINEAR;
  if (gl::HasAnisotropy())
    caps.dwTextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  caps.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
  d.dpcLineCaps = caps;
  d.dpcTriCaps = caps;
  d.dwDeviceRenderBitDepth = render_depths;
  d.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_32;
  d.dwMinTextureWidth = 1;
  d.dwMinTextureHeight = 1;
  d.dwMaxTextureWidth = DWORD(gl::MaxTextureSize());
  d.dwMaxTextureHeight = DWORD(gl::MaxTextureSize());
  d.dwMaxTextureRepeat = 8192;
  d.dwMaxTextureAspectRatio = 0;
  d.dwMaxAnisotropy = DWORD(gl::MaxAnisotropy());
  d.dvGuardBandLeft = -4096;
  d.dvGuardBandTop = -4096;
  d.dvGuardBandRight = 4096;
  d.dvGuardBandBottom = 4096;
  d.dwFVFCaps = 8;
  d.dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                      D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED |
                      D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                      D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA;
  // The smaller of 8 and the unit count is reported: 4 units give 4 stages, 32 units give 8. Both
  // stage fields carry this one value.
  WORD stages = WORD(std::min(8, gl::MaxTextureUnits()));
  d.wMaxTextureBlendStages = stages;
  d.wMaxSimultaneousTextures = stages;
  d.dwMaxActiveLights = 8;
  d.dvMaxVertexW = 1e10f;
  d.deviceGUID = guid;
  d.wMaxUserClipPlanes = 0;
  d.wMaxVertexBlendMatrices = 0;
  d.dwVertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                             D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  return d;
}

// ---- Free functions --------------------------------------------------------------------
namespace {
// The capabilities of the real device come from the GL context; make it before the first
// enumeration so that the device descriptions carry them.
void PrepareRealDevices() {
  if (!StandInDisplay() && !gl::Ready()) gl::Activate(WindowFor(nullptr));
}
}  // namespace

}  // namespace platform::ddraw

using namespace platform::ddraw;

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags) {
  Record("DirectDrawEnumerateExA", {flags});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("DirectDrawEnumerateExA")) return hr;
  PrepareRealDevices();
  Display display = CurrentDisplay();
  // Either secondary flag is enough to include all non-primary drivers; without one, only primary
  // drivers are reported.
  bool secondary = (flags & (DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES)) != 0;
  for (DriverInfo& driver : display.drivers) {
    if (!driver.primary && !secondary) continue;
    // The callback takes writable pointers, so it gets copies of the GUID and of both strings,
    // with the terminator added. They live for one iteration only, and a callback that wants to
    // keep them must copy them.
    GUID guid = driver.guid;
    std::vector<char> description(driver.description.begin(), driver.description.end());
    description.push_back('\0');
    std::vector<char> name(driver.name.begin(), driver.name.end());
    name.push_back('\0');
    // The primary driver is passed with a null GUID, the same value that selects it in
    // DirectDrawCreateEx. A zero return from the callback ends the enumeration early, and the
    // result is still DD_OK.
    if (!callback(driver.primary ? nullptr : &guid, description.data(), name.data(), context, nullptr)) break;
  }
  return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* driver_guid, LPVOID* object, REFIID iid, IUnknown* outer) {
  Record("DirectDrawCreateEx", {driver_guid ? 1u : 0u});
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (outer || iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("DirectDrawCreateEx")) return hr;
  PrepareRealDevices();
  Display display = CurrentDisplay();
  int index = -1;
  for (size_t i = 0; i < display.drivers.size(); ++i) {
    const DriverInfo& d = display.drivers[i];
    // Without a GUID the first primary driver is chosen. With one, only non-primary drivers are
    // compared, so a GUID never selects the primary driver.
    if (driver_guid ? (!d.primary && d.guid == *driver_guid) : d.primary) {
      index = static_cast<int>(i);
      break;
    }
  }
  // An unknown GUID and a known driver that refuses creation give different errors. The object is
  // only allocated after both checks, so nothing has to be released on these paths.
  if (index < 0) return DDERR_INVALIDDIRECTDRAWGUID;
  if (display.drivers[index].creation_fails) return DDERR_NODIRECTDRAWHW;
  *object = static_cast<IDirectDraw7*>(new DirectDraw(index));
  return DD_OK;
}

namespace platform::ddraw {

// ---- DirectDraw ------------------------------------------------------------------------
DirectDraw::DirectDraw(int index) : driver_index(index), generation(DisplayGeneration()) {
  // The object registers itself here and its destructor undoes both steps; the two must stay
  // paired. The display generation stored at construction is what WrongMode later compares with
  // the current one.
  ++LiveCounts().directdraw;
  LiveDirectDraws().push_back(this);
}

DirectDraw::~DirectDraw() {
  --LiveCounts().directdraw;
  auto& list = LiveDirectDraws();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // An object destroyed while still exclusive takes its window out of full screen, because no
  // SetCooperativeLevel call can follow to do it.
  if (exclusive) {
    if (SDL_Window* w = Window()) SDL_SetWindowFullscreen(w, 0);
  }
}

HRESULT DirectDraw::QueryInterface(REFIID riid, LPVOID* object) {
  Record("IDirectDraw7::QueryInterface", {riid == IID_IDirect3D7 ? 1u : 0u});
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  // Asking for IDirectDraw7 returns this same object with one more reference.
  if (riid == IID_IDirectDraw7) {
    AddRef();
    *object = static_cast<IDirectDraw7*>(this);
    return DD_OK;
  }
  // Asking for IDirect3D7 creates a new Direct3D object on each call, built on this one. Two
  // queries therefore return two different pointers.
  if (riid == IID_IDirect3D7) {
    if (HRESULT hr = Injected("IDirectDraw7::QueryInterface")) return hr;
    *object = static_cast<IDirect3D7*>(new Direct3D(this));
    return DD_OK;
  }
  return E_NOINTERFACE;
}

ULONG DirectDraw::AddRef() { return ULONG(++refs); }

// The helper receives the deletion as a callback, so the object may be gone when it returns. No
// member may be touched after this call.
ULONG DirectDraw::Release() {
  return platform::ReleaseReference(refs, [this] { delete this; });
}

DriverInfo DirectDraw::Driver() const {
  Display display = CurrentDisplay();
  // The index dates from creation while the driver list is read now, so it may lie past the end.
  // Index 1 with a single driver left falls through to the empty driver below.
  if (driver_index >= 0 && size_t(driver_index) < display.drivers.size()) return display.drivers[driver_index];
  // The display changed under the object: a driver with no name, capabilities or modes.
  DriverInfo none;
  none.description.clear();
  none.name.clear();
  none.caps2 = 0;
  return none;
}

// A mode chosen with SetDisplayMode counts only while the object is exclusive; in all other cases
// the desktop's mode is the current one.
DisplayMode DirectDraw::CurrentMode() const {
  if (exclusive && mode_set) return mode;
  return CurrentDisplay().desktop;
}

// An exclusive object is never in the wrong mode. For the others, a display change since
// construction makes RestoreAllSurfaces and TestCooperativeLevel answer DDERR_WRONGMODE.
bool DirectDraw::WrongMode() const { return !exclusive && generation != DisplayGeneration(); }

HRESULT DirectDraw::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
  Record("IDirectDraw7::CreateClipper", {flags});
  if (!clipper || outer) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (HRESULT hr = Injected("IDirectDraw7::CreateClipper")) return hr;
  *clipper = new Clipper(this);
  return DD_OK;
}

HRESULT DirectDraw::EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 filter, LPVOID context,
                                     LPDDENUMMODESCALLBACK2 callback) {
  Record("IDirectDraw7::EnumDisplayModes", {flags});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDraw7::EnumDisplayModes")) return hr;
  // Driver() returns a temporary. The loop binds directly to its modes member, which keeps the
  // whole temporary alive until the loop ends. Going through a function that returns a reference
  // would lose that and leave the loop on freed memory.
  for (const DisplayMode& mode : Driver().modes) {
    // Only the fields flagged in the filter are compared, and the pixel format only by its bit
    // count. A filter with width 800 and height 600 alone lets through that size at every refresh
    // rate.
    if (filter) {
      if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != mode.width) continue;
      if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != mode.height) continue;
      if ((filter->dwFlags & DDSD_PIXELFORMAT) && filter->ddpfPixelFormat.dwRGBBitCount != mode.bits) continue;
      if ((filter->dwFlags & DDSD_REFRESHRATE) && filter->dwRefreshRate != mode.refresh) continue;
    }
    // The description is filled afresh for each mode, so changes the callback makes to it do not
    // reach the next one.
    DDSURFACEDESC2 desc;
    FillModeDesc(mode, &desc);
    if (callback(&desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT DirectDraw::GetCaps(LPDDCAPS driver_caps, LPDDCAPS emulation_caps) {
  Record("IDirectDraw7::GetCaps", {});
  if (!driver_caps && !emulation_caps) return DDERR_INVALIDPARAMS;
  // Either pointer may be null, but not both. The size fields are checked before anything is
  // written, so a bad second structure leaves the first untouched.
  if ((driver_caps && driver_caps->dwSize != sizeof(DDCAPS)) ||
      (emulation_caps && emulation_caps->dwSize != sizeof(DDCAPS)))
    return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDraw7::GetCaps")) return hr;
  DriverInfo driver = Driver();
  if (driver_caps) {
    std::memset(driver_caps, 0, sizeof *driver_caps);
    driver_caps->dwSize = sizeof *driver_caps;
    driver_caps->dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_ZBLTS;
    driver_caps->dwCaps2 = driver.caps2;
    driver_caps->dwZBufferBitDepths = DDBD_16 | DDBD_32;
    // Total and free memory are a fixed 256 MiB (256 * 1048576 = 268435456 bytes), not a
    // measurement. GetAvailableVidMem reports the same figure, and the two should be changed
    // together.
    driver_caps->dwVidMemTotal = 256u << 20;
    driver_caps->dwVidMemFree = 256u << 20;
    driver_caps->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                  DDSCAPS_OFFSCREENPLAIN | DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_ZBUFFER |
                                  DDSCAPS_MIPMAP | DDSCAPS_VIDEOMEMORY;
  }
  if (emulation_caps) {
    std::memset(emulation_caps, 0, sizeof *emulation_caps);
    emulation_caps->dwSize = sizeof *emulation_caps;
    emulation_caps->dwCaps = DDCAPS_BLT | DDCAPS_BLTSTRETCH;
  }
  return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(LPDDSURFACEDESC2 desc) {
  Record("IDirectDraw7::GetDisplayMode", {});
  if (!desc || desc->dwSize != sizeof *desc) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDraw7::GetDisplayMode")) return hr;
  FillModeDesc(CurrentMode(), desc);
  return DD_OK;
}

HRESULT DirectDraw::GetAvailableVidMem(LPDDSCAPS2, LPDWORD total, LPDWORD free) {
  if (total) *total = 256u << 20;
  if (free) *free = 256u << 20;
  return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
  Record("IDirectDraw7::RestoreDisplayMode", {});
  // Only the chosen mode is dropped: the object stays exclusive and its window is not touched.
  // CurrentMode reports the desktop again from here on.
  mode_set = false;
  repeat.Disturb();
  return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  Record("IDirectDraw7::SetCooperativeLevel", {flags});
  bool wants_exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  bool wants_full_screen = (flags & DDSCL_FULLSCREEN) != 0;
  bool normal = (flags & DDSCL_NORMAL) != 0;
  // Exclusive and full screen must be requested together, and the next check demands exactly one
  // of normal and exclusive. Normal alone passes, as does exclusive with full screen. Flags of 0
  // fail the second check because both sides are false, and full screen with normal fails the
  // first.
  if (wants_exclusive != wants_full_screen) return DDERR_INVALIDPARAMS;
  if (normal == wants_exclusive) return DDERR_INVALIDPARAMS;
  if (wants_exclusive && !window) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDraw7::SetCooperativeLevel")) return hr;
  if (wants_exclusive) {
    // The search runs before any member changes, so a refused request leaves this object at its
    // earlier level. An object that is already exclusive may ask again, since it skips itself.
    for (DirectDraw* other : LiveDirectDraws())
      if (other != this && other->exclusive) return DDERR_EXCLUSIVEMODEALREADYSET;
  }
  repeat.Disturb();
  // The old window and level are read before hwnd and exclusive are overwritten. Going from
  // exclusive on window A to normal on window B must take A, not B, out of full screen.
  SDL_Window* previous = Window();
  bool was_exclusive = exclusive;
  // A null window, possible only at the normal level, keeps the one set earlier.
  if (window) hwnd = window;
  cooperative_flags = flags;
  exclusive = wants_exclusive;
  // Leaving the exclusive level forgets the display mode, so SetDisplayMode has to be called again
  // after a later return to it.
  if (!exclusive) mode_set = false;
  SDL_Window* w = Window();
  if (exclusive && w) {
    // This SDL flag covers the desktop at its present resolution and does not switch the monitor's
    // mode. The mode given to SetDisplayMode is only recorded.
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    platform::CoverDisplayIfFullScreen(w);
  } else if (was_exclusive && !exclusive) {
    if (previous) SDL_SetWindowFullscreen(previous, 0);
  }
  return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh_rate, DWORD flags) {
  Record("IDirectDraw7::SetDisplayMode", {width, height, bpp, refresh_rate, flags});
  if (HRESULT hr = Injected("IDirectDraw7::SetDisplayMode")) return hr;
  if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
  for (const DisplayMode& m : Driver().modes) {
    // Size and depth must match exactly, and a refresh rate of 0 accepts the first match in list
    // order. With 800x600x32 listed at 75 and then at 60, a rate of 0 selects 75.
    if (m.width == width && m.height == height && m.bits == bpp && (refresh_rate == 0 || m.refresh == refresh_rate)) {
      repeat.Disturb();
      // The mode is copied because the list it comes from ends with the loop. CurrentMode and
      // RefreshRate use the copy while mode_set holds.
      mode = m;
      mode_set = true;
      return DD_OK;
    }
  }
  return DDERR_INVALIDMODE;
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE) {
  Record("IDirectDraw7::WaitForVerticalBlank", {flags});
  if (HRESULT hr = Injected("IDirectDraw7::WaitForVerticalBlank")) return hr;
  // The wait itself happens at the next present, which then swaps on the blank.
  vsync_requested = true;
  return DD_OK;
}

HRESULT DirectDraw::RestoreAllSurfaces() {
  Record("IDirectDraw7::RestoreAllSurfaces", {});
  if (HRESULT hr = Injected("IDirectDraw7::RestoreAllSurfaces")) return hr;
  // The refusal comes before any surface is touched, so after a display change the surfaces keep
  // their lost flags.
  if (WrongMode()) return DDERR_WRONGMODE;
  repeat.Disturb();
  for (SurfaceGroup* group : groups) {
    // The version goes up once per group, however many members it has, and only the flags are
    // cleared below. No pixels are refilled here, so the caller has to draw the contents again.
    ++group->content_version;
    for (auto& member : group->members) member->lost = false;
  }
  gl::InvalidateDrawState();
  return DD_OK;
}

HRESULT DirectDraw::TestCooperativeLevel() {
  Record("IDirectDraw7::TestCooperativeLevel", {});
  if (HRESULT hr = Injected("IDirectDraw7::TestCooperativeLevel")) return hr;
  if (WrongMode()) return DDERR_WRONGMODE;
  // The error depends on the side: an exclusive object learns that it does not hold its exclusive
  // mode now, a normal one that exclusive mode stands in its way. WrongMode, tested first, can
  // only apply to a normal object.
  if (CooperativeLevelAway()) return exclusive ? DDERR_NOEXCLUSIVEMODE : DDERR_EXCLUSIVEMODEALREADYSET;
  return DD_OK;
}

HRESULT DirectDraw::PresentToWindow(Surface* source, const RECT* source_rect, const RECT* dest_client, bool vsync) {
  SDL_Window* window = Window();
  if (!window) return DDERR_NOHWND;
  if (!source->IsRenderTarget()) return DDERR_UNSUPPORTED;
  // A frame that shows the picture already on screen is neither drawn nor swapped; the
  // pacer waits for the refresh all the same.
  const bool paced = vsync && PacingAllowed();
  if (repeat.Repeats(*source, source_rect, dest_client, window, paced)) {
    pacer.AfterPresent(vsync, RefreshRate(window));
    return DD_OK;
  }
  HRESULT hr = PresentSurface(window, *source, source_rect, dest_client, vsync);
  // The outcome is passed on after a failed present too, whereas the pacer only waits after a
  // successful one.
  repeat.Presented(hr == DD_OK, paced);
  if (hr == DD_OK) pacer.AfterPresent(vsync, RefreshRate(window));
  return hr;
}

unsigned DirectDraw::RefreshRate(SDL_Window* window) const {
  if (exclusive && mode_set) return mode.refresh;
  if (const Display* stand_in = StandInDisplay()) return stand_in->desktop.refresh;
  SDL_DisplayMode current{};
  int index = SDL_GetWindowDisplayIndex(window);
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &current) == 0 && current.refresh_rate > 0)
    return unsigned(current.refresh_rate);
  return 0;
}

// ---- Clipper ---------------------------------------------------------------------------
Clipper::Clipper(DirectDraw* o) : owner(o) { owner->AddRef(); }
// Returns the reference taken in the constructor, which keeps the DirectDraw object alive as long
// as any of its clippers. If it was the last one, the owner is deleted here.
Clipper::~Clipper() { owner->Release(); }

HRESULT Clipper::QueryInterface(REFIID, LPVOID* object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}
ULONG Clipper::AddRef() { return ULONG(++refs); }
ULONG Clipper::Release() {
  return platform::ReleaseReference(refs, [this] { delete this; });
}
HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  Record("IDirectDrawClipper::SetHWnd", {flags});
  if (HRESULT hr = Injected("IDirectDrawClipper::SetHWnd")) return hr;
  // The handle is stored without a check, null included, and GetHWnd hands the same value back.
  hwnd = window;
  return DD_OK;
}
HRESULT Clipper::GetHWnd(HWND* window) {
  if (!window) return DDERR_INVALIDPARAMS;
  *window = hwnd;
  return DD_OK;
}

}  // namespace platform::ddraw
