/*
 * Runs the campaign as a state machine. SetState leaves the old state, records the new one through
 * Become and runs its entry action, which may call SetState again; Update polls the current state
 * and moves on when the form, fade or dialogue it waits for is done. Become alone changes the
 * state without those actions, which is how an interrupted state is taken up again. saved_state
 * holds where to go after an interruption or a level's end, and second_saved_state keeps the value
 * beneath it while a minigame runs. current_location and current_stage point into the
 * configuration's vectors and are compared by address.
 */
#include "game/play/flow/game_logic.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/render/model_instance.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/game_form.h"
#include "game/framework/help_records.h"
#include "game/framework/profile.h"
#include "game/play/campaign/minigames/mg_common.h"
#include "game/play/campaign/minigames/minigames.h"
#include "game/play/campaign/shop/zantoro_shop.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/comics_form.h"
#include "game/play/flow/complete_screen.h"
#include "game/play/flow/dialog_screen.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"

namespace {

// True in the poll where the entry turns nonzero or changes from one nonzero value to another; a
// held, unchanged value does not repeat. The input system must exist here, while its tables may be
// null.
bool WentDown(int slot, int index) {
  const KeyStateTable& t = InputSystem::Instance()->GetTable(slot);
  return t.current && t.previous && t.current[index] && t.current[index] != t.previous[index];
}

// Some key, or the left button, went down since the previous poll.
bool Pressed() { return WentDown(InputSystem::kKeySummary, 255) || WentDown(InputSystem::kMouse, 0); }

GUIWindow* Child(GUIWindow* form, const char* name) { return form ? form->FindChild(name) : nullptr; }

void Show(GUIWindow* form, const char* name, bool on) {
  if (GUIWindow* w = Child(form, name)) w->SetVisible(on);
}

// Replaces the form's matrix instead of adding to it, so callers pass absolute positions and
// calling twice with the same point changes nothing.
void PlaceAt(GUIWindow* form, const Vec3& at) {
  Matrix4 m;
  m.Translation(at);
  form->SetWorldMatrix(m);
}

void PlayMapMusic() {
  if (cSoundSystem* sound = cSoundSystem::Instance()) sound->PlayMusic(SoundHandle(GameLogic::kMapMusic));
}

void SetCursorNamed(const char* name) {
  if (GUICursor* cursor = GUISystem::Instance()->cursor) cursor->SetCursor(name);
}

// Writes six decimals, so 12.5 becomes "12.500000". The longest float takes 47 characters in this
// form and fits the buffer.
std::string FloatText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

std::string PropertyOf(GUIWindow* window, const char* property) {
  const std::string* value = window ? window->GetProperty(property) : nullptr;
  return value ? *value : std::string();
}

// Looks up without inserting, so asking does not grow the profile's maps. A stored false counts as
// not seen, which the developer's minigame keys rely on.
bool Holds(const std::map<std::string, bool>& seen, const std::string& key) {
  auto found = seen.find(key);
  return found != seen.end() && found->second;
}

const std::vector<LocationInfo>& Locations() { return GameLogicConfig::Instance()->locations; }

}  // namespace

// The page is updated once and closed, ready for UpdateComicsQueue to open later. The caller owns
// it: it goes into comics_queue, then into overlay, and is deleted from whichever holds it. Only
// the credits page passes false as the last argument.
ComicsForm* MakeComicsForm(const std::string& form_name, int flag) {
  auto* page = new ComicsForm(form_name, flag, nullptr, form_name != GameLogic::kCreditsPage);
  page->Update();
  page->Close();
  return page;
}

GameLogic::GameLogic(const GameStateTarget& owner_, GameState* return_state_)
    : GameState(owner_), return_state(return_state_), photo_sound("audio\\game\\stage_photo_appear") {
  // The chips are released before the cells they sit in.
  MoveSingletonBefore(CellManager::Instance(), ChipManager::Instance());
}

GameLogic::~GameLogic() = default;

// The order matters, since the allowed stage depends on the location already corrected. With 7
// locations reached_location may be 0-7 and current_location 0-6; a reached value of 7 has its
// stage checked against location 6, the last that exists.
void GameLogic::ClampProfile() {
  Profile* profile = Profile::current;
  if (!profile) return;
  const int locations = static_cast<int>(Locations().size());
  // The reached location may equal the count: every location is done.
  if (profile->reached_location < 0 || profile->reached_location > locations) {
    LOG_WARNING("Profile: reached location %d is outside 0-%d; clamped", profile->reached_location, locations);
    profile->reached_location = std::clamp(profile->reached_location, 0, locations);
  }
  // Keeps the upper bound at 0 when no location is configured, because std::clamp needs a low
  // bound that is not above the high one.
  const int last = std::max(locations - 1, 0);
  if (profile->current_location < 0 || profile->current_location > last) {
    LOG_WARNING("Profile: current location %d is outside 0-%d; clamped", profile->current_location, last);
    profile->current_location = std::clamp(profile->current_location, 0, last);
  }
  const int reached = std::min(profile->reached_location, last);
  const int stages = locations > 0 ? static_cast<int>(Locations()[static_cast<size_t>(reached)].stages.size()) : 0;
  const int last_stage = std::max(stages - 1, 0);
  if (profile->reached_stage < 0 || profile->reached_stage > last_stage) {
    LOG_WARNING("Profile: reached stage %d is outside 0-%d; clamped", profile->reached_stage, last_stage);
    profile->reached_stage = std::clamp(profile->reached_stage, 0, last_stage);
  }
}

// Resumes the campaign in one of three ways: on the map when the location's introduction has been
// seen or all is finished, with the location's comics when it has not, or as a fresh arrival at
// the reached location when a minigame is still due. While entering is set, EnterStageMap leaves
// the music alone and the end of this method starts it.
void GameLogic::Enter() {
  Profile* profile = Profile::current;
  entering = true;
  // SetLocation keeps the stage when the location is unchanged, so the pointer is emptied to make
  // it choose the stage again from the current profile.
  current_location = nullptr;
  current_stage = nullptr;
  // Cleared here rather than at the end, so that a resumed campaign with a due minigame
  // keeps the arrival animation set below for its first stage dialogue.
  map_animation.clear();
  ClampProfile();
  if (!level_screen) level_screen = new GameScreen(this);
  if (!stage_screen) stage_screen = new StageScreen(this);
  if (!dialog_screen) dialog_screen = new DialogScreen(stage_screen);
  if (!shop) shop = new ZantoroShop(this);
  delete overlay;
  overlay = nullptr;

  const int reached = profile ? profile->reached_location : 0;
  SetLocation(profile && profile->intro_shown ? profile->current_location : reached);
  open_newest_location = false;
  const bool finished = reached == static_cast<int>(Locations().size());
  if (!finished && profile && reached > 0 && IsMinigameDue(current_location)) {
    // Replays the arrival: clearing intro_shown brings the comics back, and their state starts the
    // due minigame. With reached 3 the map first stands at "stage_2" and later plays
    // "stage_2_play".
    open_newest_location = true;
    SetLocation(reached);
    profile->intro_shown = false;
    map_animation = "stage_" + std::to_string(reached - 1) + "_play";
    stage_screen->SetProperty("medal_grant", "*");
    stage_screen->m_arrival_pending = true;
  }
  // Without locations the index is -1, which is stored as 0. In a finished campaign SetLocation
  // has settled on the last location, so that index is stored.
  if (profile) profile->current_location = std::max(GetLocationIndex(), 0);
  if (!finished && profile && !profile->intro_shown && current_location) {
    // Set before the comics start, because this is where the queue goes after its last page. The
    // map state comes first so that the map is open, and LeaveState keeps it open under the
    // comics.
    saved_state = GameLogicState::StageDialog;
    SetState(GameLogicState::StageMap);
    ShowComics(current_location->start);
  } else {
    SetState(GameLogicState::Start);
  }
  if (state == GameLogicState::StageMap || open_newest_location) PlayMapMusic();
  level_played = false;
  entering = false;
}

