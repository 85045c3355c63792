#include "bench/level_driver.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/program.h"
#include "engine/core/random.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/camera.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_system.h"
#include "game/data/game_profile.h"
#include "game/framework/game_form.h"
#include "game/framework/message_boxes.h"
#include "game/framework/profile.h"
#include "game/play/campaign/stage_screen.h"
#include "game/play/campaign/trophy_screen.h"
#include "game/play/flow/dialog_screen.h"
#include "game/play/flow/game_logic.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/game_screen.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"
#include "platform/win32_window.h"

#ifndef BENCH_CONTENT_DIR
#error "BENCH_CONTENT_DIR names the build folder that holds the built content"
#endif

namespace bench_game {
namespace {
constexpr float kFrameSeconds = 0.02f;
constexpr double kStageSeconds = 60;  // for a stage to come up, and for its board to settle

GameLogic* g_logic = nullptr;
std::unique_ptr<Profile> g_profile;

// The program's own render step, with or without the present.
void Render(bool present) {
  if (present) {
    program::RenderFrame();
  } else {
    cRenderManager* render = Singletone<cRenderManager>::Instance();
    render->TestDevice();
    render->GetCameraManager()->Update();
    render->GetLightManager()->Apply();
    RenderSystem* system = render->GetRenderSystem();
    system->BeginFrame();
    GUISystem::Instance()->Render();
    system->EndScene();
  }
}

// The program's frame as its main loop runs it, at the fixed frame time: the window's
// messages, the update, the drawing.
void ProgramFrame(bool present) {
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  program::UpdateFrame(kFrameSeconds);
  Render(present);
}

// The campaign with its screens made and none of them on show, so that a stage can be
// loaded straight into the level screen.
GameLogic* IdleCampaign() {
  GameLogic* logic = theGame::instance->campaign.Get();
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

int Phase() { return g_logic && g_logic->level_screen ? g_logic->level_screen->phase : -1; }

// The screens take their frame time from the engine's clock, which runs in real time: a
// frame without a present lasts a couple of milliseconds, so the level's intro needs
// about a thousand of them. The limit is wall time, not a count of frames.
template <class Condition>
bool FramesUntil(Condition condition, double seconds, bool present) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Frame(present);
  }
  return true;
}

}  // namespace

bool StartGame(const std::string& scratch, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path home = fs::absolute(scratch) / "game_home";
  const fs::path runtime = fs::absolute(scratch) / "game_runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Headless, as the other offscreen rows are measured.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char name[] = "brindlemarch";
  char* argv[] = {name, nullptr};
  program::StartOptions options;
  options.content_directory = BENCH_CONTENT_DIR;
  if (!program::StartUp(1, argv, options).run) {
    *error = "the game did not start on " + options.content_directory;
    return false;
  }
  ProgramFrame(false);
  // A player, and no box asking for one.
  if (ProfileList* list = ProfileManager::instance ? ProfileManager::instance->profiles : nullptr) {
    if (list->Count() == 0) list->Add(u"Rowan");
    if (!list->Current() && list->Count() > 0) list->Select(list->Profiles().begin()->first);
  }
  for (GameForm* box : {static_cast<GameForm*>(YesNoBoxInstance()), static_cast<GameForm*>(OkBoxInstance()),
                        static_cast<GameForm*>(EnterNameBoxInstance())})
    if (box) box->SetFormState(GameForm::kHidden);
  // Every tutorial hint seen and every trophy at its best: nothing comes up over the level.
  g_profile = std::make_unique<Profile>();
  g_profile->hint_bits.assign(Profile::kHintBits, true);
  g_profile->trophies.assign(Profile::kTrophies, Profile::kMaxMedal);
  // A player of the last location: the five totems on the panel.
  g_profile->chosen_totems = {0, 1, 2, 3, 4};
  Profile::current = g_profile.get();
  g_logic = IdleCampaign();
  for (const char* window : {"MainMenu", "logo_window"})
    if (GUIWindow* w = GUIWindowManager::Instance()->GetWindow("user")->FindChild(window)) w->SetVisible(false);
  ProgramFrame(false);
  return true;
}

void Frame(bool present) {
  ProgramFrame(present);
  if (g_logic) g_logic->Update(kFrameSeconds);
}

bool LoadStage(int location, int stage, uint32_t seed, std::string* error) {
  if (GameScreen* screen = g_logic->level_screen) {
    screen->SetFormState(GameForm::kHidden);
    screen->phase = LevelPhase::Done;
  }
  g_logic->state = GameLogicState::None;
  GameplayRandom().Reset(seed);
  GlobalRandom().Reset(seed);
  if (!g_logic->PlayStage(location, stage)) {
    *error = "stage " + std::to_string(location) + "." + std::to_string(stage) + " did not start";
    return false;
  }
  if (!FramesUntil([] { return Phase() == LevelPhase::Play; }, kStageSeconds, false)) {
    *error = "the level did not reach its play phase (it stands at phase " + std::to_string(Phase()) + ")";
    return false;
  }
  if (!FramesUntil(Settled, kStageSeconds, false)) {
    *error = "the board did not come to rest";
    return false;
  }
  return true;
}

void ChargeTotems() {
  if (GamePanel* panel = GamePanel::instance) panel->mana = panel->mana_capacity;
}

bool Playing() { return Phase() == LevelPhase::Play; }

bool Settled() {
  if (!Playing()) return false;
  ChipManager* chips = ChipManager::Instance();
  chips->RefreshIdle();
  CellManager* cells = CellManager::Instance();
  return chips->all_idle && Selector::Instance()->IsIdle() && cells->AllSettled() && !cells->HasEmpty();
}

bool PlayMove(bool present) {
  if (!Settled()) return false;
  LinkManager* links = LinkManager::Instance();
  links->NoMovesLeft();
  const Connection* move = links->hint_connection;
  if (!move) return false;
  // The two clicks of the pointer, through the selector's own click handling.
  Selector* selector = Selector::Instance();
  for (Cell* cell : {move->GetCell(0), move->GetCell(1)}) {
    selector->hovered_cell = cell;
    selector->ClickCell(false);
  }
  Frame(present);
  return true;
}

}  // namespace bench_game
