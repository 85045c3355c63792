/*
 * Runs the heads-up display of a level and the items that fly to it. StartLevel resets the
 * counters from the stage and the player's profile, Start opens the form, and Update then moves
 * effects, labels and clock each frame. Game events add score and mana directly, while CollectKey
 * and AddCoins launch items whose arrival calls OnChipEvent, so the key goal is met when a key
 * lands and not when it is collected. UpdateTotems turns the flask's fill into charged buttons.
 * Trophy awards, combo popups and the totem tutorial share the state held by the level logic, so
 * the order of their state changes matters.
 */
#include "game/play/level/panel/game_panel.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/config.h"
#include "engine/core/format.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_particle_effect.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/framework/options_window.h"
#include "game/play/flow/game_logic.h"
#include "game/play/flow/help_window.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/fly_bonus.h"
#include "game/play/level/panel/game_items.h"
#include "game/play/particle_manager.h"

namespace {
using Handler = DelegateHolder<GUIWindow*>;

constexpr const char* kCoinModel = "chips\\chips_2\\i_coin";
constexpr const char* kKeyModel = "chips\\chips\\i_key";
constexpr const char* kKeyGlowModel = "chips\\chips\\i_key_glow";
// Samples of a key's flight curve.
constexpr int kKeyPathSamples = 30;
// Callers pass this start x for coins that are counted but do not fly.
constexpr float kNoFlight = -1000.0f;
// Hover texts of the totem buttons, by button.
constexpr const char* kTotemHints[GamePanel::kTotemCount] = {
    "icon_bomb_popup", "icon_time_popup", "icon_explosion_popup", "icon_shuffle_popup", "icon_discard_popup"};

// The first window of that name in the subtree, nearest levels first.
GUIWindow* FindInTree(GUIWindow* root, const std::string& name) {
  if (!root) return nullptr;
  // A direct child wins, but below that the search is depth first: a match deep under the first
  // child is returned before a shallower one under the second.
  if (GUIWindow* direct = root->FindChild(name)) return direct;
  for (GUIWindow* child : root->children)
    if (GUIWindow* found = FindInTree(child, name)) return found;
  return nullptr;
}

// The result points into the window's own model, so a kept pointer is good only as long as the
// window keeps that model. A missing window or model gives null, which the helpers below accept.
AnimationState* MainAnimation(GUIWindow* window) {
  ModelInstance* model = window ? window->visual.GetModel() : nullptr;
  return model ? &model->animation : nullptr;
}

// Frames of the state's current clip.
float ClipRange(const AnimationState* state) {
  // A missing state or an unknown clip measures 0, so positions computed as a share of the range
  // fall back to frame 0.
  if (!state) return 0.0f;
  auto clip = state->clips.find(state->current);
  return clip == state->clips.end() ? 0.0f : static_cast<float>(clip->second.end - clip->second.start);
}

// The position counts frames from the start of the clip, the same unit ClipRange returns.
void SetPosition(AnimationState* state, float position) {
  if (state) state->time = position;
}

// Where a window's picture stands on the screen: its main model's box centre, else its
// own origin.
Vec3 WindowPoint(GUIWindow* window) {
  if (!window) return Vec3();
  if (ModelInstance* model = window->visual.GetModel()) return model->bounds.centre;
  // The matrix keeps its translation in the fourth row.
  return Vec3(window->world_matrix.m[3][0], window->world_matrix.m[3][1], 0.0f);
}

// "+" and the points.
std::string PlusText(int points) {
  char text[kFormatStringSize];
  FormatString(text, "+%d", points);
  return text;
}

void SetText(GUIWindow* window, const std::string& text) {
  if (window) window->SetProperty("text", text);
}

void SetWideText(GUIWindow* window, const std::u16string& text) {
  if (!window) return;
  // The type name guards the cast: a window that reports "static" takes wide text directly, while
  // others get the text as UTF-8 through their property.
  if (std::string(window->GetTypeName()) == "static") static_cast<GUIStatic*>(window)->SetText(text);
  else window->SetProperty("text", ToUtf8(text));
}

void PlaySound(const SoundHandle& sound, bool loop = false) {
  if (sound) cSoundManager::Instance()->Play(sound, loop);
}

// The goods number is the index into the profile's boosts and the pair's second value is the owned
// level. No profile or an index out of range counts as level 0, meaning not owned.
int OwnedBoost(const Profile* profile, int goods) {
  if (!profile || goods < 0 || goods >= static_cast<int>(profile->boosts.size())) return 0;
  return profile->boosts[static_cast<size_t>(goods)].second;
}

int OwnedTotem(const Profile* profile, int type) {
  if (!profile || type < 0 || type >= static_cast<int>(profile->totems.size())) return 0;
  return profile->totems[static_cast<size_t>(type)].second;
}

// An upgrade factor: the list's entry at the owned level, 0 (or no entry) counting as 1.
float UpgradeFactor(const std::vector<float>& list, int level) {
  const float value = GameFactors::UpgradeValue(list, level);
  return value == 0.0f ? 1.0f : value;
}

// Each flying item needs a model of its own, because it runs its own animation and GameItem
// deletes the model it was given. The caller owns the copy; an unknown name gives null.
ModelInstance* CopyOfModel(const char* name) {
  ModelInstance* source = GUISystem::FindModel(name);
  return source ? new ModelInstance(*source) : nullptr;
}
}  // namespace

// The position in this list is the index into the profile's trophies and the number in the trophy
// key, so reordering the names would move earned trophies to other kinds. "scores" gives 3; an
// unknown name gives -1, which AwardTrophy ignores.
int TrophyKindIndex(const std::string& kind) {
  static const char* const kNames[kTrophyKindCount] = {"no_spells", "levels", "combo", "scores",   "records",
                                                       "luck",      "wins",   "coins", "complete", "mana"};
  for (int i = 0; i < kTrophyKindCount; ++i)
    if (kind == kNames[i]) return i;
  return -1;
}

// Levels other than 1 and 2 count as gold. Kind 3 at level 2 gives "silver_3".
std::string TrophyKey(int kind, int level) {
  const char* grade = level == 1 ? "bronze_" : level == 2 ? "silver_" : "gold_";
  std::string key(grade);
  key += std::to_string(kind);
  return key;
}

