/*
 * Runs one level from its opening to the way out, as a machine of phases. LoadStage builds the
 * board, and Open starts the Intro. SetPhase does the one-time work of entering a phase, while
 * WorkingStep does the work of each frame and decides when to move on: Intro, PathAppear, Play
 * with its hint phases, Complete or Failed, ClearOut, ClearOutWait and Done. WorkingStep does not
 * enter Rune or Closing itself. Render draws by the same phase, and the board's managers are
 * shared singletons that UpdateBoard steps in a fixed order.
 */
#include "game/play/level/board/game_screen.h"

#include <algorithm>
#include <string>

#include "engine/core/input.h"
#include "engine/core/level_resource.h"
#include "engine/core/log.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/gui/gui_static.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/framework/message_boxes.h"
#include "game/play/flow/game_logic.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/chips/explosion_manager.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/level_check.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/move_line.h"
#include "game/play/level/board/sand.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"
#include "game/play/particle_manager.h"
#include "platform/dinput.h"

namespace {

const char* const kRunnerSystem = "particle systems\\run_chip";

}  // namespace

GameScreen::GameScreen(GameLogic* logic_)
    : GameForm("game_screen", nullptr),
      logic(logic_),
      level_show_sound("audio\\game\\level_show"),
      level_lose_sound("audio\\game\\level_lose"),
      level_complete_sound("audio\\game\\level_complete"),
      rune_sound("audio\\game\\rune_appear") {
  press_key = new GUIStatic("press key", this);
  Matrix4 at;
  at.Translation(Vec3(0.0f, 10.0f, 0.0f));
  press_key->SetWorldMatrix(at);
  press_key->SetAlignment("cb");
  press_key->SetProperty("font_id", "23");
  press_key->SetProperty("text_id", "HIT_MOUSE_BUTTON_TO_CONTINUE");
  // Stays hidden until the Closing phase, which fades it in.
  press_key->SetVisible(false);
  complete_message = new GameForm("level_complete", nullptr);
  complete_message->LoadLayout(FormHandle("gui\\windows\\level_complete_text"));
  failed_message = new GameForm("level_failed", nullptr);
  failed_message->LoadLayout(FormHandle("gui\\windows\\time_is_up_text"));
  SetFormState(kHidden);
}

GameScreen::~GameScreen() { DeleteRunners(); }

int GameScreen::StageIndex() const { return logic ? logic->GetStageIndex() : 0; }

bool GameScreen::LoadStage(const StageInfo& s) {
  // For stage index 2 the names are "rune_2" and, for the loop below, "rune_2_loop".
  rune_animation = "rune_" + std::to_string(StageIndex());
  stage = &s;
  // The end of the previous level switched refilling off; without this the first fill below would
  // be affected by it.
  ChipManager::Instance()->refill_enabled = true;
  if (!LoadLevel(s)) {
    stage = nullptr;
    return false;
  }
  if (background) {
    background->PlayAnimation(rune_animation);
    const std::string loop = "rune_" + std::to_string(StageIndex()) + "_loop";
    background->SetAnimationLoop(loop, true);
    background->PlayAnimation(loop);
  }
  // The new cells are empty: the first fill is queued now and falls in when play begins.
  CellManager::Instance()->UpdateSettled();
  Selector::Instance()->RefillStep();
  ConnectionManager::Instance()->Update();
  press_key->MoveToFront(false);
  music = SoundHandle("audio\\music\\" + s.music);
  if (cSoundSystem* sound = cSoundSystem::Instance()) sound->PlayMusic(music);
  return true;
}

