// Drivers, devices and display modes; creation, release, loss and full reset of the
// Direct3D 7 device.
#include "engine/render/d3d7/render_system_d3d7.h"

#include <algorithm>
#include <cstring>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/d3d7/d3d7_objects.h"

// Start-up runs in one direction: the constructor enumerates drivers, devices and modes with
// temporary DirectDraw objects, and CreateDevice then picks one device and builds the real
// interfaces, falling back to lesser choices while that fails. The pointers here and the surface
// members hold owned references when non-null, so ReleaseObjects can clean up after a
// half-finished attempt as well as a complete one. SelectDevice has to run before SelectMode,
// which reads the selected device, and CreateObjects repeats SelectMode on every attempt. Once
// running, TestDevice watches for loss: it restores surfaces in place when it can, and otherwise
// schedules a full rebuild for its next call.
IDirectDraw7* m_directdraw = nullptr;
IDirect3D7* m_d3d = nullptr;
IDirect3DDevice7* m_device = nullptr;
// Filled from the chosen device's enumerated description once CreateObjects has succeeded.
// Releasing the device does not clear it, so the values count as current only while m_device is
// set.
D3DDEVICEDESC7 g_device_caps{};

namespace {
const char kDottedLine[] = "........................................................";

HWND Window() { return Singletone<cApplication>::Instance()->GetWindow(); }

template <size_t N>
void CopyText(char (&out)[N], const char* text) {
  // strncpy leaves the buffer unterminated when the text fills it, hence the limit of N - 1 and
  // the explicit terminator. A 70-character name in a 64-byte field keeps its first 63 characters,
  // and a null text becomes an empty string.
  std::strncpy(out, text ? text : "", N - 1);
  out[N - 1] = '\0';
}

template <class T>
void ReleaseAndClear(T*& object) {
  // Clearing the pointer makes a second call harmless, which ReleaseObjects relies on when it runs
  // after a partly failed creation.
  if (object) object->Release();
  object = nullptr;
}

// DirectDraw checks dwSize to recognise the structure version, so a descriptor that is only zeroed
// would be rejected.
DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = sizeof d;
  return d;
}

// ---- Enumeration callbacks ----
struct EnumeratedDriver {
  // Records whether DirectDraw passed a GUID at all. The primary display driver is reported with a
  // null pointer, which the zeroed guid alone could not express.
  bool has_guid;
  GUID guid;
  std::string description;
};

BOOL CollectDriver(GUID* guid, LPSTR description, LPSTR, LPVOID context, HMONITOR) {
  auto* list = static_cast<std::vector<EnumeratedDriver>*>(context);
  // The GUID and text are copied by value because the list is read only after the enumeration has
  // ended.
  list->push_back({guid != nullptr, guid ? *guid : GUID{}, description ? description : ""});
  return TRUE;
}

HRESULT CollectMode(LPDDSURFACEDESC2 desc, LPVOID context) {
  if (desc->dwWidth >= 640 && desc->dwHeight >= 400)
    static_cast<std::vector<DDSURFACEDESC2>*>(context)->push_back(*desc);
  return DDENUMRET_OK;
}

struct DeviceEnumeration {
  DriverInfo_D3D7* driver;
};

