// Building a Direct3D texture surface (with its mip levels) from an engine image: the
// pixel format search, the size rules and the per-level upload through a system-memory
// staging surface.
#pragma once

#include <cstdint>

#include "platform/d3d.h"
#include "platform/ddraw.h"

class Image;

// What the upload needs of the render system.
struct TextureDevice {
  IDirectDraw7* directdraw = nullptr;
  IDirect3DDevice7* device = nullptr;
  D3DDEVICEDESC7 caps{};
  bool show_mip_maps = false;  // level 1 of every mip-mapped texture is made solid red
  // Reports a failed call (the render system's result check); may be null.
  void (*check)(HRESULT result, const char* expression, const char* file, int line) = nullptr;
};

// The context of FindTextureFormat.
struct TextureFormatSearch {
  DWORD bits = 32;
  bool alpha = false;
  bool found = false;
  DDPIXELFORMAT format{};
};
// EnumTextureFormats callback: takes the first RGB format of the wanted bit count whose
// alpha flag is set exactly when alpha is wanted; luminance, bump and 4-4-4-4 formats
// are passed over.
HRESULT FindTextureFormat(LPDDPIXELFORMAT format, LPVOID context);

// One image pixel (R, G, B, A bytes) in the pixel format's layout.
struct PixelPacker {
  explicit PixelPacker(const DDPIXELFORMAT& format);
  uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;

  uint32_t mask[4];
  int left[4];
  int right[4];
};

// Surface side for an image side: the nearest power of two, at most the device maximum.
unsigned TextureSide(unsigned image_side, DWORD device_max);
// Levels of a full mip chain: halvings of the larger side down to 1, plus one.
unsigned MipLevelCount(unsigned width, unsigned height);

struct TextureSurface {
  IDirectDrawSurface7* surface = nullptr;  // one reference, owned by the caller
  int width = 0;
  int height = 0;
  int bytes = 0;  // image bytes written into all levels
};

// Creates the surface and uploads every level. An image of another size than the
// surface is resampled to it, an 8-bit image is taken as grey. No usable pixel format is
// fatal; a failed creation leaves the result without a surface.
TextureSurface CreateTextureSurface(const TextureDevice& device, const Image& image, bool mipmapped);
