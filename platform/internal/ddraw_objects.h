// Internal objects of the DirectDraw/Direct3D layer, shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/internal/ddraw_display.h"
#include "platform/internal/frame_repeat.h"
#include "platform/internal/hooks.h"
#include "platform/internal/present_pacing.h"

struct SDL_Window;

namespace platform::ddraw {

// The stand-in display of the tests when one is set, else what SDL reports.
Display CurrentDisplay();
D3DDEVICEDESC7 DeviceDesc(const GUID& guid, bool hardware, DWORD render_depths);

// The SDL window behind hwnd; null when hwnd is no window of the window family.
SDL_Window* WindowFor(HWND hwnd);

// A surface's memory copy. Its bytes read as zero until written, but the memory is made
// only at its first use, and a write that covers every byte (a whole-surface blit) takes
// it unzeroed: most texture levels are filled once, right after they are made.
//
// A whole-surface copy between two memory copies shares the bytes instead of copying them
// (a texture level is written into a staging surface that goes right after the copy).
// Whatever asks for the bytes to write gets bytes of its own first, so neither surface
// ever sees the other's later writes.
class PixelMemory {
 public:
  // Sets the size; the bytes are zero again. 0 means no memory copy.
  void Reset(size_t size);
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The bytes to write (or read and write): zeroed at the first use, made the surface's
  // own while shared.
  uint8_t* data() const;
  uint8_t& operator[](size_t at) const { return data()[at]; }
  // For a caller about to write every byte: what the bytes hold before does not matter.
  uint8_t* ForOverwrite();
  // The bytes to read only; they may be shared.
  const uint8_t* Read() const;
  // Takes on the bytes of other, of the same size, without copying them.
  void ShareFrom(const PixelMemory& other);

 private:
  mutable std::shared_ptr<uint8_t> bytes_;
  size_t size_ = 0;
};

// ---- Test hooks the objects consult ----------------------------------------------------
// A call on an object, for the record a test may keep; builds nothing when none is kept.
inline void Record(const char* method, std::initializer_list<DWORD> args, const float* values, size_t value_count) {
  if (const hooks::Render* h = hooks::g_render) h->record(method, args.begin(), args.size(), values, value_count);
}
inline void Record(const char* method, std::initializer_list<DWORD> args, std::initializer_list<float> values = {}) {
  Record(method, args, values.begin(), values.size());
}
// S_OK, or the failure a test armed for this call.
inline HRESULT Injected(const char* method) {
  const hooks::Render* h = hooks::g_render;
  return h ? h->injected_failure(method) : S_OK;
}
// The tests' stand-in display, or null.
inline const Display* StandInDisplay() {
  const hooks::Render* h = hooks::g_render;
  return h ? h->stand_in_display() : nullptr;
}
// The desktop mode generation, advanced by each simulated desktop mode change.
inline int DisplayGeneration() {
  const hooks::Render* h = hooks::g_render;
  return h ? h->display_generation() : 0;
}
// True (and one failure used up) while a simulated loss keeps the cooperative level away.
inline bool CooperativeLevelAway() {
  const hooks::Render* h = hooks::g_render;
  return h && h->cooperative_level_away();
}

// ---- Pixel formats ---------------------------------------------------------------------
enum class Format { Unknown, ARGB8888, XRGB8888, RGB888, RGB565, ARGB1555, XRGB1555, ARGB4444, Z16, Z24S8 };

Format FormatOf(const DDPIXELFORMAT& pf);
DDPIXELFORMAT PixelFormatOf(Format format);
int BytesPerPixel(Format format);
bool IsDepthFormat(Format format);
uint32_t ReadArgb(Format format, const uint8_t* pixel);
void WriteArgb(Format format, uint32_t argb, uint8_t* pixel);

class DirectDraw;
class Surface;
class Device;

// ---- Surfaces --------------------------------------------------------------------------
enum class SurfaceRole { Primary, BackBuffer, Plain, RenderTarget, ZBuffer, Texture };

// Surfaces made by one CreateSurface call (a flipping chain, a mip-map chain, or one
// surface). The members live and die together: the group ends when no member has a
// reference left, and it holds one reference on its DirectDraw object meanwhile.
class SurfaceGroup {
 public:
  SurfaceGroup(DirectDraw* owner);
  ~SurfaceGroup();