// Turns one enumerated Direct3D device into a DeviceInfo_D3D7 with the display modes it can render
// to, and adds it to the driver. It reads the driver's guid_ptr and its sorted mode list, so
// BuildDeviceList must have filled both beforehand.
HRESULT CollectDevice(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 desc, LPVOID context) {
  DriverInfo_D3D7* driver = static_cast<DeviceEnumeration*>(context)->driver;
  auto* device = new DeviceInfo_D3D7;
  device->hardware = (desc->dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
  device->desc = *desc;
  device->guid = desc->deviceGUID;
  // Points into the object itself, so a DeviceInfo_D3D7 must stay where it was allocated; a copy
  // would still refer to the original's guid.
  device->guid_ptr = &device->guid;
  CopyText(device->name, name);
  CopyText(device->description, description);
  // A secondary driver only offers its hardware devices.
  if (driver->guid_ptr && !device->hardware) {
    delete device;
    return D3DENUMRET_OK;
  }
  // Bound by reference because the address of the element is stored in the entry below; a loop
  // copy would leave a dangling pointer.
  for (const DDSURFACEDESC2& mode : driver->mode_descriptions) {
    DWORD bits = mode.ddpfPixelFormat.dwRGBBitCount;
    DWORD depths = desc->dwDeviceRenderBitDepth;
    // The display depth must be one the device can render at. With depths of DDBD_16 | DDBD_32, a
    // 1024x768 mode of 24 bits is skipped while its 16 and 32 bit versions are kept.
    bool usable = (bits == 32 && (depths & DDBD_32)) || (bits == 24 && (depths & DDBD_24)) ||
                  (bits == 16 && (depths & DDBD_16));
    if (!usable) continue;
    auto* entry = new VideoModeEntry;
    // 24-bit modes are recorded as 32, so a request for 32 bits matches either. The true bit count
    // stays available through description.
    entry->mode = {int(mode.dwWidth), int(mode.dwHeight), bits == 16 ? 16 : 32};
    entry->description = &mode;
    device->modes.push_back(entry);
  }
  // A device with no usable mode is dropped, so the devices listed under a driver have at least
  // one entry in modes.
  if (device->modes.empty()) delete device;
  else driver->devices.push_back(device);
  return D3DENUMRET_OK;
}

// Collects two candidates in one enumeration: the first format whose depth equals wanted_bits, and
// the first 16-bit one as a fallback. For a 32-bit back buffer and formats of 16 and 24 bits,
// exact_found stays false and the 16-bit format is used; the 24-bit one is ignored.
struct ZFormatSearch {
  DWORD wanted_bits;
  bool exact_found = false;
  DDPIXELFORMAT exact{};
  bool sixteen_found = false;
  DDPIXELFORMAT sixteen{};
};

HRESULT CollectZFormat(LPDDPIXELFORMAT format, LPVOID context) {
  auto* search = static_cast<ZFormatSearch*>(context);
  if (!search->exact_found && format->dwZBufferBitDepth == search->wanted_bits) {
    search->exact = *format;
    search->exact_found = true;
  }
  if (!search->sixteen_found && format->dwZBufferBitDepth == 16) {
    search->sixteen = *format;
    search->sixteen_found = true;
  }
  return D3DENUMRET_OK;
}
}  // namespace

RenderSystem* CreateRenderSystem() { return new RenderSystem_D3D7(); }

// ---- Construction ----------------------------------------------------------------------
RenderSystem_D3D7::RenderSystem_D3D7() {
  LOG_MESSAGE("\nInitialization of m_d3d subsystem...");
  // The order matters: CreateDevice chooses from the list built here, and ResetStates runs only
  // once a device has been created.
  BuildDeviceList();
  CreateDevice(true);
  device_usable = true;
  ResetStates();
  LOG_MESSAGE(" ");
}

RenderSystem_D3D7::~RenderSystem_D3D7() {
  LOG_WARNING("\nm_d3d Subsystem destroying:");
  // Runs before ReleaseObjects, which treats any reference still held on the device or on
  // DirectDraw as a fatal error.
  ReleaseDeviceObjects();
  ReleaseObjects();
}

DeviceInfo_D3D7* RenderSystem_D3D7::SelectedDevice() const {
  return selected_driver ? static_cast<DeviceInfo_D3D7*>(selected_driver->selected_device) : nullptr;
}

