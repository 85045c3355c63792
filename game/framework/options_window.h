// The modal options dialog: sound and music volume sliders that act while dragged, the
// relax-mode and full-screen check boxes, and "ok", "defaults" and "cancel".
#pragma once

#include <string>

#include "game/framework/game_menu.h"

class GameOptions : public GameMenuBase {
 public:
  // A null return state: "ok" and "cancel" close the dialog themselves (the level panel's copy).
  GameOptions(const std::string& layout_name, GameState* return_state_);
  ~GameOptions() override;
  void Open() override;
  void Close() override;

  // A 0..1 volume as the whole percent nearest to it; the sliders and setters work in percent.
  static int ToPercent(float volume);

  GameState* return_state;
  float saved_sound_volume = 1.0f;
  float saved_music_volume = 1.0f;
  bool relax_mode = false;
  bool full_screen = false;

 private:
  void OnSoundVolume(GUIWindow* slider);
  void OnMusicVolume(GUIWindow* slider);
  void OnOk(GUIWindow*);
  void OnDefaults(GUIWindow*);
  void OnCancel(GUIWindow*);
  void SetChild(const char* child, const char* property, const std::string& value);
  void End();
};
