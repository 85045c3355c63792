// Modal menus, which take the input of their parent's subtree while open and give it back
// on closing, and the forms whose appearing and disappearing are 0.5 s alpha fades.
#pragma once

#include <string>

#include "game/framework/game_form.h"

class GameMenuBase : public GameForm {
 public:
  GameMenuBase(const std::string& name, GUIWindow* parent);
  ~GameMenuBase() override;
  void Open() override;
  void Close() override;
  // Takes the parent's input, remembering who held it so that closing hands it back; done
  // again while holding it, the holder from before stays remembered.
  void TakeCapture();

  GUIWindow* previous_capture;  // who held the parent's capture at Open; this menu before any
};

// The fade shared by both faded classes.
struct FormFade {
  static constexpr float kSeconds = 0.5f;
  bool working_started_early = false;
  float timer = 0.0f;
};

class GameFadedWindow : public GameForm {
 public:
  GameFadedWindow(const std::string& name, GUIWindow* parent);
  ~GameFadedWindow() override;
  bool AppearStep(float dt) override;
  bool DisappearStep(float dt) override;
  void SetFormState(int state) override;

  FormFade fade;
};

// A faded menu keeps the alpha of its last fade-in step while working.
class GameFadedMenu : public GameMenuBase {
 public:
  GameFadedMenu(const std::string& name, GUIWindow* parent);
  ~GameFadedMenu() override;
  bool AppearStep(float dt) override;
  bool DisappearStep(float dt) override;
  void SetFormState(int state) override;

  FormFade fade;
};