// ---- Enumeration -----------------------------------------------------------------------
void RenderSystem_D3D7::BuildDeviceList() {
  LOG_MESSAGE("...Building device list...");
  std::vector<EnumeratedDriver> found;
  DirectDrawEnumerateExA(
      CollectDriver, &found,
      DDENUMERATE_ATTACHEDSECONDARYDEVICES | DDENUMERATE_DETACHEDSECONDARYDEVICES | DDENUMERATE_NONDISPLAYDEVICES);
  for (EnumeratedDriver& e : found) {
    // Both interfaces of this loop serve only for queries and are released at its end;
    // CreateObjects later makes its own from the stored GUID. A driver that cannot provide them is
    // skipped rather than ending the enumeration.
    IDirectDraw7* dd = nullptr;
    if (FAILED(DirectDrawCreateEx(e.has_guid ? &e.guid : nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7,
                                  nullptr)))
      continue;
    IDirect3D7* d3d = nullptr;
    if (FAILED(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)))) {
      dd->Release();
      continue;
    }
    auto* driver = new DriverInfo_D3D7;
    drivers.push_back(driver);
    CopyText(driver->description, e.description.c_str());
    driver->hardware_caps.dwSize = sizeof(DDCAPS);
    driver->emulation_caps.dwSize = sizeof(DDCAPS);
    dd->GetCaps(&driver->hardware_caps, &driver->emulation_caps);
    if (e.has_guid) {
      // The GUID is copied into the driver first, so that guid_ptr refers to storage that outlives
      // the local list. It must be set before EnumDevices, because CollectDevice uses it to tell a
      // secondary driver from the primary.
      driver->guid = e.guid;
      driver->guid_ptr = &driver->guid;
    }
    // Only the primary driver can pass this test, and SelectDevice skips drivers that fail it, so
    // secondary drivers are listed but not chosen there.
    driver->can_render_windowed = !driver->guid_ptr && (driver->hardware_caps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED) != 0;
    driver->desktop.dmSize = sizeof(DEVMODEA);
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &driver->desktop);

    dd->EnumDisplayModes(0, nullptr, &driver->mode_descriptions, CollectMode);
    // Sorting has to finish before EnumDevices, since CollectDevice stores pointers to these
    // elements. The device mode lists inherit the order, which lets SelectMode take the first
    // match as the deepest one and front() as the widest mode.
    std::stable_sort(driver->mode_descriptions.begin(), driver->mode_descriptions.end(),
                     [](const DDSURFACEDESC2& a, const DDSURFACEDESC2& b) {
                       if (a.dwWidth != b.dwWidth) return a.dwWidth > b.dwWidth;
                       if (a.dwHeight != b.dwHeight) return a.dwHeight > b.dwHeight;
                       return a.ddpfPixelFormat.dwRGBBitCount > b.ddpfPixelFormat.dwRGBBitCount;
                     });
    DeviceEnumeration context{driver};
    d3d->EnumDevices(CollectDevice, &context);
    d3d->Release();
    dd->Release();
  }
  if (drivers.empty() || drivers.front()->devices.empty())
    LOG_FATAL("RenderSystem_D3D7: Failed to find any compatible m_d3d devices");
}

// Sorts the eligible devices into classes, then takes the first filled class in enum order:
// transform-and-lighting hardware, other hardware, software, reference. With software_only the
// search starts at kSoftware, so hardware is never considered. If several devices fall into one
// class, the last one enumerated wins.
void RenderSystem_D3D7::SelectDevice(bool software_only) {
  enum { kTnlHal, kHardware, kSoftware, kReference, kClasses };
  DriverInfo* class_driver[kClasses] = {};
  DeviceInfo* class_device[kClasses] = {};
  for (DriverInfo* d : drivers) {
    auto* driver = static_cast<DriverInfo_D3D7*>(d);
    if (!driver->can_render_windowed) continue;
    for (DeviceInfo* dev : driver->devices) {
      auto* device = static_cast<DeviceInfo_D3D7*>(dev);
      int c;
      // Hardware is split by GUID. Among the rest, anything other than the reference device counts
      // as software.
      if (device->hardware) c = device->guid == IID_IDirect3DTnLHalDevice ? kTnlHal : kHardware;
      else c = device->guid == IID_IDirect3DRefDevice ? kReference : kSoftware;
      class_driver[c] = driver;
      class_device[c] = device;
    }
  }
  int chosen = -1;
  for (int c = software_only ? kSoftware : kTnlHal; c < kClasses && chosen < 0; ++c)
    if (class_device[c]) chosen = c;
  if (chosen < 0) {
    LOG_FATAL("RenderSystem_D3D7: Failed to find any compatible m_d3d devices");
    return;
  }
  selected_driver = class_driver[chosen];
  selected_driver->selected_device = class_device[chosen];
}