std::u16string IntToWide(const int& value) {
  std::u16string out;
  Utf8ToWide(std::to_string(value), out);
  return out;
}

// ---- construction ----

GamePanel::GamePanel() {
  // The constructor looks the layout's windows up once and keeps the pointers. A window the layout
  // lacks stays null, which is why later code tests most of them before use.
  time_ending_sound = "audio\\game\\time_ending";
  hover_hints.delay = 0.0f;
  hover_hints.enabled_only = false;

  GUIWindowManager* windows = GUIWindowManager::Instance();
  panel_form = new GameForm("game_panel_form", windows->GetWindow("game_panel_window"));
  panel_form->LoadLayout(FormHandle("gui\\game_panel\\game_panel"));

  // The hover hint's form; it stays hidden until a hint opens it.
  hint_form = new GameForm("hint", nullptr);
  hint_form->SetFormState(GameForm::kHidden);
  // The hint's text window comes with the panel's layout and is moved under the hint form, where
  // OnIconHint looks for it.
  if (GUIWindow* popup_text = FindInTree(panel_form, "icons_popup_text")) popup_text->SetParent(hint_form);

  for (int i = 0; i < kTotemCount; ++i) {
    GUIWindow* button = FindInTree(panel_form, "totem_" + std::to_string(i));
    // Missing buttons are stored as null too, so that one index means the same slot in the
    // buttons, frames, coin marks and button types.
    totem_buttons.push_back(button);
    if (button) BindHintCallback(button, kTotemHints[i]);
  }
  for (int k = 0; k < 3; ++k)
    for (int i = 0;; ++i) {
      GUIWindow* mark = FindInTree(panel_form, "level_" + std::to_string(k + 1) + "_" + std::to_string(i));
      // The marks run from 0 up to the first missing number, so a gap in the layout's numbering
      // ends the list. A list can be shorter than the number of buttons, hence the size checks in
      // StartLevel.
      if (!mark) break;
      level_marks[k].push_back(mark);
    }
  for (int i = 0; i < kTotemCount; ++i) {
    GUIWindow* frame = FindInTree(panel_form, "totem_inactive_" + std::to_string(i));
    totem_frames.push_back(frame);
    // The frame carries the same hint as its button, so a chosen totem can explain itself while it
    // is uncharged and its button is hidden.
    if (frame) BindHintCallback(frame, kTotemHints[i]);
  }
  // Entry i is the totem type behind button i: button 1 holds type 3 and type 0 sits on button 4.
  // The profile lists types, so code that starts from the profile searches this table for the
  // button.
  button_types = {2, 3, 1, 4, 0};
  // The coin marks are numbered against the buttons: the highest number goes to slot 0 and "coin0"
  // to the last slot.
  for (int i = kTotemCount - 1; i >= 0; --i) coin_marks.push_back(FindInTree(panel_form, "coin" + std::to_string(i)));

  menu = new GameOptions("gui\\windows\\game_menu", nullptr);
  menu->SetFormState(GameForm::kHidden);
  menu->SetChildEventHandler("exit_to_menu", "on_click",
                             Handler(new cMemberDelegate<GamePanel, GUIWindow*>(this, &GamePanel::OnExitToMenu)));
  menu->SetChildEventHandler("back_to_game", "on_click",
                             Handler(new cMemberDelegate<GamePanel, GUIWindow*>(this, &GamePanel::OnBackToGame)));
  menu->SetChildEventHandler("help_button", "on_click",
                             Handler(new cMemberDelegate<GamePanel, GUIWindow*>(this, &GamePanel::OnHelpButton)));
  menu->SetChildEventHandler("full_screen", "on_click",
                             Handler(new cMemberDelegate<GamePanel, GUIWindow*>(this, &GamePanel::OnFullScreen)));
  help_window = new HelpWindow();

  GUIWindow* sand_back = FindInTree(panel_form, "sand_back");
  sand_window = new GUIWindow("sand", sand_back ? sand_back : panel_form);
  windows->windows["sand"] = sand_window;
  // The items window hangs under the "user" window and not under the panel form, so its place in
  // front is set separately, by RaiseItemsWindow.
  items = new GameItems(windows->GetWindow("user"));
  windows->windows["items"] = items;

  for (GUIWindow* button : totem_buttons)
    if (button)
      button->SetEventHandler("on_click",
                              Handler(new cMemberDelegate<GamePanel, GUIWindow*>(this, &GamePanel::OnTotemButton)));

  crystal_place = FindInTree(panel_form, "crystal_place");
  keys_texts[0] = FindInTree(panel_form, "keys_left");
  keys_texts[1] = FindInTree(panel_form, "keys_center");
  keys_texts[2] = FindInTree(panel_form, "keys_right");

  for (int i = 0; i < 3; ++i) {
    const std::string name = "combo_" + std::to_string(i);
    combo_popups[i] = new GameForm(name, nullptr);
    combo_popups[i]->LoadLayout(FormHandle("gui\\windows\\" + name));
  }
  // A popup is current from the start, so the state checks have one to look at before the first
  // combo.
  current_popup = combo_popups[0];

  clock_arrow = MainAnimation(FindInTree(panel_form, "clock_arrow"));
  clock_shade = MainAnimation(FindInTree(panel_form, "clock_shade2"));
  flask = MainAnimation(FindInTree(panel_form, "colba_full"));
  flask_top = MainAnimation(FindInTree(panel_form, "colba_full_top"));
  bubbles_top = MainAnimation(FindInTree(panel_form, "bubbles_top"));
  bubbles = MainAnimation(FindInTree(panel_form, "bubbles_mana"));
  score_text = FindInTree(panel_form, "score");
  level_name_text = FindInTree(panel_form, "level_name");
  coins_text = FindInTree(panel_form, "coins_number");

  // ClipRange measures the current clip, so "main" has to be selected before a position can be
  // derived from it.
  for (AnimationState* state : {clock_arrow, flask, flask_top, bubbles, bubbles_top})
    if (state) state->SetAnimation("main");
  active = false;

  key_sound = "audio\\game\\crystal_finish";
  coin_sound = "audio\\game\\coin_finish";
  mana_sound = "audio\\game\\mana";
  coin_start_sound = "audio\\game\\coin_start";
  for (int i = 0; i < 3; ++i) {
    totem_ready_sounds[i] = "audio\\game\\totem_ready_" + std::to_string(i);
    combo_sounds[i] = "audio\\game\\popup_combo_" + std::to_string(i);
  }
  if (GUIWindow* menu_button = FindInTree(panel_form, "menu_button"))
    menu_button->SetEventHandler("on_click",
                                 Handler(new cMemberDelegate<GamePanel, GUIWindow*>(this, &GamePanel::OnMenuButton)));
}

