// The level panel: the clock that runs down the level's time with its medal stages, the
// mana flask, the score, the coins and keys counters, the totem buttons, the combo popups
// and the in-game menu. One panel is built from its layout once and reset for every level;
// the board scores into it, and the level screen reads its complete and time-up flags.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"
#include "game/framework/hint_manager.h"

class AnimationState;
class FlyBonus;
class GameForm;
class GameItem;
class GameItems;
class GameLogic;
class GameOptions;
class GUIParticleEffect;
class GUIWindow;
class HelpWindow;
struct StageInfo;

// The profile's ten trophy slots, in the trophy room's shelf order.
enum TrophyKind : int {
  kTrophyNoSpells = 0,
  kTrophyLevels = 1,
  kTrophyCombo = 2,
  kTrophyScores = 3,
  kTrophyRecords = 4,
  kTrophyLuck = 5,
  kTrophyWins = 6,
  kTrophyCoins = 7,
  kTrophyComplete = 8,
  kTrophyMana = 9,
  kTrophyKindCount = 10,
};

// The kind's name ("combo", "mana", ...) as its index; -1 for a name that is none.
int TrophyKindIndex(const std::string& kind);
// "bronze_" for level 1, "silver_" for level 2, "gold_" otherwise, then the kind's index.
std::string TrophyKey(int kind, int level);

// The decimal text of the value.
std::u16string IntToWide(const int& value);

class GamePanel : public Singletone<GamePanel> {
 public:
  static constexpr int kTotemCount = 5;
  // Points a full flask and a full sand glass give.
  static constexpr int kFlaskBonus = 1500;
  static constexpr int kSandBonus = 1500;
  // Points a cascade adds per chain step from its third on.
  static constexpr int kComboStepPoints = 200;
  // Scores within this distance of a label that has not started rising join it.
  static constexpr float kLabelMergeDistance = 100.0f;
  // The flask's animations follow the mana at this many frames per second.
  static constexpr float kFlaskFramesPerSecond = 12.0f;

  GamePanel();
  ~GamePanel() override;

  // The level's start: goal, time, mana and counters from the stage and the profile.
  void StartLevel(const StageInfo& stage);
  void Start();
  void Hide();
  void Update(float dt);

  void AddElapsedTime(float dt);
  // Takes the amount from the mana (a negative amount adds); returns the mana the flask
  // shows.
  float DrainMana(float amount);
  // A flying item arrived: kind 1 a goal key, 3 a coin.
  void OnChipEvent(const GameItem& item);
  void SetKeysText(int keys_, int goal_);
  void ClearEffects();
  void StopLevelEffects();
  bool IsOptionsShown() const;
  GUIWindow* GetSandWindow() const { return sand_window; }
  void ShakeScreen();
  bool IsLastStage() const;
  void RaiseItemsWindow();

  // Scoring and awards. A source at the origin adds points without a label.
  void AddScore(int points, const Vec3* source);
  void AddScoreLabel(const Vec3& position, int points);
  void AddMana(int colour, const Vec3* position, float amount);
  void AwardTrophy(const std::string& kind, int level);
  // start x -1000: the coins are counted for the profile but none flies.
  void AddCoins(const Vec3* start, int count, float start_delay, bool sound);
  void CollectKey(int colour, const Vec3* position);
  void ShowCombo(int chain);
  void AddSandBonus();

  // Totem buttons and the in-game menu.
  // Charges one button per fifth of the flask; lights the newly charged ones, pays coins
  // for charged empty slots and starts the totem tutorial at a profile's first charge.
  void UpdateTotems();
  void OnTotemButton(GUIWindow* button);
  // A spell has finished: the flask empties and no button stays pressed.
  void UncheckTotems();
  void UncheckSelectedTotem();
  // The spell took its target: the totem tutorial, if it runs, ends.
  void EndTotemHint();
  // The TotemType of the pressed button, -1 when none is pressed.
  int SelectedTotemType() const { return selected_totem_type; }
  // The profile's level of that totem type (0 when not owned or out of range).
  static int TotemLevel(int type);
  int SelectedTotemLevel() const { return TotemLevel(selected_totem_type); }
  float GetMana() const { return mana; }
  void BindHintCallback(GUIWindow* window, const char* text_id);
  void OnIconHint(sHintCallback& callback);
  void OnMenuButton(GUIWindow*);
  void OnBackToGame(GUIWindow*);
  void OnHelpButton(GUIWindow*);
  void OnFullScreen(GUIWindow*);
  void OnExitToMenu(GUIWindow*);

  // The animation's position as a share of its clip, moved toward target (frames) by
  // 12 frames per second without passing it.
  static float ApproachAnimation(AnimationState* state, float dt, float target);

  SoundHandle key_sound;
  SoundHandle coin_sound;
  SoundHandle mana_sound;
  SoundHandle coin_start_sound;
  SoundHandle totem_ready_sounds[3];
  SoundHandle combo_sounds[3];
  bool alarm_started = false;
  SoundHandle time_ending_sound;
  std::vector<FlyBonus*> score_labels;            // owned
  std::vector<GUIParticleEffect*> totem_effects;  // owned
  bool active = false;
  GameForm* panel_form = nullptr;
  GameOptions* menu = nullptr;
  HelpWindow* help_window = nullptr;
  GUIWindow* crystal_place = nullptr;
  GUIWindow* keys_texts[3] = {};
  GUIWindow* sand_window = nullptr;
  GameItems* items = nullptr;
  AnimationState* clock_arrow = nullptr;
  AnimationState* clock_shade = nullptr;
  AnimationState* flask = nullptr;
  AnimationState* flask_top = nullptr;
  AnimationState* bubbles_top = nullptr;
  AnimationState* bubbles = nullptr;
  int timer_stage = -1;
  bool level_complete = false;
  bool time_up = false;
  bool start_pending = false;
  int flask_fills = 0;
  float time_limit = 1.0f;
  float mana_capacity = 1.0f;
  int goal = 0;
  float elapsed = 0.0f;
  float mana = 0.0f;
  int charged_slots = 0;
  GameHintManager hover_hints;
  GameForm* hint_form = nullptr;
  int keys = 0;
  int coins = 0;
  int score = 0;
  int selected_totem_type = -1;
  bool totem_owned = false;
  std::vector<GUIWindow*> totem_buttons;
  std::vector<GUIWindow*> totem_frames;
  std::vector<GUIWindow*> coin_marks;
  std::vector<GUIWindow*> level_marks[3];
  std::vector<int> button_types;
  GUIWindow* score_text = nullptr;
  GUIWindow* level_name_text = nullptr;
  GUIWindow* coins_text = nullptr;
  GameForm* combo_popups[3] = {};
  GameForm* current_popup = nullptr;
  GameLogic* logic = nullptr;
  GUIWindow* selected_totem_button = nullptr;

 private:
  // The medal stage's step of the clock.
  void AdvanceTimerStage();
};