// Chooses the mode for the selected device. In a window selected_mode may stay null, which is a
// normal result: CreateObjects then uses m_video_mode as the size.
void RenderSystem_D3D7::SelectMode() {
  DeviceInfo* device = selected_driver->selected_device;
  device->selected_mode = nullptr;
  RECT desktop_rect{0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &desktop_rect);
  int desktop_w = desktop_rect.right - desktop_rect.left;
  int desktop_h = desktop_rect.bottom - desktop_rect.top;
  // A wide desktop replaces the configured mode only in full screen; a window keeps m_video_mode.
  VideoMode wanted = g_wide_desktop && g_video_fullscreen ? g_desktop_mode : m_video_mode;

  if (g_video_fullscreen) {
    // A bpp of 0 accepts any depth. As equal sizes are listed deepest first, it returns the 32-bit
    // entry of a size before its 16-bit one.
    auto find = [&](int w, int h, int bpp) -> VideoModeEntry* {
      for (VideoModeEntry* e : device->modes)
        if (e->mode.x_size == w && e->mode.y_size == h && (bpp == 0 || e->mode.bpp == bpp)) return e;
      return nullptr;
    };
    device->selected_mode = find(wanted.x_size, wanted.y_size, wanted.bpp);
    if (!device->selected_mode) {
      // No such mode: the desktop's own size (at the best depth listed), which the
      // display can always show, else the largest mode the device has.
      VideoModeEntry* fallback = find(g_desktop_mode.x_size, g_desktop_mode.y_size, 0);
      if (!fallback && !device->modes.empty()) fallback = device->modes.front();
      if (fallback) {
        LOG_WARNING("......RenderSystem_D3D7: No display mode %dx%dx%d, using %dx%dx%d", wanted.x_size, wanted.y_size,
                    wanted.bpp, fallback->mode.x_size, fallback->mode.y_size, fallback->mode.bpp);
      }
      device->selected_mode = fallback;
    }
  } else if (wanted.x_size >= desktop_w || wanted.y_size >= desktop_h) {
    // Reached when the requested window would fill or exceed the desktop in either direction. On a
    // 1920x1080 desktop, 1920x1080 fails the strict width test, 1600x1200 fails on height, and
    // 1600x900 is taken (1600 % 4 and 900 % 3 are both 0). Later entries are no wider, so they
    // cannot replace it. A mode must also exceed 640x480 in both directions, so selected_mode can
    // remain null.
    VideoMode best{640, 480, 0};
    for (VideoModeEntry* e : device->modes) {
      const VideoMode& m = e->mode;
      if (m.x_size % 4 == 0 && m.y_size % 3 == 0 && m.x_size < desktop_w && m.y_size < desktop_h &&
          m.x_size > best.x_size && m.y_size > best.y_size) {
        device->selected_mode = e;
        best = m;
      }
    }
  }
  device->full_screen = g_video_fullscreen;
}