void GameLogic::Leave() {
  if (stage_screen && stage_screen->visible) stage_screen->Close();
  if (shop && shop->visible) shop->Close();
  if (GamePanel::instance) GamePanel::instance->Hide();
  delete overlay;
  overlay = nullptr;
  // Pages still waiting belong to the queue; the one on display has already moved to overlay, so
  // no page is deleted twice.
  for (ComicsForm* page : comics_queue) delete page;
  comics_queue.clear();
}

// An index past the end means the last location, and a negative one is refused. Choosing the
// current location again leaves the stage as it is. The result tells whether a stage is selected
// afterwards.
bool GameLogic::SetLocation(int index) {
  const auto& locations = Locations();
  if (locations.empty() || index < 0) return false;
  const auto& location = locations[std::min(static_cast<size_t>(index), locations.size() - 1)];
  if (&location == current_location) return current_stage != nullptr;
  current_location = &location;
  current_stage = nullptr;
  Profile* profile = Profile::current;
  // An earlier location starts at its first stage; the reached one at the stage reached.
  const bool earlier = !profile || profile->current_location < profile->reached_location;
  return SetStage(earlier ? 0 : profile->reached_stage);
}

// With 5 stages, index 9 selects stage 4. On failure the previous stage stays selected. The
// pointer refers to the configuration's own element, which GetStageIndex and IsLastStage need for
// their address comparisons.
bool GameLogic::SetStage(int index) {
  if (!current_location || current_location->stages.empty() || index < 0) return false;
  const auto& stages = current_location->stages;
  current_stage = &stages[std::min(static_cast<size_t>(index), stages.size() - 1)];
  return true;
}

bool GameLogic::PlayStage(int location, int stage) {
  if (!SetLocation(location) || !SetStage(stage)) return false;
  SetState(GameLogicState::Level);
  // Entering Level falls back to the map when the stage cannot be loaded, so success is read from
  // the state actually reached.
  return state == GameLogicState::Level;
}

void GameLogic::EnableStageGoods() {
  auto* screen = static_cast<ZantoroShop*>(shop);
  if (!screen || !current_stage) return;
  for (const std::string& grant : current_stage->enable_goods) screen->GrantGoodsByName(grant);
}

// The stage's goods are granted after opening and before the final question, so goods that this
// stage has just enabled count as something on offer. EnterShop skips the shop when the answer is
// false.
bool GameLogic::OpenShop() {
  if (!shop) shop = new ZantoroShop(this);
  auto* screen = static_cast<ZantoroShop*>(shop);
  // The shop opens under the map, which fades out over it.
  MoveToLast(shop);
  if (stage_screen) MoveToLast(stage_screen);
  screen->Open();
  EnableStageGoods();
  return screen->HasAnything();
}

GameForm* GameLogic::CreateMinigame(const std::string& name) {
  // The leading :: picks the free function; without it this method would call itself.
  GameForm* minigame = ::CreateMinigame(name, this);
  if (!minigame) LOG_ERROR("Minigame \"%s\": there is no minigame of that name", name.c_str());
  return minigame;
}

// A name that IsMinigameName does not know is never due, so a wrong entry in the configuration
// cannot hold the campaign up. Without a profile nothing counts as done.
bool GameLogic::IsMinigameDue(const LocationInfo* location) const {
  if (!location || location->minigame.empty()) return false;
  Profile* profile = Profile::current;
  if (profile && Holds(profile->minigames_done, location->minigame)) return false;
  return IsMinigameName(location->minigame);
}

// The caller sets saved_state first, as the state to follow the last page. Entering ComicsQueue
// may start a due minigame at once; the pages are queued all the same and wait until the minigame
// returns here. An empty list simply passes through to saved_state at the next poll of that state.
void GameLogic::ShowComics(const std::vector<std::string>& pages) {
  SetState(GameLogicState::ComicsQueue);
  SetCursorNamed("clock");
  for (const std::string& name : pages) comics_queue.push_back(MakeComicsForm(name, 0));
  // From the back of the queue to the front, so that the first page ends on top.
  for (auto page = comics_queue.rbegin(); page != comics_queue.rend(); ++page) MoveToLast(*page);
  SetCursorNamed("cursor");
}

void GameLogic::StartMinigame(const std::string& name) {
  if (name.empty()) return;
  Profile* profile = Profile::current;
  if (profile && Holds(profile->minigames_done, name)) return;
  GameForm* minigame = CreateMinigame(name);
  if (!minigame) return;
  // The old overlay goes only after the new form exists, so a minigame that cannot be made leaves
  // everything as it was.
  delete overlay;
  overlay = minigame;
  // Stacks two return states. Started from the comics of a new location, saved_state is
  // StageDialog and state is ComicsQueue; afterwards second_saved_state is StageDialog and
  // saved_state is ComicsQueue. DialogReturn undoes this in reverse.
  second_saved_state = saved_state;
  saved_state = state;
  if (stage_screen && !stage_screen->visible) {
    stage_screen->m_arrival_pending = true;
    stage_screen->Open();
  }
  if (dialog_screen) {
    // A form named "minigame_2" is introduced by "dialog_b_minigame_2" here and followed by
    // "dialog_minigame_2" in UpdateMinigame.
    dialog_screen->SetProperty("dialog_id", "dialog_b_" + minigame->name);
    dialog_screen->Open();
    MoveToLast(dialog_screen);
  }
  // Become and not SetState: leaving StageMap for this state through LeaveState would close the
  // map that stands behind the minigame.
  Become(GameLogicState::MinigameIntro);
}

