// The stock main menu, which opens the options, records and help windows as sub-states
// of its own state and asks before quitting, and the splash logo shown over it at start.
#pragma once

#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"
#include "game/framework/game_menu.h"
#include "game/framework/message_boxes.h"

class GameHelp;
class GameOptions;
class GameProfile;
class GameRecords;
class GameWindowState;
class ProfileBase;

// The exit question: "yes" quits the program, "no" runs on_no (may be empty).
void AskExitQuestion(const BoxHandler& on_no);

// The menu greets the current player in its child "profile". It is never left without a
// player: with no profile, and no box showing, it asks for a name.
class GameMainMenu : public GameMenuBase {
 public:
  explicit GameMainMenu(GameState* owner_);
  ~GameMainMenu() override;
  void Open() override;
  bool Update() override;

  // "on_new_game" is kept by the menu itself; any other event goes to the window.
  void SetEventHandler(const std::string& event, const DelegateHolder<GUIWindow*>& handler);

  GameState* owner;
  SoundHandle menu_music;
  std::u16string welcome_name;           // the name the greeting shows
  ProfileBase* shown_profile = nullptr;  // the profile it was built for; only compared
  SmartPtr<GameWindowState> users_state;
  SmartPtr<GameWindowState> options_state;
  SmartPtr<GameWindowState> records_state;
  SmartPtr<GameWindowState> help_state;
  DelegateHolder<GUIWindow*> on_new_game;
  GameRecords* records_window = nullptr;  // owned by the window tree
  GameOptions* options_window = nullptr;  // owned by the window tree
  GameProfile* users_window = nullptr;    // owned by the window tree

 private:
  void UpdateGreeting();
  // The name box of a player's first name; its cancel asks the exit question, whose "no"
  // asks again.
  void AskFirstName();
  void OnFirstName(GUIWindow* box);
  void OnFirstNameCancel(GUIWindow*);
  void OnExitNo(GUIWindow*);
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
