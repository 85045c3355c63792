// The window of the items that fly from the board to the level panel: collected keys and
// coins, each following a path after an optional delay with a model, a particle trail or
// both, and reported to the panel once when it arrives.
#pragma once

#include <vector>

#include "engine/gui/gui_window.h"

class ModelInstance;
class MotionPath;
class ParticleSystem;

class GameItem {
 public:
  // Kinds the panel counts on arrival.
  enum Kind : int { kPlain = 0, kGoalKey = 1, kCoin = 3 };

  GameItem() = default;
  virtual ~GameItem();
  GameItem(const GameItem&) = delete;
  GameItem& operator=(const GameItem&) = delete;

  // One frame; the arrival is reported to the panel once.
  void Update(float dt);
  void Render();
  bool PathEnded() const;
  // A staying item is drawn no more once its path has ended.
  bool IsDrawn() const { return !(stay && PathEnded()); }

  float delay = 0.0f;
  bool finished = false;
  float speed = 0.0f;
  // Never finished by itself; no longer drawn once its path has ended.
  bool stay = false;
  int kind = kPlain;
  bool arrived = false;
  MotionPath* path = nullptr;       // owned
  ModelInstance* model = nullptr;   // owned, may be null
  ParticleSystem* trail = nullptr;  // owned, may be null
};

class GameItems : public GUIWindow {
 public:
  explicit GameItems(GUIWindow* parent);
  ~GameItems() override;

  // The window takes the path and the model.
  GameItem* AddModelItem(int kind, MotionPath* path, ModelInstance* model, float speed, bool stay);
  // The same with a looping trail of the effect, emitting from the path's first point; an
  // effect that did not load gives no trail.
  GameItem* AddParticleItem(int kind, MotionPath* path, ModelInstance* model, int effect, float speed, bool stay);
  void Clear();

  bool Update() override;
  bool Render() override;

  std::vector<GameItem*> items;  // owned
  // The start delay the next added item takes.
  float next_delay = 0.0f;
};