// The form is made on first use. A call that asks for what is already shown does nothing, so a
// fade in progress is not started afresh. Update waits for the fade's kWorking state before it
// swaps the screens behind it.
void GameLogic::ShowFade(bool show) {
  if (!fade) {
    fade = new GameForm("fade", nullptr);
    fade->LoadLayout(FormHandle("gui\\windows\\fade"));
  }
  if (fade->visible == show) return;
  if (show) fade->Open();
  else fade->Close();
  MoveToLast(fade);
}

bool GameLogic::IsDialogShown() const { return dialog_screen && dialog_screen->visible; }
bool GameLogic::IsFadeShown() const { return fade && fade->visible; }

// Asking for the current state does nothing, except that a further trophy is shown; saved_state is
// then left alone and still names the state before the first trophy. Because EnterState can change
// state again, callers must not assume that new_state is current on return: Start, for one, ends
// as StageMap.
void GameLogic::SetState(int new_state) {
  if (new_state == state) {
    if (new_state == GameLogicState::NewTrophy && stage_screen) stage_screen->ShowNewTrophy();
    return;
  }
  LeaveState(state, new_state);
  const int old = state;
  Become(new_state);
  Profile* profile = Profile::current;
  // Worked out before the entry action because LevelWon reads it. Once all locations are done,
  // reached_location equals their count, which no index matches, so every level is then a replay.
  replaying = profile && GetLocationIndex() != profile->reached_location;
  EnterState(old, new_state);
}

// Needed wherever a state is resumed and not begun anew. Going back to Level through SetState, for
// example, would load the stage again.
void GameLogic::Become(int new_state) {
  state = new_state;
  if (trail) trail->push_back(new_state);
}

void GameLogic::LeaveState(int old, int new_state) {
  switch (old) {
    case GameLogicState::StageMap:
    case GameLogicState::StageMapIntro:
      switch (new_state) {
        // These states show something over the map or go on using it, so it stays open; a move to
        // any other state closes it.
        case GameLogicState::ComicsQueue:
        case GameLogicState::StageMap:
        case GameLogicState::StageDialog:
        case GameLogicState::StageMapIntro:
        case GameLogicState::HintShown: break;
        default:
          if (stage_screen && stage_screen->visible) stage_screen->Close();
      }
      break;
    case GameLogicState::Shop:
      if (new_state != GameLogicState::HintShown && shop && shop->visible) shop->Close();
      break;
    case GameLogicState::StageDialog:
      if (dialog_screen && dialog_screen->visible) dialog_screen->Close();
      break;
    case GameLogicState::Level:
    // Remembered for ExitToMenu, which adds a top score record only if a level or its results were
    // left since Enter.
    case GameLogicState::Results: level_played = true; break;
    default: break;
  }
}

void GameLogic::EnterState(int old, int new_state) {
  Profile* profile = Profile::current;
  switch (new_state) {
    case GameLogicState::Start: SetState(GameLogicState::StageMap); break;
    case GameLogicState::ComicsQueue:
      // After the final comics the campaign ends, so no minigame may start then. Otherwise
      // StartMinigame changes the state right here, inside SetState, before ShowComics has queued
      // its pages.
      if (current_location && saved_state != GameLogicState::ExitToMenu && !current_location->minigame.empty() &&
          IsMinigameDue(current_location))
        StartMinigame(current_location->minigame);
      break;
    case GameLogicState::StageMap:
    case GameLogicState::StageMapIntro: EnterStageMap(); break;
    case GameLogicState::Shop: EnterShop(); break;
    case GameLogicState::StageDialog: EnterStageDialog(); break;
    case GameLogicState::ExitToMenu:
      // A level left through its menu goes at once; the menu returns after the fade.
      HideHints();
      if (level_screen && level_screen->visible) level_screen->Close();
      if (GamePanel::instance) GamePanel::instance->Hide();
      // The players' files are written before the menu returns.
      if (level_played && profile) {
        if (ZantoroTopScore* table = ZantoroTopScore::current) table->AddRecord(profile->name, profile->total_score);
      }
      if (ProfileManager::instance) ProfileManager::instance->SaveAll();
      // LeaveState may have just closed the map. Setting it back to kWorking keeps it on screen
      // until the fade covers it; Update then hides it.
      if (stage_screen && stage_screen->visible) stage_screen->SetFormState(GameForm::kWorking);
      ShowFade(true);
      break;
    case GameLogicState::ReturnToMenu:
      HideHints();
      if (level_screen && level_screen->visible) level_screen->Close();
      if (return_state) owner.SwitchTo(return_state);
      break;
    case GameLogicState::Level: {
      HideHints();
      if (!level_screen) level_screen = new GameScreen(this);
      // A level that cannot be loaded is not played: back to the stage map.
      if (!current_stage || !level_screen->LoadStage(*current_stage)) {
        SetState(GameLogicState::StageMap);
        break;
      }
      level_screen->Open();
      level_screen->Update();
      GamePanel* panel = GamePanel::Instance();
      panel->logic = this;
      panel->Start();
      break;
    }
    case GameLogicState::LevelWon: LevelWon(); break;
    case GameLogicState::LevelOutro:
      // Behind the trophy room the level waits; the polling closes it once the room goes.
      outro_pending = IsTrophyScreenShown();
      if (!outro_pending) {
        if (level_screen) level_screen->SetPhase(LevelPhase::Closing);
        ChipManager::Instance()->Clear();
      }
      break;
    case GameLogicState::Results: EnterResults(); break;
    case GameLogicState::LevelFailed:
      HideHints();
      if (level_screen) level_screen->SetPhase(LevelPhase::ClearOut);
      break;
    case GameLogicState::LeaveLevel:
      PlayMapMusic();
      ShowFade(true);
      break;
    case GameLogicState::ComputeResults: ComputeResults(old); break;
    case GameLogicState::FinalStage:
      // The ending is a chain through saved_state: this state turns into FinalDialog at once, the
      // end of the dialogue leads to FinalComics, and that in turn names ExitToMenu as the state
      // after its pages.
      saved_state = GameLogicState::FinalComics;
      Become(GameLogicState::FinalDialog);
      HideHints();
      if (stage_screen && !stage_screen->visible) {
        stage_screen->PlayAnimation("stage_" + std::to_string(GetLocationIndex()));
        stage_screen->Open();
      }
      if (dialog_screen) {
        dialog_screen->SetProperty("dialog_id", "dialog_66");
        dialog_screen->Open();
        MoveToLast(dialog_screen);
      }
      break;
    case GameLogicState::FinalComics:
      saved_state = GameLogicState::ExitToMenu;
      ShowComics({"gui\\comics\\comics_7\\comics_7_0", "gui\\comics\\comics_7\\comics_7_1", kCreditsPage});
      break;
    case GameLogicState::NewTrophy:
      if (stage_screen) stage_screen->ShowNewTrophy();
      saved_state = old;
      break;
    case GameLogicState::TrophySuspended:
      // Either condition implies that stage_screen exists, so the pointer needs no test of its
      // own. With nothing to suspend, the previous state is simply put back.
      if (IsTrophyScreenShown() || IsTrophySuspended()) stage_screen->SuspendTrophyScreen();
      else Become(old);
      break;
    case GameLogicState::TrophyResumed:
      if (stage_screen) stage_screen->ResumeTrophyScreen();
      break;
    case GameLogicState::FadeToLevel: ShowFade(true); break;
    case GameLogicState::HintShown:
    case GameLogicState::ShopHint:
      // A hint that follows another keeps the state that the first one interrupted. Saving
      // HintShown itself would make the return lead back into a hint that is gone.
      if (old != GameLogicState::HintShown) saved_state = old;
      break;
    case GameLogicState::TotemHint:
      // The totem tutorial follows the hint it shows (HintShown) and keeps the state that
      // hint interrupted; it ends only through HideHints, which returns there.
      if (old != GameLogicState::HintShown) saved_state = old;
      break;
    default: break;
  }
}