GamePanel::~GamePanel() {
  // The panel owns the effects and labels in these two lists; whoever takes an entry out must
  // delete it.
  for (GUIParticleEffect* effect : totem_effects) delete effect;
  totem_effects.clear();
  for (FlyBonus* label : score_labels) delete label;
  score_labels.clear();
}

// ---- level start, start, hide ----

void GamePanel::StartLevel(const StageInfo& stage) {
  selected_totem_button = nullptr;
  for (GUIParticleEffect* effect : totem_effects) delete effect;
  totem_effects.clear();
  for (FlyBonus* label : score_labels) delete label;
  score_labels.clear();
  alarm_started = false;
  // The ending sound loops, so it would carry on into the new level if it were not stopped here.
  cSoundManager::Instance()->Stop(time_ending_sound);
  selected_totem_type = -1;
  items->Clear();

  level_complete = false;
  time_up = false;
  active = false;
  // Counts how often the flask was filled in this level; AddMana grades the mana trophy by it.
  flask_fills = 0;

  goal = CellManager::Instance()->GoalCount();
  // OnChipEvent compares the landed keys with the goal, so a goal of 0 would complete the level
  // with the first key.
  if (goal == 0) goal = 100;

  const Profile* profile = Profile::current;
  const GameLogicConfig& config = *GameLogicConfig::Instance();
  // The configuration refuses stage values of 0; the panel still never divides by one.
  mana_capacity = stage.mana / UpgradeFactor(config.mana_upgrades, OwnedBoost(profile, kBoostMana));
  time_limit = stage.time * UpgradeFactor(config.time_upgrades, OwnedBoost(profile, kBoostClock));
  // Written as a negated comparison so that NaN is replaced as well as zero and negative values.
  if (!(mana_capacity > 0.0f)) mana_capacity = 1.0f;
  if (!(time_limit > 0.0f)) time_limit = 1.0f;

  SetWideText(level_name_text, stage.title);

  elapsed = 0.0f;
  mana = 0.0f;
  // The panel counts on from the profile's totals, so the trophy thresholds in AddScore apply to
  // the running total and not to this level's points.
  score = profile ? profile->total_score : 0;
  coins = profile ? profile->coins : 0;
  keys = 0;

  const bool coin_marks_on = OwnedBoost(profile, kBoostCoins) >= 2;
  for (int i = 0; i < kTotemCount; ++i) {
    for (auto& marks : level_marks)
      if (i < static_cast<int>(marks.size())) marks[static_cast<size_t>(i)]->SetVisible(false);
    // A hidden button means "not charged yet" to UpdateTotems, which announces the totem when it
    // makes the button visible.
    if (totem_buttons[static_cast<size_t>(i)]) totem_buttons[static_cast<size_t>(i)]->SetVisible(false);
    if (totem_frames[static_cast<size_t>(i)]) totem_frames[static_cast<size_t>(i)]->SetVisible(false);
    if (coin_marks[static_cast<size_t>(i)]) coin_marks[static_cast<size_t>(i)]->SetVisible(coin_marks_on);
  }
  totem_owned = false;
  if (profile) {
    for (int32_t type : profile->chosen_totems) {
      auto found = std::find(button_types.begin(), button_types.end(), type);
      // A type without a button is skipped; the index found below is used on all the slot lists.
      if (found == button_types.end()) continue;
      const size_t i = static_cast<size_t>(found - button_types.begin());
      if (coin_marks[i]) coin_marks[i]->SetVisible(false);
      if (totem_frames[i]) totem_frames[i]->SetVisible(true);
      const int level = OwnedTotem(profile, type);
      // Level 1 has no mark; levels 2 to 4 use lists 0 to 2. Type 3 at level 3 sits on button 1
      // and shows window "level_2_1".
      if (level >= 2 && level <= 4) {
        auto& marks = level_marks[level - 2];
        if (i < marks.size()) marks[i]->SetVisible(true);
      }
      totem_owned = true;
    }
  }

  const Vec3 origin;
  // Adding nothing refreshes the score text. The zero vector stands for "no place on the screen",
  // so no label is made, and an addition of 0 cannot cross a trophy threshold.
  AddScore(0, &origin);
  AddMana(0, &origin, 0.0f);

  SetText(coins_text, "0");
  SetKeysText(0, goal);
  for (AnimationState* state : {flask, flask_top, bubbles, bubbles_top}) SetPosition(state, 0.0f);
  panel_form->PlayAnimation("start");
  panel_form->Update();
  // At -1 the next timer step plays the gold animation, whatever stage the last level ended in.
  timer_stage = -1;
  SetWideText(coins_text, IntToWide(coins));
  RaiseItemsWindow();
  // Update selects the clock and flask clips again once the form has reached its working state.
  start_pending = true;
}

// Call after StartLevel, which clears the active flag again and sets the capacity and time limit
// that the frame updates divide by. The flag is what lets UpdateTotems run.
void GamePanel::Start() {
  active = true;
  panel_form->Open();
  panel_form->Update();
  panel_form->MoveToFront(false);
}

// Items still in flight and running totem effects are left alone here; StartLevel clears them.
void GamePanel::Hide() {
  for (FlyBonus* label : score_labels) delete label;
  score_labels.clear();
  active = false;
  if (panel_form->visible) panel_form->Close();
  cSoundManager::Instance()->Stop(time_ending_sound);
}

// ---- per frame ----

