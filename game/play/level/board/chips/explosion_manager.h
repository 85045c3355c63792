// The short-lived pieces left where a chip or a layer was destroyed: a mark model that
// plays "main" once, or a bomb layer's copy that plays its disappearance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/singleton.h"

class ChipItem;
class ModelInstance;

// Kinds of chip marks.
enum ChipMarkKind { kMarkChip = 0, kMarkIce = 1, kMarkTough = 2, kMarkDoubleKey = 3 };

class ExplosionManager : public Singletone<ExplosionManager> {
 public:
  struct Entry {
    Matrix4 transform;
    std::shared_ptr<ModelInstance> model;
    std::shared_ptr<ChipItem> item;
  };

  // The registered model names of the four mark kinds.
  static const char* MarkModel(int kind);

  // A mark of the kind at the position, showing the texture frame value; nothing for an
  // unknown kind or a model that is not registered.
  void AddChipExplosion(const float* position, int kind, int value);
  // Takes the item, shows it and lets it disappear.
  void AddItem(const float* position, ChipItem* item);
  void Update();
  void Render();
  void Clear() { entries.clear(); }
  bool IsEmpty() const { return entries.empty(); }

  std::vector<Entry> entries;
};

// A new copy of the model registered under the name, owned by the caller; null when no
// model has that name.
ModelInstance* CreateRegisteredModel(const std::string& name);
