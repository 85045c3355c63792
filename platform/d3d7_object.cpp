// The Direct3D object of a DirectDraw object: device enumeration, device creation and the
// Z buffer formats.
#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/reference_count.h"

// {f5049e77-4861-11d2-a407-00a0c90629a8}
const GUID IID_IDirect3D7 = {0xf5049e77, 0x4861, 0x11d2, {0xa4, 0x07, 0x00, 0xa0, 0xc9, 0x06, 0x29, 0xa8}};
// {f5049e78-4861-11d2-a407-00a0c90629a8}
const GUID IID_IDirect3DTnLHalDevice = {0xf5049e78, 0x4861, 0x11d2, {0xa4, 0x07, 0x00, 0xa0, 0xc9, 0x06, 0x29, 0xa8}};
// {84e63de0-46aa-11cf-816f-0000c020156e}
const GUID IID_IDirect3DHALDevice = {0x84e63de0, 0x46aa, 0x11cf, {0x81, 0x6f, 0x00, 0x00, 0xc0, 0x20, 0x15, 0x6e}};
// {a4665c60-2673-11cf-a31a-00aa00b93356}
const GUID IID_IDirect3DRGBDevice = {0xa4665c60, 0x2673, 0x11cf, {0xa3, 0x1a, 0x00, 0xaa, 0x00, 0xb9, 0x33, 0x56}};
// {50936643-13e9-11d1-89aa-00a0c9054129}
const GUID IID_IDirect3DRefDevice = {0x50936643, 0x13e9, 0x11d1, {0x89, 0xaa, 0x00, 0xa0, 0xc9, 0x05, 0x41, 0x29}};

namespace platform::ddraw {

// Takes a reference on the DirectDraw object, which the destructor gives back, so owner stays
// valid for as long as this object lives.
Direct3D::Direct3D(DirectDraw* o) : owner(o) {
  owner->AddRef();
  ++LiveCounts().direct3d;
}

Direct3D::~Direct3D() {
  --LiveCounts().direct3d;
  owner->Release();
}

HRESULT Direct3D::QueryInterface(REFIID riid, LPVOID* object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (riid == IID_IDirect3D7) {
    // The caller receives a reference of its own and has to release it.
    AddRef();
    *object = static_cast<IDirect3D7*>(this);
    return D3D_OK;
  }
  return E_NOINTERFACE;
}

ULONG Direct3D::AddRef() { return ULONG(++refs); }

ULONG Direct3D::Release() {
  // The delete runs inside this call, so nothing here may touch a member afterwards.
  return platform::ReleaseReference(refs, [this] { delete this; });
}

// Offers the driver's devices in their stored order until the callback cancels. Cancelling is not
// an error: the result is still D3D_OK.
HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) {
  Record("IDirect3D7::EnumDevices", {});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirect3D7::EnumDevices")) return hr;
  for (const RenderDeviceInfo& device : owner->Driver().devices) {
    // The callback takes writable, terminated strings, so it gets copies. Whatever it writes
    // there, or into desc, is lost after the call and leaves the driver's entry as it was.
    std::vector<char> description(device.description.begin(), device.description.end());
    description.push_back('\0');
    std::vector<char> name(device.name.begin(), device.name.end());
    name.push_back('\0');
    D3DDEVICEDESC7 desc = device.desc;
    if (callback(description.data(), name.data(), &desc, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

// Checks the target before the device id, so a bad surface decides the error when both are wrong.
// Once the out pointer is known to be usable it is nulled, and it stays null on each later
// failure.
HRESULT Direct3D::CreateDevice(REFCLSID device_guid, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) {
  bool hardware = device_guid == IID_IDirect3DTnLHalDevice || device_guid == IID_IDirect3DHALDevice;
  Record("IDirect3D7::CreateDevice", {hardware ? 1u : 0u});
  if (!device) return DDERR_INVALIDPARAMS;
  *device = nullptr;
  if (HRESULT hr = Injected("IDirect3D7::CreateDevice")) return hr;
  Surface* s = AsSurface(target);
  if (!s || s->group->owner != owner) return DDERR_INVALIDPARAMS;
  if (!s->IsRenderTarget()) return DDERR_INVALIDCAPS;
  const RenderDeviceInfo* info = nullptr;
  // The copy has to live until NewDevice has run, because info points into its device list. If two
  // entries carried the same id, the later one would win.
  DriverInfo driver = owner->Driver();
  for (const RenderDeviceInfo& d : driver.devices)
    if (d.desc.deviceGUID == device_guid) info = &d;
  if (!info) return DDERR_INVALIDPARAMS;
  // The window's context must be current before the surface is bound, and the short circuit keeps
  // that order: a failed activation never reaches BindAsTarget.
  if (!gl::Activate(owner->Window()) || !s->BindAsTarget()) return DDERR_GENERIC;
  *device = NewDevice(this, *info, s);
  return D3D_OK;
}

HRESULT Direct3D::EnumZBufferFormats(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) {
  Record("IDirect3D7::EnumZBufferFormats", {});
  if (!callback) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirect3D7::EnumZBufferFormats")) return hr;
  // Both formats are offered whatever device id is passed. A callback that cancels on Z16 never
  // sees Z24S8.
  for (Format format : {Format::Z16, Format::Z24S8}) {
    DDPIXELFORMAT pf = PixelFormatOf(format);
    if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3D::EvictManagedTextures() { return D3D_OK; }

}  // namespace platform::ddraw