bool GameScreen::LoadLevel(const StageInfo& s) {
  // The level is held before the old one goes, so that replaying a level keeps its data.
  const std::string name = "levels\\" + s.name;
  LevelHandle next(name);
  auto* data = static_cast<LevelResource*>(next.Get());
  if (!data) {
    LOG_ERROR("Level \"%s\" is not played: it does not exist", name.c_str());
    return false;
  }
  // Both tests stand before the first delete, so a level that cannot be played leaves the forms
  // and managers of the old one as they were.
  if (!CheckLevel(name, *data)) return false;

  // The old path form was laid out from the old level's data, so it goes before the level handle
  // is replaced below.
  delete path;
  path = nullptr;
  delete background;
  background = new GameForm("background", this);
  background->LoadLayout(FormHandle("backgrounds\\" + s.back + "\\" + s.back));
  background->SetAnimationLoop("main", true);
  background->PlayAnimation("main");
  background->Open();
  background->MoveToFront(true);
  background_colour = Color(1.0f, 1.0f, 1.0f, 1.0f);

  level = next;
  if (data->path_form) {
    path = new GameForm("path", this);
    path->LoadLayout(data->path_form);
    path->MoveToFront(true);
    background->MoveToFront(true);
  }

  const StageInfo& current = logic && logic->current_stage ? *logic->current_stage : s;
  ChipManager::Instance()->StartLevel(current, static_cast<int>(data->cells.size()));
  // The build order matters: connections look up their cells by index, so the cells come first,
  // and the neighbours are worked out only when cells, connections and links are all in place.
  CellManager::Instance()->BuildCells(data->cells, current);
  ConnectionManager::Instance()->Load(data->connections);
  MoveLineManager::Instance()->BuildLines(data->move_lines);
  LinkManager::Instance()->Load(data->links);
  CellManager::Instance()->BuildNeighbours();
  ExplosionManager::Instance()->Clear();
  Selector::Instance()->Reset();
  GamePanel::Instance()->StartLevel(s);
  Sand::Instance()->ResetPile();
  return true;
}

void GameScreen::Open() {
  GameForm::Open();
  if (Profile* profile = Profile::current) {
    // The streak grows at the start of a level, and only for a player who has chosen totems; the
    // spell count starts again for each level.
    if (!profile->chosen_totems.empty()) ++profile->spell_free_streak;
    profile->spells_this_level = 0;
  }
  DeleteRunners();
  phase = LevelPhase::Intro;
  SetPhase(LevelPhase::Intro);
  MoveToFront(true);
  ConnectionManager::Instance();
  Sand::Instance();
  ChipManager::Instance();
  Selector::Instance();
  ExplosionManager::Instance();
  GamePanel* panel = GamePanel::Instance();
  tutorial_timer = kTutorialSeconds;
  // Alpha goes back to 0 so that the text fades in anew at the end of this level.
  press_key->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f), true);
  panel->RaiseItemsWindow();
  page_down_was_held = false;
}

void GameScreen::Close() {
  GameForm::Close();
  // Tests the instance pointer itself, so closing also works when there is no panel.
  if (GamePanel::instance) GamePanel::instance->Hide();
}

bool GameScreen::Update() {
  // While the options are shown the form's own update is held back.
  if (GamePanel::instance && GamePanel::instance->IsOptionsShown()) return false;
  return GameForm::Update();
}

void GameScreen::Shake() {
  // A shake in progress runs on; further calls do not restart it.
  if (!IsPlayingAnimation("shake")) PlayAnimation("shake");
}

bool GameScreen::IsRunePlaying() { return background && background->IsPlayingAnimation(rune_animation); }

bool GameScreen::Render() {
  if (!GUIWindow::Render()) return false;
  switch (phase) {
    case LevelPhase::Intro:
    case LevelPhase::PathAppear: {
      // The runners are drawn in board coordinates, so the world matrix is set to identity first.
      // Nothing else of the board is drawn in these two phases.
      if (RenderSystem* renderer = Renderer()) renderer->SetWorld(&Matrix4::identity);
      const size_t lines = MoveLineManager::Instance()->GetLinePaths().size();
      for (size_t i = 0; i < runners.size() && i < lines; ++i)
        if (runners[i]) runners[i]->Render();
      return true;
    }
    case LevelPhase::Done: return true;
    default: break;
  }
  // Connections, sand and the selection are drawn only in these phases; chips, particles and
  // explosions are also drawn while the board is being cleared.
  const bool play = phase == LevelPhase::Play || phase == LevelPhase::HintWait || phase == LevelPhase::SwapHintSelect ||
                    phase == LevelPhase::SwapHintSwap;
  if (play) {
    ConnectionManager::Instance()->Render();
    Sand::Instance()->Render();
  }
  ParticleManager::Instance()->Render();
  ChipManager::Instance()->DrawChips();
  ChipManager::Instance()->DrawPreview();
  if (play) Selector::Instance()->selection.Render();
  ExplosionManager::Instance()->Render();
  // The totem lights follow the mana also while the board is only drawn.
  if (GamePanel::instance) GamePanel::instance->UpdateTotems();
  return true;
}

