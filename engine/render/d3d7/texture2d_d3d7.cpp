#include "engine/render/d3d7/texture2d_d3d7.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/maths.h"
#include "engine/render/d3d7/check_result.h"
#include "engine/render/d3d7/d3d7_objects.h"
#include "engine/render/d3d7/texture_surface.h"
#include "engine/render/image.h"
#include "engine/render/render_settings.h"

namespace {
TextureImageReader g_image_reader = nullptr;

bool PowerOfTwoSides(const Image& image) {
  return IsPowerOfTwo(static_cast<int>(image.width)) && IsPowerOfTwo(static_cast<int>(image.height));
}
}  // namespace

void SetTextureImageReader(TextureImageReader reader) { g_image_reader = reader; }

const Image* TextureImageOf(const ResourceHandle& texture) {
  return texture && g_image_reader ? g_image_reader(texture.Get()) : nullptr;
}

namespace {
// The picture a texture is made from: the colour picture with the opacity map as its
// alpha in `built`, or else the colour picture itself (null without one). The warnings
// are those of BuildTextureImage.
const Image* TexturePicture(const TextureHandle& colour, const std::string& texture_name, const TextureHandle& opacity,
                            Image& built) {
  const Image* c = TextureImageOf(colour);
  if (c && !PowerOfTwoSides(*c)) {
    LOG_WARNING("Texture Manager: \"%s\" image size should be power of two", colour->GetName());
  }
  bool apply = false;
  if (const Image* o = TextureImageOf(opacity)) {
    if (!c || c->bits != 24) {
      LOG_WARNING("Texture Manager: \"%s\" image color depth should be 24 bit", texture_name.c_str());
    } else if (PowerOfTwoSides(*o)) {
      if (o->width == c->width && o->height == c->height) {
        apply = c->Consistent();
      } else {
        LOG_WARNING("Texture Manager: \"\" image size should be the same as \"\"");
      }
    } else {
      LOG_WARNING("Texture Manager: \"%s\" image size should be power of two", texture_name.c_str());
    }
    // With an out image the colour picture is only read: no copy of it is made first.
    if (apply) const_cast<Image*>(c)->ApplyOpacity(o, &built);
  }
  return apply ? &built : c;
}
}  // namespace

Image* BuildTextureImage(const TextureHandle& colour, const std::string& texture_name, const TextureHandle& opacity) {
  auto* result = new Image();
  const Image* picture = TexturePicture(colour, texture_name, opacity, *result);
  if (picture && picture != result) result->Assign(*picture);
  return result;
}

Texture2D_D3D7::Texture2D_D3D7(const std::string& name_, bool mipmapped_, const std::string& colour_map_,
                               const std::string& opacity_map_)
    : colour_map(colour_map_), opacity_map(opacity_map_) {
  name = name_;
  mipmapped = mipmapped_;
  if (!colour_map.empty() || !opacity_map.empty()) CreateSurface(nullptr);
}

Texture2D_D3D7::~Texture2D_D3D7() { Release(); }

void Texture2D_D3D7::SetToStage(int stage) {
  if (m_device) m_device->SetTexture(static_cast<DWORD>(stage), m_pSurface);
}

void Texture2D_D3D7::Release() {
  if (m_pSurface) m_pSurface->Release();
  m_pSurface = nullptr;
}

void Texture2D_D3D7::CreateSurface(Image* image) {
  if (m_pSurface) return;
  bytes = 0;
  // The maps are held only while the surface is made from them.
  TextureHandle colour, opacity;
  Image built;
  if (!image) {
    colour = TextureHandle(colour_map);
    opacity = TextureHandle(opacity_map);
    // The colour picture alone is read where it lies, not copied.
    const Image* picture = TexturePicture(colour, name, opacity, built);
    image = picture ? const_cast<Image*>(picture) : &built;
  }
  TextureDevice device;
  device.directdraw = m_directdraw;
  device.device = m_device;
  device.caps = g_device_caps;
  device.show_mip_maps = g_render_show_mip_maps;
  device.check = CheckResult;
  TextureSurface made = CreateTextureSurface(device, *image, mipmapped);
  width = made.width;
  height = made.height;
  m_pSurface = made.surface;
  bytes = made.bytes;
}

Texture2D* CreateTexture2D(const std::string& name, bool mipmapped, const std::string& colour_map,
                           const std::string& opacity_map) {
  return new Texture2D_D3D7(name, mipmapped, colour_map, opacity_map);
}