void GamePanel::Update(float dt) {
  // Without a profile the whole frame is skipped, the clock included.
  if (!Profile::current) return;

  for (size_t i = 0; i < totem_effects.size();) {
    GUIParticleEffect* effect = totem_effects[i];
    effect->Update();
    // An effect that has stopped emitting stays until its last particle is gone, so it fades out
    // instead of vanishing. One without a particle system is removed at once.
    const bool running = effect->system && (effect->system->emitting || effect->system->live_count > 0);
    if (!running) {
      delete effect;
      // Erasing moves the next effect to this index, so the index advances only past effects that
      // are kept.
      totem_effects.erase(totem_effects.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  const KeyStateTable& keyboard = InputSystem::Instance()->GetTable(InputSystem::kKeyboard);
  // The key must be down now and up in the previous frame, so holding it counts as one press.
  const bool escape = keyboard.current && keyboard.previous && keyboard.current[DIK_ESCAPE] &&
                      !keyboard.previous[DIK_ESCAPE];
  // A menu already open is not opened again: it would take its own capture as the one to
  // give back.
  if (escape && !IsOptionsShown()) OnMenuButton(nullptr);

  if (start_pending && panel_form->GetFormState() == GameForm::kWorking) {
    for (AnimationState* state : {clock_shade, clock_arrow, flask, flask_top, bubbles, bubbles_top})
      if (state) state->SetAnimation("main");
    start_pending = false;
  }

  hover_hints.Update(dt);

  for (size_t i = 0; i < score_labels.size();) {
    // A label's Update returns true once the label is done and can be deleted.
    if (score_labels[i]->Update(dt)) {
      delete score_labels[i];
      score_labels.erase(score_labels.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  // A trophy won during a combo waits in the suspended state until the popup has closed; this is
  // where it is let go.
  if (logic && current_popup && current_popup->GetFormState() == GameForm::kHidden &&
      logic->GetState() == GameLogicState::TrophySuspended)
    logic->SetState(GameLogicState::TrophyResumed);

  // The clock moves first, so the timer stage is judged by this frame's time.
  AddElapsedTime(dt);
  AdvanceTimerStage();
}

void GamePanel::AdvanceTimerStage() {
  // With a limit of 120 the gold phase lasts until 40, silver until 60 and bronze until 80; the
  // alarm plays once at 80 and loops from 110. Each call moves on by one stage at most, so after a
  // large time step the stages catch up over several frames, each ending the one before. Stage 4
  // is final until StartLevel.
  const float f = elapsed / time_limit;
  switch (timer_stage) {
    case -1:
      panel_form->PlayAnimation("gold");
      timer_stage = 0;
      break;
    case 0:
      if (f > 1.0f / 3.0f) {
        panel_form->PlayAnimation("gold_end");
        panel_form->PlayAnimation("silver");
        timer_stage = 1;
      }
      break;
    case 1:
      if (f > 0.5f) {
        panel_form->PlayAnimation("silver_end");
        panel_form->PlayAnimation("bronze");
        timer_stage = 2;
      }
      break;
    case 2:
      if (f > 2.0f / 3.0f) {
        panel_form->PlayAnimation("bronze_end");
        panel_form->SetAnimationLoop("alarm", false);
        panel_form->PlayAnimation("alarm");
        timer_stage = 3;
      }
      break;
    case 3:
      if (f > 11.0f / 12.0f) {
        panel_form->SetAnimationLoop("alarm", true);
        panel_form->PlayAnimation("alarm");
        // The flag and the playing check together keep a second copy of the looping sound from
        // starting over the first.
        if (!alarm_started) {
          alarm_started = true;
          cSoundManager* sounds = cSoundManager::Instance();
          if (!sounds->IsPlaying(time_ending_sound)) PlaySound(time_ending_sound, true);
        }
        timer_stage = 4;
      }
      break;
    default: break;
  }
}

void GamePanel::AddElapsedTime(float dt) {
  // The clamp returns the limit itself once it is reached, which makes the exact comparison below
  // reliable.
  elapsed = std::clamp(elapsed + dt, 0.0f, time_limit);
  if (elapsed == time_limit) time_up = true;
  const float f = elapsed / time_limit;
  if (f > 0.0f) {
    SetPosition(clock_arrow, ClipRange(clock_arrow) * f);
    SetPosition(clock_shade, ClipRange(clock_shade) * f);
  }
}

// Moves the state towards the target by at most one frame's step and returns the share of the clip
// now shown. The min and max stop it from overshooting: from 9 with a step of 2 and a target of 10
// it lands on 10. A missing state or an empty clip returns 0.
float GamePanel::ApproachAnimation(AnimationState* state, float dt, float target) {
  if (!state) return 0.0f;
  float p = state->time;
  const float step = kFlaskFramesPerSecond * dt;
  if (p < target) p = std::min(p + step, target);
  else if (p > target) p = std::max(p - step, target);
  p = std::max(p, 0.0f);
  state->time = p;
  const float range = ClipRange(state);
  return range > 0.0f ? p / range : 0.0f;
}

// Takes mana away, never below 0, and moves the flask's pictures towards the new level. The result
// is the mana the pictures show, which lags behind the real amount while they move.
float GamePanel::DrainMana(float amount) {
  mana -= amount;
  if (mana < 0.0f) mana = 0.0f;
  // An amount below -10000 also puts the pictures back to frame 0 before they move towards the
  // level.
  if (amount < -10000.0f)
    for (AnimationState* state : {flask, flask_top, bubbles, bubbles_top}) SetPosition(state, 0.0f);
  const float f = mana / mana_capacity;
  const float dt = cTimerManager::Instance()->GetFrameTime();
  float shown = 0.0f;
  // The fullest of the four pictures decides the result: with a capacity of 200 and a largest
  // share of 0.25 the call returns 50.
  for (AnimationState* state : {flask, flask_top, bubbles, bubbles_top})
    if (state) shown = std::max(shown, ApproachAnimation(state, dt, ClipRange(state) * f));
  return mana_capacity * shown;
}

// GameItem::Update calls this once per item, when its path ends. Plain items pass through without
// being counted, which lets a key fly as several items and count once.
void GamePanel::OnChipEvent(const GameItem& item) {
  switch (item.kind) {
    case GameItem::kGoalKey:
      PlaySound(key_sound);
      keys += 1;
      SetKeysText(keys, goal);
      // Keys may go on landing after the goal is met, so the test is not for equality.
      if (keys >= goal) level_complete = true;
      break;
    case GameItem::kCoin:
      PlaySound(coin_sound);
      coins += 1;
      SetWideText(coins_text, IntToWide(coins));
      break;
    default: break;
  }
}

void GamePanel::SetKeysText(int keys_, int goal_) {
  SetText(keys_texts[0], std::to_string(keys_));
  SetText(keys_texts[1], "/");
  SetText(keys_texts[2], std::to_string(goal_));
}

// Drops the hover hint and the score labels; items in flight stay and still count when they land.
void GamePanel::ClearEffects() {
  if (hint_form->visible) hint_form->Close();
  for (FlyBonus* label : score_labels) delete label;
  score_labels.clear();
}

void GamePanel::StopLevelEffects() {
  if (current_popup && current_popup->visible) current_popup->Close();
  cSoundManager::Instance()->Stop(time_ending_sound);
}

bool GamePanel::IsOptionsShown() const { return menu && menu->visible; }

void GamePanel::ShakeScreen() {
  if (logic) logic->ShakeScreen();
}

bool GamePanel::IsLastStage() const { return logic && logic->IsLastStage(); }

void GamePanel::RaiseItemsWindow() { items->MoveToFront(false); }

// ---- scoring and awards ----

void GamePanel::AddScore(int points, const Vec3* source) {
  // The sum is unsigned, so an overflow wraps instead of being undefined. The highest threshold is
  // tested first: going from 400000 to 1100000 in one addition awards grade 2 directly.
  const uint32_t old = static_cast<uint32_t>(score);
  const uint32_t sum = old + static_cast<uint32_t>(points);
  if (old < 2000000u && sum >= 2000000u) AwardTrophy("scores", 3);
  else if (old < 1000000u && sum >= 1000000u) AwardTrophy("scores", 2);
  else if (old < 500000u && sum >= 500000u) AwardTrophy("scores", 1);

  score = static_cast<int>(sum);
  SetWideText(score_text, IntToWide(score));
  // A null source or the exact zero vector adds points without a label; the bonus callers use this
  // because the panel shows their points itself.
  if (source && (source->x != 0.0f || source->y != 0.0f || source->z != 0.0f)) AddScoreLabel(*source, points);
}

void GamePanel::AddScoreLabel(const Vec3& position, int points) {
  // Points scored close to a label that has not begun to rise join the first such label, so nearby
  // scores do not pile up as overlapping texts.
  for (FlyBonus* label : score_labels)
    if (label->phase < FlyBonus::kRising && label->DistanceTo(position) < kLabelMergeDistance) {
      label->Merge(position, points);
      return;
    }
  score_labels.push_back(new FlyBonus(panel_form, &position, points));
}

void GamePanel::AddMana(int, const Vec3*, float amount) {
  // Remembering whether the flask was full makes the bonus a matter of crossing the edge. At a
  // capacity of 100, going from 90 by 30 pays once and leaves 100, with the surplus of 20 lost;
  // another 30 then changes nothing.
  const bool was_full = !(mana < mana_capacity);
  mana += amount;
  if (mana < mana_capacity) return;
  if (was_full) {
    mana = mana_capacity;
    return;
  }
  flask_fills += 1;
  // The second, third and fourth fills of a level give grades 1, 2 and 3; the first gives none.
  if (flask_fills >= 2 && flask_fills <= 4) AwardTrophy("mana", flask_fills - 1);
  if (logic && logic->IsTrophySuspended()) logic->ShowNewTrophy();
  const Vec3 origin;
  AddScore(kFlaskBonus, &origin);
  SetText(FindInTree(panel_form, "mana_bonus_score"), PlusText(kFlaskBonus));
  panel_form->PlayAnimation("mana");
  PlaySound(mana_sound);
  mana = mana_capacity;
}

// A trophy grade only rises: a level not above the stored one returns early, so callers may award
// the same trophy repeatedly. An unknown kind, a missing profile or a trophy list too short for
// the kind is ignored.
void GamePanel::AwardTrophy(const std::string& kind, int level) {
  const int k = TrophyKindIndex(kind);
  Profile* profile = Profile::current;
  if (k < 0 || !profile || k >= static_cast<int>(profile->trophies.size())) return;
  int32_t& slot = profile->trophies[static_cast<size_t>(k)];
  if (slot >= level) return;
  slot = level;
  cConfig::Instance()->SetProperty("trophy", TrophyKey(k, level));
  if (!logic) return;
  // The trophy takes over from the totem tutorial, which ends here: left waiting under the
  // trophy, its hint and its locked board would never be given back.
  EndTotemHint();
  logic->SetState(GameLogicState::NewTrophy);
  // While a combo popup is still on the screen the trophy is parked as suspended, and Update
  // resumes it when the popup is hidden.
  if (current_popup && current_popup->GetFormState() != GameForm::kHidden &&
      (logic->GetState() == GameLogicState::NewTrophy || logic->GetState() == GameLogicState::TrophyResumed))
    logic->SetState(GameLogicState::TrophySuspended);
}

void GamePanel::AddCoins(const Vec3* start, int count, float start_delay, bool sound) {
  if (sound) PlaySound(coin_start_sound);
  if (Profile* profile = Profile::current) {
    // The profile's collected total rises at once, while the panel's own coin counter waits for
    // each coin to land.
    const uint32_t old = static_cast<uint32_t>(profile->coins_collected);
    const uint32_t sum = old + static_cast<uint32_t>(count);
    profile->coins_collected = static_cast<int32_t>(sum);
    // The highest grade reached first, as the score does: one large addition must not
    // stop at bronze and leave silver out of reach.
    if (old < 1500u && sum >= 1500u) AwardTrophy("coins", 3);
    else if (old < 1000u && sum >= 1000u) AwardTrophy("coins", 2);
    else if (old < 500u && sum >= 500u) AwardTrophy("coins", 1);
  }
  // Coins that do not fly have been added to the collected total above, but create no item and so
  // do not raise the counter shown on the panel.
  if (!panel_form->visible || !start || start->x == kNoFlight) return;
  const Vec3 from(start->x, start->y, 0.0f);
  const Vec3 target = WindowPoint(FindInTree(panel_form, "coin"));
  const float speed = GameLogicConfig::Instance()->coin_speed;
  for (int i = 0; i < count; ++i) {
    // Each coin gets its own path and model, because the item deletes both.
    auto* path = new MotionPath(0);
    path->MakeLine(from, Vec3(target.x, target.y, 0.0f));
    ModelInstance* model = CopyOfModel(kCoinModel);
    if (model) {
      model->animation.SetAnimation("rotate");
      model->animation.Play();
    }
    // The coins leave one after another: the third starts 0.1 after the first. The delay is used
    // up and reset by the next item added, so it must be set again before each one.
    items->next_delay = start_delay + 0.05f * static_cast<float>(i);
    items->AddParticleItem(GameItem::kCoin, path, model, kEffectGamePanelCoin, speed, false);
  }
}

// A key flies as three items on equal curves at one speed, so trail, glow and key stay together.
// Without a position nothing is launched, and the key is not counted.
void GamePanel::CollectKey(int colour, const Vec3* position) {
  if (!position) return;
  const GameLogicConfig& config = *GameLogicConfig::Instance();
  const Vec3 target = WindowPoint(crystal_place);
  // The curve's control point lies halfway across at a random height above the start, capped by
  // the configuration. With a cap of 400, a start at 300 and a random 150 it sits at 400 and not
  // at 450.
  const float height = std::min(RandomRange(config.key_y_spread_min, config.key_y_spread_max) + position->y,
                                config.key_y_max);
  const Vec3 from(position->x, position->y, 0.0f);
  const Vec3 control((position->x + target.x) * 0.5f, height, 0.0f);
  const Vec3 to(target.x, target.y, 0.0f);
  // Builds a new path on each call, since each of the three items owns and deletes its own.
  auto curve = [&] {
    auto* path = new MotionPath(0);
    path->MakeQuadraticBezier(from, control, to, kKeyPathSamples);
    return path;
  };
  const float speed = config.key_speed;

  items->AddParticleItem(GameItem::kPlain, curve(), nullptr, kEffectGamePanelKey, speed, false);

  ModelInstance* glow = CopyOfModel(kKeyGlowModel);
  const std::vector<Color>& colours = config.key_colors;
  // A colour outside the configured list leaves the glow in its model's own colour.
  if (glow && colour >= 0 && colour < static_cast<int>(colours.size()))
    glow->colour = colours[static_cast<size_t>(colour)];
  // The glow counts as the goal key, with or without its picture.
  items->AddModelItem(GameItem::kGoalKey, curve(), glow, speed, false);

  ModelInstance* key = CopyOfModel(kKeyModel);
  if (key) key->texture_animation.phases[0] = static_cast<float>(colour);
  items->AddModelItem(GameItem::kPlain, curve(), key, speed, false);
}

// The popup and the trophy have separate scales. Chains up to 5 are good, 6 and 7 excellent, 8 and
// more perfect, while trophies start at 5, 10 and 15: a chain of 7 shows the excellent popup and
// earns a grade 1 trophy.
void GamePanel::ShowCombo(int chain) {
  const char* grade = "good_combo";
  int index = 0;
  if (chain > 7) {
    grade = "perfect_combo";
    index = 2;
  } else if (chain > 5) {
    grade = "excellent_combo";
    index = 1;
  }

  int trophy = 0;
  if (chain >= 15) trophy = 3;
  else if (chain >= 10) trophy = 2;
  else if (chain >= 5) trophy = 1;
  if (trophy > 0) {
    // The current popup is still the one of an earlier combo here, so AwardTrophy cannot tell that
    // a new one is about to open. The state is therefore set to suspended explicitly, and Update
    // resumes it after this popup closes.
    AwardTrophy("combo", trophy);
    if (logic) logic->SetState(GameLogicState::TrophySuspended);
  }

  PlaySound(combo_sounds[index]);

  current_popup = combo_popups[index];
  std::string title;
  // Without a live GUI system or its text manager the title stays empty and the popup shows the
  // chain's number alone.
  if (GUISystem* gui = GUISystem::Live())
    if (gui->text_manager) title = ToUtf8(gui->text_manager->GetText(grade));
  SetText(current_popup->FindChild("combo"), title + std::to_string(chain));
  // The points the cascade really added: 200 for each step from the third on.
  SetText(current_popup->FindChild("combo_score"), PlusText(std::max(chain - 2, 0) * kComboStepPoints));
  current_popup->Open();
  current_popup->Update();
}

void GamePanel::AddSandBonus() {
  const Vec3 origin;
  AddScore(kSandBonus, &origin);
  SetText(FindInTree(panel_form, "sand_bonus_score"), PlusText(kSandBonus));
  panel_form->PlayAnimation("sand");
}

// ---- totem buttons, hover hints and the in-game menu ----

int GamePanel::TotemLevel(int type) { return OwnedTotem(Profile::current, type); }

void GamePanel::UpdateTotems() {
  // While inactive the flask's pictures stand still too, because the DrainMana call at the end is
  // skipped.
  if (!active) return;
  Profile* profile = Profile::current;
  const int buttons = static_cast<int>(totem_buttons.size());
  // A flask without capacity charges nothing; the share is also kept off NaN and beyond
  // the buttons before it becomes a slot count.
  int n = 0;
  if (mana_capacity > 0.0f) {
    // With 5 buttons, a capacity of 100 and 45 mana the share is 2.25, which makes 2 charged
    // slots.
    const float share = static_cast<float>(buttons) * mana / mana_capacity;
    if (share >= 0.0f) n = share >= static_cast<float>(buttons) ? buttons : static_cast<int>(share);
  }
  // The windows are touched only when the number of charged slots changes, so a ready effect or a
  // coin reward is not repeated every frame.
  if (n != charged_slots) {
    const int coins_level = OwnedBoost(profile, kBoostCoins);
    // Counts the charged slots that hold a totem, which picks the ready sound: the first such
    // totem uses sound 0, the next sound 1.
    int k = 0;
    for (int i = 0; i < n; ++i) {
      GUIWindow* button = totem_buttons[static_cast<size_t>(i)];
      GUIWindow* frame = totem_frames[static_cast<size_t>(i)];
      GUIWindow* mark = coin_marks[static_cast<size_t>(i)];
      // A hidden frame means no totem was chosen for this slot; the charge has passed it, so its
      // coin mark goes out.
      if (!frame || !frame->visible) {
        if (mark) mark->SetVisible(false);
        continue;
      }
      // Only a button that was still hidden is announced; those charged earlier keep quiet when a
      // further slot fills.
      if (button && !button->visible) {
        const bool hint_seen = profile && profile->hint_bits.size() > 25 && profile->hint_bits[25];
        // The first charged totem starts the tutorial unless hint 25 has been seen. The hint
        // points 40 units left of the button, and the board stays locked until OnTotemButton or
        // EndTotemHint unlocks it.
        if (logic && profile && !hint_seen) {
          const Vec3 at = WindowPoint(button);
          const Vec3 left(at.x - 40.0f, at.y, 0.0f);
          logic->ShowHint(25, false, &left);
          logic->SetState(GameLogicState::TotemHint);
          Selector::Instance()->input_enabled = false;
        }
        auto* effect = new GUIParticleEffect(button, ParticlesHandle("particle systems\\totem_active"), 0.0f);
        effect->SetPosition(WindowPoint(button));
        totem_effects.push_back(effect);
        // A damaged profile may list more totems than there are ready sounds.
        PlaySound(totem_ready_sounds[std::min(k, 2)]);
        button->SetVisible(true);
      }
      ++k;
    }
    for (int i = n; i < buttons; ++i) {
      if (GUIWindow* button = totem_buttons[static_cast<size_t>(i)]) button->SetVisible(false);
      if (GUIWindow* mark = coin_marks[static_cast<size_t>(i)]) mark->SetVisible(coins_level >= 2);
    }
    // The loop above may have turned on the coin marks of uncharged slots that hold a chosen
    // totem, so those are hidden again here.
    if (profile)
      for (int32_t type : profile->chosen_totems) {
        auto found = std::find(button_types.begin(), button_types.end(), type);
        if (found == button_types.end()) {
          LOG_ERROR("Chosen totem type %d has no button; it is skipped", static_cast<int>(type));
          continue;
        }
        const size_t j = static_cast<size_t>(found - button_types.begin());
        if (coin_marks[j]) coin_marks[j]->SetVisible(false);
        if (totem_frames[j]) totem_frames[j]->SetVisible(true);
        totem_owned = true;
      }
    GUIWindow* last = n > 0 ? totem_buttons[static_cast<size_t>(n - 1)] : nullptr;
    // A newly reached slot without a visible button holds no totem and pays coins instead. Only
    // the last slot reached is looked at, even if the charge jumped by several.
    if (n > charged_slots && last && !last->visible) {
      // Boost levels 2 to 4 pay 1 to 3 coins per slot number: at level 3, reaching slot 4 gives 2
      // * 4 = 8 coins.
      const int factor = coins_level >= 2 && coins_level <= 4 ? coins_level - 1 : 0;
      if (factor > 0) {
        const Vec3 at = WindowPoint(last);
        AddCoins(&at, factor * n, 0.0f, true);
      }
    }
    charged_slots = n;
  }
  // Takes nothing away; the call keeps the flask's pictures moving towards the current mana.
  DrainMana(0.0f);
}

void GamePanel::EndTotemHint() {
  // The check relies on the tutorial state still being set, so this has to run before the logic is
  // switched to another state, as AwardTrophy does.
  if (!logic || logic->GetState() != GameLogicState::TotemHint) return;
  logic->HideHints();
  Selector::Instance()->tutorial_target = nullptr;
  Selector::Instance()->input_enabled = true;
}

void GamePanel::OnTotemButton(GUIWindow* button) {
  // The tutorial has two steps, told apart by hint bit 27: the first click on a totem replaces the
  // button's hint with one on the board, and later clicks are refused.
  if (logic && logic->GetState() == GameLogicState::TotemHint) {
    Profile* profile = Profile::current;
    const bool second_shown = profile && profile->hint_bits.size() > 27 && profile->hint_bits[27];
    if (second_shown) {
      // During the tutorial's second step the selection cannot change.
      if (button) button->SetProperty("checked", "true");
      return;
    }
    logic->HideHints();
    Selector* selector = Selector::Instance();
    // The spell's target the tutorial points at: a chip that is not a key chip. Without
    // one the tutorial ends here and the totem is selected as usual.
    Chip* chip = ChipManager::Instance()->FindChip(kAttrKey, 1, false);
    Cell* cell = chip ? chip->cell : nullptr;
    if (cell) {
      const Vec2 at = cell->Position();
      const Vec3 target(at.x, at.y, 0.0f);
      logic->ShowHint(27, false, &target);
      selector->tutorial_target = cell;
      logic->SetState(GameLogicState::TotemHint);
    }
    // The board was locked when the first hint appeared. It is unlocked with or without a target
    // cell, since the player has to be able to go on.
    selector->input_enabled = true;
  }
  selected_totem_type = -1;
  // The buttons work as a group in which one at most stays checked.
  for (GUIWindow* other : totem_buttons)
    if (other && other != button) other->SetProperty("checked", "false");
  // The selection follows the button's checked property. An unchecked button, or one without the
  // property, leaves the type at -1; a checked button 1 selects type 3.
  const std::string* checked = button ? button->GetProperty("checked") : nullptr;
  if (checked && *checked == "true") {
    selected_totem_button = button;
    auto found = std::find(totem_buttons.begin(), totem_buttons.end(), button);
    if (found != totem_buttons.end())
      selected_totem_type = button_types[static_cast<size_t>(found - totem_buttons.begin())];
  }
}

void GamePanel::UncheckTotems() {
  // Mana is spent only if a totem was selected; with none selected the call clears the checks and
  // leaves the flask as it is.
  if (selected_totem_type != -1) mana = 0.0f;
  selected_totem_type = -1;
  for (GUIWindow* button : totem_buttons)
    if (button) button->SetProperty("checked", "false");
}

void GamePanel::UncheckSelectedTotem() {
  if (!selected_totem_button) return;
  // Clearing the check and running the click handler drops the selection without spending mana,
  // unlike UncheckTotems. During the tutorial's second step the handler checks the button again.
  selected_totem_button->SetProperty("checked", "false");
  OnTotemButton(selected_totem_button);
  selected_totem_button = nullptr;
}

void GamePanel::BindHintCallback(GUIWindow* window, const char* text_id) {
  HintBinding binding;
  binding.callback = DelegateHolder<sHintCallback&>(
      new cMemberDelegate<GamePanel, sHintCallback&>(this, &GamePanel::OnIconHint));
  binding.text_id = text_id;
  hover_hints.Register(window, binding);
}

// All icons share one hint form: the text is switched to the hovered icon's id and the form is
// handed back through the callback.
void GamePanel::OnIconHint(sHintCallback& callback) {
  callback.window = hint_form;
  if (GUIWindow* text = hint_form->FindChild("icons_popup_text")) text->SetProperty("text_id", callback.id);
  hint_form->MoveToFront(false);
}

// The window argument is unused, which lets Update call this with null for the Escape key.
void GamePanel::OnMenuButton(GUIWindow*) {
  menu->MoveToFront(false);
  menu->Open();
}

void GamePanel::OnBackToGame(GUIWindow*) { menu->Close(); }

void GamePanel::OnHelpButton(GUIWindow*) {
  help_window->MoveToFront(false);
  help_window->Open();
}

// The check box's state is stored first, and then the renderer checks its mode and resets. A
// missing box or property counts as windowed.
void GamePanel::OnFullScreen(GUIWindow*) {
  GUIWindow* box = menu->FindChild("full_screen");
  const std::string* checked = box ? box->GetProperty("checked") : nullptr;
  cConfig::Instance()->SetProperty("video_fullscreen", checked ? *checked : std::string("false"));
  if (RenderSystem* render = Renderer()) {
    render->CheckMode();
    render->Reset(3);
  }
}

// The popup, the looping sound and the menu are all ended before the logic is told to leave the
// level.
void GamePanel::OnExitToMenu(GUIWindow*) {
  if (current_popup && current_popup->visible) current_popup->Close();
  cSoundManager::Instance()->Stop(time_ending_sound);
  menu->MoveToFront(true);
  menu->Close();
  if (logic) logic->SetState(GameLogicState::ExitToMenu);
}

// ---- the flying items ----
// The items window's code lives with the panel's: the items follow the board's paths and
// trail the board's particle effects, which the panel, as the level's hub, reaches.

GameItem::~GameItem() {
  // The item owns all three, so no path, model or trail may be shared between items.
  delete path;
  delete model;
  delete trail;
}

// An item without a path counts as having ended, so it arrives on its first update after the
// delay.
bool GameItem::PathEnded() const { return !path || path->Finished(); }

void GameItem::Update(float dt) {
  // During the delay the item waits at the start of its path, with model and trail standing still.
  // The time by which a frame overshoots the delay is not subtracted: the first moving frame
  // advances by its full length.
  delay -= dt;
  if (delay > 0.0f) {
    if (path) path->Advance(0.0f);
    return;
  }
  if (model) model->Update();
  if (trail) trail->Update();
  if (path) path->Advance(speed * dt);

  // The flag is set before the panel is told, so each item reports its arrival once, however long
  // its trail lingers.
  if (PathEnded() && !arrived) {
    arrived = true;
    GamePanel::Instance()->OnChipEvent(*this);
  }
  if (trail) {
    if (path) trail->emitter_position = path->Position();
    // At the path's end the trail stops looping and is deleted when its last particle is gone, so
    // it dies out at the target.
    if (PathEnded()) trail->looping = false;
    if (!trail->emitting && trail->live_count == 0) {
      delete trail;
      trail = nullptr;
    }
  }
  // An item is finished when its path has ended and its trail is gone. Items marked to stay are
  // kept until Clear.
  if (!stay && PathEnded() && !trail) finished = true;
}

void GameItem::Render() {
  if (!IsDrawn()) return;
  RenderSystem* renderer = Renderer();
  if (model && path) {
    Matrix4 m;
    m.Translation(path->Position());
    if (renderer) renderer->SetWorld(&m);
    model->Render();
  }
  if (trail) {
    // The trail's emitter already carries the path position, so the world matrix is set to
    // identity; the model's matrix would shift it a second time.
    if (renderer) renderer->SetWorld(&Matrix4::identity);
    trail->Render();
  }
}

GameItems::GameItems(GUIWindow* parent) : GUIWindow("items", parent) {}

GameItems::~GameItems() { Clear(); }

// The new item takes ownership of path and model and is kept in the list; the returned pointer is
// valid until Update or Clear deletes the item.
GameItem* GameItems::AddModelItem(int kind, MotionPath* path, ModelInstance* model, float speed, bool stay) {
  auto* item = new GameItem();
  item->kind = kind;
  item->path = path;
  item->model = model;
  item->speed = speed;
  item->stay = stay;
  // The pending delay applies to this one item and is then reset, so items added later start at
  // once unless it is set again.
  item->delay = next_delay;
  next_delay = 0.0f;
  // A delayed item does not update its model, so the model is prepared once here before it can be
  // drawn.
  if (model) model->Update();
  items.push_back(item);
  return item;
}

GameItem* GameItems::AddParticleItem(int kind, MotionPath* path, ModelInstance* model, int effect, float speed,
                                     bool stay) {
  GameItem* item = AddModelItem(kind, path, model, speed, stay);
  // The trail is a private copy of the shared effect. If the effect is not found the item still
  // flies and still counts, just without a trail.
  if (ParticleSystem* source = ParticleManager::Instance()->GetSystem(effect)) {
    item->trail = new ParticleSystem(*source);
    item->trail->looping = true;
    item->trail->emitting = true;
    // While the item waits its emitter is not moved, so it is placed at the start of the path now.
    if (path && !path->Points().empty()) item->trail->emitter_position = path->Points().front();
  }
  return item;
}

// Items still in flight are dropped without arriving, so their keys and coins are not counted.
void GameItems::Clear() {
  for (GameItem* item : items) delete item;
  items.clear();
  next_delay = 0.0f;
}

bool GameItems::Update() {
  const float dt = cTimerManager::Instance()->GetFrameTime();
  // An arrival can start a level's end, but never adds or removes items: the list stays
  // as it is while it is walked.
  for (size_t i = 0; i < items.size(); ++i) items[i]->Update(dt);
  // Finished items are deleted after the walk, and the others move forward in their old order,
  // which is also the drawing order.
  size_t kept = 0;
  for (GameItem* item : items) {
    if (item->finished) delete item;
    else items[kept++] = item;
  }
  items.resize(kept);
  return GUIWindow::Update();
}

// The items are drawn after the window's own content, and only if the base class returns true; the
// result is true either way.
bool GameItems::Render() {
  if (GUIWindow::Render())
    for (GameItem* item : items) item->Render();
  return true;
}
