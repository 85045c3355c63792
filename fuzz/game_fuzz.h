// The window tree the game's screens hang from, as the program makes it at start-up: "user"
// under the root and the game's fixed windows under it, so that the forms a screen or a
// singleton creates have the owner they have in the game (and go with the tree at exit).
#pragma once

#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "game/play/flow/game.h"

namespace fuzz {

inline void MakeGameWindows() {
  GUIWindowManager* manager = GUIWindowManager::Instance();
  if (!manager->windows.count("user")) manager->windows["user"] = new GUIWindow("user", manager->GetWindow("root"));
  for (const Game::FixedWindow& w : Game::FixedWindows())
    if (!manager->windows.count(w.name)) manager->windows[w.name] = new GUIWindow(w.name, manager->GetWindow(w.parent));
}

}  // namespace fuzz
