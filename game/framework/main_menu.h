// The stock main menu, which opens the options, records and help windows as sub-states
// of its own state and asks before quitting, and the splash logo shown over it at start.
#pragma once

#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"
#include "game/framework/game_menu.h"

class GameHelp;
class GameOptions;
class GameRecords;
class GameWindowState;

class GameMainMenu : public GameMenuBase {
 public:
  explicit GameMainMenu(GameState* owner_);
  ~GameMainMenu() override;
  void Open() override;

  // "on_new_game" is kept by the menu itself; any other event goes to the window.
  void SetEventHandler(const std::string& event, const DelegateHolder<GUIWindow*>& handler);

  GameState* owner;
  SoundHandle menu_music;
  SmartPtr<GameWindowState> users_state;  // no window until the users menu exists
  SmartPtr<GameWindowState> options_state;
  SmartPtr<GameWindowState> records_state;
  SmartPtr<GameWindowState> help_state;
  DelegateHolder<GUIWindow*> on_new_game;
  GameRecords* records_window = nullptr;  // owned by the window tree
  GameOptions* options_window = nullptr;  // owned by the window tree

 private:
  void OnStartGame(GUIWindow*);
  void OnProfile(GUIWindow*);
  void OnOptions(GUIWindow*);
  void OnRecords(GUIWindow*);
  void OnHelp(GUIWindow*);
  void OnExit(GUIWindow*);
  void Bind(const char* child, void (GameMainMenu::*handler)(GUIWindow*));
};

// The splash: its animation is made of 40-frame segments driven by the main model of its
// child "white_background"; a click skips to the segment's 30th frame. The pointer is
// hidden while it runs and comes back for its last 10 frames.
class GameLogoWindow : public GameMenuBase {
 public:
  static constexpr int kSegmentFrames = 40;
  GameLogoWindow(const std::string& name, const std::string& layout_name);
  ~GameLogoWindow() override;
  bool WorkingStep(float dt) override;
  void Close() override;

  // Where a click at animation frame t moves the logo.
  static float SkipTarget(float t);

  GUIWindow* background = nullptr;  // "white_background" when it has a main model
};
