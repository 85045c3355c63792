// The stock main menu's two plain modal windows, each a sub-state of the menu's state
// that returns to it: a help page and the records table.
#pragma once

#include "game/framework/game_menu.h"

class GameHelp : public GameMenuBase {
 public:
  explicit GameHelp(GameState* owner);
  ~GameHelp() override;

  GameState* return_state;

 private:
  void OnReturn(GUIWindow*);
};

// Fires "on_return" (with itself as argument) when it closes; the game's menu fills the
// table and listens.
class GameRecords : public GameMenuBase {
 public:
  explicit GameRecords(GameState* owner);
  ~GameRecords() override;
  void Open() override;
  void Close() override;

  GameState* return_state;

 private:
  void OnOk(GUIWindow*);
};

// Moves the window to the end of its parent's children, so that it draws over its siblings.
void MoveToLast(GUIWindow* window);
