// The users menu: the player profiles in name order, shown in a fixed number of slots with
// an optional scroll bar; a slot selects its player, and "new", "rename" and "delete" work
// on the profile list through the name and message boxes. It runs as a sub-state of the
// main menu's state and returns to it on "back_to_game".
#pragma once

#include <string>
#include <vector>

#include "game/framework/game_menu.h"

class ProfileList;

class GameProfile : public GameMenuBase {
 public:
  explicit GameProfile(GameState* owner, const std::string& layout_name = "gui\\windows\\users_menu");
  ~GameProfile() override;
  void Open() override;
  void Close() override;
  // Refreshes when the players changed under the open menu (a name box of the main menu
  // answered meanwhile).
  bool Update() override;

  // Puts the scroll bar at the current profile's position and shows the page from there.
  void Refresh();

  GameState* return_state;
  std::vector<GUIWindow*> slots;  // the "frame_*" children in byte order of their names
  GUIWindow* scroll = nullptr;
  GUIWindow* new_button = nullptr;
  // The position in name order of the profile the first slot showed at the last refresh.
  int first_shown = 0;

 private:
  // Shows the page at the scroll bar's value, leaving the bar where it is.
  void ShowPage();
  void OnScroll(GUIWindow*);
  void OnSlot(GUIWindow* slot);
  void OnNew(GUIWindow*);
  void OnRename(GUIWindow*);
  void OnDelete(GUIWindow*);
  void OnBack(GUIWindow*);
  void OnNewName(GUIWindow* box);
  void OnRenameName(GUIWindow* box);
  void OnDeleteYes(GUIWindow*);
  void OnForcedCancel(GUIWindow*);
  void OnExitNo(GUIWindow*);
  // The name box for a new player; forced when the last one was deleted, and then its
  // cancel asks the exit question.
  void AskNewName(bool forced);

  bool m_refreshing = false;  // the bar's "on_change" while Refresh moves it waits for Refresh
  // What the slots were filled from: the number of players and the current one's name.
  size_t m_shown_count = 0;
  std::u16string m_shown_current;
};
