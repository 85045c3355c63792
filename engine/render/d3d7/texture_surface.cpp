#include "engine/render/d3d7/texture_surface.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/maths.h"
#include "engine/render/image.h"

namespace {
// The file name the reports carry; log readers know the texture code by it.
constexpr const char* kSourceFile = "Texture2D_D3D7";

void Check(const TextureDevice& d, HRESULT result, const char* expression, int line) {
  if (d.check) d.check(result, expression, kSourceFile, line);
}

DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  return desc;
}

bool FindFormat(IDirect3DDevice7* device, DWORD bits, bool alpha, DDPIXELFORMAT& out) {
  TextureFormatSearch search;
  search.bits = bits;
  search.alpha = alpha;
  device->EnumTextureFormats(FindTextureFormat, &search);
  if (search.found) out = search.format;
  return search.found;
}

// Rows of the 8-bit-a-channel surfaces. The image and the surface never share memory,
// which lets the compiler work on many pixels at once.
template <unsigned kBpp>
void WidenToFourBytes(const uint8_t* __restrict s, uint8_t* __restrict d, unsigned columns, uint8_t a) {
  for (unsigned x = 0; x < columns; ++x, s += kBpp, d += 4) {
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
    d[3] = a;
  }
}

void WidenGrey(const uint8_t* __restrict s, uint8_t* __restrict d, unsigned columns, uint8_t a) {
  const uint32_t alpha = uint32_t(a) << 24;
  for (unsigned x = 0; x < columns; ++x) {
    const uint32_t v = s[x] * 0x010101u | alpha;  // the grey in blue, green and red
    std::memcpy(d + 4 * size_t(x), &v, 4);
  }
}

// Writes one level: every pixel of the image that the locked surface has room for.
void WriteLevel(const Image& image, const DDSURFACEDESC2& locked, const DDPIXELFORMAT& format) {
  const PixelPacker packer(format);
  const bool wide = format.dwRGBBitCount == 32;
  const unsigned bpp = image.BytesPerPixel();
  const unsigned rows = std::min<unsigned>(image.height, locked.dwHeight);
  const unsigned columns = std::min<unsigned>(image.width, locked.dwWidth);
  auto* base = static_cast<uint8_t*>(locked.lpSurface);
  // The usual surface, 8 bits a channel laid out B, G, R, A in memory: a byte shuffle per
  // pixel, which is most of the start-up's texture work.
  const bool bgra = wide && format.dwRBitMask == 0xFF0000 && format.dwGBitMask == 0xFF00 && format.dwBBitMask == 0xFF &&
                    (format.dwRGBAlphaBitMask == 0xFF000000 || format.dwRGBAlphaBitMask == 0) &&
                    (bpp == 1 || bpp == 3 || bpp == 4);
  if (bgra) {
    const bool alpha = format.dwRGBAlphaBitMask != 0;
    for (unsigned y = 0; y < rows; ++y) {
      const uint8_t* s = image.pixels.data() + static_cast<size_t>(y) * image.RowBytes();
      uint8_t* d = base + static_cast<ptrdiff_t>(y) * locked.lPitch;
      if (bpp == 4 && alpha) {
        CopySwappingRedAndBlue(d, s, columns, 4);
      } else {
        const uint8_t a = alpha ? 255 : 0;
        if (bpp == 1) WidenGrey(s, d, columns, a);
        else if (bpp == 3) WidenToFourBytes<3>(s, d, columns, a);
        else WidenToFourBytes<4>(s, d, columns, a);
      }
    }
    return;
  }
  for (unsigned y = 0; y < rows; ++y) {
    const uint8_t* s = image.pixels.data() + static_cast<size_t>(y) * image.RowBytes();
    uint8_t* row = base + static_cast<ptrdiff_t>(y) * locked.lPitch;
    for (unsigned x = 0; x < columns; ++x, s += bpp) {
      const uint32_t v = bpp == 1 ? packer.Pack(s[0], s[0], s[0], 255)
                                  : packer.Pack(s[0], s[1], s[2], bpp == 4 ? s[3] : 255);
      if (wide) {
        std::memcpy(row + 4 * x, &v, 4);
      } else {
        const uint16_t v16 = static_cast<uint16_t>(v);
        std::memcpy(row + 2 * x, &v16, 2);
      }
    }
  }
}

// Level 0 at the surface's size: the image itself when it already fits (grey images are
// widened as they are written), else a copy resampled in `store`, grey made 24-bit first.
const Image& LevelZero(const Image& image, unsigned width, unsigned height, Image& store) {
  if (image.width == width && image.height == height) return image;
  // Made from the image straight into the store, without a copy of it first. Pixels that
  // do not cover the picture are taken over as they are: nothing could resample them.
  if (!image.Consistent()) {
    store.Assign(image);
  } else if (image.bits == 8) {
    const_cast<Image&>(image).Convert(24, &store);  // grey, R = G = B; with out it only reads
    store.ResizeInPlace(width, height, 1);
  } else {
    image.Resize(width, height, 1, &store);
  }
  return store;
}
}  // namespace

