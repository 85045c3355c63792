// The level harness: any stage of the configuration loaded straight into the level screen
// through the campaign's Level state, with a profile of the test's own, the generators
// seeded, and the level played by scripted clicks at the program's fixed frame time. The
// main menu is hidden while a level runs. One campaign object serves the whole process, as
// one serves the program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/gui/gui_window.h"
#include "game/campaign/idle_campaign.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/play/flow/complete_screen.h"
#include "game/play/flow/game_logic.h"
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

namespace level_test {

constexpr float kDt = game_test::kFrameSeconds;

class LevelTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    saved_profile = Profile::current;
    profile = std::make_unique<Profile>();
    // Every tutorial hint seen unless a test wants one.
    profile->hint_bits.assign(Profile::kHintBits, true);
    // Every trophy at its best: the trophy room does not come up over the level.
    profile->trophies.assign(Profile::kTrophies, Profile::kMaxMedal);
    Profile::current = profile.get();
    logic = campaign_test::IdleCampaign();
    for (const char* name : {"MainMenu", "logo_window"})
      if (GUIWindow* w = User()->FindChild(name)) {
        hidden.push_back({w, w->visible});
        w->SetVisible(false);
      }
  }
  void TearDown() override {
    if (GameScreen* screen = logic->level_screen) {
      screen->SetFormState(GameForm::kHidden);
      screen->phase = LevelPhase::Done;
    }
    logic->HideHints();
    if (GamePanel::instance) GamePanel::instance->Hide();
    ChipManager::Instance()->refill_enabled = false;
    logic->state = GameLogicState::None;
    Selector::Instance()->input_enabled = true;
    Selector::Instance()->tutorial_target = nullptr;
    for (auto& [w, on] : hidden) w->SetVisible(on);
    if (changed_stage) *changed_stage = saved_stage;
    Profile::current = saved_profile;
    GameFixture::TearDown();
  }

  // The stage of the configuration, to be changed by the test (restored afterwards).
  StageInfo& Stage(int location = 0, int stage = 0) {
    StageInfo& s = GameLogicConfig::Instance()->locations[location].stages[stage];
    if (!changed_stage) {
      saved_stage = s;
      changed_stage = &s;
    }
    return s;
  }
  // The stage played from a seeded start; false when the level did not start.
  bool Start(int location = 0, int stage = 0, uint32_t seed = 20261219) {
    GameplayRandom().Reset(seed);
    GlobalRandom().Reset(seed);
    return logic->PlayStage(location, stage);
  }
  GameScreen* Screen_() { return logic->level_screen; }
  int Phase() { return logic->level_screen ? logic->level_screen->phase : -1; }
  // Frames of the program, the campaign's own step after each.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames();
      logic->Update(kDt);
    }
  }
  template <class Condition>
  bool StepUntil(Condition condition, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }
  // Steps until every chip is idle, the selector at rest and no cell empty.
  bool StepUntilSettled(int limit) {
    ChipManager* chips = ChipManager::Instance();
    return StepUntil(
        [&] {
          chips->RefreshIdle();
          return chips->all_idle && Selector::Instance()->IsIdle() && !CellManager::Instance()->HasEmpty();
        },
        limit);
  }
  // Steps until the won level reaches its close, closing the results screen as soon as
  // the campaign shows it.
  bool StepToClosing(int limit) {
    return StepUntil(
        [&] {
          if (logic->GetState() == GameLogicState::Results && logic->complete_screen)
            logic->complete_screen->SetFormState(GameForm::kHidden);
          return Phase() == LevelPhase::Closing;
        },
        limit);
  }
  // The screen pixel of a GUI point.
  static void ClickGui(const Vec2& p) { Click(static_cast<int>(p.x + 0.5f), static_cast<int>(768.0f - p.y + 0.5f)); }
  static Vec2 ChipAt(const Cell* cell) { return cell->GetChip() ? cell->GetChip()->GetPosition() : cell->Position(); }
  // Plays until the board rests, then the board's own first move: false when none.
  bool PlayOneMove(int limit = 600) {
    Selector* selector = Selector::Instance();
    if (!StepUntil(
            [&] {
              ChipManager::Instance()->RefreshIdle();
              return Phase() != LevelPhase::Play ||
                     (selector->IsIdle() && ChipManager::Instance()->all_idle &&
                      CellManager::Instance()->AllSettled() && !CellManager::Instance()->HasEmpty());
            },
            limit))
      return false;
    if (Phase() != LevelPhase::Play) return false;
    LinkManager::Instance()->NoMovesLeft();
    Connection* move = LinkManager::Instance()->hint_connection;
    if (!move) return false;
    ClickGui(ChipAt(move->GetCell(0)));
    ClickGui(ChipAt(move->GetCell(1)));
    return true;
  }

  // A press and a release, the campaign stepping with the program (hints end in its step).
  void ClickStepping(int x, int y) {
    MoveCursor(x, y);
    Step();
    MouseButton(true);
    Step(2);
    MouseButton(false);
    Step();
  }
  // The board's first pair of neighbours whose swap makes nothing; false when every swap
  // makes a line.
  static bool FindWrongSwap(Cell*& first, Cell*& second) {
    LinkManager* links = LinkManager::Instance();
    for (Cell* cell : CellManager::Instance()->cells) {
      if (!cell->IsPlayed() || !cell->HasIdleChip()) continue;
      for (Cell* next : cell->neighbours) {
        if (!next->HasIdleChip() || !cell->SwapChips(*next)) continue;
        const int runs = links->CheckAtCell(cell, false) + links->CheckAtCell(next, false);
        cell->SwapChips(*next);
        if (runs == 0) {
          first = cell;
          second = next;
          return true;
        }
      }
    }
    return false;
  }

  Profile* saved_profile = nullptr;
  std::unique_ptr<Profile> profile;
  GameLogic* logic = nullptr;
  std::vector<std::pair<GUIWindow*, bool>> hidden;
  StageInfo saved_stage;
  StageInfo* changed_stage = nullptr;
};

}  // namespace level_test
