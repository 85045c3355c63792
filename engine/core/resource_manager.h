// The one owner of all resources: groups, kind factories by type name, the extension map,
// resource lists, and the typed registries with their find operations.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/resource.h"
#include "engine/core/singleton.h"
#include "engine/core/xml.h"
#include "engine/core/xml_dispatcher.h"
#include "platform/win32_sync.h"

class ResourceGroup;

// "xml": a parsed document. Unload keeps the document; the next Load replaces it.
class cXmlResource : public cResourceOfKind<kXmlKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  bool Load() override;
  bool Unload() override { return true; }
  XmlDocument& Document() { return m_document; }

 private:
  XmlDocument m_document;
};

// "data": the raw bytes, the kind of every file whose extension no other kind claims.
class cDataResource : public cResourceOfKind<kDataKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  static cResource* Create(const std::string& name, const ResourceSource& source);
  bool Load() override;
  bool Unload() override;
  cMemoryStream& Stream() { return m_stream; }

 private:
  cMemoryStream m_stream;
};

class cResourceManager : public Singletone<cResourceManager> {
 public:
  cResourceManager();
  ~cResourceManager() override;

  bool RegisterType(const std::string& type, ResourceFactory factory);
  bool RegisterExtension(const std::string& extension, const std::string& type);
  // New, unregistered resource of the type; a type without a factory gives "data".
  cResource* CreateResource(const std::string& type, const std::string& name, const ResourceSource& source);
  cResource* CreateResourceByExtension(const std::string& extension, const std::string& name,
                                       const ResourceSource& source);
  // Opens the group (pack file or directory tree) once; a known name does nothing.
  void AddGroup(const std::string& path);
  // Writes the named group as a pack; an unknown group writes nothing. False when the
  // group is unknown or one of its resources could not be read: `out` is then no pack.
  bool WritePack(const std::string& group, cStream& out, int mode);
  // One new resource per "resource" element of the list, appended to `out`.
  void LoadResourceList(const std::string& path, std::vector<cResource*>* out);
  void OnResourceElement(XmlNode* element);

  // "Resource:<name> <reason>", a plain message.
  static void LogResourceError(const std::string& name, const std::string& reason);
  // Every handle release goes through this. -1 for null and once the manager has shut
  // down: its groups have deleted their resources, so nothing may be touched any more.
  static int ReleaseResource(cResource* resource);
  static bool IsShutDown();

  static ResourceRegistry& GlobalRegistry() { return GlobalResourceRegistry(); }
  static ResourceRegistry& SoundRegistry() { return TypeResourceRegistry(kSoundKind); }
  static ResourceRegistry& FormRegistry() { return TypeResourceRegistry(kFormKind); }
  static ResourceRegistry& XmlRegistry() { return TypeResourceRegistry(kXmlKind); }
  static ResourceRegistry& ParticlesRegistry() { return TypeResourceRegistry(kParticlesKind); }
  static ResourceRegistry& ParticleRegistry() { return TypeResourceRegistry(kParticleKind); }
  static ResourceRegistry& ShaderRegistry() { return TypeResourceRegistry(kShaderKind); }
  static ResourceRegistry& TextureRegistry() { return TypeResourceRegistry(kTextureKind); }
  static ResourceRegistry& ModelRegistry() { return TypeResourceRegistry(kModelKind); }
  static ResourceRegistry& SceneRegistry() { return TypeResourceRegistry(kSceneKind); }
  static ResourceRegistry& FontRegistry() { return TypeResourceRegistry(kFontKind); }
  static ResourceRegistry& FontFileRegistry() { return TypeResourceRegistry(kFontFileKind); }
  static ResourceRegistry& TextRegistry() { return TypeResourceRegistry(kTextKind); }
  static ResourceRegistry& LevelRegistry() { return TypeResourceRegistry(kLevelKind); }
  static ResourceRegistry& DataRegistry() { return TypeResourceRegistry(kDataKind); }

  // The typed find: the resource with one new reference (taken under the lock, so a
  // first load happens there), or null. An empty name gives null without a message.
  static cResource* Find(ResourceKind kind, const std::string& name);
  static cResource* FindSound(const std::string& name) { return Find(kSoundKind, name); }
  static cResource* FindForm(const std::string& name) { return Find(kFormKind, name); }
  static cResource* FindXml(const std::string& name) { return Find(kXmlKind, name); }
  static cResource* FindParticles(const std::string& name) { return Find(kParticlesKind, name); }
  static cResource* FindParticle(const std::string& name) { return Find(kParticleKind, name); }
  static cResource* FindShader(const std::string& name) { return Find(kShaderKind, name); }
  static cResource* FindTexture(const std::string& name) { return Find(kTextureKind, name); }
  static cResource* FindModel(const std::string& name) { return Find(kModelKind, name); }
  static cResource* FindScene(const std::string& name) { return Find(kSceneKind, name); }
  static cResource* FindFont(const std::string& name) { return Find(kFontKind, name); }
  static cResource* FindFontFile(const std::string& name) { return Find(kFontFileKind, name); }
  static cResource* FindText(const std::string& name) { return Find(kTextKind, name); }
  static cResource* FindLevel(const std::string& name) { return Find(kLevelKind, name); }

 private:
  CRITICAL_SECTION m_lock;
  std::map<std::string, ResourceGroup*> m_groups;
  std::map<std::string, ResourceFactory> m_factories;
  std::map<std::string, std::string> m_extensions;
  std::unique_ptr<XmlSectionDispatcher> m_dispatcher;
  std::vector<cResource*>* m_output = nullptr;
};
