#include "game/play/flow/game_logic.h"

#include "engine/gui/gui_window.h"
#include "game/data/game_logic_config.h"
#include "game/play/level/panel/game_panel.h"

GameLogic::GameLogic(const GameStateTarget& owner_, GameState* return_state_)
    : GameState(owner_), return_state(return_state_) {}

GameLogic::~GameLogic() = default;

void GameLogic::Update(float) {}

void GameLogic::Enter() {
  current_location = nullptr;
  current_stage = nullptr;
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
    default: break;
  }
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
  if (level_screen && !level_screen->IsPlayingAnimation("shake")) level_screen->PlayAnimation("shake");
}