// ---- Creation --------------------------------------------------------------------------
bool RenderSystem_D3D7::CreateObjects(bool log_caps) {
  // Builds everything from DirectDraw to the depth buffer in dependency order. On failure it
  // returns false and leaves what already exists in place; the caller must run ReleaseObjects
  // before trying again.
  SelectMode();
  DriverInfo_D3D7* driver = SelectedDriver();
  DeviceInfo_D3D7* device = SelectedDevice();
  VideoModeEntry* mode = device->selected_mode;
  bool full_screen = device->full_screen && g_video_fullscreen;
  HWND window = Window();

  LOG_MESSAGE("...Creating DirectDraw...");
  if (FAILED(
          DirectDrawCreateEx(driver->guid_ptr, reinterpret_cast<void**>(&m_directdraw), IID_IDirectDraw7, nullptr))) {
    m_directdraw = nullptr;
    LOG_ERROR("Failed to create DirectDraw\n");
    return false;
  }

  LOG_MESSAGE("......Setting cooperative level...");
  // Exclusive full-screen access is what permits the display mode change and the flipping chain
  // below, so the level has to be set before either. DDSCL_FPUSETUP tells DirectDraw that the
  // application keeps the FPU set up for Direct3D.
  DWORD level = (full_screen ? DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE : DDSCL_NORMAL) | DDSCL_FPUSETUP;
  if (FAILED(m_directdraw->SetCooperativeLevel(window, level))) {
    LOG_ERROR("Failed to set DirectDraw cooperative level");
    return false;
  }

  DDSURFACEDESC2 display = EmptyDesc();
  // Palettised displays of 8 bits or fewer are refused.
  if (FAILED(m_directdraw->GetDisplayMode(&display)) || display.ddpfPixelFormat.dwRGBBitCount <= 8) {
    LOG_ERROR("Invalid DirectDraw display mode");
    return false;
  }

  LOG_MESSAGE("......Creating screen buffers...");
  {
    // Centred on the desktop, never off it: a window larger than the desktop sits at 0.
    int desktop_w = int(driver->desktop.dmPelsWidth);
    int desktop_h = int(driver->desktop.dmPelsHeight);
    int w = mode ? mode->mode.x_size : m_video_mode.x_size;
    int h = mode ? mode->mode.y_size : m_video_mode.y_size;
    // A 1600x900 window on a 1920x1080 desktop is placed at x = (1920 - 1600) / 2 = 160 and y =
    // (1080 - 900) / 2 = 90.
    int x = std::max(0, (desktop_w - w) / 2);
    int y = std::max(0, (desktop_h - h) / 2);
    Singletone<cApplication>::Instance()->SetWindowMode(x, y, w, h, mode ? device->full_screen : false);
  }

  if (full_screen && mode) {
    // Uses the enumerated description rather than mode->mode, because a 24-bit mode is recorded
    // there as 32 and has to be requested with its real bit count.
    if (FAILED(m_directdraw->SetDisplayMode(mode->description->dwWidth, mode->description->dwHeight,
                                            mode->description->ddpfPixelFormat.dwRGBBitCount,
                                            mode->description->dwRefreshRate, 0))) {
      LOG_ERROR("Failed to set display mode");
      return false;
    }
  }

  DDSURFACEDESC2 primary = EmptyDesc();
  primary.dwFlags = DDSD_CAPS;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  // Full screen creates the primary surface with one attached back buffer to flip. A window gets a
  // plain primary surface, and its back buffer is created separately below.
  if (full_screen) {
    primary.dwFlags |= DDSD_BACKBUFFERCOUNT;
    primary.dwBackBufferCount = 1;
    primary.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  }
  if (FAILED(m_directdraw->CreateSurface(&primary, &m_primary, nullptr))) {
    m_primary = nullptr;
    LOG_ERROR("Failed to create primary surface");
    return false;
  }

  if (full_screen) {
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    // GetAttachedSurface adds a reference, so the back buffer is released on its own in
    // ReleaseObjects, just as in the windowed case.
    if (FAILED(m_primary->GetAttachedSurface(&caps, &m_back_buffer))) {
      m_back_buffer = nullptr;
      LOG_ERROR("Failed to create back buffer");
      return false;
    }
  } else {
    // The clipper limits blits to the visible part of the window. SetClipper takes its own
    // reference, so the local one is released straight away.
    IDirectDrawClipper* clipper = nullptr;
    if (FAILED(m_directdraw->CreateClipper(0, &clipper, nullptr))) {
      LOG_ERROR("Failed to create clipper");
      return false;
    }
    clipper->SetHWnd(0, window);
    m_primary->SetClipper(clipper);
    clipper->Release();
    DDSURFACEDESC2 back = EmptyDesc();
    back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    // The same choice of size as for the window above; the two must stay in step.
    back.dwWidth = DWORD(mode ? mode->mode.x_size : m_video_mode.x_size);
    back.dwHeight = DWORD(mode ? mode->mode.y_size : m_video_mode.y_size);
    if (FAILED(m_directdraw->CreateSurface(&back, &m_back_buffer, nullptr))) {
      m_back_buffer = nullptr;
      LOG_ERROR("Failed to create back buffer");
      return false;
    }
  }
  // Read back from the surface because its pixel format may have been chosen by DirectDraw. The
  // viewport, the depth search and the depth buffer size all depend on this description.
  m_back_buffer_desc = EmptyDesc();
  m_back_buffer->GetSurfaceDesc(&m_back_buffer_desc);

  LOG_MESSAGE("...Creating m_d3d...");
  if (FAILED(m_directdraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&m_d3d)))) {
    m_d3d = nullptr;
    LOG_ERROR("Failed to create m_d3d");
    return false;
  }

  LOG_MESSAGE("...Creating m_d3d device...");
  if (FAILED(m_d3d->CreateDevice(device->guid, m_back_buffer, &m_device))) {
    m_device = nullptr;
    LOG_ERROR("Failed to create m_d3d device");
    return false;
  }

  LOG_MESSAGE("......Setting viewport...");
  D3DVIEWPORT7 viewport{0, 0, m_back_buffer_desc.dwWidth, m_back_buffer_desc.dwHeight, 0.0f, 1.0f};
  if (FAILED(m_device->SetViewport(&viewport))) {
    LOG_ERROR("Failed to set viewport");
    return false;
  }

  // Devices that remove hidden surfaces without a depth buffer skip this block, so m_z_buffer can
  // be null on a fully working device.
  if (!(device->desc.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR)) {
    LOG_MESSAGE("......Creating Z Buffer...");
    ZFormatSearch search;
    search.wanted_bits = m_back_buffer_desc.ddpfPixelFormat.dwRGBBitCount;
    m_d3d->EnumZBufferFormats(device->guid, CollectZFormat, &search);
    if (!search.exact_found && !search.sixteen_found) {
      LOG_ERROR("Failed to create Z Buffer");
      return false;
    }
    // Starting from the back buffer's description gives the depth buffer the same width and
    // height, as attaching it requires. The flags, caps and pixel format are then replaced so that
    // no colour-surface properties carry over.
    DDSURFACEDESC2 z = m_back_buffer_desc;
    z.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    z.ddsCaps = DDSCAPS2{};
    // Hardware devices need the depth buffer in video memory, while software ones need it in
    // system memory.
    bool hal = device->guid == IID_IDirect3DHALDevice || device->guid == IID_IDirect3DTnLHalDevice;
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (hal ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    z.ddpfPixelFormat = search.exact_found ? search.exact : search.sixteen;
    if (FAILED(m_directdraw->CreateSurface(&z, &m_z_buffer, nullptr))) {
      m_z_buffer = nullptr;
      LOG_ERROR("Failed to create Z Buffer");
      return false;
    }
    if (FAILED(m_back_buffer->AddAttachedSurface(m_z_buffer))) {
      LOG_ERROR("Failed to create Z Buffer");
      return false;
    }
    // The device was created before the depth buffer was attached. Setting the same render target
    // again makes it pick up the attachment.
    if (FAILED(m_device->SetRenderTarget(m_back_buffer, 0))) {
      LOG_ERROR("Failed to set render target");
      return false;
    }
  }

  g_device_caps = device->desc;

  if (log_caps) {
    LOG_MESSAGE("%s", kDottedLine);
    LOG_MESSAGE("......Capabilities:");
    LOG_MESSAGE(".........Maximal texture units: %u", unsigned(g_device_caps.wMaxSimultaneousTextures));
    LOG_MESSAGE(".........Maximal texture size: %ux%u", unsigned(g_device_caps.dwMaxTextureWidth),
                unsigned(g_device_caps.dwMaxTextureHeight));
    LOG_MESSAGE(".........Maximal texture anisotropy: %u", unsigned(g_device_caps.dwMaxAnisotropy));
  }
  return true;
}