void GameScreen::DeleteRunners() {
  for (ParticleSystem* r : runners) delete r;
  runners.clear();
  // runners and intro_paths are matched by index, so they are emptied together.
  intro_paths.clear();
}

void GameScreen::SetPhase(int next) {
  phase = next;
  switch (next) {
    case LevelPhase::Intro: {
      intro_timer = 1.0f;
      path_colour = Color(1.0f, 1.0f, 1.0f, 0.0f);
      background_colour = Color(1.0f, 1.0f, 1.0f, 1.0f);
      if (background) background->SetColor(background_colour, true);
      if (path) path->SetColor(path_colour, true);
      DeleteRunners();
      ParticlesHandle source(kRunnerSystem);
      auto* resource = static_cast<cParticlesResource*>(source.Get());
      ParticleSystem* system = resource ? resource->GetTemplate() : nullptr;
      for (const MotionPath* line : MoveLineManager::Instance()->GetLinePaths()) {
        // Works on a copy of the line's path, so that advancing the runner does not move the path
        // held by the MoveLineManager.
        intro_paths.push_back(*line);
        ParticleSystem* runner = system ? new ParticleSystem(*system) : nullptr;
        if (runner) {
          if (!line->Points().empty()) runner->emitter_position = line->Points().front();
          runner->emitting = true;
          runner->looping = false;
          // The emitter runs for as long as the runner needs at the intro's speed: a line of 600
          // units at 300 units a second would give 2 s.
          runner->parameters.duration = line->Length() / kIntroSpeed;
        }
        // Pushed even when null, to keep the index equal to that of the path.
        runners.push_back(runner);
      }
      break;
    }
    case LevelPhase::PathAppear:
      if (path) path->Open();
      break;
    case LevelPhase::Rune:
      // WorkingStep plays these in Closing. Index 2 gives "rune_2_play", then "rune_3_loop", the
      // loop of the following stage.
      rune_animation = "rune_" + std::to_string(StageIndex()) + "_play";
      rune_loop_animation = "rune_" + std::to_string(StageIndex() + 1) + "_loop";
      if (cSoundSystem* sound = cSoundSystem::Instance()) sound->PlayMusic(music);
      break;
    case LevelPhase::SwapHintSelect:
      // The two swap hint phases show the same hint 0 and differ only in the second argument:
      // false while a cell is to be selected, true while it is to be swapped.
      if (logic) logic->ShowHint(0, false, nullptr);
      break;
    case LevelPhase::SwapHintSwap:
      if (logic) logic->ShowHint(0, true, nullptr);
      break;
    case LevelPhase::Complete:
      cSoundManager::Instance()->Play(level_complete_sound, false);
      complete_message->Open();
      break;
    // Makes Closing start the rune once, after its fades are over.
    case LevelPhase::Closing: rune_pending = true; break;
    case LevelPhase::Failed:
      cSoundManager::Instance()->Play(level_lose_sound, false);
      failed_message->Open();
      break;
    default: break;
  }
}

void GameScreen::StepRunners(float distance, bool emit) {
  std::vector<MotionPath>& paths = intro_paths;
  // A runner may be null, but its path still advances so that the loop treats all indices alike.
  for (size_t i = 0; i < paths.size() && i < runners.size(); ++i) {
    paths[i].Advance(distance);
    ParticleSystem* runner = runners[i];
    if (!runner) continue;
    if (!emit) runner->emitting = false;
    runner->emitter_position = paths[i].Position();
    runner->Update();
  }
}

void GameScreen::Brighten(float delta) {
  // The clamp returns kDimmed itself at the lower end, which is why PathAppear can compare the
  // brightness with == and still be sure to see it arrive.
  const float b = std::clamp(background_colour.r + delta, kDimmed, 1.0f);
  background_colour = Color(b, b, b, 1.0f);
  if (background) background->SetColor(background_colour, true);
}

void GameScreen::FadePath(float delta) {
  path_colour.a = std::clamp(path_colour.a + delta, 0.0f, 1.0f);
  if (path) path->SetColor(path_colour, true);
}

