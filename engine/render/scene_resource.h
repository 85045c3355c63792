// The "scene" resource kind: a named set of models with their clips and materials. A
// scene S creates one instance per model m from the "model" resource S\m and publishes it
// under that name. Scenes are described in XML in resource lists and stored in a binary
// form in packs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/resource.h"
#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"

class ModelInstance;
class ShaderDescriptor;
class XmlNode;

struct SceneState {
  std::string name;
  int32_t start = 0;
  int32_t end = 0;
  bool loop = false;
  float speed = 1.0f;  // the clip's duration in seconds
};

class SceneModel {
 public:
  virtual ~SceneModel() = default;

  std::string after;   // the name after its first "_", or the whole name
  std::string before;  // the name before its first "_", or empty
  std::string name;
  std::vector<SceneState> states;
  float speed = 1.0f;  // default duration of the model's clips
  int32_t order = 0;
  SmartPtr<ShaderDescriptor> shader;
  ResourceHandle model;
};

// A material named after the model it belongs to. The descriptor is shared with that
// model, so an entry that matches no model still frees its descriptor, and one
// descriptor is never owned twice.
struct SceneShaderEntry {
  std::string name;
  SmartPtr<ShaderDescriptor> descriptor;
};

// By order, ascending; models of one order keep their relative order.
void SortSceneModels(std::vector<SceneModel>& models);

class cSceneResource : public cResourceOfKind<kSceneKind> {
 public:
  cSceneResource(const std::string& name, const ResourceSource& source);
  ~cSceneResource() override;

  static cResource* Create(const std::string& name, const ResourceSource& source);
  // "scene" with its factory.
  static void RegisterType();

  // Reads the stored form when no models are defined yet, then creates and publishes one
  // instance per model in order. Always true.
  bool Load() override;
  // Withdraws and deletes the instances and lets the bytes go; a scene with a source
  // forgets its models too.
  bool Unload() override;
  void Save(cStream& out) override;
  void ReadXml(XmlNode* element) override;

  const std::vector<SceneModel>& Models() const { return m_models; }
  const std::map<std::string, SceneShaderEntry>& Shaders() const { return m_shaders; }
  const std::vector<ModelInstance*>& Instances() const { return m_instances; }
  // The resource's bytes after a load from its source, positioned after the scene's own
  // data; empty when the models were already defined, and while unloaded.
  cMemoryStream& Stream() { return m_stream; }

 protected:
  void ReadModelsXml(XmlNode* models);
  void ReadShadersXml(XmlNode* shaders);
  // Links every model to the shader entry of its name, or to none.
  void LinkShaders();
  // The stored form from the stream's position; false (and nothing kept) when it is
  // damaged.
  bool ReadStored(cStream& in);
  void CreateInstances();

  std::vector<SceneModel> m_models;
  std::map<std::string, SceneShaderEntry> m_shaders;
  std::vector<ModelInstance*> m_instances;
  cMemoryStream m_stream;
};
