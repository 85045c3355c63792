// The campaign: one game state between the main menu's start of a game and the return to
// the main menu. It owns the campaign's screens (stage map, shop, level screen, dialogue
// screen, results screen), knows the current location and stage, keeps a queue of comics
// pages, runs one minigame at a time and drives everything through one state number,
// GameLogicState. The screens keep a GameLogic* and call the operations and queries below.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "game/framework/game_base.h"

class ComicsForm;
class CompleteScreen;
class Connection;
class DialogScreen;
class GameForm;
class GameScreen;
class GUIWindow;
class StageScreen;
struct LocationInfo;
struct StageInfo;

namespace GameLogicState {
enum : int {
  None = 0,
  Start = 1,
  ComicsQueue = 2,
  StageMap = 3,
  Shop = 4,
  StageDialog = 5,
  FinalDialog = 6,
  ExitToMenu = 7,
  ReturnToMenu = 8,
  Level = 9,
  LevelWon = 10,
  StageMapIntro = 12,
  LevelOutro = 13,
  Results = 14,
  LeaveLevel = 16,
  MedalAward = 17,
  ComputeResults = 18,
  LevelFailed = 19,
  FinalStage = 20,
  FinalComics = 21,
  NewTrophy = 22,
  TrophySuspended = 23,
  TrophyResumed = 24,
  StartLevel = 25,
  HideMap = 26,
  FadeToLevel = 27,
  HintShown = 28,
  ShopHint = 29,
  TotemHint = 30,
  Minigame = 31,
  DialogReturn = 32,
  MinigameIntro = 33,
};
}  // namespace GameLogicState

// A comics page that waits hidden: made, stepped once and closed. The credits page is the
// one page whose panels cannot be skipped.
ComicsForm* MakeComicsForm(const std::string& form_name, int flag);

class GameLogic : public GameState {
 public:
  static constexpr const char* kCreditsPage = "gui\\credits\\credits";
  static constexpr const char* kMapMusic = "audio\\music\\shop";
  static constexpr float kHintSeconds = 1.0f;

  GameLogic(const GameStateTarget& owner_, GameState* return_state_);
  ~GameLogic() override;

  void Update(float dt) override;
  // The game switches to the campaign: the screens are made once, the location is chosen
  // from the profile and the location's intro or the stage map comes up.
  void Enter() override;
  // The switch back to the menu: screens closed, overlay and queued pages deleted.
  void Leave() override;

  // Leaves the old state and enters the new one; a request for the current state does
  // nothing except for NewTrophy, which presents the next trophy.
  void SetState(int new_state);
  int GetState() const { return state; }

  // Makes the location (stage) current, clamped to the last; false when there is none.
  bool SetLocation(int index);
  bool SetStage(int index);
  // Positions in the configuration's lists; -1 when none is current.
  int GetLocationIndex() const;
  int GetStageIndex() const;
  // The current stage is the last of its location, and the location the last one.
  bool IsLastStage() const;
  // The shop is given the current stage's goods.
  void EnableStageGoods();
  // The stage of the location becomes current and its level starts (state Level); false
  // when the level did not start.
  bool PlayStage(int location, int stage);

  // Queues the pages (state ComicsQueue); they are shown one by one.
  void ShowComics(const std::vector<std::string>& pages);
  // Runs the named minigame after its opening dialogue (state MinigameIntro); a done or
  // unknown name does nothing.
  void StartMinigame(const std::string& name);
  // The help text form at a GUI position.
  void ShowHelp(const std::string& text_id, const Vec3& position);
  // The full-screen fade form opens (show) or closes.
  void ShowFade(bool show);

  // Tutorial hints: the hint's bit is set, its text shows with an arrow at the target.
  void ShowHint(int hint, bool second_step, const Vec3* position);
  void HideHints();
  // The hint's text id.
  static std::string HintTextId(int hint);

  bool IsTrophyOnTop() const;
  bool IsHintShown() const;
  bool IsDialogShown() const;
  bool IsFadeShown() const;
  // A trophy presentation is held back behind a popup.
  bool IsTrophySuspended() const;
  // The trophy room is on show.
  bool IsTrophyScreenShown() const;
  // Presents a held-back trophy at once.
  void ShowNewTrophy();
  // Plays the level screen's "shake" unless it is playing already.
  void ShakeScreen();

  // Level results, the entry of ComputeResults: the medal and awards of the level just won,
  // written to the results screen's properties.
  void ComputeResults(int old_state);

  // The shop and the minigames come as screens of their own and plug in here.
  // Opens the shop for the current stage with its goods; false when it has nothing to show.
  bool OpenShop();
  // A new minigame window of that name, or null when there is none of that name.
  GameForm* CreateMinigame(const std::string& name);
  // The location names one of the minigames and the profile has not done it.
  bool IsMinigameDue(const LocationInfo* location) const;

 private:
  // Writes the state without leave or entry actions.
  void Become(int new_state);
  void EnterState(int old, int new_state);
  void LeaveState(int old, int new_state);
  void EnterStageMap();
  void EnterShop();
  void EnterStageDialog();
  void EnterResults();
  void LevelWon();
  void UpdateComicsQueue();
  void UpdateStageDialog();
  void UpdateStageMap();
  void UpdateMinigame();
  // Profile indexes bounded by the configuration (out-of-range values clamped and logged).
  void ClampProfile();

 public:
  GameState* return_state = nullptr;  // not owned
  int state = GameLogicState::None;
  int saved_state = GameLogicState::None;
  int second_saved_state = GameLogicState::None;
  // The screens belong to the window tree.
  StageScreen* stage_screen = nullptr;
  GameForm* shop = nullptr;
  GameScreen* level_screen = nullptr;
  DialogScreen* dialog_screen = nullptr;
  CompleteScreen* complete_screen = nullptr;
  GameForm* click_here = nullptr;
  GameForm* help = nullptr;
  GameForm* fade = nullptr;
  Connection* hint_connection = nullptr;
  SoundHandle photo_sound;
  std::vector<ComicsForm*> comics_queue;  // pages still to show, front first
  GameForm* overlay = nullptr;            // the page on show or the running minigame
  const LocationInfo* current_location = nullptr;
  const StageInfo* current_stage = nullptr;
  std::string map_animation;  // played when the map next opens; empty for none
  float hint_timer = 0.0f;
  bool level_played = false;
  bool entering = false;
  bool open_newest_location = false;
  // The current location is not the reached one (worked out by every SetState).
  bool replaying = false;
  // LevelOutro began behind the trophy room: the level closes once the room is gone.
  bool outro_pending = false;
  // The map animation StageMapIntro waits for; empty: none.
  std::string intro_animation;
  // When set, every state the campaign takes is appended (the flow's trail, for tests and
  // diagnostics).
  std::vector<int>* trail = nullptr;
};
