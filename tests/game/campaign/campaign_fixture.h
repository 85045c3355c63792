// The campaign through the running program: a small campaign of four locations (two
// stages, then one each) taken from the sample one, whose stages offer no goods and whose
// locations name no minigame; a profile of the test's own; the campaign started as the main
// menu starts it and driven by the program's frames, with every state it takes kept in a
// trail.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/gui/gui_static.h"
#include "game/campaign/idle_campaign.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/play/flow/comics_form.h"
#include "game/play/flow/complete_screen.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"
#include "support/game_fixture.h"

namespace campaign_test {

using Trail = std::vector<int>;

class CampaignTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    config = GameLogicConfig::Instance();
    saved_locations = config->locations;
    config->locations = SmallCampaign(saved_locations);
    saved_profile = Profile::current;
    profile = std::make_unique<Profile>();
    profile->name = game_test::kPlayer;
    profile->hint_bits.assign(Profile::kHintBits, true);
    // Every trophy at its best: only a test that wants one gets an award.
    profile->trophies.assign(Profile::kTrophies, Profile::kMaxMedal);
    Profile::current = profile.get();
    logic = IdleCampaign();
    logic->trail = &trail;
  }
  void TearDown() override {
    theGame* game = theGame::instance;
    if (game->CurrentState() == logic) game->SetState(game->menu_state.Get());
    logic->trail = nullptr;
    Selector::Instance()->input_enabled = true;
    ChipManager::Instance()->refill_enabled = false;
    if (GameScreen* screen = logic->level_screen) {
      screen->SetFormState(GameForm::kHidden);
      screen->phase = LevelPhase::Done;
    }
    if (logic->complete_screen) logic->complete_screen->SetFormState(GameForm::kHidden);
    IdleCampaign();
    config->locations = saved_locations;
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  // Location 0 with its first two stages, then locations 1-3 with their first stage each;
  // a level is won with two keys.
  static std::vector<LocationInfo> SmallCampaign(const std::vector<LocationInfo>& sample) {
    std::vector<LocationInfo> small;
    for (size_t l = 0; l < 4 && l < sample.size(); ++l) {
      LocationInfo location = sample[l];
      location.minigame.clear();
      location.stages.resize(l == 0 ? 2 : 1);
      for (StageInfo& stage : location.stages) {
        stage.enable_goods.clear();
        stage.keys_count = 2;
      }
      small.push_back(location);
    }
    return small;
  }

  // The main menu's start: the game switches to the campaign.
  void StartCampaign() {
    GameplayRandom().Reset(20261219);
    GlobalRandom().Reset(20261219);
    theGame::instance->OnStartGame(nullptr);
  }
  int State() const { return logic->GetState(); }
  bool RunUntilState(int wanted, int limit = 600) {
    return FramesUntil([&] { return State() == wanted; }, limit);
  }
  // The trail from here on.
  void ForgetTrail() { trail.clear(); }
  // The trail without repeats of one state in a row (a dropped request and its return).
  Trail Steps() const {
    Trail steps;
    for (int s : trail)
      if (steps.empty() || steps.back() != s) steps.push_back(s);
    return steps;
  }

  // Clicks until no comics page is queued or on show.
  bool AnswerComics(int limit = 3000) {
    for (int i = 0; i < limit && State() == GameLogicState::ComicsQueue; ++i) {
      auto* page = dynamic_cast<ComicsForm*>(logic->overlay);
      if (page && page->prompt_shown && !page->answered) Click(512, 384);
      else Frames();
    }
    return State() != GameLogicState::ComicsQueue;
  }
  // The dialogue's skip button.
  bool SkipDialogue() {
    if (!FramesUntil([&] { return logic->dialog_screen->IsWorking(); }, 200)) return !logic->IsDialogShown();
    logic->dialog_screen->Close();
    return FramesUntil([&] { return !logic->IsDialogShown(); }, 200);
  }
  // From the map's play button to the level in play.
  bool PlayFromTheMap() {
    if (!FramesUntil([&] { return logic->stage_screen->IsWorking(); }, 200)) return false;
    GUIWindow* play = logic->stage_screen->FindChild("play_button");
    if (play) play->FireEvent("on_click");
    else logic->SetState(GameLogicState::Shop);
    return RunUntilState(GameLogicState::Level) &&
           FramesUntil([&] { return logic->level_screen->phase == LevelPhase::Play; }, 600);
  }
  // The board's own moves, at most `moves` of them, until the level leaves play.
  // won, if given, runs once the level has left play, before its results open.
  bool WinTheLevel(int moves = 80, const std::function<void()>& won = nullptr) {
    Selector* selector = Selector::Instance();
    for (int played = 0; played < moves && logic->level_screen->phase == LevelPhase::Play; ++played) {
      if (!FramesUntil(
              [&] {
                ChipManager::Instance()->RefreshIdle();
                return logic->level_screen->phase != LevelPhase::Play ||
                       (selector->IsIdle() && ChipManager::Instance()->all_idle &&
                        CellManager::Instance()->AllSettled() && !CellManager::Instance()->HasEmpty());
              },
              600))
        return false;
      if (logic->level_screen->phase != LevelPhase::Play) break;
      LinkManager::Instance()->NoMovesLeft();
      Connection* move = LinkManager::Instance()->hint_connection;
      if (!move) return false;
      ClickChip(move->GetCell(0));
      ClickChip(move->GetCell(1));
    }
    if (won) {
      if (!FramesUntil([&] { return logic->level_screen->phase != LevelPhase::Play; }, 600)) return false;
      won();
    }
    return RunUntilState(GameLogicState::Results, 1500);
  }
  // The results closed with their button, then the closing phase's click back to the map.
  bool LeaveTheResults() {
    if (!FramesUntil([&] { return logic->complete_screen->IsWorking(); }, 300)) return false;
    if (GUIWindow* back = logic->complete_screen->FindChild("back_to_game")) back->FireEvent("on_click");
    else logic->complete_screen->Close();
    return RunUntilState(GameLogicState::LevelOutro, 300);
  }
  bool LeaveTheLevel() {
    if (!FramesUntil([&] { return logic->level_screen->press_key && logic->level_screen->press_key->visible; }, 900))
      return false;
    Click(512, 700);
    return FramesUntil([&] { return State() != GameLogicState::LevelOutro && State() != GameLogicState::LeaveLevel; },
                       600);
  }
  static void ClickChip(const Cell* cell) {
    const Vec2 p = cell->GetChip() ? cell->GetChip()->GetPosition() : cell->Position();
    Click(static_cast<int>(p.x + 0.5f), static_cast<int>(768.0f - p.y + 0.5f));
  }

  GameLogicConfig* config = nullptr;
  std::vector<LocationInfo> saved_locations;
  Profile* saved_profile = nullptr;
  std::unique_ptr<Profile> profile;
  GameLogic* logic = nullptr;
  Trail trail;
};

}  // namespace campaign_test
