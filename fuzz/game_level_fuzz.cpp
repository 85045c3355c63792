// A level as the level screen loads a stage: the first byte shapes the stage (its key
// count and its ice, tough and stone chips), the rest is the "blf" file. The screen checks
// the level, loads its background and its path form ("gui\levels\path_01" exists, drawn
// by a model), builds the board with its chips in the screen's order, queues the first
// fill and plays two seconds of the level, the player swapping on a settled board.
// Whatever the file holds, a refused level builds nothing, and a played one has a chip
// slot per cell, as many cells as records, the goal count the stage or the key cells give,
// a panel goal above 0, and every chip on the board in exactly one cell.
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/gui/gui_form.h"
#include "fuzz/game_fuzz.h"
#include "fuzz/gui_fuzz.h"
#include "fuzz/render_fuzz.h"
#include "fuzz/resource_fuzz.h"
#include "game/data/game_logic_config.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/move_line.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"
#include "tools/formats/form.h"

namespace {
constexpr const char* kPathForm = "gui\\levels\\path_01";
constexpr int32_t kKeyCounts[] = {0, 1, 3, 40};
constexpr int kFrames = 120;
constexpr int kSwapEvery = 6;

GameScreen* g_screen = nullptr;

void RegisterPathForm() {
  fuzz::RegisterSampleModels(kPathForm);
  formats::FormNodeData root;
  root.children.push_back({{}, {{"model", std::string(kPathForm) + "\\frame"}}, "path", "window"});
  auto* form = new cGUIFormResource(kPathForm, fuzz::SourceOf(formats::EncodeForm(root)));
  form->Register();
}

// The board as an empty level leaves it, so that nothing still points into this input's level.
void ClearBoard() {
  ChipManager::Instance()->StartLevel(StageInfo{}, 0);
  CellManager::Instance()->BuildCells({}, 0, Vec2(512, 384));
  ConnectionManager::Instance()->Load({});
  MoveLineManager::Instance()->BuildLines({});
  LinkManager::Instance()->Load({});
  g_screen->level = LevelHandle();
}

// The player's two clicks on a settled board: a cell with a resting chip, then one of its
// neighbours; the level's own swap, match and unswap follow.
void ClickSwap(int turn) {
  CellManager* cells = CellManager::Instance();
  Selector* selector = Selector::Instance();
  if (cells->cells.empty() || !cells->AllSettled() || !selector->IsIdle()) return;
  const size_t n = cells->cells.size();
  for (size_t k = 0; k < n; ++k) {
    Cell* a = cells->cells[(static_cast<size_t>(turn) * 7 + k) % n];
    if (!a->IsPlayed() || !a->HasIdleChip() || a->neighbours.empty()) continue;
    Cell* b = a->neighbours[static_cast<size_t>(turn) % a->neighbours.size()];
    if (!b->HasIdleChip()) continue;
    selector->hovered_cell = a;
    selector->ClickCell(false);
    selector->hovered_cell = b;
    selector->ClickCell(false);
    selector->hovered_cell = nullptr;
    return;
  }
}

void CheckBoard(const LevelResource& level, const StageInfo& stage) {
  CellManager* cells = CellManager::Instance();
  if (cells->cells.size() != level.cells.size()) std::abort();
  if (ChipManager::Instance()->pool.size() != level.cells.size()) std::abort();
  int keys = 0;
  for (const CellRecord& r : level.cells) keys += r.key == 1;
  if (cells->goal_count != (stage.keys_count != 0 ? stage.keys_count : keys)) std::abort();
  std::set<const BoardChip*> seen;
  for (Cell* cell : cells->cells) {
    if (!cell->chip) continue;
    if (!seen.insert(cell->chip).second) std::abort();
    if (cell->chip->cell != cell) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  fuzz::RegisterCoreKinds();
  RegisterGraphicsResourceKinds();
  RegisterGUIFormResourceType();
  RegisterPathForm();
  fuzz::MakeGameWindows();
  fuzz::RegisterSampleFactors();
  // Owned by the window tree, as the campaign's level screen is.
  g_screen = new GameScreen(nullptr);
  g_screen->SetParent(GUIWindowManager::Instance()->GetWindow("game_logic_window"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  StageInfo stage;
  stage.name = "fuzz";
  stage.back = "fuzz";
  stage.time = 60.0f;
  stage.mana = 100.0f;
  stage.keys_count = kKeyCounts[data[0] & 3];
  stage.ice = (data[0] >> 2) & 3;
  stage.tough = (data[0] >> 4) & 3;
  stage.stone = (data[0] >> 6) & 3;

  auto* level = new LevelResource("levels\\fuzz", fuzz::SourceOf(data + 1, size - 1));
  level->Register();
  {
    // Held across the load, as the campaign's stage holds its level.
    LevelHandle held("levels\\fuzz");
    if (g_screen->LoadStage(stage)) {
      CheckBoard(*level, stage);
      // What the panel divides and compares by.
      const GamePanel* panel = GamePanel::Instance();
      if (panel->goal <= 0 || !(panel->mana_capacity > 0.0f) || !(panel->time_limit > 0.0f)) std::abort();
      if (level->path_form && !g_screen->path) std::abort();
      g_screen->Open();
      g_screen->SetPhase(LevelPhase::Play);
      for (int i = 0; i < kFrames; ++i) {
        fuzz::GameFrame();
        if (i % kSwapEvery == kSwapEvery - 1) ClickSwap(i / kSwapEvery);
        g_screen->WorkingStep(fuzz::kFrameSeconds);
      }
      CheckBoard(*level, stage);
      g_screen->Close();
    } else if (g_screen->stage) {
      std::abort();  // a refused level is not the screen's stage
    }
    ClearBoard();
  }
  level->Unregister();
  delete level;
  return 0;
}