HRESULT FindTextureFormat(LPDDPIXELFORMAT format, LPVOID context) {
  auto* search = static_cast<TextureFormatSearch*>(context);
  if (!format || !search) return D3DENUMRET_CANCEL;
  if (format->dwFlags & (DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)) return D3DENUMRET_OK;
  if (format->dwRGBAlphaBitMask == 0xF000) return D3DENUMRET_OK;
  const bool has_alpha = (format->dwFlags & DDPF_ALPHAPIXELS) != 0;
  if (has_alpha == search->alpha && format->dwRGBBitCount == search->bits && format->dwFourCC == 0) {
    search->format = *format;
    search->found = true;
    return D3DENUMRET_CANCEL;
  }
  return D3DENUMRET_OK;
}

PixelPacker::PixelPacker(const DDPIXELFORMAT& f) {
  const DWORD masks[4] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask, f.dwRGBAlphaBitMask};
  for (int i = 0; i < 4; ++i) {
    mask[i] = masks[i];
    left[i] = mask[i] ? std::countr_zero(mask[i]) : 0;
    right[i] = std::max(0, 8 - std::popcount(mask[i]));
  }
}

uint32_t PixelPacker::Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
  const uint8_t c[4] = {r, g, b, a};
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (mask[i]) v += ((static_cast<uint32_t>(c[i]) >> right[i]) << left[i]) & mask[i];
  }
  return v;
}

unsigned TextureSide(unsigned image_side, DWORD device_max) {
  return std::min<unsigned>(NearestPowerOfTwo(image_side), device_max);
}

unsigned MipLevelCount(unsigned width, unsigned height) {
  unsigned levels = 1;
  for (unsigned side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

TextureSurface CreateTextureSurface(const TextureDevice& d, const Image& image, bool mipmapped) {
  TextureSurface result;
  const unsigned width = TextureSide(image.width, d.caps.dwMaxTextureWidth);
  const unsigned height = TextureSide(image.height, d.caps.dwMaxTextureHeight);
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  const unsigned bits = image.bits == 8 ? 24 : image.bits;
  const unsigned bpp = bits / 8;
  if (!d.directdraw || !d.device) return result;

  DDSURFACEDESC2 desc = EmptyDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  desc.dwWidth = width;
  desc.dwHeight = height;
  desc.dwTextureStage = 0;
  if (mipmapped) {
    desc.dwFlags |= DDSD_MIPMAPCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    desc.dwMipMapCount = MipLevelCount(width, height);
  }
  if (d.caps.deviceGUID == IID_IDirect3DHALDevice || d.caps.deviceGUID == IID_IDirect3DTnLHalDevice) {
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  } else {
    desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  }
  const bool alpha = bits == 32;
  if (!FindFormat(d.device, 32, alpha, desc.ddpfPixelFormat) &&
      !FindFormat(d.device, 16, alpha, desc.ddpfPixelFormat)) {
    LOG_FATAL("Direct3D Subsystem (Texture2D_D3D7::CreateSurface): Failed to find texture format");
    return result;
  }

  Check(d, d.directdraw->CreateSurface(&desc, &result.surface, nullptr),
        "m_directdraw->CreateSurface(&surface_description, &m_pSurface, NULL)", __LINE__);
  if (!result.surface || image.Empty()) return result;

  // Each level is made from the one before; only the levels that differ from the image
  // are held apart from it.
  Image store;
  const Image* level = &LevelZero(image, width, height, store);
  IDirectDrawSurface7* destination = result.surface;
  unsigned w = width, h = height;
  for (int index = 0;; ++index) {
    if (index > 0) {
      if (level->Consistent()) {
        level->Resize(w, h, 3, &store);
        level = &store;
      }
      if (index == 1 && d.show_mip_maps) {
        if (level != &store) {
          store.Assign(*level);
          level = &store;
        }
        if (store.bits == 8) store.Convert(24);  // red, not its grey
        const Color red(1, 0, 0, 1);
        store.Fill(&red);
      }
    }

    DDSURFACEDESC2 staging = EmptyDesc();
    destination->GetSurfaceDesc(&staging);
    staging.dwWidth = w;
    staging.dwHeight = h;
    staging.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    staging.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    staging.ddsCaps.dwCaps2 = 0;
    IDirectDrawSurface7* temp = nullptr;
    Check(d, d.directdraw->CreateSurface(&staging, &temp, nullptr),
          "m_directdraw->CreateSurface(&surface_description, &temp_surface, NULL)", __LINE__);
    if (temp) {
      DDSURFACEDESC2 locked = EmptyDesc();
      HRESULT hr;
      do {
        // Every pixel of the level is written.
        hr = temp->Lock(nullptr, &locked, DDLOCK_WRITEONLY, nullptr);
      } while (hr == DDERR_WASSTILLDRAWING);
      if (SUCCEEDED(hr)) {
        WriteLevel(*level, locked, desc.ddpfPixelFormat);
        Check(d, temp->Unlock(nullptr), "temp_surface->Unlock(0)", __LINE__);
        Check(d, destination->Blt(nullptr, temp, nullptr, DDBLT_WAIT, nullptr),
              "destination_surface->Blt(NULL, temp_surface, NULL, DDBLT_WAIT, NULL)", __LINE__);
      }
      temp->Release();  // also when the lock failed
    }

    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* attached = nullptr;
    if (SUCCEEDED(destination->GetAttachedSurface(&caps, &attached)) && attached) {
      attached->Release();  // the chain keeps it alive
      destination = attached;
    }
    result.bytes += static_cast<int>(bpp * w * h);
    if (!mipmapped || (w == 1 && h == 1)) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  return result;
}
