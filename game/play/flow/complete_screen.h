// The results of a won level: the level's score, the player's time against the level's
// limit, the medal, the time and mana bonuses counted into points, the coins earned and the
// level's best score and time. Opening pays everything into the panel and the profile and
// saves; then eight display stages reveal the parts while the panel's clock and flask run
// out. A click jumps to the final display; "back_to_game" closes it.
#pragma once

#include "engine/core/resource_handle.h"
#include "game/framework/game_menu.h"

class CompleteScreen : public GameMenuBase {
 public:
  // Points a whole unused time limit, and a full flask, are worth.
  static constexpr float kBonusPoints = 5000.0f;
  // The coins count up over the last 1.5 s of this.
  static constexpr float kCoinSeconds = 2.0f;
  static constexpr float kCoinCountSeconds = 1.5f;
  static constexpr int kLastStage = 7;

  // Input properties, set before Open: "score", "user_time", "level_time" (seconds),
  // "medal" (a medal window's name or empty), "coins", "level_id", "bonus".
  CompleteScreen();
  ~CompleteScreen() override;
  void Open() override;
  bool Update() override;
  bool HandleInput() override;

  GUIWindow* medal_windows[3] = {};  // bronze, silver, gold
  GUIWindow* user_time_windows[3] = {};
  GUIWindow* level_time_windows[3] = {};
  GUIWindow* best_time_windows[3] = {};
  GUIWindow* level_score_text = nullptr;
  GUIWindow* coins_text = nullptr;
  GUIWindow* time_bonus_text = nullptr;
  GUIWindow* mana_bonus_text = nullptr;
  GUIWindow* best_score_text = nullptr;
  GUIWindow* best_score_holder = nullptr;
  GUIWindow* best_time_holder = nullptr;
  float count_time = 0.0f;
  float remaining_time = 0.0f;
  float shown_mana_bonus = 0.0f;
  float mana_at_opening = 0.0f;
  float coin_reward = 0.0f;
  float coin_timer = 0.0f;
  float time_bonus = 0.0f;
  float mana_bonus = 0.0f;
  bool counting_sound_on = false;
  int stage = 0;
  SoundHandle count_sound;
  SoundHandle medal_sound;
  SoundHandle show_sound;

 private:
  void OnBackToGame(GUIWindow*);
  void StepStage();
};
