#include "engine/render/texture.h"

#include <map>

#include "engine/render/d3d7/texture2d_d3d7.h"
#include "engine/render/texture2d.h"

namespace {
// Textures live until exit. The map is never destroyed: textures must not be released
// after the device and the objects they refer to have gone at exit.
std::map<std::string, SmartPtr<Texture>>& Cache() {
  static auto* cache = new std::map<std::string, SmartPtr<Texture>>();
  return *cache;
}
}  // namespace

Texture::Texture(const std::string& name, const std::string& colour_map, const std::string& opacity_map, bool mipmap)
    : texture(CreateTexture2D(name, mipmap, colour_map, opacity_map)) {}

Texture::Texture(const std::string& name, Image* image, bool mipmap) : texture(CreateTexture2D(name, mipmap, "", "")) {
  texture->Create(image);
}

Texture::~Texture() = default;

std::string TextureCache::Key(const std::string& colour_map, const std::string& opacity_map, bool mipmap) {
  // "|" cannot occur in resource names, so "a_b" + "c" and "a" + "b_c" stay apart.
  return (mipmap ? "mm_" : "0_") + colour_map + "|" + opacity_map;
}

SmartPtr<Texture> TextureCache::Get(const std::string& colour_map, const std::string& opacity_map, bool mipmap) {
  auto& cache = Cache();
  const std::string key = Key(colour_map, opacity_map, mipmap);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (colour_map.empty() && opacity_map.empty()) return SmartPtr<Texture>();
  SmartPtr<Texture> made(new Texture(colour_map + opacity_map, colour_map, opacity_map, mipmap));
  cache[key] = made;
  return made;
}
