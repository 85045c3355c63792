// The memory minigame: a row of picture icons; in each trial two covers open on three
// pictures for three seconds, close again, and the player clicks the three matching icons.
// Solved when fewer than four pictures are left to ask.
#pragma once

#include <string>
#include <vector>

#include "game/play/campaign/minigames/mg_common.h"

class MGRememberPictures : public MGCommon {
 public:
  struct Icon {
    GUIWindow* on = nullptr;
    GUIWindow* off = nullptr;
    bool solved = false;
    bool clickable = true;
    float lit = 0.0f;  // 0 shows "off", 1 shows "on"
  };
  static constexpr float kShowSeconds = 3.0f;

  static constexpr const char* kLayout = "minigames\\minigame_2\\minigame_2";

  // Any layout with the game's windows; the icon pairs it has make the pool.
  explicit MGRememberPictures(const std::string& layout = kLayout);
  ~MGRememberPictures() override;

  void Open() override;
  bool HandleInput() override;
  bool WorkingStep(float dt) override;
  void OnComplete() override;
  void StartTrial();

  std::vector<Icon> m_icons;
  GUIWindow* m_cover_top = nullptr;
  GUIWindow* m_cover_bottom = nullptr;
  std::vector<GUIWindow*> m_shown_pictures;
  // Picture numbers that may still be asked: icon n stands for picture n, so the pool
  // holds one number per icon pair of the layout.
  std::vector<int> m_pool;
  std::vector<int> m_answers;
  int m_trial_phase = 0;  // 0 pause, 1 opening, 2 showing, 3 closing, 4 answering, 5 completion
  float m_trial_timer = 0.0f;
  int m_correct = 0;
  SoundHandle m_showpics_sound, m_click_sound, m_wrong_sound;

 private:
  void CoversPlay(bool forward);
  bool CoversPlaying();
};