// One frame of the board as play drives it; the panel's clock runs only when asked.
void GameScreen::UpdateBoard(float dt, bool panel, bool totems) {
  ParticleManager::Instance()->Update(dt);
  // The panel also stands still during the totem hint, while the rest of the board goes on.
  if (panel && GamePanel::instance && !(logic && logic->GetState() == GameLogicState::TotemHint))
    GamePanel::instance->Update(dt);
  CellManager::Instance()->UpdateSettled();
  // Chips are stepped before the selector, so a cascade they request is known to it in the same
  // frame; marks they leave are stepped further down, also in this frame.
  ChipManager::Instance()->Update();
  Selector::Instance()->Update();
  if (totems && GamePanel::instance) GamePanel::instance->UpdateTotems();
  ExplosionManager::Instance()->Update();
  ConnectionManager::Instance()->Update();
  Sand::Instance()->Update(dt);
}

bool GameScreen::WorkingStep(float dt) {
  GamePanel* panel = GamePanel::Instance();
  Selector* selector = Selector::Instance();
  const bool trophy_on_top = logic && logic->IsTrophyOnTop();
  switch (phase) {
    case LevelPhase::Intro: {
      intro_timer -= dt;
      StepRunners(kIntroSpeed * dt, true);
      bool running = false;
      for (ParticleSystem* r : runners) running = running || (r && r->emitting);
      // Needs both: at least one second must pass, and each runner must have stopped emitting.
      // Missing runners count as stopped, so the intro cannot hang on them.
      if (intro_timer < 0.0f && !running) SetPhase(LevelPhase::PathAppear);
      break;
    }
    case LevelPhase::PathAppear: {
      Brighten(-0.4f * dt);
      // From alpha 0, at 0.5 a second, the path takes about two seconds to appear.
      path_colour.a += 0.5f * dt;
      bool play = false;
      if (path_colour.a > 1.0f) {
        path_colour.a = 1.0f;
        // Both fades must be over before play begins. If the background is still too bright, alpha
        // rises above 1 again next frame and the test is repeated.
        play = background_colour.r == kDimmed;
      }
      if (path) path->SetColor(path_colour, true);
      // The emitters are switched off here, but the runners are still moved and updated so that
      // their last particles can fade.
      StepRunners(kPathAppearSpeed * dt, false);
      if (play) {
        SetPhase(LevelPhase::Play);
        cSoundManager::Instance()->Play(level_show_sound, false);
      }
      break;
    }
    case LevelPhase::Play: {
      Brighten(-0.4f * dt);
      // The options, a trophy screen or a message box stop the board and the tutorial timer; the
      // form's own step after the switch still runs.
      if (panel->IsOptionsShown() || (logic && logic->IsTrophyScreenShown()) || IsMessageBoxOpen()) break;
      UpdateBoard(dt, true, true);
      tutorial_timer -= dt;
      if (!selector->HasActiveSpell()) ChooseTutorialHint();
      // A hint may just have changed the phase; the end of the level is then looked at only when
      // play resumes.
      if (phase != LevelPhase::Play) break;
      const KeyStateTable& keys = InputSystem::Instance()->GetTable(InputSystem::kKeyboard);
      // Acts on the frame in which Page Down is let go: up now, held in the previous table, and
      // only with the developer keys on.
      const bool page_down_released = Selector::DeveloperKeysOn() && keys.current && keys.previous &&
                                      !keys.current[DIK_NEXT] && keys.previous[DIK_NEXT];
      // Completion is tested first, so a level finished in the same frame as the time runs out
      // counts as won.
      if (panel->level_complete || page_down_released) {
        if (cSoundSystem* sound = cSoundSystem::Instance()) sound->FadeOutMusic();
        SetPhase(LevelPhase::Complete);
      } else if (panel->time_up) {
        SetPhase(LevelPhase::Failed);
      }
      break;
    }
    case LevelPhase::Complete:
      panel->StopLevelEffects();
      // No new chips may come in from here on, or the board would never empty; LoadStage turns
      // refilling on again.
      ChipManager::Instance()->refill_enabled = false;
      selector->ClearSelection();
      panel->ClearEffects();
      SetPhase(LevelPhase::ClearOut);
      break;
    case LevelPhase::Failed:
      panel->StopLevelEffects();
      ChipManager::Instance()->refill_enabled = false;
      selector->ClearSelection();
      if (logic) logic->SetState(GameLogicState::LevelFailed);
      // SetState may have moved the screen to another phase, which must not be overwritten.
      if (phase == LevelPhase::Failed) SetPhase(LevelPhase::ClearOut);
      panel->ClearEffects();
      break;
    case LevelPhase::ClearOut:
    case LevelPhase::ClearOutWait: {
      // The clearing pauses as long as a trophy is on top.
      if (trophy_on_top) break;
      if (phase == LevelPhase::ClearOutWait) FadePath(-dt);
      ExplosionManager::Instance()->Update();
      ParticleManager::Instance()->Update(dt);
      CellManager::Instance()->UpdateSettled();
      // Falling chips settle; the player cannot act.
      selector->input_enabled = false;
      selector->Update();
      selector->input_enabled = true;
      ChipManager::Instance()->Update();
      if (phase == LevelPhase::ClearOutWait) panel->UpdateTotems();
      Sand::Instance()->Update(dt);
      if (phase == LevelPhase::ClearOut) {
        // Waits for the running cascade to end before the remaining chips are sent off, so that no
        // chip is taken in the middle of a fall. The next phase then waits for the flights to end.
        if (selector->IsIdle()) {
          Sand::Instance()->ResetPile();
          ChipManager::Instance()->Reshuffle(1);
          SetPhase(LevelPhase::ClearOutWait);
        }
        break;
      }
      // all_idle is only as fresh as the last RefreshIdle, so it is refreshed right before the
      // test.
      ChipManager::Instance()->RefreshIdle();
      if (!ChipManager::Instance()->all_idle) break;
      // Success wins if both flags are set, as in Play. With neither set, as after the developer
      // key, the level also counts as complete.
      if (!panel->level_complete && panel->time_up) {
        // The message must have gone from the screen before the level is left.
        if (!failed_message->visible) {
          if (path) path->SetVisible(false);
          SetPhase(LevelPhase::Done);
          if (logic) logic->SetState(GameLogicState::StageMap);
        }
      } else if (!complete_message->visible) {
        SetPhase(LevelPhase::Done);
        if (logic) {
          // Done is set before these calls, so a phase they may set stays. The results are
          // computed before they are shown.
          logic->SetState(GameLogicState::ComputeResults);
          logic->SetState(GameLogicState::Results);
        }
      }
      break;
    }
    case LevelPhase::HintWait:
      if (!logic || !logic->IsHintShown()) {
        // Written directly, so that going back to play does not run what SetState would do on
        // entering the state.
        if (logic) logic->state = GameLogicState::Level;
        SetPhase(LevelPhase::Play);
      }
      break;
    case LevelPhase::SwapHintSelect:
    case LevelPhase::SwapHintSwap:
      if (panel->IsOptionsShown()) break;
      // The player moves chips during this hint, so the board runs, but without the panel's clock.
      UpdateBoard(dt, false, true);
      if (phase == LevelPhase::SwapHintSelect) {
        if (selector->SelectedCell()) SetPhase(LevelPhase::SwapHintSwap);
      } else if (!selector->SelectedCell()) {
        if (logic) logic->HideHints();
        selector->tutorial_target = nullptr;
        SetPhase(LevelPhase::Play);
      }
      break;
    case LevelPhase::Closing: {
      Brighten(0.5f * dt);
      FadePath(-dt);
      // Nothing further happens until the path is fully transparent and the background fully
      // bright.
      if (path_colour.a > 0.0f || background_colour.r < 1.0f) break;
      if (rune_pending) {
        cSoundManager::Instance()->Play(rune_sound, false);
        if (background) {
          background->PlayAnimation(rune_animation);
          background->SetAnimationLoop(rune_loop_animation, true);
          background->PlayAnimation(rune_loop_animation);
        }
        rune_pending = false;
      } else if (!IsRunePlaying()) {
        press_key->SetVisible(true);
        Color c = press_key->own_color;
        // The text takes one second to appear, yet the input below is accepted from its first
        // frame.
        c.a = std::clamp(c.a + dt, 0.0f, 1.0f);
        press_key->SetColor(c, true);
        if (InputSystem::Instance()->IsKeyDown(0x200)) {
          if (path) path->SetVisible(false);
          if (logic) logic->SetState(GameLogicState::LeaveLevel);
        }
      }
      break;
    }
    default: break;
  }
  // The phases above leave the switch with break, so the form's own step runs in each of them.
  return GameForm::WorkingStep(dt);
}

