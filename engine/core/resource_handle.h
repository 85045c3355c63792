// Counted references to resources. A handle owns one reference; the typed forms find by
// name in their kind's registry.
#pragma once

#include <string>
#include <utility>

#include "engine/core/resource.h"
#include "engine/core/resource_manager.h"

class ResourceHandle {
 public:
  ResourceHandle() = default;
  ResourceHandle(const ResourceHandle& other) : m_resource(other.m_resource) {
    if (m_resource) m_resource->AddRef();
  }
  ResourceHandle& operator=(const ResourceHandle& other) {
    if (other.m_resource) other.m_resource->AddRef();
    Hold(other.m_resource);
    return *this;
  }
  ~ResourceHandle() { Release(); }

  // Drops the reference; the handle is empty afterwards.
  void Release() { Hold(nullptr); }

  cResource* Get() const { return m_resource; }
  cResource* operator->() const { return m_resource; }
  explicit operator bool() const { return m_resource != nullptr; }

 protected:
  // Takes over a reference already counted for this handle, then drops the old one, so
  // that re-assigning a resource to itself never unloads it.
  void Hold(cResource* resource) {
    cResource* old = std::exchange(m_resource, resource);
    if (old) cResourceManager::ReleaseResource(old);
  }

 private:
  cResource* m_resource = nullptr;
};

template <ResourceKind Kind>
class TypedResourceHandle : public ResourceHandle {
 public:
  TypedResourceHandle() = default;
  explicit TypedResourceHandle(const char* name) { *this = name; }
  explicit TypedResourceHandle(const std::string& name) { *this = name; }

  // The new resource is found (and referenced) before the old one is released.
  TypedResourceHandle& operator=(const std::string& name) {
    Hold(cResourceManager::Find(Kind, name));
    return *this;
  }
  TypedResourceHandle& operator=(const char* name) { return *this = std::string(name ? name : ""); }
};

using SoundHandle = TypedResourceHandle<kSoundKind>;
using FormHandle = TypedResourceHandle<kFormKind>;
using XmlHandle = TypedResourceHandle<kXmlKind>;
using ParticlesHandle = TypedResourceHandle<kParticlesKind>;
using ParticleHandle = TypedResourceHandle<kParticleKind>;
using ShaderHandle = TypedResourceHandle<kShaderKind>;
using TextureHandle = TypedResourceHandle<kTextureKind>;
using SceneHandle = TypedResourceHandle<kSceneKind>;
using FontHandle = TypedResourceHandle<kFontKind>;
using LevelHandle = TypedResourceHandle<kLevelKind>;
