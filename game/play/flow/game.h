// The game object: the framework start-up, the resources that stay loaded for the whole
// run, the fixed board and panel windows and the top-level game states.
#pragma once

#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"
#include "game/framework/game_base.h"

class GUIWindow;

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

  std::vector<FormHandle> chip_forms;
  std::vector<SoundHandle> sounds;
  SmartPtr<GameWindowState> menu_state;
};
