// The trophy room: a shelf of ten trophies, one per kind, each shown as not yet won or in
// its grade, with a hover hint per place. Opened by the map's trophy button to look, or
// with a newly won trophy's key in "add_trophy", which it first presents (show, wait,
// hide) with its sound and texts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/string_list.h"
#include "game/framework/game_menu.h"
#include "game/framework/hint_manager.h"

class TrophyScreen : public GameFadedMenu {
 public:
  TrophyScreen();
  ~TrophyScreen() override;

  // Reads "add_trophy" (a key such as "gold_3", or empty to only look at the shelf).
  void Open() override;
  bool HandleInput() override;
  bool WorkingStep(float dt) override;

  void OnBack(GUIWindow*);
  void RegisterHint(GUIWindow* window, const std::string& text_id);
  void OnHint(sHintCallback& hint);

  // Seconds after a presentation starts before a click may dismiss it.
  static constexpr float kPresentSeconds = 0.5f;

  std::vector<GUIWindow*> m_inactive_trophies;
  std::vector<GUIWindow*> m_bronze_trophies;
  std::vector<GUIWindow*> m_silver_trophies;
  std::vector<GUIWindow*> m_gold_trophies;
  std::vector<GUIWindow*> m_trophy_extras;  // the presentation's frame
  std::vector<GUIWindow*> m_presented;      // empty when nothing is presented
  std::vector<std::string> m_pending;       // in arrival order, no duplicates
  SoundHandle m_got_trophy_sound;
  float m_present_timer = 0.0f;
  GameHintManager m_hint_manager;
  GameForm* m_hint_popup = nullptr;  // owned by the window tree
  GUIWindow* m_back_button = nullptr;
  int m_present_step = 0;  // 0 showing, 1 waiting, 2 hiding
};
