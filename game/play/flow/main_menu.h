// The game's main menu over the stock one: a fade to black before the campaign starts
// ("on_start_game" at its end), the paged help from the options window, a message when the
// score table changed since the menu was last shown, a blinking "eyes" ornament, and a
// hidden trick that shows the credits (three passes over the four menu buttons in order).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/framework/main_menu.h"

class GameLogic;
class HelpWindow;

class MainMenu : public GameMainMenu {
 public:
  static constexpr float kEyesShownSeconds = 0.3f;
  // Hidden for kEyesHiddenSeconds plus a whole number of seconds below kEyesHiddenSpread.
  static constexpr int kEyesHiddenSeconds = 5;
  static constexpr int kEyesHiddenSpread = 5;
  static constexpr int kTrickRounds = 3;
  // The hovered buttons of the trick, in their order.
  static constexpr const char* kMenuButtons[4] = {"start_game", "options", "records", "exit"};

  explicit MainMenu(GameState* owner_);
  ~MainMenu() override;
  void Open() override;
  bool Update() override;

  // Locks the menu's input and fades to black; "on_start_game" fires when the fade ends.
  void StartFade();
  void OnHelp(GUIWindow*);
  // The records window closed: a trophy held back meanwhile is shown now.
  void OnRecordsReturn(GUIWindow*);
  // The new-record message was answered: the records window opens.
  void OnNewRecordClosed(GUIWindow*);
  // Copies the score table into the records window when it changed since the last call;
  // true when it did.
  bool RefreshRecords();
  // The first menu button under the GUI cursor; the last hovered one when none is.
  int HoverIndex();

  float eyes_timer = 0.0f;
  GUIWindow* eyes = nullptr;
  HelpWindow* help_window = nullptr;  // owned by the window tree
  std::multimap<int32_t, std::u16string> shown_records;
  GameForm* credits_form = nullptr;                     // owned by the window tree while it exists
  GameMenuBase* fade = nullptr;                         // owned by the window tree
  GameLogic* campaign = nullptr;                        // set by the game
  DelegateHolder<GUIWindow*>* start_handler = nullptr;  // this window's "on_start_game"
  bool fading = false;
  std::vector<GUIWindow*> menu_buttons;  // null where the layout lacks the button
  int trick_rounds = 0;
  int trick_position = 0;
  int last_hovered = 0;

 private:
  bool missing_button_logged = false;
};

// The credits page: built hidden, moved last among its parent's children; the caller opens
// it. It closes on a click or a key once its animation has ended.
GameForm* MakeCreditsForm(const std::string& form_name, int flag);