  DirectDraw* owner;
  std::vector<std::unique_ptr<Surface>> members;
  int total_refs = 0;

  // Texture chains: one GL texture for every level.
  uint32_t texture = 0;
  bool texture_complete = false;  // every level uploaded at least once
  // The sampler parameters last set on the texture (they belong to the texture object, not
  // to a stage), valid while sampler_epoch is the GL draw-state epoch.
  unsigned sampler_epoch = 0;
  int sampler[7] = {};
  // What a frame's hash knows the group by: an identity no other group gets, and a version
  // of its contents that every write into them moves on.
  uint64_t identity;
  uint64_t content_version = 0;

  void AddRef() { ++total_refs; }
  void Release();
  // Deletes the texture of a chain (OpenGL stores: gl_surfaces.cpp).
  void ReleaseGl();
};

class Surface final : public IDirectDrawSurface7 {
 public:
  Surface(SurfaceGroup* group, SurfaceRole role, const DDSURFACEDESC2& desc, Format format, int level);
  ~Surface() override;

  // IUnknown
  HRESULT QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // IDirectDrawSurface7
  HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE7 source, LPRECT source_rect, DWORD flags, LPDDBLTFX fx) override;
  HRESULT Flip(LPDIRECTDRAWSURFACE7 target_override, DWORD flags) override;
  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT GetCaps(LPDDSCAPS2 caps) override;
  HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  HRESULT Restore() override;
  HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
  HRESULT Unlock(LPRECT rect) override;

  SurfaceGroup* group;
  SurfaceRole role;
  DDSURFACEDESC2 desc;  // as reported
  Format format;
  int level;  // mip level, or position in a flipping chain
  int width;
  int height;
  int pitch;
  int refs = 0;
  bool lost = false;
  bool locked = false;
  DWORD lock_flags = 0;
  PixelMemory pixels;                     // memory copy (planes without a GL store, texture levels)
  bool level_dirty = false;               // texture level not yet uploaded
  bool level_defined = false;             // texture level uploaded at least once
  Surface* attached_z = nullptr;          // reference held
  IDirectDrawClipper* clipper = nullptr;  // reference held

  // Render targets: framebuffer with a colour texture; Z buffers: a renderbuffer.
  uint32_t framebuffer = 0;
  uint32_t color_texture = 0;
  uint32_t depth_renderbuffer = 0;
  Surface* framebuffer_depth = nullptr;  // the Z buffer attached in the framebuffer
  bool framebuffer_complete = false;     // checked when the framebuffer was made or changed

  // A render target presented whole into its window, one pixel for one, is drawn in the
  // window's own framebuffer from the next full clear on (the clear shows that nothing of
  // its old content is wanted), which spares the copy at present. in_window: its picture
  // lives there now. Anything that needs the surface as a store of its own (a write into
  // it, a copy from or to it, a present of part of it, a draw or read after its present
  // without a full clear) copies it out into its framebuffer and keeps it there for good
  // (kept_apart).
  bool in_window = false;
  bool kept_apart = false;
  bool presented_since_clear = false;

  bool CanBeLost() const;
  bool IsRenderTarget() const { return role == SurfaceRole::BackBuffer || role == SurfaceRole::RenderTarget; }
  Surface* NextInChain() const;
  // The OpenGL stores (gl_surfaces.cpp).
  // Binds the framebuffer of a render target, creating it (and attaching the Z buffer) on
  // first use. False when OpenGL refuses.
  bool BindAsTarget();
  bool EnsureDepthStore();
  // Brings the memory copy up to date from the GPU (render targets).
  void ReadBackPixels();
  // Sends the memory copy to the GPU (render targets).
  void WriteBackPixels();
  // Uploads dirty levels of a texture chain; binds it to the active unit. False when no
  // GL texture can be made.
  bool BindTexture();
  // True when the chain's GL texture exists with every level uploaded and none changed
  // since, so that binding it needs no upload.
  bool TextureUpToDate() const;
  void ReleaseGl();
  // Before a clear of the target: moves it into its window when the clear covers every
  // plane of the whole target (flags D3DCLEAR_*; no rects or one covering the target) and
  // the window's framebuffer matches it.
  void ConsiderWindow(DWORD count, const D3DRECT* rects, DWORD flags, const D3DVIEWPORT7& viewport);
  // Copies a target that lives in its window into its own framebuffer, for good.
  void KeepApart();
  // Before a write into a texture level: draws recorded with the old contents are drawn
  // first, and the contents get a new version.
  void WillWriteTexture();
};

