// The paged help: pages are groups of the layout's direct children, grouped by the
// property "object" = "page_1", "page_2", ... up to the first missing number.
#pragma once

#include <vector>

#include "game/framework/game_menu.h"

class HelpWindow : public GameMenuBase {
 public:
  HelpWindow();
  ~HelpWindow() override;
  // Always starts at the first page.
  void Open() override;
  // Pages outside the range are ignored.
  void ShowPage(int page);

  std::vector<std::vector<GUIWindow*>> pages;
  int current_page = 0;

 private:
  void OnOk(GUIWindow*);
  void OnLeft(GUIWindow*);
  void OnRight(GUIWindow*);
};
