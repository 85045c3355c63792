// The campaign: one game state that knows the current location and stage and runs the
// campaign's screens through one state number. This is its level-facing part: the level
// screen and the states a level passes through (Level, LevelFailed, LevelWon, the
// tutorial hints), the state the panel requests on an award, the stage and profile
// queries and the screen shake.
#pragma once

#include <string>

#include "engine/core/maths.h"
#include "game/framework/game_base.h"

class Connection;
class GameForm;
class GameScreen;
class GUIWindow;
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

class GameLogic : public GameState {
 public:
  GameLogic(const GameStateTarget& owner_, GameState* return_state_);
  ~GameLogic() override;

  void Update(float dt) override;
  void Enter() override;
  void Leave() override;

  // Leaves the old state and enters the new one; a request for the current state does
  // nothing.
  void SetState(int new_state);
  int GetState() const { return state; }

  // Positions in the configuration's lists; -1 when none is current.
  int GetLocationIndex() const;
  int GetStageIndex() const;
  // The current stage is the last of its location, and the location the last one.
  bool IsLastStage() const;

  bool IsTrophyOnTop() const;
  // A trophy presentation is held back behind a popup.
  bool IsTrophySuspended() const;
  // Presents a held-back trophy at once.
  void ShowNewTrophy();
  // Plays the level screen's "shake" unless it is playing already.
  void ShakeScreen();

  // Makes the location and stage current (clamped to the lists); false when there is none.
  bool SetLocation(int index);
  bool SetStage(int index);
  // The stage of the location becomes current and its level starts (state Level).
  bool PlayStage(int location, int stage);
  // The trophy room is on show (the stage map brings it).
  bool IsTrophyScreenShown() const { return false; }

  // Tutorial hints: the hint's bit is set, its text shows with an arrow at the target.
  void ShowHint(int hint, bool second_step, const Vec3* position);
  void HideHints();
  bool IsHintShown() const;
  void ShowHelp(const std::string& text_id, const Vec3& position);
  // The hint's text id.
  static std::string HintTextId(int hint);

  static constexpr float kHintSeconds = 1.0f;

 private:
  void LevelWon();

 public:
  GameState* return_state = nullptr;  // not owned
  int state = GameLogicState::None;
  int saved_state = GameLogicState::None;
  int second_saved_state = GameLogicState::None;
  GameScreen* level_screen = nullptr;  // owned by the window tree
  GameForm* click_here = nullptr;      // owned by the window tree
  GameForm* help = nullptr;            // owned by the window tree
  Connection* hint_connection = nullptr;
  float hint_timer = 0.0f;
  const LocationInfo* current_location = nullptr;
  const StageInfo* current_stage = nullptr;
  // The trophy room's two flags as the level sees them: a trophy is on show, and a trophy
  // waits behind a popup.
  bool trophy_shown = false;
  bool trophy_suspended = false;
};
