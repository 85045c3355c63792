// The cached texture object and the process-wide texture cache that shaders take their
// textures from.
#pragma once

#include <string>

#include "engine/core/smart_pointers.h"

class Image;
class Texture2D;

class Texture {
 public:
  // Made from two "texture" resource names; with both empty it has no surface.
  Texture(const std::string& name, const std::string& colour_map, const std::string& opacity_map, bool mipmap);
  // Made from an image the caller keeps.
  Texture(const std::string& name, Image* image, bool mipmap);
  virtual ~Texture();

  SmartPtr<Texture2D> texture;
};

namespace TextureCache {
// One texture per (mip flag, colour map, opacity map), kept until exit; both names empty
// give an empty pointer.
SmartPtr<Texture> Get(const std::string& colour_map, const std::string& opacity_map, bool mipmap);
// The cache key; the separator cannot occur in resource names, so distinct pairs of
// names never share a key.
std::string Key(const std::string& colour_map, const std::string& opacity_map, bool mipmap);
}  // namespace TextureCache
