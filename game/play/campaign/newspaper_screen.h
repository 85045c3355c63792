// One newspaper page over the map, opened from the map's whitepaper; its
// "exit_to_stage_screen" button closes it.
#pragma once

#include "game/framework/game_menu.h"

class NewspaperScreen : public GameFadedMenu {
 public:
  explicit NewspaperScreen(const char* layout);
  ~NewspaperScreen() override;

  void OnExit(GUIWindow* window);
};
