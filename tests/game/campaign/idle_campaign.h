// The program's campaign with its screens made and nothing of it on show: the start of the
// level and panel tests, which load a stage straight into the level screen.
#pragma once

#include "app/program.h"
#include "game/framework/game_form.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/dialog_screen.h"
#include "game/play/flow/game_logic.h"

namespace campaign_test {

inline GameLogic* IdleCampaign() {
  GameLogic* logic = theGame::instance->campaign.Get();
  // The first entry makes the screens; its map and intro pages are put away at once.
  if (!logic->stage_screen) logic->Enter();
  logic->Leave();
  for (GameForm* form : {static_cast<GameForm*>(logic->stage_screen), static_cast<GameForm*>(logic->dialog_screen),
                         static_cast<GameForm*>(logic->stage_screen->m_trophy_screen), logic->fade})
    if (form) form->SetFormState(GameForm::kHidden);
  logic->stage_screen->m_trophy_suspended = false;
  logic->stage_screen->m_medal_animating = false;
  logic->state = GameLogicState::None;
  logic->saved_state = GameLogicState::None;
  logic->current_location = nullptr;
  logic->current_stage = nullptr;
  return logic;
}

}  // namespace campaign_test
