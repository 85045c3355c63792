/*
 * Keeps a list of effects that outlive the chips they came from. Each entry holds either a model
 * or an item, with its own transform; Update drops the finished ones and steps the rest, and
 * Render draws what is left.
 */
#include "game/play/level/board/chips/explosion_manager.h"

#include "engine/gui/gui_system.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_system.h"
#include "game/play/level/board/chips/chip_items.h"

ModelInstance* CreateRegisteredModel(const std::string& name) {
  const ModelInstance* source = GUISystem::FindModel(name);
  return source ? new ModelInstance(*source) : nullptr;
}

const char* ExplosionManager::MarkModel(int kind) {
  static const char* const kModels[4] = {
      "chips\\chips_simple_explosive\\i_chip01",
      "chips\\chips_ice_explosive\\i_ice",
      "chips\\chips_tough_explosive\\i_tough",
      "chips\\chips_key_double_explosive\\i_key_double",
  };
  return kind >= 0 && kind < 4 ? kModels[kind] : nullptr;
}

void ExplosionManager::AddChipExplosion(const float* position, int kind, int value) {
  const char* name = MarkModel(kind);
  if (!name) return;
  ModelInstance* model = CreateRegisteredModel(name);
  if (!model) return;
  // The value picks the texture frame, which for a plain chip mark is its colour.
  model->texture_animation.phases[0] = static_cast<float>(value);
  if (model->animation.clips.count("main")) {
    model->animation.SetAnimation("main");
    model->animation.Play();
  }
  // The marks lie in the x-z plane of their model and are turned up to face the screen.
  Entry entry;
  Matrix4 rotation;
  rotation.RotateX(-1.5707964f);
  Matrix4 translation;
  translation.Translation(Vec3(position[0], position[1], 0.0f));
  // The product is written into entry.transform: the quarter turn about x first, then the move to
  // the board position.
  rotation.Multiply(&entry.transform, translation);
  entry.model.reset(model);
  entries.push_back(entry);
}

void ExplosionManager::AddItem(const float* position, ChipItem* item) {
  if (!item) return;
  // Shown must be set before the disappearance starts, because Update keeps an item only while it
  // is shown.
  item->SetShown(true);
  item->StartDisappear();
  Entry entry;
  entry.transform.Translation(Vec3(position[0], position[1], 0.0f));
  entry.item.reset(item);
  entries.push_back(entry);
}

void ExplosionManager::Update() {
  for (size_t i = 0; i < entries.size();) {
    Entry& e = entries[i];
    // The test comes before the step, so an entry that ends in this Update is removed in the next
    // one. After an erase the index stays, as the following entry has moved into its place.
    const bool finished = e.model ? !e.model->animation.playing : !(e.item && e.item->shown);
    if (finished) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (e.model) {
      e.model->Update();
    } else {
      e.item->Update();
    }
    ++i;
  }
}

void ExplosionManager::Render() {
  RenderSystem* renderer = Renderer();
  for (Entry& e : entries) {
    if (renderer) renderer->SetWorld(&e.transform);
    if (e.model) {
      e.model->Render();
    } else if (e.item && e.item->shown) {
      e.item->Render(1);
    }
  }
}