// Entered for both StageMap and StageMapIntro. intro_animation is cleared first, so a map that is
// already open leaves it empty, and the intro poll ends at once unless the caller names an
// animation afterwards.
void GameLogic::EnterStageMap() {
  Profile* profile = Profile::current;
  if (!entering) PlayMapMusic();
  HideHints();
  if (level_screen && level_screen->visible) level_screen->Close();
  intro_animation.clear();
  if (!stage_screen) return;
  stage_screen->ContinueMedalAnimation();
  MoveToLast(stage_screen);
  if (shop) MoveToLast(shop);
  // A map that stayed open under a dialogue, hint or comics page keeps its animation and is not
  // opened again.
  if (stage_screen->visible) return;
  const int reached = profile ? profile->reached_location : 0;
  // Normally the map shows the reached location: 3 gives "stage_3". For an arrival it opens one
  // step back, at "stage_2", so that the later "stage_2_play" can lead on to the new location,
  // whose first stage is selected here.
  if (!open_newest_location) {
    intro_animation = "stage_" + std::to_string(reached);
    stage_screen->PlayAnimation(intro_animation);
    stage_screen->Open();
  } else {
    stage_screen->OpenLastStage();
    stage_screen->Open();
    intro_animation = "stage_" + std::to_string(reached - 1);
    stage_screen->PlayAnimation(intro_animation);
    stage_screen->SetProperty("last_location", "true");
    SetLocation(reached);
    SetStage(0);
  }
  open_newest_location = false;
}

void GameLogic::EnterShop() {
  HideHints();
  if (level_screen && level_screen->visible) level_screen->Close();
  // Nothing on offer (or no shop at all): on to the level, the map staying up until HideMap.
  if (!OpenShop()) {
    if (stage_screen) {
      MoveToLast(stage_screen);
      // Takes back the closing that LeaveState may have started on the way into the shop, so the
      // map is still there for the fade to cover.
      stage_screen->SetFormState(GameForm::kWorking);
    }
    if (shop) shop->SetFormState(GameForm::kHidden);
    SetState(GameLogicState::FadeToLevel);
    return;
  }
  Profile* profile = Profile::current;
  if (profile && !Holds(profile->dialogs_seen, "dialog_shop") && dialog_screen) {
    // Marked as seen when it opens, so the shop's dialogue comes once per profile even if it is
    // skipped.
    profile->dialogs_seen["dialog_shop"] = true;
    dialog_screen->SetProperty("dialog_id", "dialog_shop");
    dialog_screen->Open();
    MoveToLast(dialog_screen);
    // Become(Shop) in the DialogReturn poll goes back to the shop, already open, without running
    // EnterShop a second time.
    saved_state = GameLogicState::Shop;
    Become(GameLogicState::DialogReturn);
  }
}

void GameLogic::EnterStageDialog() {
  Profile* profile = Profile::current;
  // The seen mark is kept under the stage's text_id, not under its dialogue name.
  // UpdateStageDialog writes it once the dialogue is gone, so a dialogue cut short by leaving the
  // campaign is shown again.
  if (!current_stage || current_stage->dialog.empty() ||
      (profile && Holds(profile->dialogs_seen, current_stage->text_id))) {
    SetState(GameLogicState::StageMap);
    return;
  }
  HideHints();
  if (level_screen && level_screen->visible) level_screen->Close();
  if (stage_screen && !stage_screen->visible) {
    stage_screen->PlayAnimation("stage_" + std::to_string(GetLocationIndex()));
    stage_screen->Open();
  }
  if (dialog_screen) {
    dialog_screen->SetProperty("dialog_id", current_stage->dialog);
    dialog_screen->Open();
    MoveToLast(dialog_screen);
  }
}

void GameLogic::EnterResults() {
  HideHints();
  if (!complete_screen) complete_screen = new CompleteScreen();
  complete_screen->Open();
  complete_screen->Update();
  if (IsTrophyScreenShown() || IsTrophySuspended()) {
    // Entering TrophySuspended puts the trophy room aside while the results show. Become then
    // restores Results, whose poll resumes the room when the results close.
    SetState(GameLogicState::TrophySuspended);
    Become(GameLogicState::Results);
  }
}