Surface* AsSurface(IDirectDrawSurface7* surface);

// ---- DirectDraw ------------------------------------------------------------------------
class DirectDraw final : public IDirectDraw7 {
 public:
  DirectDraw(int driver_index);
  ~DirectDraw() override;

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override;
  HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override;
  HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 filter, LPVOID context,
                           LPDDENUMMODESCALLBACK2 callback) override;
  HRESULT GetCaps(LPDDCAPS driver_caps, LPDDCAPS emulation_caps) override;
  HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) override;
  HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh_rate, DWORD flags) override;
  HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
  HRESULT RestoreAllSurfaces() override;
  HRESULT TestCooperativeLevel() override;

  int driver_index;
  int refs = 1;
  HWND hwnd = nullptr;
  DWORD cooperative_flags = 0;
  bool exclusive = false;
  int generation;
  bool mode_set = false;
  DisplayMode mode;
  bool primary_exists = false;
  bool vsync_requested = false;  // a WaitForVerticalBlank since the last present
  // The render target last presented whole into the window, one pixel for one: the one that
  // may be drawn in the window itself.
  Surface* window_candidate = nullptr;
  PresentPacer pacer;
  FrameRepeat repeat;
  std::vector<SurfaceGroup*> groups;

  DriverInfo Driver() const;
  DisplayMode CurrentMode() const;
  bool WrongMode() const;
  SDL_Window* Window() const { return WindowFor(hwnd); }
  // Shows a render target (or memory surface) in the window: into dest (client pixels,
  // null for the letterboxed whole), then swaps with or without waiting for the blank.
  HRESULT PresentToWindow(Surface* source, const RECT* source_rect, const RECT* dest_client, bool vsync);
  // The refresh rate presents are paced to: the exclusive mode's, else the display's (0:
  // unknown).
  unsigned RefreshRate(SDL_Window* window) const;

 private:
  HRESULT CreateSurfaceGroup(const DDSURFACEDESC2& desc, Surface** out);
};

// Every live DirectDraw object, oldest first.
std::vector<DirectDraw*>& LiveDirectDraws();

// ---- Clipper ---------------------------------------------------------------------------
class Clipper final : public IDirectDrawClipper {
 public:
  explicit Clipper(DirectDraw* owner);
  ~Clipper() override;
  HRESULT QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetHWnd(DWORD flags, HWND hwnd) override;
  HRESULT GetHWnd(HWND* hwnd) override;

  DirectDraw* owner;
  int refs = 1;
  HWND hwnd = nullptr;
};

// ---- Direct3D ------------------------------------------------------------------------
class Direct3D final : public IDirect3D7 {
 public:
  explicit Direct3D(DirectDraw* owner);
  ~Direct3D() override;
  HRESULT QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) override;
  HRESULT CreateDevice(REFCLSID device_guid, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* device) override;
  HRESULT EnumZBufferFormats(REFCLSID device_guid, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override;
  HRESULT EvictManagedTextures() override;

  DirectDraw* owner;
  int refs = 1;
};

// Creates the device object (defined with the device).
IDirect3DDevice7* NewDevice(Direct3D* d3d, const RenderDeviceInfo& info, Surface* target);

// ---- Live object counts ----------------------------------------------------------------
struct Counts {
  int directdraw = 0;
  int surface_groups = 0;
  int direct3d = 0;
  int devices = 0;
};
Counts& LiveCounts();

}  // namespace platform::ddraw
