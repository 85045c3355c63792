// Resources: named, typed, reference-counted pieces of content that load on their first
// reference and unload on their last. The kinds derive from cResource.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/smart_pointers.h"

class cStream;
class cMemoryStream;
class XmlNode;
class cResource;

// Where a resource's bytes come from: a stream (a pack entry, or a file once opened for
// streaming) packed with `method`, or a file path. A resource described by a resource
// list has neither.
struct ResourceSource {
  SmartPtr<cStream> stream;
  std::string path;
  std::string method;

  // The bytes, unpacked, into `out` (rewound). False only when there is no source at all.
  bool ReadInto(cMemoryStream& out);
  // Size of the stream (packed size for a pack entry) or of the file; 0 without a source.
  uint32_t GetSize();
  // Opens the file as the source's stream when there is none yet.
  SmartPtr<cStream>& OpenStream();
};

// Name -> resource, compared byte by byte.
using ResourceRegistry = std::map<std::string, cResource*>;

// The kinds that keep a registry of their own, in the order of their type names below.
enum ResourceKind {
  kSoundKind,
  kFormKind,
  kXmlKind,
  kParticlesKind,
  kParticleKind,
  kShaderKind,
  kTextureKind,
  kModelKind,
  kSceneKind,
  kFontKind,
  kFontFileKind,
  kTextKind,
  kLevelKind,
  kDataKind,
  kResourceKindCount
};

// "sound", "form", "xml", ... "blf", "data".
const char* ResourceKindName(ResourceKind kind);

// The registries are allocated once and never destroyed, so that unregistering during
// exit, whatever the order of static destruction, never touches a destroyed map.
ResourceRegistry& GlobalResourceRegistry();
ResourceRegistry& TypeResourceRegistry(ResourceKind kind);

class cResource {
 public:
  cResource(const std::string& name, const ResourceSource& source);

  virtual bool Load() = 0;
  virtual bool Unload() = 0;
  // Base: into the global registry under the name (replacing any entry of that name).
  virtual void Register();
  // Base: the name's entry out of the global registry.
  virtual void Unregister();
  // The stored form that a pack keeps. Base: the source's bytes, unpacked.
  virtual void Save(cStream& out);
  // The description from a "resource" element of a resource list. Base: nothing.
  virtual void ReadXml(XmlNode* element);
  virtual bool IsCompressible();
  virtual const char* GetTypeName() = 0;
  virtual ~cResource();

  // Loads on the first reference (the load's result is not looked at).
  int AddRef();
  // Unloads on the last; a count below 1 is returned unchanged.
  int Release();

  const char* GetName() const { return m_name.c_str(); }
  const std::string& Name() const { return m_name; }
  int GetRefCount() const { return m_count; }
  ResourceSource& Source() { return m_source; }

 protected:
  void RegisterIn(ResourceRegistry& registry) { registry[m_name] = this; }
  void UnregisterFrom(ResourceRegistry& registry) {
    if (!registry.empty()) registry.erase(m_name);
  }

  int m_count = 0;
  std::string m_name;
  ResourceSource m_source;
};

// A kind with a type registry of its own: registers there besides the global registry
// and answers its type name. The kinds derive from this and add Load, Unload, payload.
template <ResourceKind Kind>
class cResourceOfKind : public cResource {
 public:
  using cResource::cResource;
  void Register() override {
    cResource::Register();
    RegisterIn(TypeResourceRegistry(Kind));
  }
  void Unregister() override {
    cResource::Unregister();
    UnregisterFrom(TypeResourceRegistry(Kind));
  }
  const char* GetTypeName() override { return ResourceKindName(Kind); }
};

// Makes a new, unregistered resource of one kind with count 0 and an empty payload.
using ResourceFactory = cResource* (*)(const std::string& name, const ResourceSource& source);
