#include "game/play/flow/game_logic.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_window.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"

namespace {

bool WentDown(int slot, int index) {
  const KeyStateTable& t = InputSystem::Instance()->GetTable(slot);
  return t.current && t.previous && t.current[index] && t.current[index] != t.previous[index];
}

GUIWindow* Child(GUIWindow* form, const char* name) { return form ? form->FindChild(name) : nullptr; }

void Show(GUIWindow* form, const char* name, bool on) {
  if (GUIWindow* w = Child(form, name)) w->SetVisible(on);
}

void PlaceAt(GUIWindow* form, const Vec3& at) {
  Matrix4 m;
  m.Translation(at);
  form->SetWorldMatrix(m);
}

}  // namespace

GameLogic::GameLogic(const GameStateTarget& owner_, GameState* return_state_)
    : GameState(owner_), return_state(return_state_) {
  ChipManager::Instance();
  CellManager::Instance();
}

GameLogic::~GameLogic() = default;

ComicsForm* MakeComicsForm(const std::string& form_name, int) {
  LOG_MESSAGE("Comics page \"%s\": not built yet", form_name.c_str());
  return nullptr;
}

void GameLogic::EnableStageGoods() {}
void GameLogic::ShowComics(const std::vector<std::string>&) { LOG_MESSAGE("Comics: not built yet"); }
void GameLogic::StartMinigame(const std::string&) { LOG_MESSAGE("Minigames: not built yet"); }
void GameLogic::ShowFade(bool) {}
bool GameLogic::IsDialogShown() const { return false; }
bool GameLogic::IsFadeShown() const { return false; }
bool GameLogic::IsTrophyScreenShown() const { return false; }
void GameLogic::ComputeResults(int) {}
bool GameLogic::OpenShop() { return false; }
GameForm* GameLogic::CreateMinigame(const std::string&) { return nullptr; }
bool GameLogic::IsMinigameDue(const LocationInfo*) const { return false; }

void GameLogic::Update(float dt) {
  switch (state) {
    case GameLogicState::HintShown: {
      hint_timer -= dt;
      if (hint_timer >= 0.0f) break;
      const bool press = WentDown(InputSystem::kKeySummary, 255) || WentDown(InputSystem::kMouse, 0);
      if (!IsHintShown() || press) {
        HideHints();
        state = saved_state;
      }
      break;
    }
    // The results screen comes with the campaign's screens; until then the results are
    // taken as seen at once.
    case GameLogicState::Results: SetState(GameLogicState::LevelWon); break;
    default: break;
  }
}

void GameLogic::Enter() {
  current_location = nullptr;
  current_stage = nullptr;
  if (!level_screen) level_screen = new GameScreen(this);
}

void GameLogic::Leave() {
  if (GamePanel::instance) GamePanel::instance->Hide();
}

void GameLogic::SetState(int new_state) {
  if (new_state == state) {
    if (new_state == GameLogicState::NewTrophy) trophy_shown = true;
    return;
  }
  const int old = state;
  state = new_state;
  switch (new_state) {
    case GameLogicState::NewTrophy:
      trophy_shown = true;
      saved_state = old;
      break;
    case GameLogicState::TrophySuspended:
      // Only a trophy on show, or one already waiting, can be held back.
      if (trophy_shown || trophy_suspended) {
        trophy_shown = false;
        trophy_suspended = true;
      } else {
        state = old;
      }
      break;
    case GameLogicState::TrophyResumed:
      trophy_suspended = false;
      trophy_shown = true;
      break;
    case GameLogicState::HintShown:
    case GameLogicState::ShopHint:
      if (old != GameLogicState::HintShown) saved_state = old;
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
    case GameLogicState::LevelFailed:
      HideHints();
      if (level_screen) level_screen->SetPhase(LevelPhase::ClearOut);
      break;
    case GameLogicState::LevelWon: LevelWon(); break;
    case GameLogicState::LevelOutro:
      if (level_screen) level_screen->SetPhase(LevelPhase::Closing);
      ChipManager::Instance()->Clear();
      break;
    case GameLogicState::LeaveLevel:
      if (level_screen) level_screen->Close();
      break;
    default: break;
  }
}

