// Pop-up hints over watched windows: after the cursor has rested on one for the delay, the
// binding's callback prepares the hint form, which is placed under the cursor, follows it
// while it stays and closes when it leaves.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/core/delegate.h"

class GameForm;
class GUIWindow;

struct sHintCallback {
  GameForm* window = nullptr;  // out: the hint form the callback prepared
  std::string id;              // in: the binding's text id
};

struct HintBinding {
  DelegateHolder<sHintCallback&> callback;
  std::string text_id;
};

class GameHintManager {
 public:
  static constexpr float kViewWidth = 1024.0f;

  GameHintManager() = default;
  virtual ~GameHintManager() = default;

  // The windows must stay alive while registered.
  void Register(GUIWindow* window, const HintBinding& binding);
  void Update(float dt);

  std::map<GUIWindow*, HintBinding> bindings;
  std::vector<GUIWindow*> watched;
  GUIWindow* hovered = nullptr;
  std::list<GameForm*> shown;  // oldest first
  int hint_limit = 1;
  float countdown = 0.0f;
  float delay = 0.5f;
  bool enabled_only = true;

 private:
  void CloseLast();
  static void Place(GameForm* hint);
};
