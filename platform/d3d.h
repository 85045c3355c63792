// Direct3D 7-shaped interfaces: the Direct3D object of a DirectDraw object, and the
// fixed-function device, executed with OpenGL (compatibility profile).
//
// Two devices are reported: a transform-and-lighting hardware device
// (IID_IDirect3DTnLHalDevice) and a software device (IID_IDirect3DRGBDevice). Both draw
// with the same OpenGL context; the software one exists so that callers have a second
// device to fall back to.
//
// Fixed-function behaviour as the engine relies on it:
//  - a stage without a texture reads its texture argument as opaque white, so
//    MODULATE(TEXTURE, x) passes x through;
//  - a stage whose colour operation is enabled but whose alpha operation is disabled
//    passes the alpha of the previous stage;
//  - with D3DTTFF_COUNT2 the texture matrix acts on (u, v, 1): its third row is the offset;
//  - filter and address states of a stage apply to the texture bound to it; the mip
//    filter is used only when the texture has every level of its chain;
//  - lighting with no lights gives emissive + ambient x the ambient render state, with the
//    diffuse material's alpha.
#pragma once

#include "platform/d3dtypes.h"
#include "platform/ddraw.h"

struct IDirect3D7;
struct IDirect3DDevice7;
typedef IDirect3D7* LPDIRECT3D7;
typedef IDirect3DDevice7* LPDIRECT3DDEVICE7;
typedef const GUID& REFCLSID;

extern const GUID IID_IDirect3D7;
extern const GUID IID_IDirect3DTnLHalDevice;
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DRGBDevice;
extern const GUID IID_IDirect3DRefDevice;

#define D3D_OK DD_OK
#define D3DENUMRET_CANCEL DDENUMRET_CANCEL
#define D3DENUMRET_OK DDENUMRET_OK

#define D3DERR_INVALIDVERTEXFORMAT PLATFORM_DDHRESULT(2048)
#define D3DERR_SCENE_IN_SCENE PLATFORM_DDHRESULT(750)
#define D3DERR_SCENE_NOT_IN_SCENE PLATFORM_DDHRESULT(751)
#define D3DERR_NOTINBEGIN PLATFORM_DDHRESULT(761)
#define D3DERR_INVALIDCALL PLATFORM_DDHRESULT(2156)

typedef HRESULT (*LPD3DENUMDEVICESCALLBACK7)(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 desc, LPVOID context);
typedef HRESULT (*LPD3DENUMPIXELFORMATSCALLBACK)(LPDDPIXELFORMAT format, LPVOID context);

struct IDirect3D7 : IUnknown {
  virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) = 0;
  // The device renders into target, a 3-D capable surface of this object's DirectDraw.
  virtual HRESULT CreateDevice(REFCLSID device_guid, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) = 0;
  // Depth formats, 16 bits then 32 bits (24 depth, 8 stencil).
  virtual HRESULT EnumZBufferFormats(REFCLSID device_guid, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
  virtual HRESULT EvictManagedTextures() = 0;
};

struct IDirect3DDevice7 : IUnknown {
  virtual HRESULT GetCaps(LPD3DDEVICEDESC7 desc) = 0;
  // ARGB 8888, XRGB 8888, RGB 565, ARGB 1555, ARGB 4444, in that order.
  virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT GetDirect3D(LPDIRECT3D7* d3d) = 0;
  virtual HRESULT SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD flags) = 0;
  virtual HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) = 0;
  // Clears the current viewport (or the given rectangles within it).
  virtual HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, LPD3DMATRIX matrix) = 0;
  virtual HRESULT SetViewport(LPD3DVIEWPORT7 viewport) = 0;
  virtual HRESULT GetViewport(LPD3DVIEWPORT7 viewport) = 0;
  virtual HRESULT SetMaterial(LPD3DMATERIAL7 material) = 0;
  virtual HRESULT GetMaterial(LPD3DMATERIAL7 material) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) = 0;
  // Vertices are read from memory in the flexible vertex format fvf; every index must be
  // below vertex_count.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertex_count,
                                       LPWORD indices, DWORD index_count, DWORD flags) = 0;
  virtual HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
};
