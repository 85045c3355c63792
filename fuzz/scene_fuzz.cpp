// A stored "scene", as a pack gives it: its models with their clips and its materials are
// read (a damaged form makes no models), one instance per model is created and published
// under "<scene>\<model>", and each instance plays its clips and steps its texture
// animation. The parts "frame", "arm" and "wave" have model files, so instances of those
// animate real meshes. The stored form written back reads as the same scene; the last
// reference withdraws the instances, and loading again gives the same scene.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/scene_models.h"
#include "engine/render/scene_resource.h"
#include "fuzz/render_fuzz.h"

namespace {
constexpr const char* kName = "fuzz\\scene";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  cSceneResource::RegisterType();
  fuzz::RegisterSampleModels(kName);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cSceneResource scene(kName, fuzz::SourceOf(data, size));
  scene.Register();
  scene.AddRef();
  fuzz::TouchScene(scene);
  const auto& models = scene.Models();
  const auto& instances = scene.Instances();
  if (instances.size() != models.size()) std::abort();
  for (size_t i = 0; i < models.size(); ++i) {
    // Names are unique within a scene, so each instance is found under its own.
    if (FindPublishedModel(std::string(kName) + "\\" + models[i].name) != instances[i]) std::abort();
    std::vector<std::string> clips;
    for (const SceneState& s : models[i].states) clips.push_back(s.name);
    fuzz::PlayClips(*instances[i], clips);
    fuzz::StepTextureAnimation(instances[i]->texture_animation);
  }

  const std::string stored = fuzz::Stored(scene);
  cSceneResource again("fuzz\\again", fuzz::SourceOf(stored));
  again.AddRef();
  if (!fuzz::SameScene(scene, again)) std::abort();
  again.Release();

  std::vector<std::string> names;
  for (const SceneModel& m : models) names.push_back(std::string(kName) + "\\" + m.name);
  scene.Release();
  if (!scene.Instances().empty() || !scene.Models().empty()) std::abort();
  for (const std::string& name : names)
    if (FindPublishedModel(name)) std::abort();  // the last reference withdraws them

  // A screen that opens again loads its scene again from the same entry.
  scene.AddRef();
  if (fuzz::Stored(scene) != stored || scene.Instances().size() != scene.Models().size()) std::abort();
  scene.Release();
  scene.Unregister();
  return 0;
}
