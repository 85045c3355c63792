// The instances a scene creates and publishes when it loads, and deletes when it unloads.
#include "engine/render/scene_resource.h"

#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/scene_models.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"

namespace {
using ModelHandle = TypedResourceHandle<kModelKind>;
}  // namespace

bool cSceneResource::Load() {
  // Reading appends at the stream's position: start from an empty stream, so a reload
  // holds one copy of the bytes, and a scene that reads nothing leaves it empty.
  m_stream.SetSize(0);
  if (m_models.empty() && m_source.ReadInto(m_stream)) {
    m_models.clear();
    m_shaders.clear();
    ReadStored(m_stream);
  }
  SortSceneModels(m_models);
  CreateInstances();
  return true;
}

void cSceneResource::CreateInstances() {
  for (SceneModel& m : m_models) {
    const std::string full = m_name + "\\" + m.name;
    m.model = ModelHandle(full);
    ModelInstance* instance = new ModelInstance(MeshRefOf(m.model), 0);
    if (m.shader) {
      // Every instance gets a shader object of its own.
      ResourceRef<Shader> shader(new Shader(new ShaderDescriptor(*m.shader)));
      instance->SetShader(shader);
    }
    for (const SceneState& s : m.states) {
      AnimationDef def;
      def.duration = s.speed;
      def.loop = s.loop;
      def.start = s.start;
      def.end = s.end;
      instance->animation.AddAnimation(s.name, def);
    }
    m_instances.push_back(instance);
    PublishModel(full, instance);
  }
}

bool cSceneResource::Unload() {
  if (m_source.stream || !m_source.path.empty()) {
    m_models.clear();
  } else {
    // Models described in XML stay for the next load; their meshes need not.
    for (SceneModel& m : m_models) m.model.Release();
  }
  m_shaders.clear();
  for (ModelInstance* instance : m_instances) {
    WithdrawModel(instance);
    delete instance;
  }
  m_instances.clear();
  m_stream.SetSize(0);
  return true;
}