void GameLogic::LevelWon() {
  Profile* profile = Profile::current;
  if (GamePanel::instance) GamePanel::instance->Hide();
  if (level_screen) level_screen->SetPhase(LevelPhase::Rune);
  if (!current_location || !current_stage) return;
  const int stage_index = GetStageIndex();
  if (&current_location->stages.back() != current_stage) {
    const bool replaying = profile && GetLocationIndex() != profile->reached_location;
    if (profile && !replaying && stage_index >= profile->reached_stage) ++profile->reached_stage;
    SetStage(stage_index + 1);
    saved_state = GameLogicState::StageDialog;
  } else {
    // The next location and the campaign's end come with the campaign's screens.
    saved_state = IsLastStage() ? GameLogicState::FinalStage : GameLogicState::StageDialog;
  }
  SetState(GameLogicState::LevelOutro);
}

bool GameLogic::SetLocation(int index) {
  const auto& locations = GameLogicConfig::Instance()->locations;
  if (locations.empty() || index < 0) return false;
  const auto& location = locations[std::min(static_cast<size_t>(index), locations.size() - 1)];
  if (&location == current_location) return true;
  current_location = &location;
  current_stage = nullptr;
  return SetStage(0);
}

bool GameLogic::SetStage(int index) {
  if (!current_location || current_location->stages.empty() || index < 0) return false;
  const auto& stages = current_location->stages;
  current_stage = &stages[std::min(static_cast<size_t>(index), stages.size() - 1)];
  return true;
}

bool GameLogic::PlayStage(int location, int stage) {
  if (!SetLocation(location) || !SetStage(stage)) return false;
  SetState(GameLogicState::Level);
  return state == GameLogicState::Level;
}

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
  const Vec3 target = position ? Vec3(position->x + offset.x, position->y + offset.y, 0.0f) : Vec3();
  Selector* selector = Selector::Instance();
  switch (hint) {
    case 0: {
      if (!second_step) hint_connection = LinkManager::Instance()->hint_connection;
      if (!hint_connection) return;
      Cell* cell = hint_connection->GetCell(second_step ? 1 : 0);
      if (!second_step) click_here->Open();
      Show(click_here, "click_here_window", true);
      Show(click_here, "text", true);
      Show(click_here, "arrow_right", false);
      const Vec2 at = cell->GetChip() ? cell->GetChip()->GetPosition() : cell->Position();
      PlaceAt(click_here, Vec3(at.x + offset.x, at.y + offset.y, 0.0f));
      selector->tutorial_target = cell;
      return;
    }
    case 2:
    case 3:
      click_here->Open();
      PlaceAt(click_here, hint == 2 ? Vec3(150.0f, 120.0f, 0.0f) : Vec3(300.0f, 50.0f, 0.0f));
      Show(click_here, "click_here_window", false);
      Show(click_here, "text", false);
      Show(click_here, "arrow_right", false);
      break;
    case 5:
    case 25:
      click_here->Open();
      PlaceAt(click_here, target);
      Show(click_here, "click_here_window", false);
      Show(click_here, "text", false);
      Show(click_here, "arrow_left", false);
      Show(click_here, "arrow_right", true);
      break;
    case 6:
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
      break;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23: return;
    default:
      click_here->Open();
      PlaceAt(click_here, target);
      Show(click_here, "click_here_window", false);
      Show(click_here, "text", false);
      Show(click_here, "arrow_right", false);
      break;
  }
  SetState(GameLogicState::HintShown);
}

void GameLogic::HideHints() {
  if (state == GameLogicState::HintShown || state == GameLogicState::ShopHint || state == GameLogicState::TotemHint)
    state = saved_state;
  if (click_here && click_here->visible) click_here->Close();
  if (help && help->visible) help->Close();
}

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

bool GameLogic::IsLastStage() const {
  if (!current_location || !current_stage) return false;
  const auto& locations = GameLogicConfig::Instance()->locations;
  return !current_location->stages.empty() && &current_location->stages.back() == current_stage && !locations.empty() &&
         &locations.back() == current_location;
}

bool GameLogic::IsTrophyOnTop() const {
  return state == GameLogicState::NewTrophy || state == GameLogicState::TrophyResumed;
}

bool GameLogic::IsTrophySuspended() const { return trophy_suspended; }

void GameLogic::ShowNewTrophy() {
  trophy_suspended = false;
  trophy_shown = true;
}

void GameLogic::ShakeScreen() {
  if (level_screen) level_screen->Shake();
}