void GameScreen::ChooseTutorialHint() {
  if (!logic) return;
  Profile* profile = Profile::current;
  const int state = logic->GetState();
  if (state == GameLogicState::NewTrophy || state == GameLogicState::TrophyResumed || logic->IsHintShown()) {
    // During the totem hint play goes on, with only the panel's clock stopped by UpdateBoard; the
    // other hints put the board on hold.
    if (state != GameLogicState::TotemHint) SetPhase(LevelPhase::HintWait);
    return;
  }
  if (!profile) return;
  // A hint number outside the profile's list counts as not shown yet.
  auto shown = [&](int hint) {
    return hint >= 0 && hint < static_cast<int>(profile->hint_bits.size()) && profile->hint_bits[hint];
  };
  ChipManager* chips = ChipManager::Instance();
  Selector* selector = Selector::Instance();
  chips->RefreshIdle();
  const bool calm = chips->all_idle && selector->IsIdle() && !chips->any_reshuffling &&
                    ExplosionManager::Instance()->IsEmpty();
  auto show = [&](int hint, const Vec3* at) {
    logic->ShowHint(hint, false, at);
    SetPhase(LevelPhase::HintWait);
    tutorial_timer = kTutorialSeconds;
  };
  auto chip_position = [](const Chip* chip) { return Vec3(chip->X(), chip->Y(), 0.0f); };
  // Hints 1 and 0 come first, in that order, and each returns until its bit is set, so the hints
  // further down cannot overtake them.
  if (!shown(1)) {
    // Input stays on while the search finds no key chip: a level without key chips never
    // freezes the player; the search repeats the next frame.
    if (chips->all_idle && ExplosionManager::Instance()->IsEmpty()) {
      if (Chip* key = chips->FindChip(kAttrKey, 0, false)) {
        const Vec3 at = chip_position(key);
        show(1, &at);
        selector->input_enabled = true;
      } else {
        tutorial_timer = kTutorialSeconds;
      }
    }
    return;
  }
  if (!shown(0)) {
    if (calm) {
      // The phase itself shows hint 0. The timer is set back in either case, so the timed hints
      // count their wait from here.
      if (LinkManager::Instance()->hint_connection) SetPhase(LevelPhase::SwapHintSelect);
      tutorial_timer = kTutorialSeconds;
    }
    return;
  }
  const bool due = tutorial_timer < 0.0f;
  // show sets the timer back, so hints 2 and 3 are at least one full wait apart. Hint 4 and a
  // pending hint do not wait for the timer.
  if (!shown(2) && due) return show(2, nullptr);
  if (!shown(3) && due) return show(3, nullptr);
  if (!shown(4) && selector->wrong_swap) return show(4, &selector->wrong_swap_position);
  if (!shown(5) && GamePanel::Instance()->totem_owned && due) {
    const Vec3 at(860.0f, 150.0f, 0.0f);
    return show(5, &at);
  }
  if (selector->pending_hint != kHintNone && !shown(selector->pending_hint))
    return show(selector->pending_hint, nullptr);
  if (!due) return;
  // Set back even if no chip is found below, so the board is searched once per wait and not in
  // each frame.
  tutorial_timer = kTutorialSeconds;
  const struct {
    int hint, attribute, value;
    // False asks for a chip whose attribute differs from the value, so ice and tough look for
    // anything but 0, while the stone entry needs an exact colour.
    bool equal;
  } kChipHints[] = {{8, kAttrIce, 0, false}, {9, kAttrColour, kColourStone, true}, {10, kAttrTough, 0, false}};
  for (const auto& h : kChipHints) {
    if (shown(h.hint)) continue;
    if (Chip* chip = chips->FindChip(h.attribute, h.value, h.equal)) {
      const Vec3 at = chip_position(chip);
      return show(h.hint, &at);
    }
  }
}