// Turns the finished level into awards, a medal, its coins and the input properties of the results
// screen. It must run before EnterResults, which opens that screen with the values set here.
// Entered from NewTrophy it returns at once, so awards and coins are not worked out a second time.
void GameLogic::ComputeResults(int old_state) {
  if (old_state == GameLogicState::NewTrophy) return;
  Profile* profile = Profile::current;
  GamePanel* panel = GamePanel::Instance();
  if (!profile || !current_stage) return;
  const float limit = panel->time_limit;
  const float used = panel->elapsed;

  if (!profile->chosen_totems.empty() && profile->spells_this_level == 0) {
    const int streak = profile->spell_free_streak;
    // The trophy level rises at 3, 6 and 9: a streak of 7 gives level 2. Using a spell, or having
    // chosen no totems, rules the award out.
    const int level = streak >= 9 ? 3 : streak >= 6 ? 2 : streak >= 3 ? 1 : 0;
    if (level > 0) panel->AwardTrophy("no_spells", level);
  }
  // With a limit of 120 s and 108 s used, 12 s are spare and "luck" level 1 is awarded. The tests
  // go from the tightest bound outwards, so only the highest level that fits is given.
  const float spare = limit - used;
  if (spare <= 5.0f) panel->AwardTrophy("luck", 3);
  else if (spare <= 10.0f) panel->AwardTrophy("luck", 2);
  else if (spare <= 15.0f) panel->AwardTrophy("luck", 1);
  // Sixteenth, twelfth and eighth of the limit: for 120 s that is 7.5, 10 and 15 s for levels 3, 2
  // and 1.
  if (used <= limit * 0.0625f) panel->AwardTrophy("levels", 3);
  else if (used <= limit / 12.0f) panel->AwardTrophy("levels", 2);
  else if (used <= limit * 0.125f) panel->AwardTrophy("levels", 1);

  const int level_id = GameConfigData::LevelKey(GetLocationIndex(), GetStageIndex());
  // A level never won before gets a new entry of 0 here, which reads as no medal.
  int& best = profile->best_medals[level_id];
  // A damaged stored value is no medal.
  const int previous = best >= 0 && best <= Profile::kMaxMedal ? best : 0;
  // The bounds come to a third, a half and two thirds of the limit. For 120 s, up to 40 s earns
  // gold, up to 60 s silver and up to 80 s bronze; anything slower earns no medal.
  const float t3 = limit / 3.0f;
  const float t2 = limit / 6.0f + t3;
  const float t1 = limit / 6.0f + t2;
  const int medal = used <= t3 ? 3 : used <= t2 ? 2 : used <= t1 ? 1 : 0;

  auto& won = profile->won_levels;
  // Each level is listed once, so winning it again does not count towards the 5, 10 and 15 wins.
  if (std::find(won.begin(), won.end(), level_id) == won.end()) {
    won.push_back(level_id);
    if (won.size() == 5) panel->AwardTrophy("wins", 1);
    if (won.size() == 10) panel->AwardTrophy("wins", 2);
    if (won.size() == 15) panel->AwardTrophy("wins", 3);
  }

  if (!complete_screen) complete_screen = new CompleteScreen();
  // The awards above may have re-entered; the medal entry is looked up again.
  int& entry = profile->best_medals[level_id];
  // Only a better medal pays its own coins. Going from silver to gold pays coins[3]; silver again,
  // or a win without a medal, pays coins[0]. The coins therefore need four entries. "bonus" also
  // tells the LeaveLevel poll whether the map has a medal to grant.
  if (previous < medal) {
    entry = medal;
    complete_screen->SetProperty("coins", std::to_string(current_stage->coins[medal]));
    complete_screen->SetProperty("bonus", "true");
  } else {
    complete_screen->SetProperty("coins", std::to_string(current_stage->coins[0]));
    complete_screen->SetProperty("bonus", "false");
  }
  static const char* const kMedals[] = {"", "medal_bronze", "medal_silver", "medal_gold"};
  // The panel's score runs on from the profile's total, so the level's share is the difference:
  // 12500 on the panel with a total of 10000 gives 2500. The subtraction must come before the
  // total is raised.
  complete_screen->SetProperty("score", std::to_string(panel->score - profile->total_score));
  complete_screen->SetProperty("user_time", FloatText(used));
  complete_screen->SetProperty("level_time", FloatText(limit));
  complete_screen->SetProperty("level_id", std::to_string(level_id));
  complete_screen->SetProperty("medal", kMedals[medal]);
}

// Picks what follows a win: the next stage of the location, the finale, a newly reached location,
// or the next location of a replay. The choice is left in saved_state before LevelOutro is
// entered, and the MedalAward poll acts on it once the map has shown the medal.
void GameLogic::LevelWon() {
  Profile* profile = Profile::current;
  if (profile) profile->replaying = replaying;
  map_animation.clear();
  const auto& locations = Locations();
  const int location = GetLocationIndex();
  // Reads the profile when it is called, so the same question can get another answer after the
  // locations have been advanced below.
  auto arrival = [&](bool first_stage) {
    return first_stage && profile && profile->reached_location == profile->current_location;
  };
  if (stage_screen) {
    // Holds only while the cards are refreshed; the flag is dropped again right after.
    stage_screen->m_arrival_pending = location == 0 && arrival(true);
    stage_screen->RefreshCards();
    stage_screen->m_arrival_pending = false;
  }
  if (GamePanel::instance) GamePanel::instance->Hide();
  if (level_screen) level_screen->SetPhase(LevelPhase::Rune);
  if (!current_location || !current_stage || location < 0) return;
  const int stage_index = GetStageIndex();
  if (&current_location->stages.back() != current_stage) {
    // Progress moves only when the furthest stage is won: with reached_stage 2, winning stage 1
    // again changes nothing, while winning stage 2 makes it 3.
    if (profile && !replaying && stage_index >= profile->reached_stage) ++profile->reached_stage;
    SetStage(stage_index + 1);
    saved_state = GameLogicState::StageDialog;
    SetState(GameLogicState::LevelOutro);
  } else if (IsLastStage()) {
    saved_state = GameLogicState::FinalStage;
    SetState(GameLogicState::LevelOutro);
  } else if (!replaying) {
    map_animation = "stage_" + std::to_string(location) + "_play";
    // A next location exists here, because the last stage of the last location was taken by the
    // IsLastStage branch above. The same holds for the replay branch.
    current_location = &locations[static_cast<size_t>(location) + 1];
    if (profile) {
      ++profile->current_location;
      // In the normal case both stand at 2; the current one becomes 3, passes the reached one and
      // draws it along. That opens the location, so its comics are due and its stages start from
      // 0.
      if (profile->current_location > profile->reached_location) {
        ++profile->reached_location;
        profile->intro_shown = false;
        profile->reached_stage = 0;
        saved_state = GameLogicState::ComicsQueue;
      } else {
        saved_state = GameLogicState::StageDialog;
      }
    }
    SetState(GameLogicState::LevelOutro);
    SetStage(0);
    if (stage_screen) stage_screen->m_arrival_pending = arrival(GetStageIndex() == 0);
  } else {
    current_location = &locations[static_cast<size_t>(location) + 1];
    if (profile) ++profile->current_location;
    // A replay opens nothing new, so the map shows the reached location's resting animation and
    // not a "_play" transition.
    map_animation = "stage_" + std::to_string(profile ? profile->reached_location : 0);
    saved_state = GameLogicState::StageDialog;
    if (stage_screen) {
      stage_screen->PlayAnimation(map_animation);
      stage_screen->m_arrival_pending = false;
    }
    SetState(GameLogicState::LevelOutro);
    SetStage(0);
  }
}

