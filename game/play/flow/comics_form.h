// One comics page: the page's pictures animate panel by panel in its "working" clip (a
// click skips to the next panel where allowed), then a "press key" prompt fades in, and
// the player's answer fades the page out.
#pragma once

#include <string>

#include "game/framework/game_form.h"

class GUIStatic;

class ComicsForm : public GameForm {
 public:
  // Panels are 20 frames apart in every page's clips.
  static constexpr float kPanelFrames = 20.0f;

  // A null parent means "user". With no_fade the page is done as soon as the prompt is
  // answered.
  ComicsForm(const std::string& form_name, int no_fade, GUIWindow* parent, bool panel_skip);
  ~ComicsForm() override;

  bool Update() override;
  bool HandleInput() override;
  bool WorkingStep(float dt) override;
  void Open() override;
  void Close() override;

  bool answered = false;
  bool prompt_shown = false;
  bool no_fade = false;
  bool panel_skip = false;
  float fade = 1.0f;
  GUIStatic* prompt = nullptr;             // owned by the window tree
  GUIWindow* previous_capture = nullptr;   // the parent's captured child before Open
};
