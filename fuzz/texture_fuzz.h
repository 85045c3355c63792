// The image path shared by the TGA and JPEG targets, as the game loads a "texture" from a
// pack: the resource decodes its entry (the codecs are tried in the game's order, JPEG
// first), a shader builds its texture image from it (here with the same picture as colour
// and opacity map), and the picture is prepared for the device as the upload prepares it:
// grey taken to 24 bits, resampled to power-of-two sides within the size limit, and halved
// level by level down to one pixel. Without a device no surface is made. Loading again
// after the last release decodes the same picture.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_handle.h"
#include "engine/render/d3d7/texture2d_d3d7.h"
#include "engine/render/d3d7/texture_surface.h"
#include "engine/render/image.h"
#include "engine/render/image_codecs.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"
#include "fuzz/render_fuzz.h"

namespace fuzz {

inline bool KnownDepth(unsigned bits) { return bits == 8 || bits == 24 || bits == 32; }

// What a decoder promises of a picture it gives.
inline void CheckImage(const Image& image) {
  if (image.Empty()) return;
  if (!image.Consistent() || !KnownDepth(image.bits)) std::abort();
  if (image.width == 0 || image.height == 0) std::abort();
  if (image.width > ImageSizeLimit() || image.height > ImageSizeLimit()) std::abort();
  Touch(image.pixels);
}

// The TGA writer's file reads back as the same picture.
inline void CheckTgaRoundTrip(const Image& image) {
  if (image.Empty()) return;
  TgaCodec tga;
  cMemoryStream written;
  if (!tga.Save(&image, written)) std::abort();
  written.Seek(0, kSeekBegin);
  Image back;
  if (!tga.Load(&back, written)) std::abort();
  if (back.width != image.width || back.height != image.height || back.bits != image.bits ||
      back.pixels != image.pixels)
    std::abort();
}

inline void PrepareLevels(const Image& image) {
  if (image.Empty()) return;
  const unsigned limit = ImageSizeLimit();
  unsigned w = TextureSide(image.width, limit), h = TextureSide(image.height, limit);
  Image level;
  level.Assign(image);
  if (level.bits == 8) level.Convert(24);
  if (level.width != w || level.height != h) level.ResizeInPlace(w, h, 1);
  for (;;) {
    if (!level.Consistent() || level.width != w || level.height != h) std::abort();
    Touch(level.pixels);
    if (w == 1 && h == 1) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    level.ResizeInPlace(w, h, 3);
  }
}

inline void FuzzTexture(const uint8_t* data, size_t size) {
  cTextureResource resource("fuzz\\texture", SourceOf(data, size));
  resource.Register();
  unsigned width = 0, height = 0;
  std::vector<uint8_t> pixels;
  {
    TextureHandle colour("fuzz\\texture");
    const Image* image = resource.GetImage();
    if (!image) std::abort();  // a picture that does not decode is an empty image
    CheckImage(*image);
    CheckTgaRoundTrip(*image);
    width = image->width;
    height = image->height;
    pixels.assign(image->pixels.begin(), image->pixels.end());
    std::unique_ptr<Image> built(BuildTextureImage(colour, "fuzz\\texture", colour));
    if (!built) std::abort();
    CheckImage(*built);
    PrepareLevels(*built);
    // The device texture; without a device it has no surface.
    if (Texture* texture = resource.GetTexture(); texture && texture->texture) Touch(texture->texture->name);
  }
  if (resource.GetImage()) std::abort();  // the last reference unloads
  resource.AddRef();                      // loading again decodes the same picture
  if (!resource.GetImage() || resource.GetImage()->width != width || resource.GetImage()->height != height ||
      resource.GetImage()->pixels != pixels)
    std::abort();
  resource.Release();
  resource.Unregister();
}

}  // namespace fuzz
