// The screen a level is played on. For each stage it loads the background and the level,
// builds the board in its fixed order and starts the music; then it runs the level through
// its phases: the intro's sparks along the move lines, the path fading in, play, the
// tutorial hints, the complete or time-up message, the board's clear-out and the closing
// with the stage's rune and a prompt. It draws the board layers that are not windows.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "game/framework/game_form.h"
#include "game/play/level/board/motion_path.h"

class GameLogic;
class GUIStatic;
class ParticleSystem;
struct StageInfo;

namespace LevelPhase {
enum : int {
  Intro = 0,
  PathAppear = 1,
  Play = 2,
  ClearOut = 3,
  ClearOutWait = 4,
  Rune = 5,
  HintWait = 7,
  SwapHintSelect = 8,
  SwapHintSwap = 9,
  Complete = 10,
  Closing = 11,
  Failed = 12,
  Done = 14,
};
}  // namespace LevelPhase

class GameScreen : public GameForm {
 public:
  static constexpr float kIntroSpeed = 900.0f;       // units a second along the move lines
  static constexpr float kPathAppearSpeed = 300.0f;  // the runners' last stretch
  static constexpr float kDimmed = 0.5f;
  static constexpr float kTutorialSeconds = 10.0f;

  explicit GameScreen(GameLogic* logic);
  ~GameScreen() override;

  // Loads the stage's background and level and builds the board; false, with a log
  // line, when the level is missing or refused (the level is then not played).
  bool LoadStage(const StageInfo& stage);
  bool LoadLevel(const StageInfo& stage);
  void Open() override;
  void Close() override;
  bool Update() override;
  bool Render() override;
  bool WorkingStep(float dt) override;
  void Shake();

  void SetPhase(int phase);
  void ChooseTutorialHint();
  bool IsRunePlaying();
  // The stage index the rune names are built from.
  int StageIndex() const;

  GameForm* background = nullptr;  // owned by the window tree
  GameForm* path = nullptr;        // owned by the window tree; null without a path form
  GameForm* complete_message = nullptr;
  GameForm* failed_message = nullptr;
  GameLogic* logic = nullptr;
  GUIStatic* press_key = nullptr;
  int phase = LevelPhase::Done;
  const StageInfo* stage = nullptr;
  std::vector<ParticleSystem*> runners;  // owned
  // The intro's own copies of the move lines' paths: the refill's paths stay at their starts.
  std::vector<MotionPath> intro_paths;
  Color background_colour{1.0f, 1.0f, 1.0f, 1.0f};
  Color path_colour{1.0f, 1.0f, 1.0f, 0.0f};
  float intro_timer = 0.0f;
  float tutorial_timer = 0.0f;
  std::string rune_animation;
  std::string rune_loop_animation;
  bool rune_pending = false;
  LevelHandle level;
  SoundHandle level_show_sound;
  SoundHandle music;
  SoundHandle level_lose_sound;
  SoundHandle level_complete_sound;
  SoundHandle rune_sound;
  // Page Down's state byte in the previous frame, for its release.
  bool page_down_was_held = false;

 private:
  void DeleteRunners();
  void StepRunners(float distance, bool emit);
  void UpdateBoard(float dt, bool panel, bool totems);
  void Brighten(float delta);
  void FadePath(float delta);
};
