// The game object: the framework start-up, the resources that stay loaded for the whole
// run, the fixed board and panel windows and the two top-level game states, the main menu's
// and the campaign's, between which it switches on the main menu's two events.
#pragma once

#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"
#include "game/framework/game_base.h"
#include "game/play/flow/game_logic.h"

class GUIWindow;
class MainMenu;

class Game : public GameFramework::GameBase {
 public:
  // The windows the board and the panel draw into, in creation (and drawing) order, with
  // their parents.
  struct FixedWindow {
    const char* name;
    const char* parent;
  };
  static const std::vector<FixedWindow>& FixedWindows();
  static const std::vector<const char*>& ResidentSounds();
  static const std::vector<const char*>& ResidentChipForms();

  Game();
  ~Game() override;
  void Init(int argument) override;
  void Update(float dt) override;

  // "on_new_game": the main menu fades out; "on_start_game", at the fade's end: the
  // campaign starts.
  void OnNewGame(GUIWindow* window);
  void OnStartGame(GUIWindow* window);

  std::vector<FormHandle> chip_forms;
  std::vector<SoundHandle> sounds;
  SmartPtr<GameWindowState> menu_state;
  SmartPtr<GameLogic> campaign;
  MainMenu* main_menu = nullptr;  // owned by the window tree
};