// Retries with lesser choices until creation succeeds. If hardware fails, software is tried in the
// same mode; if that fails too, the fallback mode is set and the search restarts from the best
// device. Failure of a software device while IsFallbackVideoMode holds is fatal.
void RenderSystem_D3D7::CreateDevice(bool log_caps) {
  // A device selected earlier is kept, so a later call does not go back to hardware after a switch
  // to software.
  if (!selected_driver) SelectDevice(false);
  for (;;) {
    if (CreateObjects(log_caps)) return;
    // What the failed attempt made goes first: the exclusive cooperative level, above
    // all, would stop any retry.
    ReleaseObjects();
    if (SelectedDevice()->hardware) {
      LOG_WARNING("......RenderSystem_D3D7: Switching to the software rasterizer");
      SelectDevice(true);
    } else if (!IsFallbackVideoMode()) {
      // The mode itself may be what cannot be made: the fallback mode is tried from the
      // best device again before giving up.
      LOG_WARNING("......RenderSystem_D3D7: The display mode %dx%d cannot be made; using %dx%d in a window",
                  m_video_mode.x_size, m_video_mode.y_size, kFallbackVideoWidth, kFallbackVideoHeight);
      UseFallbackVideoMode();
      SelectDevice(false);
    } else {
      LOG_FATAL("RenderSystem_D3D7: Failed to create m_d3d device");
      return;
    }
    // Retries always log the capabilities, since the device may differ from the one first asked
    // for.
    log_caps = true;
  }
}