void GameLogic::Update(float dt) {
  switch (state) {
    case GameLogicState::ComicsQueue: UpdateComicsQueue(); break;
    case GameLogicState::StageMap: UpdateStageMap(); break;
    case GameLogicState::StageDialog: UpdateStageDialog(); break;
    case GameLogicState::FinalDialog:
      if (!IsDialogShown()) SetState(saved_state);
      break;
    case GameLogicState::ExitToMenu:
      // The fade has finished opening and covers the screen, so the map can vanish and the menu
      // take over unseen before the fade is withdrawn.
      if (fade && fade->GetFormState() == GameForm::kWorking) {
        if (stage_screen && stage_screen->visible) stage_screen->SetFormState(GameForm::kHidden);
        SetState(GameLogicState::ReturnToMenu);
        ShowFade(false);
      }
      break;
    case GameLogicState::StageMapIntro:
      // Waits for the location's own animation only: the map's looping clips never end.
      if (intro_animation.empty() || !stage_screen || !stage_screen->IsPlayingAnimation(intro_animation)) {
        if (stage_screen) stage_screen->RefreshCards();
        SetState(GameLogicState::StageMap);
      }
      break;
    case GameLogicState::LevelOutro:
      if (outro_pending && !IsTrophyScreenShown()) {
        outro_pending = false;
        if (level_screen) level_screen->SetPhase(LevelPhase::Closing);
        ChipManager::Instance()->Clear();
      }
      break;
    case GameLogicState::Results:
      if (complete_screen && complete_screen->visible) break;
      if (IsTrophySuspended()) {
        // A trophy room put aside during the results is shown before the win is carried on. Become
        // is used because the entry action of TrophyResumed would resume the room a second time.
        saved_state = GameLogicState::LevelWon;
        stage_screen->ResumeTrophyScreen();
        Become(GameLogicState::TrophyResumed);
      } else {
        SetState(GameLogicState::LevelWon);
      }
      break;
    case GameLogicState::LeaveLevel:
      if (!fade || fade->GetFormState() != GameForm::kWorking) break;
      if (level_screen) {
        level_screen->Close();
        level_screen->SetFormState(GameForm::kHidden);
      }
      // The properties are set before the map opens. "*" stands unless a better medal was won;
      // then the medal's name is handed over and cleared on the results screen, so it is granted
      // once.
      if (stage_screen) {
        stage_screen->SetProperty("medal_grant", "*");
        if (complete_screen && PropertyOf(complete_screen, "bonus") == "true") {
          stage_screen->SetProperty("medal_grant", PropertyOf(complete_screen, "medal"));
          complete_screen->SetProperty("medal", "");
          complete_screen->SetProperty("bonus", "");
        }
        stage_screen->Open();
      }
      ShowFade(false);
      SetState(GameLogicState::MedalAward);
      break;
    case GameLogicState::MedalAward:
      // The map's medal display must reach phase 3 before the campaign moves on.
      if (stage_screen && stage_screen->m_medal_phase < 3) break;
      // The comics need their pages queued, which SetState alone would not do. StageDialog becomes
      // the state after them.
      if (saved_state == GameLogicState::ComicsQueue) {
        saved_state = GameLogicState::StageDialog;
        ShowComics(current_location ? current_location->start : std::vector<std::string>());
      } else {
        SetState(saved_state);
      }
      break;
    case GameLogicState::NewTrophy:
    case GameLogicState::TrophyResumed:
      if (IsTrophyScreenShown()) break;
      // LevelWon has not run yet, so its entry action is needed. Any other saved state was merely
      // interrupted and is resumed without one.
      if (saved_state == GameLogicState::LevelWon) SetState(GameLogicState::LevelWon);
      else Become(saved_state);
      break;
    case GameLogicState::StartLevel:
      // The profile is saved after the map has gone and before the level loads, so progress and
      // purchases are stored before play begins.
      if (stage_screen && stage_screen->visible) break;
      if (ProfileManager::instance) ProfileManager::instance->SaveAll();
      SetState(GameLogicState::Level);
      // A level that did not start went back to the map, which stays up.
      if (state == GameLogicState::Level && stage_screen) stage_screen->SetFormState(GameForm::kHidden);
      ShowFade(false);
      break;
    case GameLogicState::HideMap:
      if (shop) shop->SetFormState(GameForm::kHidden);
      if (stage_screen) stage_screen->SetFormState(GameForm::kHidden);
      SetState(GameLogicState::StartLevel);
      break;
    case GameLogicState::FadeToLevel:
      // The way into a level runs FadeToLevel, HideMap, StartLevel, Level, each step taken by a
      // poll. The map and shop are hidden only once the fade is up and has stopped moving, so the
      // change is not seen.
      if (!fade || fade->GetFormState() != GameForm::kWorking || fade->IsAnimating()) break;
      MoveToLast(fade);
      SetState(GameLogicState::HideMap);
      break;
    case GameLogicState::HintShown: {
      // The hint stays for at least kHintSeconds, and presses before that are ignored. Afterwards
      // a press closes it, or it ends because its forms have gone.
      hint_timer -= dt;
      if (hint_timer >= 0.0f) break;
      const bool press = Pressed();
      if (!IsHintShown() || press) {
        HideHints();
        Become(saved_state);
      }
      break;
    }
    case GameLogicState::Minigame: UpdateMinigame(); break;
    case GameLogicState::DialogReturn:
      if (IsDialogShown()) break;
      // Takes one level off the stack that StartMinigame built: after a minigame begun from the
      // comics, state is ComicsQueue again and saved_state is StageDialog.
      Become(saved_state);
      saved_state = second_saved_state;
      break;
    case GameLogicState::MinigameIntro:
      if (IsDialogShown()) break;
      SetState(GameLogicState::Minigame);
      if (overlay) {
        overlay->Open();
        overlay->Update();
      }
      break;
    default: break;
  }
}

void GameLogic::UpdateComicsQueue() {
  // The page on display is over when it is invisible, hidden, or parked and disabled. Until then
  // the queue waits.
  if (overlay && overlay->visible && overlay->GetFormState() != GameForm::kHidden &&
      !(overlay->GetFormState() == StageScreen::kParked && !overlay->enabled))
    return;
  if (stage_screen) stage_screen->SetProperty("last_location", "false");
  if (overlay) {
    if (overlay->visible) overlay->Close();
    delete overlay;
    overlay = nullptr;
  }
  Profile* profile = Profile::current;
  // Only a queue shown to its end marks the introduction as seen; leaving earlier makes Enter
  // start the comics again.
  if (comics_queue.empty()) {
    if (profile) profile->intro_shown = true;
    SetState(saved_state);
    PlayMapMusic();
    return;
  }
  ComicsForm* page = comics_queue.front();
  // Ownership passes from the queue to overlay, which the next call deletes when the page is over.
  comics_queue.erase(comics_queue.begin());
  overlay = page;
  page->Open();
  MoveToLast(page);
  if (comics_queue.empty()) {
    // With the last page up, the map is made ready for what follows, or closed when the campaign
    // is about to end.
    if (saved_state != GameLogicState::ExitToMenu) {
      if (stage_screen) {
        stage_screen->m_arrival_pending = true;
        if (!stage_screen->visible) stage_screen->Open();
      }
    } else if (stage_screen && stage_screen->visible) {
      stage_screen->Close();
    }
  } else {
    // The next page waits ready under this one.
    ComicsForm* next = comics_queue.front();
    next->SetFormState(GameForm::kHidden);
    next->SetVisible(true);
  }
}

