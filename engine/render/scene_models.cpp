/*
 * Maps names to model instances it does not own.
 */
#include "engine/render/scene_models.h"

std::map<std::string, ModelInstance*>& PublishedModels() {
  static auto* models = new std::map<std::string, ModelInstance*>();
  return *models;
}

void PublishModel(const std::string& name, ModelInstance* model) { PublishedModels()[name] = model; }

// Scans by value, since the caller gives no name. An instance whose name was since taken by
// another is not found, and the map stays as it is.
void WithdrawModel(ModelInstance* model) {
  auto& models = PublishedModels();
  for (auto it = models.begin(); it != models.end(); ++it) {
    if (it->second == model) {
      models.erase(it);
      return;
    }
  }
}

ModelInstance* FindPublishedModel(const std::string& name) {
  auto& models = PublishedModels();
  auto it = models.find(name);
  return it == models.end() ? nullptr : it->second;
}