// Safe on any partly built state, because null pointers are skipped. The device goes before the
// surfaces it renders to, and DirectDraw goes last because the others were created from it.
void RenderSystem_D3D7::ReleaseObjects() {
  if (m_directdraw) m_directdraw->SetCooperativeLevel(Window(), DDSCL_NORMAL);
  LOG_WARNING("...Releasing device...");
  ULONG device_refs = 0;
  // Release returns the remaining reference count; anything above zero means some other object
  // still holds the device.
  if (m_device) device_refs = m_device->Release();
  m_device = nullptr;
  LOG_WARNING("...Releasing surfaces...");
  ReleaseAndClear(m_back_buffer);
  ReleaseAndClear(m_z_buffer);
  ReleaseAndClear(m_primary);
  LOG_WARNING("...Releasing m_d3d...");
  ReleaseAndClear(m_d3d);
  LOG_WARNING("...Releasing DirectDraw...");
  ULONG directdraw_refs = 0;
  if (m_directdraw) directdraw_refs = m_directdraw->Release();
  m_directdraw = nullptr;
  // The device is reported first, as a surviving device can itself keep DirectDraw referenced.
  if (device_refs) LOG_FATAL("RenderSystem_D3D7: device object is still referenced");
  else if (directdraw_refs) LOG_FATAL("RenderSystem_D3D7: DirectDraw object is still referenced");
}

// ---- Loss and reset --------------------------------------------------------------------
bool RenderSystem_D3D7::TestDevice() {
  // Returns whether the frame can be drawn. A rebuild is not done in the call that discovers the
  // need: that call sets m_restore_from_test, and a later one performs it once the cooperative
  // level allows.
  if (!m_directdraw) return false;
  HRESULT result = m_directdraw->TestCooperativeLevel();
  // DDERR_WRONGMODE in a window means the desktop's mode has changed since the surfaces were made.
  // They cannot be restored, but new ones can be created, so it counts as recreatable. Other
  // failures leave a pending rebuild waiting.
  bool recreatable = SUCCEEDED(result) || (result == DDERR_WRONGMODE && !g_video_fullscreen);
  if (m_restore_from_test && recreatable) {
    // A restore this test asked for in an earlier frame: do it now rather than leave the
    // picture frozen until the next change of display mode.
    CheckMode();
    Reset(3);
    return device_usable;
  }
  if (FAILED(result)) {
    device_usable = false;
    if (result == DDERR_WRONGMODE && !g_video_fullscreen) {
      restore_requested = true;
      m_restore_from_test = true;
    }
    return false;
  }
  if (!device_usable) {
    // This gives lost surfaces their memory back while keeping the existing interfaces. If it
    // fails, the full rebuild is requested instead.
    if (SUCCEEDED(m_directdraw->RestoreAllSurfaces())) {
      device_usable = true;
    } else {
      restore_requested = true;
      m_restore_from_test = true;
    }
  }
  return device_usable;
}

void RenderSystem_D3D7::Reset(int flags) {
  RenderSystem::Reset(flags);
  // Any reset with bit 2 set, such as the Reset(3) in TestDevice, satisfies the pending request,
  // whoever called it. Reset(1) leaves it pending.
  if (flags & 2) m_restore_from_test = false;
}

// Both are needed: after a failed creation DirectDraw may exist without a device.
bool RenderSystem_D3D7::HasDevice() const { return m_directdraw && m_device; }

unsigned RenderSystem_D3D7::MaxTextureSide() const {
  // Takes the larger of the two limits, so 2048x1024 gives 2048. It tests m_device because
  // g_device_caps keeps the old values after a release; without a device the result is 0.
  return m_device ? std::max(g_device_caps.dwMaxTextureWidth, g_device_caps.dwMaxTextureHeight) : 0;
}
