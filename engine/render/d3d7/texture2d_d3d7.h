// The Direct3D 7 texture: a surface (with its mip levels) made from an image, or from the
// names of a colour map and an opacity map, which also rebuild it after a device reset.
#pragma once

#include <string>

#include "engine/core/resource_handle.h"
#include "engine/render/device_object.h"
#include "engine/render/texture2d.h"
#include "platform/ddraw.h"

class Image;
class cResource;

class Texture2D_D3D7 : public Texture2D, public DeviceObject {
 public:
  // With a map name the surface is made at once from the maps; otherwise Create makes it.
  Texture2D_D3D7(const std::string& name, bool mipmapped, const std::string& colour_map,
                 const std::string& opacity_map);
  ~Texture2D_D3D7() override;

  void Create(Image* image) override { CreateSurface(image); }
  void SetToStage(int stage) override;
  void Release() override;
  // From the map names; a texture made from an image stays without a surface.
  void Restore() override { CreateSurface(nullptr); }
  // Does nothing while a surface exists; null builds the image from the maps.
  void CreateSurface(Image* image);

  IDirectDrawSurface7* m_pSurface = nullptr;
  std::string colour_map;
  std::string opacity_map;
  int bytes = 0;  // image bytes written by the last creation, all levels
};

// The caller owns the result.
Texture2D* CreateTexture2D(const std::string& name, bool mipmapped, const std::string& colour_map,
                           const std::string& opacity_map);

// How a loaded "texture" resource gives its image; installed by the texture resource kind.
using TextureImageReader = const Image* (*)(cResource* resource);
void SetTextureImageReader(TextureImageReader reader);

// The colour map's image, with the opacity map as its alpha when both are usable (a
// 24-bit colour map and an opacity map of the same power-of-two size); warnings say why
// a map was not used. The caller owns the result, which is empty without a colour map.
Image* BuildTextureImage(const TextureHandle& colour, const std::string& texture_name, const TextureHandle& opacity);
// The image of a loaded "texture" resource, or null.
const Image* TextureImageOf(const ResourceHandle& texture);