void GameLogic::UpdateStageMap() {
  Profile* profile = Profile::current;
  if (!profile) return;
  // The size test covers a profile with fewer stored bits. The hint about the bookmark waits until
  // the player has got beyond the very first stage.
  const bool hint_seen = profile->hint_bits.size() > 24 && profile->hint_bits[24];
  if (!hint_seen && (profile->reached_location > 0 || profile->reached_stage > 0)) {
    GUIWindow* bookmark = Child(stage_screen, "button_zakladka_out_0");
    Vec3 at;
    if (bookmark) {
      // Row 3 of the world matrix holds the translation, so this is where the bookmark stands on
      // the screen.
      const Matrix4& m = bookmark->world_matrix;
      at = Vec3(m.m[3][0], m.m[3][1], m.m[3][2]);
    }
    ShowHint(24, false, &at);
    return;
  }
  if (!profile->developer) return;
  // The developer's keys 1-5 of the main block replay a minigame.
  for (int key = 0; key < 5; ++key)
    if (WentDown(InputSystem::kKeyboard, 0x02 + key)) {
      const std::string name = "minigame_" + std::to_string(key);
      // StartMinigame refuses one that is done, so the mark is removed first.
      profile->minigames_done[name] = false;
      StartMinigame(name);
      return;
    }
}

void GameLogic::UpdateStageDialog() {
  if (IsDialogShown()) return;
  if (stage_screen) {
    // The campaign goes on only when both the dialogue and the medal's flight on the map have
    // ended; the animation is pushed along here because nothing else in this state does so.
    stage_screen->ContinueMedalAnimation();
    if (stage_screen->m_medal_animating) return;
  }
  Profile* profile = Profile::current;
  if (profile && current_stage) profile->dialogs_seen[current_stage->text_id] = true;
  if (stage_screen) {
    if (!stage_screen->visible) stage_screen->Open();
    stage_screen->SetFormState(GameForm::kWorking);
  }
  // Only the first stage of the newest location plays the map's introduction. Other stages go
  // straight to the map.
  const bool first_of_reached = GetStageIndex() == 0 && profile && GetLocationIndex() == profile->reached_location;
  if (first_of_reached) {
    // Must come before the animation is named: entering this state clears intro_animation, and the
    // poll would then end the introduction at once.
    SetState(GameLogicState::StageMapIntro);
    if (!map_animation.empty() && stage_screen) {
      cSoundManager::Instance()->Play(photo_sound, false);
      stage_screen->SetProperty("last_location", "true");
      stage_screen->PlayAnimation(map_animation);
      intro_animation = map_animation;
      stage_screen->Update();
    }
  } else {
    SetState(GameLogicState::StageMap);
  }
  PlayMapMusic();
}

void GameLogic::UpdateMinigame() {
  if (!overlay) return;
  if (overlay->visible) {
    if (IsHintShown() && Pressed()) HideHints();
    return;
  }
  HideHints();
  GameForm* minigame = overlay;
  // From here the local pointer owns the form. Both ways out delete it, after its name and
  // property have been read.
  overlay = nullptr;
  if (PropertyOf(minigame, "to_main_menu") == "true") {
    delete minigame;
    SetState(GameLogicState::ExitToMenu);
    return;
  }
  // DialogReturn then leads back to the state that StartMinigame saved. Without a dialogue screen
  // its poll passes straight through.
  Become(GameLogicState::DialogReturn);
  if (dialog_screen) {
    dialog_screen->SetProperty("dialog_id", "dialog_" + minigame->name);
    dialog_screen->Open();
    MoveToLast(dialog_screen);
  }
  delete minigame;
}

// The five minigame helps sit in the middle of the numbers, so later hints shift down by five: 18
// gives "hint_18", 19 gives "minigame_0_help" and 24 gives "hint_19".
std::string GameLogic::HintTextId(int hint) {
  if (hint >= 19 && hint <= 23) return "minigame_" + std::to_string(hint - 19) + "_help";
  if (hint >= 24) return "hint_" + std::to_string(hint - 5);
  return "hint_" + std::to_string(hint);
}

bool GameLogic::IsHintShown() const { return (click_here && click_here->visible) || (help && help->visible); }

void GameLogic::ShowHelp(const std::string& text_id, const Vec3& position) {
  if (!help) {
    help = new GameForm("help", nullptr);
    help->LoadLayout(FormHandle("gui\\windows\\game_help_window"));
  }
  if (GUIWindow* text = help->FindChild("text")) text->SetProperty("text_id", text_id);
  PlaceAt(help, position);
  help->Open();
}

