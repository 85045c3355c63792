// Surfaces: pixel formats, surface creation, chains and attachments, locks, blits and flips.
// The OpenGL stores behind render targets, Z buffers and textures are in gl_surfaces.cpp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <SDL2/SDL.h>

#include "platform/internal/ddraw_objects.h"
#include "platform/internal/gl_context.h"
#include "platform/internal/gl_surfaces.h"

namespace platform::ddraw {

// ---- Pixel formats ---------------------------------------------------------------------
namespace {
// One row describes a colour layout as DirectDraw states it: flags, bits per pixel and one mask
// per channel. A zero alpha mask means the layout has no alpha. Depth formats have no row, so
// InfoOf returns null for them.
struct FormatInfo {
  Format format;
  DWORD flags;
  DWORD bits;
  DWORD r, g, b, a;
};

// FormatOf matches all four masks as well as the depth, so rows that differ in alpha alone, such
// as ARGB8888 and XRGB8888, stay distinct. A format added here also needs the right size from
// BytesPerPixel, whose default is 2.
const FormatInfo kFormats[] = {
    {Format::ARGB8888, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {Format::XRGB8888, DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {Format::RGB888, DDPF_RGB, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {Format::RGB565, DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {Format::ARGB1555, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {Format::XRGB1555, DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {Format::ARGB4444, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

// Counts the zero bits below the mask, which is how far a channel must move to reach bit 0: 0x07E0
// gives 5. A zero mask gives 0 instead of looping forever.
int Shift(DWORD mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Counts the set bits, which equals the channel's width because the masks in kFormats are
// contiguous: 0x07E0 gives 6.
int Width(DWORD mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += int(mask & 1);
  return n;
}

// Widens one masked channel to 8 bits. With the 5-bit mask 0xF800, a field of 16 is written twice
// to make the 10-bit value 528, and dropping the two surplus bits leaves 132; a field of 31
// becomes 255. A missing channel yields 0, so ReadArgb handles absent alpha itself.
uint32_t Expand(uint32_t value, DWORD mask) {
  if (!mask) return 0;
  int bits = Width(mask);
  uint32_t v = (value & mask) >> Shift(mask);
  if (bits >= 8) return v >> (bits - 8);
  // Replicate the high bits so that full scale maps to 255.
  uint32_t out = 0;
  // Whole copies of the field are appended until at least 8 bits are filled, so 5- and 6-bit
  // fields take two rounds, 4-bit fields also two, and a 1-bit alpha eight.
  for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | v;
  // The rounded-up copy count times the width is the number of bits gathered; subtracting 8 gives
  // the surplus. For 6 bits that is 12 - 8 = 4, for 4 bits it is 0.
  return (out >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
}

// The reverse of Expand: keeps the channel's high bits and moves them under the mask. With mask
// 0xF800, 132 becomes 132 >> 3 = 16 and then 0x8000, so a value widened by Expand returns to the
// field it came from.
uint32_t Pack(uint32_t channel, DWORD mask) {
  if (!mask) return 0;
  int bits = Width(mask);
  uint32_t v = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
  return (v << Shift(mask)) & mask;
}

const FormatInfo* InfoOf(Format format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}
}  // namespace

// Maps a caller's pixel format to one of the supported layouts, or to Unknown when nothing matches
// exactly. Depth is tested first, because those descriptions carry no RGB masks to compare.
Format FormatOf(const DDPIXELFORMAT& pf) {
  if (pf.dwFlags & DDPF_ZBUFFER) {
    if (pf.dwZBufferBitDepth == 16) return Format::Z16;
    // Both depths share one stored format, so a request for 24 bits is later described by
    // PixelFormatOf as 32 bits with 8 of stencil.
    if (pf.dwZBufferBitDepth == 24 || pf.dwZBufferBitDepth == 32) return Format::Z24S8;
    return Format::Unknown;
  }
  if (!(pf.dwFlags & DDPF_RGB) || (pf.dwFlags & DDPF_FOURCC)) return Format::Unknown;
  // The alpha mask counts only when the caller flagged alpha pixels; otherwise a leftover value in
  // that field would prevent a match with the formats that have no alpha.
  DWORD alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
  for (const FormatInfo& info : kFormats) {
    if (info.bits == pf.dwRGBBitCount && info.r == pf.dwRBitMask && info.g == pf.dwGBitMask &&
        info.b == pf.dwBBitMask && info.a == alpha)
      return info.format;
  }
  return Format::Unknown;
}

// Builds the description that surfaces report to callers. For Unknown the result has its size set
// and everything else zero.
DDPIXELFORMAT PixelFormatOf(Format format) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  if (format == Format::Z16 || format == Format::Z24S8) {
    pf.dwFlags = DDPF_ZBUFFER;
    if (format == Format::Z16) {
      pf.dwZBufferBitDepth = 16;
      pf.dwZBitMask = 0xFFFF;
    } else {
      pf.dwFlags |= DDPF_STENCILBUFFER;
      pf.dwZBufferBitDepth = 32;
      pf.dwStencilBitDepth = 8;
      // Depth takes the upper 24 bits and stencil the low 8, so the two masks together cover the
      // 32 bits without overlap.
      pf.dwZBitMask = 0xFFFFFF00;
      pf.dwStencilBitMask = 0x000000FF;
    }
    return pf;
  }
  if (const FormatInfo* info = InfoOf(format)) {
    pf.dwFlags = info->flags;
    pf.dwRGBBitCount = info->bits;
    pf.dwRBitMask = info->r;
    pf.dwGBitMask = info->g;
    pf.dwBBitMask = info->b;
    pf.dwRGBAlphaBitMask = info->a;
  }
  return pf;
}

// The default covers the 16-bit colour formats and Z16. Unknown gives 0, which makes sizes
// computed from it zero as well.
int BytesPerPixel(Format format) {
  switch (format) {
    case Format::ARGB8888:
    case Format::XRGB8888:
    case Format::Z24S8: return 4;
    case Format::RGB888: return 3;
    case Format::Unknown: return 0;
    default: return 2;
  }
}

bool IsDepthFormat(Format format) { return format == Format::Z16 || format == Format::Z24S8; }

// Reads one pixel as 8-bit-per-channel ARGB, the common form Blt uses between unlike formats.
// Bytes are joined lowest first, whatever the host's byte order, so RGB565 bytes 00 F8 become
// 0xF800 and then 0xFFFF0000.
uint32_t ReadArgb(Format format, const uint8_t* p) {
  const FormatInfo* info = InfoOf(format);
  if (!info) return 0;
  uint32_t value = 0;
  int bytes = BytesPerPixel(format);
  for (int i = 0; i < bytes; ++i) value |= uint32_t(p[i]) << (8 * i);
  // A format without alpha reads as opaque; Expand alone would have returned 0, fully transparent.
  uint32_t a = info->a ? Expand(value, info->a) : 0xFF;
  return (a << 24) | (Expand(value, info->r) << 16) | (Expand(value, info->g) << 8) | Expand(value, info->b);
}

// Stores an ARGB value in the given layout, lowest byte first to agree with ReadArgb. Bits outside
// the masks are written as zero, so the top byte of an XRGB8888 pixel becomes 0. An unknown or
// depth format leaves the memory untouched.
void WriteArgb(Format format, uint32_t argb, uint8_t* p) {
  const FormatInfo* info = InfoOf(format);
  if (!info) return;
  uint32_t value = Pack((argb >> 16) & 0xFF, info->r) | Pack((argb >> 8) & 0xFF, info->g) | Pack(argb & 0xFF, info->b) |
                   Pack(argb >> 24, info->a);
  int bytes = BytesPerPixel(format);
  for (int i = 0; i < bytes; ++i) p[i] = uint8_t(value >> (8 * i));
}

namespace {
// Limits checked before anything is allocated. Both are needed: 16384 by 16384 at 4 bytes passes
// the side limit but takes 1 GiB, twice the byte limit.
constexpr DWORD kMaxSide = 16384;
constexpr size_t kMaxBytes = size_t(512) << 20;
}  // namespace

// ---- Pixel memory ----------------------------------------------------------------------
namespace {
// The block comes from malloc or calloc, so the deleter has to be free. Without zeroing, the
// contents are indeterminate until the caller fills them.
std::shared_ptr<uint8_t> NewBytes(size_t size, bool zeroed) {
  auto* p = static_cast<uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size));
  if (!p) throw std::bad_alloc();
  return std::shared_ptr<uint8_t>(p, [](uint8_t* q) { std::free(q); });
}
}  // namespace

// Records the size and lets go of any block, shared or not. Memory is allocated at the first
// access, so a surface that is created and never touched costs no pixels.
void PixelMemory::Reset(size_t size) {
  bytes_.reset();
  size_ = size;
}

// Returns a block that belongs to this object alone, ready for partial writes. Missing memory is
// created as zeros, and a block shared through ShareFrom is copied first, so writing here cannot
// change the other holder. The pointer goes stale once the block is replaced or released.
uint8_t* PixelMemory::data() const {
  if (!size_) return nullptr;
  if (!bytes_) {
    bytes_ = NewBytes(size_, true);
  } else if (bytes_.use_count() > 1) {
    std::shared_ptr<uint8_t> own = NewBytes(size_, false);
    std::memcpy(own.get(), bytes_.get(), size_);
    bytes_ = std::move(own);
  }
  return bytes_.get();
}

// Like data(), but skips both the zeroing and the copy, so the caller must write every byte. A
// block that is already unshared is handed back with its old contents.
uint8_t* PixelMemory::ForOverwrite() {
  if (!size_) return nullptr;
  if (!bytes_ || bytes_.use_count() > 1) bytes_ = NewBytes(size_, false);
  return bytes_.get();
}

// Gives read access without splitting a shared block. It still allocates zeros on first use, so an
// untouched surface reads as zero.
const uint8_t* PixelMemory::Read() const {
  if (size_ && !bytes_) bytes_ = NewBytes(size_, true);
  return bytes_.get();
}

// Makes both objects hold one block until either asks for write access through data() or
// ForOverwrite(). Calling Read first ensures the source has a block to share.
void PixelMemory::ShareFrom(const PixelMemory& other) {
  other.Read();
  bytes_ = other.bytes_;
  size_ = other.size_;
}

// ---- Groups ----------------------------------------------------------------------------
SurfaceGroup::SurfaceGroup(DirectDraw* o) : owner(o), identity(NewSurfaceIdentity()) {
  owner->AddRef();
  owner->groups.push_back(this);
  ++LiveCounts().surface_groups;
}

// Runs when the last reference to any surface of the group is gone. The owner is released last
// because that may destroy it, while the steps before still use it.
SurfaceGroup::~SurfaceGroup() {
  owner->repeat.Flush();  // a recorded draw may use these surfaces
  auto& list = owner->groups;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clearing the flag lets CreateSurfaceGroup make a new primary afterwards.
  for (auto& member : members)
    if (member->role == SurfaceRole::Primary) owner->primary_exists = false;
  ReleaseGl();
  // Cleared by hand so the surfaces die while the owner still exists: each Surface destructor
  // looks at group->owner. Left to the implicit member destruction, this would happen after the
  // owner's release below.
  members.clear();
  --LiveCounts().surface_groups;
  owner->Release();
}

// total_refs sums the references to all members, so holding a back buffer or a mip level keeps the
// whole chain alive, including surfaces whose own count is zero.
void SurfaceGroup::Release() {
  if (--total_refs == 0) delete this;
}

// ---- Surface ---------------------------------------------------------------------------
Surface* AsSurface(IDirectDrawSurface7* surface) { return static_cast<Surface*>(surface); }

// Rows are packed without padding, so a 5-pixel RGB888 row has a pitch of 15. Only plain surfaces
// and textures get a memory size here; the other roles begin with no pixel memory.
Surface::Surface(SurfaceGroup* g, SurfaceRole r, const DDSURFACEDESC2& d, Format f, int l)
    : group(g), role(r), desc(d), format(f), level(l), width(int(d.dwWidth)), height(int(d.dwHeight)) {
  pitch = width * BytesPerPixel(format);
  desc.lPitch = pitch;
  bool memory_copy = role == SurfaceRole::Plain || role == SurfaceRole::Texture;
  if (memory_copy) pixels.Reset(size_t(pitch) * height);
}

// Gives back the references taken by AddAttachedSurface and SetClipper, and clears the owner's
// window_candidate so it does not point at a dead surface.
Surface::~Surface() {
  if (group->owner->window_candidate == this) group->owner->window_candidate = nullptr;
  if (attached_z) attached_z->Release();
  if (clipper) clipper->Release();
  ReleaseGl();
}

HRESULT Surface::QueryInterface(REFIID riid, LPVOID* object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (riid == IID_IDirectDrawSurface7) {
    AddRef();
    *object = static_cast<IDirectDrawSurface7*>(this);
    return DD_OK;
  }
  return E_NOINTERFACE;
}

// Counts on the surface and on its group together; Release undoes both. Changing one without the
// other would free the chain early or keep it forever.
ULONG Surface::AddRef() {
  ++refs;
  group->AddRef();
  return ULONG(refs);
}

ULONG Surface::Release() {
  // A release beyond this surface's own count is ignored. Passing it on would take away a
  // reference that belongs to another member of the group.
  if (refs <= 0) return 0;
  // The result is saved first because the group's release may delete this object, after which refs
  // can no longer be read.
  int left = --refs;
  group->Release();  // may delete this surface with its group
  return ULONG(left);
}

// To be called before texture memory changes: recorded draws must run while the old pixels are
// still there. The raised version tells holders of an earlier number that the group's contents
// have moved on.
void Surface::WillWriteTexture() {
  group->owner->repeat.Flush();
  ++group->content_version;
}

// Surfaces in system memory and managed textures are exempt from loss; everything else can be
// lost.
bool Surface::CanBeLost() const {
  if (desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) return false;
  if (desc.ddsCaps.dwCaps2 & (DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_D3DTEXTUREMANAGE)) return false;
  return true;
}

// level is the surface's index in group->members, so the successor is the next back buffer or the
// next smaller mip level, and null at the end.
Surface* Surface::NextInChain() const {
  size_t next = size_t(level) + 1;
  return next < group->members.size() ? group->members[next].get() : nullptr;
}

// Attaches a Z buffer to a render target, one at a time; other kinds of attachment are refused.
// The reference taken here keeps the Z buffer alive until it is detached or this surface dies.
HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 other) {
  Record("IDirectDrawSurface7::AddAttachedSurface", {});
  Surface* z = AsSurface(other);
  if (!z) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDrawSurface7::AddAttachedSurface")) return hr;
  if (z->role != SurfaceRole::ZBuffer || !IsRenderTarget()) return DDERR_CANNOTATTACHSURFACE;
  if (attached_z) return DDERR_SURFACEALREADYATTACHED;
  // Both surfaces must come from the same DirectDraw object.
  if (z->group->owner != group->owner) return DDERR_CANNOTATTACHSURFACE;
  z->AddRef();
  attached_z = z;
  return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7 other) {
  Record("IDirectDrawSurface7::DeleteAttachedSurface", {});
  Surface* z = AsSurface(other);
  // A null argument detaches whatever Z buffer is attached; a non-null one must be that very
  // surface.
  if (!attached_z || (z && z != attached_z)) return DDERR_SURFACENOTATTACHED;
  Surface* old = attached_z;
  // The field is emptied before the release, which may destroy the Z buffer, so it does not point
  // at freed memory meanwhile.
  attached_z = nullptr;
  old->Release();
  return DD_OK;
}

// Finds a related surface by capability and returns it with a new reference that the caller must
// release. An attached Z buffer is tried first, then the flip chain, then the mip chain.
HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) {
  Record("IDirectDrawSurface7::GetAttachedSurface", {caps ? caps->dwCaps : 0u});
  if (!caps || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  Surface* found = nullptr;
  if ((caps->dwCaps & DDSCAPS_ZBUFFER) && attached_z) {
    found = attached_z;
  } else if (caps->dwCaps & (DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) {
    if (role == SurfaceRole::Primary || role == SurfaceRole::BackBuffer) found = NextInChain();
    // The last back buffer leads back to the primary, closing the ring. With two back buffers the
    // members are 0, 1 and 2, and asking from 2 returns 0. A primary without back buffers finds
    // nothing.
    if (!found && role == SurfaceRole::BackBuffer && group->members.size() > 1) found = group->members[0].get();
  } else if (caps->dwCaps & DDSCAPS_MIPMAP) {
    if (role == SurfaceRole::Texture) found = NextInChain();
  }
  if (!found) return DDERR_NOTFOUND;
  found->AddRef();
  *out = found;
  return DD_OK;
}

HRESULT Surface::GetCaps(LPDDSCAPS2 caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  *caps = desc.ddsCaps;
  return DD_OK;
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = clipper;
  if (!clipper) return DDERR_NOCLIPPERATTACHED;
  clipper->AddRef();
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = desc.ddpfPixelFormat;
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 out) {
  if (!out || out->dwSize != sizeof *out) return DDERR_INVALIDPARAMS;
  *out = desc;
  // The pixel pointer is reported by Lock alone, since it is meant for use while the lock is open.
  out->lpSurface = nullptr;
  return DD_OK;
}

HRESULT Surface::IsLost() { return lost ? DDERR_SURFACELOST : DD_OK; }

// Clears the lost state once the display mode is right again. Pixel memory is not refilled here,
// but the version is raised so earlier copies count as outdated.
HRESULT Surface::Restore() {
  Record("IDirectDrawSurface7::Restore", {});
  if (HRESULT hr = Injected("IDirectDrawSurface7::Restore")) return hr;
  if (group->owner->WrongMode()) return DDERR_WRONGMODE;
  group->owner->repeat.Disturb();
  ++group->content_version;
  lost = false;
  gl::InvalidateDrawState();
  return DD_OK;
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER c) {
  Record("IDirectDrawSurface7::SetClipper", {c ? 1u : 0u});
  if (HRESULT hr = Injected("IDirectDrawSurface7::SetClipper")) return hr;
  // The new clipper is referenced before the old one is released. If both are the same object, the
  // reverse order could destroy it in between.
  if (c) c->AddRef();
  if (clipper) clipper->Release();
  clipper = c;
  return DD_OK;
}

namespace {
// Right and bottom are exclusive, so (0, 0, width, height) is the full surface. Empty, inverted or
// partly outside rectangles are rejected, not clipped, and the pixel loops in Lock and Blt rely on
// that.
bool ValidRect(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}
}  // namespace

// Opens the surface's memory for direct access, one lock at a time. The checks come before any
// state changes, so a refused call leaves no lock behind and needs no Unlock.
HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 out, DWORD flags, HANDLE) {
  Record("IDirectDrawSurface7::Lock", {flags});
  if (!out || out->dwSize != sizeof *out) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDrawSurface7::Lock")) return hr;
  if (lost) return DDERR_SURFACELOST;
  if (locked) return DDERR_SURFACEBUSY;
  if (role == SurfaceRole::Primary || role == SurfaceRole::ZBuffer) return DDERR_CANTLOCKSURFACE;
  RECT r = rect ? *rect : RECT{0, 0, width, height};
  if (!ValidRect(r, width, height)) return DDERR_INVALIDRECT;
  // A render target's pixels must be brought into memory before a pointer to them can be given
  // out; Unlock sends them back.
  if (IsRenderTarget()) ReadBackPixels();
  if (pixels.empty()) return DDERR_CANTLOCKSURFACE;
  // Done before the pointer is handed out, because the caller may write through it at any time
  // until Unlock.
  if (role == SurfaceRole::Texture && !(flags & DDLOCK_READONLY)) WillWriteTexture();
  // A surface locked whole to be written only need not be zeroed first.
  const bool whole = r.left == 0 && r.top == 0 && r.right == width && r.bottom == height;
  uint8_t* memory = (flags & DDLOCK_WRITEONLY) && whole ? pixels.ForOverwrite() : pixels.data();
  locked = true;
  // Unlock receives no flags, so they are kept to tell it whether the caller may have written.
  lock_flags = flags;
  *out = desc;
  out->dwFlags |= DDSD_LPSURFACE | DDSD_PITCH;
  out->lPitch = pitch;
  // Points at the rectangle's first pixel, not at the surface's. On a 640-wide RGB565 surface the
  // pitch is 1280, so left 10 and top 2 give an offset of 2 * 1280 + 10 * 2 = 2580.
  out->lpSurface = memory + size_t(r.top) * pitch + size_t(r.left) * BytesPerPixel(format);
  return DD_OK;
}

HRESULT Surface::Unlock(LPRECT) {
  Record("IDirectDrawSurface7::Unlock", {});
  if (HRESULT hr = Injected("IDirectDrawSurface7::Unlock")) return hr;
  if (!locked) return DDERR_NOTLOCKED;
  locked = false;
  // A read-only lock skips all of this, so unchanged pixels cause no update. Otherwise the texture
  // level is marked dirty and the version raised again, since the writes came after the step in
  // Lock; a render target is written back.
  if (!(lock_flags & DDLOCK_READONLY)) {
    if (role == SurfaceRole::Texture) {
      level_dirty = true;
      ++group->content_version;
    }
    if (IsRenderTarget()) WriteBackPixels();
  }
  return DD_OK;
}

// Presents the first back buffer, members[1], whatever target surface the caller passes. The order
// of the group's members is not changed, so callers keep using the same back buffer.
HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7, DWORD flags) {
  Record("IDirectDrawSurface7::Flip", {flags});
  if (HRESULT hr = Injected("IDirectDrawSurface7::Flip")) return hr;
  if (role != SurfaceRole::Primary || group->members.size() < 2) return DDERR_NOTFLIPPABLE;
  if (lost || group->members[1]->lost) return DDERR_SURFACELOST;
  DirectDraw* dd = group->owner;
  // A pending vsync request is dropped here, because a flip decides by its own flag: it waits
  // unless DDFLIP_NOVSYNC is given.
  dd->vsync_requested = false;
  return dd->PresentToWindow(group->members[1].get(), nullptr, nullptr, !(flags & DDFLIP_NOVSYNC));
}

// Takes one of several routes: a blit to the primary goes to the window, a colour fill writes a
// raw value, and a copy goes between render targets directly when BlitTargets accepts it, or
// through memory otherwise.
HRESULT Surface::Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE7 source_surface, LPRECT source_rect, DWORD flags,
                     LPDDBLTFX fx) {
  Surface* source = AsSurface(source_surface);
  Record("IDirectDrawSurface7::Blt", {dest_rect ? DWORD(dest_rect->left) : 0u, dest_rect ? DWORD(dest_rect->top) : 0u,
                                      dest_rect ? DWORD(dest_rect->right) : DWORD(width),
                                      dest_rect ? DWORD(dest_rect->bottom) : DWORD(height), source ? 1u : 0u, flags});
  if (HRESULT hr = Injected("IDirectDrawSurface7::Blt")) return hr;
  if (lost || (source && source->lost)) return DDERR_SURFACELOST;
  DirectDraw* dd = group->owner;

  if (role == SurfaceRole::Primary) {
    // Onto the window: dest is in screen coordinates.
    if (!source) return DDERR_INVALIDPARAMS;
    SDL_Window* window = dd->Window();
    if (!window) return DDERR_NOHWND;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_GetWindowSize(window, &ww, &wh);
    // Turns screen coordinates into window coordinates: with the window at (100, 50), a left edge
    // of 150 becomes 50. Without a rectangle the whole window is the target. ValidRect is not
    // applied on this route.
    RECT client = dest_rect
                      ? RECT{dest_rect->left - wx, dest_rect->top - wy, dest_rect->right - wx, dest_rect->bottom - wy}
                      : RECT{0, 0, ww, wh};
    // The request is good for one blit: it is read and cleared before presenting, so the next one
    // does not wait unless asked again.
    bool vsync = dd->vsync_requested;
    dd->vsync_requested = false;
    return dd->PresentToWindow(source, source_rect, &client, vsync);
  }
  if (role == SurfaceRole::ZBuffer) return DDERR_UNSUPPORTED;

  RECT dst = dest_rect ? *dest_rect : RECT{0, 0, width, height};
  if (!ValidRect(dst, width, height)) return DDERR_INVALIDRECT;
  if (role == SurfaceRole::Texture) WillWriteTexture();

  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    // The pixels are fetched first because the fill may cover only part of the target, and the
    // rest must survive the write-back below.
    if (IsRenderTarget()) ReadBackPixels();
    if (pixels.empty()) return DDERR_UNSUPPORTED;
    int bytes = BytesPerPixel(format);
    for (LONG y = dst.top; y < dst.bottom; ++y)
      for (LONG x = dst.left; x < dst.right; ++x) {
        uint8_t* p = &pixels[size_t(y) * pitch + size_t(x) * bytes];
        // The fill colour is a raw pixel in this surface's own format and is not converted; the
        // lowest byte goes first. In RGB565, 0xF800 is stored as 00 F8.
        for (int i = 0; i < bytes; ++i) p[i] = uint8_t(fx->dwFillColor >> (8 * i));
      }
    if (role == SurfaceRole::Texture) level_dirty = true;
    if (IsRenderTarget()) WriteBackPixels();
    return DD_OK;
  }

  if (!source) return DDERR_INVALIDPARAMS;
  RECT src = source_rect ? *source_rect : RECT{0, 0, source->width, source->height};
  if (!ValidRect(src, source->width, source->height)) return DDERR_INVALIDRECT;

  // A false result from BlitTargets is not an error; the copy then falls through to the memory
  // path.
  if (IsRenderTarget() && source->IsRenderTarget() && BlitTargets(*this, dst, *source, src)) return DD_OK;

  // Memory path: a plain copy when the formats and sizes agree, else a nearest-pixel
  // stretch through ARGB.
  if (source->IsRenderTarget()) source->ReadBackPixels();
  // The destination is fetched too, so that pixels outside dst keep their values.
  if (IsRenderTarget()) ReadBackPixels();
  if (source->pixels.empty() || pixels.empty()) return DDERR_UNSUPPORTED;
  int sw = src.right - src.left, sh = src.bottom - src.top;
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  int sb = BytesPerPixel(source->format), db = BytesPerPixel(format);
  // A copy of one whole memory copy over another of the same layout takes on its bytes
  // (neither may have a lock open: its pointer would write into both).
  const bool whole = dw == width && dh == height;
  // Every condition here guards the sharing: the whole of both surfaces, identical layout, no open
  // lock and no render target on either side. The copy then costs no pixel work until one of them
  // is written.
  if (whole && sw == dw && sh == dh && src.left == 0 && src.top == 0 && source != this && source->format == format &&
      source->pitch == pitch && source->pixels.size() == pixels.size() && !locked && !source->locked &&
      !IsRenderTarget() && !source->IsRenderTarget()) {
    pixels.ShareFrom(source->pixels);
    if (role == SurfaceRole::Texture) level_dirty = true;
    return DD_OK;
  }
  // The source first: it may be this surface. A blit over the whole surface writes every
  // byte, so its memory need not be zeroed first.
  const uint8_t* from = source->pixels.Read();
  uint8_t* to = whole ? pixels.ForOverwrite() : pixels.data();
  for (int y = 0; y < dh; ++y) {
    // Picks the source row by scaling and rounding down. Stretching 4 rows to 8, row 5 reads 5 * 4
    // / 8 = 2. Since y stays below dh, the result stays inside the source rectangle.
    int sy = src.top + int(int64_t(y) * sh / dh);
    uint8_t* drow = to + size_t(dst.top + y) * pitch + size_t(dst.left) * db;
    const uint8_t* srow = from + size_t(sy) * source->pitch;
    // With equal width and format a row can be copied as it is, even when the height is being
    // stretched.
    if (sw == dw && source->format == format) {
      std::memcpy(drow, srow + size_t(src.left) * sb, size_t(dw) * db);
      continue;
    }
    for (int x = 0; x < dw; ++x) {
      int sx = src.left + int(int64_t(x) * sw / dw);
      WriteArgb(format, ReadArgb(source->format, srow + size_t(sx) * sb), drow + size_t(x) * db);
    }
  }
  if (role == SurfaceRole::Texture) level_dirty = true;
  if (IsRenderTarget()) WriteBackPixels();
  return DD_OK;
}

// ---- Creation --------------------------------------------------------------------------
HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC2 d, LPDIRECTDRAWSURFACE7* out, IUnknown* outer) {
  if (!d || !out || d->dwSize != sizeof *d) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  Record("IDirectDraw7::CreateSurface",
         {d->dwFlags, d->ddsCaps.dwCaps, d->ddsCaps.dwCaps2, (d->dwFlags & DDSD_WIDTH) ? d->dwWidth : 0u,
          (d->dwFlags & DDSD_HEIGHT) ? d->dwHeight : 0u});
  if (outer || !(d->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Injected("IDirectDraw7::CreateSurface")) return hr;
  Surface* s = nullptr;
  HRESULT hr = CreateSurfaceGroup(*d, &s);
  if (FAILED(hr)) return hr;
  *out = s;
  return DD_OK;
}

// Builds a group for one of three cases: the primary with its back buffers, a texture with its mip
// levels, or a single surface. Within each case the refusals come before the group is allocated,
// so an error return has nothing to free.
HRESULT DirectDraw::CreateSurfaceGroup(const DDSURFACEDESC2& d, Surface** out) {
  DWORD caps = d.ddsCaps.dwCaps;
  // Anything not requested in system memory is reported as local video memory.
  DWORD memory = (caps & DDSCAPS_SYSTEMMEMORY) ? 0u : (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM);

  auto base_desc = [&](DWORD width, DWORD height, Format format) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddpfPixelFormat = PixelFormatOf(format);
    desc.ddsCaps = d.ddsCaps;
    desc.ddsCaps.dwCaps |= memory;
    desc.dwTextureStage = d.dwTextureStage;
    return desc;
  };
  // The index at insertion becomes the surface's level, which NextInChain relies on, so members
  // must be added in chain order and not reordered. The group owns the surface; the returned
  // pointer carries no reference.
  auto add = [](SurfaceGroup* group, SurfaceRole role, const DDSURFACEDESC2& desc, Format format) {
    int level = int(group->members.size());
    group->members.push_back(std::make_unique<Surface>(group, role, desc, format, level));
    return group->members.back().get();
  };

  if (caps & DDSCAPS_PRIMARYSURFACE) {
    if (!cooperative_flags) return DDERR_NOCOOPERATIVELEVELSET;
    if (primary_exists) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    bool chain = (caps & DDSCAPS_FLIP) != 0;
    DWORD back_buffers = (d.dwFlags & DDSD_BACKBUFFERCOUNT) ? d.dwBackBufferCount : 0;
    // A flipping chain needs exclusive mode, the COMPLEX flag and one to three back buffers.
    // Without FLIP, a nonzero back buffer count is refused.
    if (chain) {
      if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
      if (!(caps & DDSCAPS_COMPLEX)) return DDERR_DDSCAPSCOMPLEXREQUIRED;
      if (back_buffers < 1 || back_buffers > 3) return DDERR_INVALIDPARAMS;
    } else if (back_buffers) {
      return DDERR_INVALIDPARAMS;
    }
    // The primary takes its size and format from the display mode; the size and pixel format in
    // the request are not consulted.
    DisplayMode m = CurrentMode();
    Format format = m.bits == 16 ? Format::RGB565 : Format::XRGB8888;
    auto* group = new SurfaceGroup(this);
    DDSURFACEDESC2 desc = base_desc(m.width, m.height, format);
    desc.ddsCaps.dwCaps |= DDSCAPS_VISIBLE | (chain ? DDSCAPS_FRONTBUFFER : 0u);
    if (chain) {
      desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
      desc.dwBackBufferCount = back_buffers;
    }
    Surface* primary = add(group, SurfaceRole::Primary, desc, format);
    for (DWORD i = 0; i < back_buffers; ++i) {
      DDSURFACEDESC2 back = base_desc(m.width, m.height, format);
      // base_desc copies the requested caps, which name the primary, so those bits have to be
      // removed from the back buffers. The first back buffer alone is then marked
      // DDSCAPS_BACKBUFFER.
      back.ddsCaps.dwCaps &= ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER);
      back.ddsCaps.dwCaps |= (i == 0 ? DDSCAPS_BACKBUFFER : 0u) | DDSCAPS_3DDEVICE;
      add(group, SurfaceRole::BackBuffer, back, format);
    }
    primary_exists = true;
    primary->AddRef();
    *out = primary;
    return DD_OK;
  }

  if (!(d.dwFlags & DDSD_WIDTH) || !(d.dwFlags & DDSD_HEIGHT) || d.dwWidth == 0 || d.dwHeight == 0)
    return DDERR_INVALIDPARAMS;
  if (d.dwWidth > kMaxSide) return DDERR_TOOBIGWIDTH;
  if (d.dwHeight > kMaxSide) return DDERR_TOOBIGHEIGHT;

  Format format;
  if (caps & DDSCAPS_ZBUFFER) {
    if (d.dwFlags & DDSD_PIXELFORMAT) format = FormatOf(d.ddpfPixelFormat);
    else if (d.dwFlags & DDSD_ZBUFFERBITDEPTH) format = d.dwMipMapCount == 16 ? Format::Z16 : Format::Z24S8;
    else format = Format::Z16;
    if (!IsDepthFormat(format)) return DDERR_INVALIDPIXELFORMAT;
  } else if (d.dwFlags & DDSD_PIXELFORMAT) {
    format = FormatOf(d.ddpfPixelFormat);
    if (format == Format::Unknown || IsDepthFormat(format)) return DDERR_INVALIDPIXELFORMAT;
  } else {
    format = CurrentMode().bits == 16 ? Format::RGB565 : Format::XRGB8888;
  }
  // Checks the top level only. At 4 bytes per pixel, 16384 by 8192 is exactly 512 MiB and still
  // passes.
  if (size_t(d.dwWidth) * d.dwHeight * BytesPerPixel(format) > kMaxBytes) return DDERR_OUTOFMEMORY;

  if (caps & DDSCAPS_TEXTURE) {
    // The GL size limit can be asked for only once GL is ready; before that, just the general
    // limits above apply.
    if (gl::Ready() && (d.dwWidth > DWORD(gl::MaxTextureSize()) || d.dwHeight > DWORD(gl::MaxTextureSize())))
      return DDERR_TOOBIGSIZE;
    // Counts the levels down to 1x1 by halving the longer side: 64 by 16 gives 7, for 64, 32, 16,
    // 8, 4, 2 and 1.
    DWORD full = 1;
    for (DWORD side = std::max(d.dwWidth, d.dwHeight); side > 1; side >>= 1) ++full;
    DWORD levels = 1;
    // A mip chain needs both flags; otherwise one level is made and any mip count is ignored. With
    // both flags but no count, the full chain is built.
    if ((caps & DDSCAPS_MIPMAP) && (caps & DDSCAPS_COMPLEX)) {
      levels = (d.dwFlags & DDSD_MIPMAPCOUNT) ? d.dwMipMapCount : full;
      if (levels < 1 || levels > full) return DDERR_INVALIDPARAMS;
    }
    auto* group = new SurfaceGroup(this);
    for (DWORD i = 0; i < levels; ++i) {
      // Each side halves on its own and stops at 1, so 64 by 16 goes through 8x2, 4x1 and 2x1 to
      // 1x1.
      DDSURFACEDESC2 desc = base_desc(std::max(1u, d.dwWidth >> i), std::max(1u, d.dwHeight >> i), format);
      if (levels > 1) {
        desc.dwFlags |= DDSD_MIPMAPCOUNT;
        // Each level reports how many levels remain from itself downwards: in a chain of 7, the
        // top says 7 and the last says 1.
        desc.dwMipMapCount = levels - i;
        if (i > 0) desc.ddsCaps.dwCaps2 |= DDSCAPS2_MIPMAPSUBLEVEL;
      }
      desc.dwFlags |= (d.dwFlags & DDSD_TEXTURESTAGE);
      add(group, SurfaceRole::Texture, desc, format);
    }
    Surface* top = group->members[0].get();
    top->AddRef();
    *out = top;
    return DD_OK;
  }

  // The Z buffer flag wins if both it and the 3D device flag are set. A surface with neither is
  // plain and gets its own pixel memory.
  SurfaceRole role = (caps & DDSCAPS_ZBUFFER)    ? SurfaceRole::ZBuffer
                     : (caps & DDSCAPS_3DDEVICE) ? SurfaceRole::RenderTarget
                                                 : SurfaceRole::Plain;
  auto* group = new SurfaceGroup(this);
  Surface* s = add(group, role, base_desc(d.dwWidth, d.dwHeight, format), format);
  s->AddRef();
  *out = s;
  return DD_OK;
}

}  // namespace platform::ddraw
