// The base of the campaign's five minigames: the link to the campaign, the completion text
// and sound, the tutorial hint shown on opening, the back button, and the protocol by which
// a solved game records itself in the profile and closes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "game/framework/game_menu.h"

class GameLogic;
class GameForm;
class ModelInstance;
struct OrientedBox;

class MGCommon : public GameFadedMenu {
 public:
  MGCommon(const std::string& name, GUIWindow* parent);
  // Deletes the completion text with the game, so that repeated runs leave nothing behind.
  ~MGCommon() override;

  // Saves the current profile, opens, then shows the game's tutorial hint.
  void Open() override;
  // Plays the completion sound and opens the completion text; the subclasses call it once.
  virtual void OnComplete();
  // "to_main_menu" = "true", then closes; nothing is recorded.
  void OnBack(GUIWindow*);

  // The completion wait: once the completion text has gone, the profile marks the game
  // done and the game closes. True when it did.
  bool CompletionWait();
  // Binds the layout's "back_button".
  void BindBack();

  GameLogic* m_logic = nullptr;  // not owned
  SoundHandle m_complete_sound;
  GameForm* m_complete_window = nullptr;  // owned: deleted with the game
  int m_hint_kind = 19;
  // The completion wait has marked the game and closed it (closing steps the game again).
  bool m_finished = false;
};

// The index of the first element equal to value; -1 when there is none.
template <class T>
int IndexOfWindow(const std::vector<T>& list, const T& value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return static_cast<int>(i);
  return -1;
}

// Cuts the fraction (toward zero) and adds one when it was half or more.
float RoundHalfUp(float x);

namespace minigame {
// The window's main model, or null.
ModelInstance* MainModel(GUIWindow* window);
// The main model's box, recomputed from the model's current vertices and the window's world
// matrix; null without a model.
OrientedBox* FreshBox(GUIWindow* window);
// The centre of that box (the origin without a model).
Vec3 BoxCentre(GUIWindow* window);
// Plays a sound once; nothing for a missing one.
void Play(const SoundHandle& sound);
// The left mouse button went down or up since the previous poll, or is down.
bool LeftWentDown();
bool LeftWentUp();
// The GUI cursor (x, y, 0).
Vec3 Cursor();
// The window is shifted so that its main model's box centre lands on point.
void MoveTo(GUIWindow* window, const Vec3& point);
}  // namespace minigame