// Shows the help text and, for most hints, a pointing arrow with an optional "click here" frame.
// The hint is marked as seen as soon as it shows. Forms are made once and reused, so each case
// sets the visibility of the parts it depends on. Most cases end in HintShown; those that return
// early are closed by other code.
void GameLogic::ShowHint(int hint, bool second_step, const Vec3* position) {
  Profile* profile = Profile::current;
  if (profile && hint >= 0 && hint < static_cast<int>(profile->hint_bits.size()))
    profile->hint_bits[static_cast<size_t>(hint)] = true;
  if (!click_here) {
    click_here = new GameForm("click_here", nullptr);
    click_here->LoadLayout(FormHandle("gui\\windows\\click_here_window"));
    click_here->SetAnimationLoop("move", true);
    click_here->PlayAnimation("move");
  }
  ShowHelp(HintTextId(hint), Vec3());
  hint_timer = kHintSeconds;
  Show(click_here, "arrow_left", true);
  click_here->MoveToFront(false);
  help->MoveToFront(false);
  const Vec3 offset(20.0f, 20.0f, 0.0f);
  // Where the help text goes when an arrow would cover it.
  constexpr float kHelpEscapeY = 400.0f;
  const Vec3 given = position ? *position : Vec3();
  const Vec3 target(given.x + offset.x, given.y + offset.y, 0.0f);

  // The model box of a child of the click-here form, taken without its window's transform.
  auto box_of = [&](const char* name) -> OrientedBox* {
    GUIWindow* w = Child(click_here, name);
    ModelInstance* model = w ? w->visual.GetModel() : nullptr;
    if (!model) return nullptr;
    model->bounds.SetTransform(Matrix4::identity);
    return &model->bounds;
  };
  // The frame and its label sit beside the arrow's tip, the arrow's half size off it.
  auto place_frame = [&](const Vec3& at, const char* arrow_name) {
    const OrientedBox* arrow = box_of(arrow_name);
    const OrientedBox* frame = box_of("click_here_window");
    if (!arrow || !frame) return;
    // Puts the frame's lower edge values right after the arrow: with at.x 100, an arrow half width
    // of 30 and a frame whose box starts at -50, the form goes to 180 and its box starts at 130.
    const Vec3 to(at.x + arrow->half_extents.x - frame->world.min.x, at.y + arrow->half_extents.y - frame->world.min.y,
                  0.0f);
    for (const char* name : {"click_here_window", "text"})
      if (GUIWindow* w = Child(click_here, name)) PlaceAt(w, to);
  };
  // An arrow that would cover the help text at the foot of the screen lifts the text up.
  auto keep_help_clear = [&](const Vec3& at, const char* arrow_name) {
    const OrientedBox* arrow = box_of(arrow_name);
    GUIWindow* panel = Child(help, "game_help_window");
    ModelInstance* model = panel ? panel->visual.GetModel() : nullptr;
    if (!arrow || !model) return;
    // The arrow's box is moved to its place and grown by 20 above and below. An arrow from -40 to
    // 40 placed at y 500 covers 440 to 560, so a help panel starting at 540 overlaps and is moved
    // to y 400. Touching edges count as overlap.
    const BoundingBox a(Vec3(arrow->world.min.x + at.x, arrow->world.min.y + at.y - 20.0f, 0.0f),
                        Vec3(arrow->world.max.x + at.x, arrow->world.max.y + at.y + 20.0f, 0.0f));
    // The help form stands at the origin here, so its panel's box is the model's own.
    model->bounds.SetTransform(Matrix4::identity);
    const BoundingBox& h = model->bounds.world;
    const bool overlap = a.min.x <= h.max.x && h.min.x <= a.max.x && a.min.y <= h.max.y && h.min.y <= a.max.y;
    if (overlap) PlaceAt(help, Vec3(0.0f, kHelpEscapeY, 0.0f));
  };

  Selector* selector = Selector::Instance();
  switch (hint) {
    case 0: {
      // The first step fixes the connection and the second reuses it, so both arrows point at
      // cells of the same pair even if the link manager has chosen another hint since.
      if (!second_step) hint_connection = LinkManager::Instance()->hint_connection;
      if (!hint_connection) return;
      Cell* cell = hint_connection->GetCell(second_step ? 1 : 0);
      if (!second_step) click_here->Open();
      Show(click_here, "click_here_window", true);
      Show(click_here, "text", true);
      Show(click_here, "arrow_right", false);
      // The arrow follows the chip, which need not stand exactly at its cell; an empty cell gives
      // its own position.
      const Vec2 at = cell->GetChip() ? cell->GetChip()->GetPosition() : cell->Position();
      const Vec3 p(at.x + offset.x, at.y + offset.y, 0.0f);
      PlaceAt(click_here, p);
      place_frame(p, "arrow_left");
      if (!second_step) keep_help_clear(p, "arrow_left");
      selector->tutorial_target = cell;
      // Leaves the state unchanged, so the timed press in Update does not end this hint; the
      // selector is given the cell to be clicked instead.
      return;
    }
    case 2:
    case 3:
      click_here->Open();
      PlaceAt(click_here, hint == 2 ? Vec3(150.0f, 120.0f, 0.0f) : Vec3(300.0f, 50.0f, 0.0f));
      Show(click_here, "click_here_window", false);
      Show(click_here, "text", false);
      Show(click_here, "arrow_right", false);
      box_of("arrow_left");
      break;
    case 5:
    case 25:
      click_here->Open();
      PlaceAt(click_here, target);
      Show(click_here, "click_here_window", false);
      Show(click_here, "text", false);
      Show(click_here, "arrow_left", false);
      Show(click_here, "arrow_right", true);
      keep_help_clear(given, "arrow_right");
      break;
    case 6:
    // These hints are text only: the click-here form is not opened and just loses its arrow.
    case 11: Show(click_here, "arrow_left", false); break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 27:
      click_here->Open();
      PlaceAt(click_here, target);
      Show(click_here, "click_here_window", true);
      Show(click_here, "text", true);
      Show(click_here, "arrow_right", false);
      place_frame(target, "arrow_left");
      keep_help_clear(given, "arrow_left");
      break;
    case 19:
    case 20:
    case 21:
    case 22:
    // The minigame helps keep the Minigame state running, and UpdateMinigame closes them at a
    // press without the minimum time.
    case 23: return;
    default:
      click_here->Open();
      PlaceAt(click_here, target);
      Show(click_here, "click_here_window", false);
      Show(click_here, "text", false);
      Show(click_here, "arrow_right", false);
      keep_help_clear(given, "arrow_left");
      break;
  }
  SetState(GameLogicState::HintShown);
}

// Returns to the interrupted state only if a hint state is current. EnterState calls this after
// the new state is recorded, so there it closes the forms and does not disturb the change under
// way.
void GameLogic::HideHints() {
  if (state == GameLogicState::HintShown || state == GameLogicState::ShopHint || state == GameLogicState::TotemHint)
    Become(saved_state);
  if (click_here && click_here->visible) click_here->Close();
  if (help && help->visible) help->Close();
}

// Compares addresses, so current_location must point into the configuration's own vector; a copy
// of a location would give -1. Callers use -1 for nothing selected and must not index with it.
int GameLogic::GetLocationIndex() const {
  if (!current_location) return -1;
  const auto& locations = GameLogicConfig::Instance()->locations;
  for (size_t i = 0; i < locations.size(); ++i)
    if (&locations[i] == current_location) return static_cast<int>(i);
  return -1;
}

int GameLogic::GetStageIndex() const {
  if (!current_location || !current_stage) return -1;
  const auto& stages = current_location->stages;
  for (size_t i = 0; i < stages.size(); ++i)
    if (&stages[i] == current_stage) return static_cast<int>(i);
  return -1;
}

// True only for the last stage of the last location, which LevelWon uses both to start the finale
// and to rule out a step past the end.
bool GameLogic::IsLastStage() const {
  if (!current_location || !current_stage) return false;
  const auto& locations = GameLogicConfig::Instance()->locations;
  return !current_location->stages.empty() && &current_location->stages.back() == current_stage && !locations.empty() &&
         &locations.back() == current_location;
}

bool GameLogic::IsTrophyOnTop() const {
  return state == GameLogicState::NewTrophy || state == GameLogicState::TrophyResumed;
}

bool GameLogic::IsTrophySuspended() const { return stage_screen && stage_screen->m_trophy_suspended; }

bool GameLogic::IsTrophyScreenShown() const {
  return stage_screen && stage_screen->m_trophy_screen && stage_screen->m_trophy_screen->visible;
}

// Shows a further trophy and brings a suspended room back without touching the campaign's own
// state variable here.
void GameLogic::ShowNewTrophy() {
  if (!stage_screen) return;
  stage_screen->ShowNewTrophy();
  stage_screen->ResumeTrophyScreen();
}

void GameLogic::ShakeScreen() {
  if (level_screen) level_screen->Shake();
}
