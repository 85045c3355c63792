/*
 * Plays a chip's motions and its scoring one frame at a time. Start or Enter arms a state by
 * pointing next at the state itself; Update does one frame's work and returns next, which stays
 * that state until Leave turns it to none. The motion states own a MotionPath, advance it by the
 * frame's distance, copy its position to the chip and leave when the path is finished. Starting a
 * fall and destroying a scored chip also set the Selector's cascade_requested flag and drop its
 * hovered cell.
 */
#include "game/play/level/board/chips/chip_states.h"

#include "engine/core/random.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/timer.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/chips/chip_tuning.h"
#include "game/play/level/board/chips/explosion_manager.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/particle_manager.h"
#include "game/play/level/board/sand.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"

namespace {
float FrameTime() { return cTimerManager::Instance()->GetFrameTime(); }

// A null source still gives a new path, so Start leaves the state with one to advance. The caller
// owns the result.
MotionPath* CopyOf(const MotionPath* source) {
  auto* path = new MotionPath(0);
  if (source) path->Append(*source, true);
  return path;
}

// Takes the pointer by reference so that the owner's field becomes null: Update reads null as
// nothing left to play, and a second delete does nothing.
void DeletePath(MotionPath*& path) {
  delete path;
  path = nullptr;
}

// Distance per frame that covers the whole path in the swap time.
float SwapStep(const MotionPath& path) {
  // A path of 90 units with a swap time of 0.3 s moves 30 units in a frame of 0.1 s, so a swap
  // takes equally long whatever its length. A time of zero or below skips the division and covers
  // the path in one step.
  const float time = chip_tuning::ChipSwapTime();
  return time > 0.0f ? path.length * FrameTime() / time : path.length;
}

void PlaceOnPath(Chip* chip, const MotionPath& path) { chip->SetPosition(path.position); }
}  // namespace

// ---- ChipSwap ----

ChipSwap::~ChipSwap() { delete path; }

void ChipSwap::Leave() {
  DeletePath(path);
  next = none;
}

// Leaves next alone; if the state is still current, its following Update finds no path and leaves.
void ChipSwap::Reset() { DeletePath(path); }

void ChipSwap::Start(const MotionPath* source) {
  DeletePath(path);
  path = CopyOf(source);
  next = this;
}

ChipState* ChipSwap::Update() {
  if (!path) {
    Leave();
    return next;
  }
  path->Advance(SwapStep(*path));
  PlaceOnPath(chip, *path);
  if (path->finished) Leave();
  return next;
}

// ---- ChipUnswap ----

ChipUnswap::~ChipUnswap() { delete path; }

void ChipUnswap::Leave() {
  next = none;
  DeletePath(path);
}

void ChipUnswap::Reset() { DeletePath(path); }

void ChipUnswap::Start(const MotionPath* source) {
  DeletePath(path);
  path = CopyOf(source);
  first_leg = true;
  next = this;
}

ChipState* ChipUnswap::Update() {
  if (!path) {
    Leave();
    return next;
  }
  path->Advance(SwapStep(*path));
  PlaceOnPath(chip, *path);
  if (path->finished) {
    // End of the way out. The reversed copy is taken before the old path is deleted, and the chip
    // starts back on the next Update. With a swap time of 0.3 s the two legs take about 0.6 s
    // together.
    if (first_leg) {
      auto* back = new MotionPath(0);
      back->AssignReversed(*path);
      delete path;
      path = back;
      first_leg = false;
    } else {
      // A preview chip is hidden once it is back where it started.
      if (chip->preview) chip->SetShown(false);
      Leave();
    }
  }
  return next;
}

// ---- ChipMove ----

ChipMove::~ChipMove() { delete path; }

void ChipMove::Leave() {
  DeletePath(path);
  next = none;
}

void ChipMove::Reset() { DeletePath(path); }

// Takes ownership of the path, unlike the Start of the swap states, which copy theirs. The
// comparison keeps a restart with the same path from deleting the path it is about to use.
void ChipMove::Start(MotionPath* taken, int, const float from[2], const float to[2], bool add_markers) {
  if (taken != path) delete path;
  elapsed = 0.0f;
  path = taken;
  if (path) {
    path->trail_on = true;
    if (add_markers) {
      path->AddMarker(Vec3(from[0], from[1], 0.0f));
      path->AddMarker(Vec3(to[0], to[1], 0.0f));
    }
  }
  next = this;
  Selector* selector = Selector::Instance();
  selector->cascade_requested = true;
  selector->hovered_cell = nullptr;
  // A chip that begins to fall must not stay selected, since it is leaving the place where it was
  // picked.
  if (selector->selected_cell && selector->selected_cell->chip == chip) selector->ClearSelection();
}

ChipState* ChipMove::Update() {
  if (!path) {
    Leave();
    return next;
  }
  const float dt = FrameTime();
  elapsed += dt;
  // elapsed already includes this frame. With speed 200, acceleration 400 and frames of 0.1 s, the
  // first step is 20 + 4 = 24 units and the second 20 + 8 = 28.
  path->Advance(dt * chip_tuning::ChipSpeed() + dt * chip_tuning::ChipAcceleration() * elapsed);
  PlaceOnPath(chip, *path);
  // A chip that starts hidden appears once it has passed the path's first marker.
  if (!chip->shown && !path->markers.empty() && path->markers[0].passed) chip->SetShown(true);
  if (path->finished) Leave();
  return next;
}

// ---- ChipScore ----

ChipScore::ChipScore(Chip* chip, ChipState* none)
    : ChipState(chip, none), key_score_sound("audio\\game\\chip_score_key"), score_sound("audio\\game\\chip_score") {}

void ChipScore::Enter() {
  delay = 0.0f;
  pending = true;
  if (!chip->marked) return;
  next = this;
  // Only a match waits, for as long as the lightning setting says; with a delay of 0 the first
  // Update finishes the chip.
  delay = chip->destroy_reason == kDestroyMatch ? chip_tuning::LightningTime() : 0.0f;
}

ChipState* ChipScore::Update() {
  delay -= FrameTime();
  if (delay <= 0.0f) {
    // Finish runs twice on purpose, here and in Leave: the second run finds the chip done
    // and only adds its second unit of mana, which the mana tuning counts on.
    Finish();
    Leave();
  }
  return next;
}

void ChipScore::Leave() {
  next = none;
  Finish();
}

// A bonus counts from level 2. With all three at 2 or more, a total of 3 gives simple, 4 with one
// link discard, 4 with two links cross, and 5 or 6 cross whatever the links. A total of 7 gives
// none.
int ChipScore::BombForMatch(int total, int links, const int owned[3]) {
  if (total == 3 && owned[0] > 1) return kBombSimple;
  if (total == 4 && links == 1 && owned[2] > 1) return kBombDiscard;
  if (total == 4 && links == 2 && owned[1] > 1) return kBombCross;
  if ((total == 5 || total == 6) && owned[1] > 1) return kBombCross;
  return kBombNone;
}

void ChipScore::Finish() {
  if (!pending) return;
  // Both facts are read before the layers are notified and the match is reset, so neither call can
  // alter them.
  const bool was_match = chip->destroy_reason == kDestroyMatch;
  const bool had_key = chip->attributes[kAttrKey] != 0;
  bool changed = chip->NotifyLayersScored();

  const int owned[3] = {chip_tuning::OwnedBonus(0), chip_tuning::OwnedBonus(1), chip_tuning::OwnedBonus(2)};
  const int bomb = BombForMatch(chip->match_total, static_cast<int>(chip->match_links.size()), owned);
  if (bomb != kBombNone) {
    // A chip that turns into a bomb stays on the board: without its mark, the test below returns
    // before the effects and Release, though its mana is still added.
    chip->marked = false;
    chip->SetAttribute(kAttrBomb, bomb);
    changed = true;
  }
  chip->ResetMatch();
  if (changed) chip->Refresh();
  const Vec3 position = chip->Position();
  GamePanel::Instance()->AddMana(chip->Colour(), &position, 1.0f);
  if (!chip->marked) return;

  const float xy[2] = {position.x, position.y};
  ParticleManager::Instance()->StartEffect(kEffectChipCollect, xy);
  if (was_match) {
    ChipManager* manager = ChipManager::Instance();
    // One sound per board frame, however many chips finish in it.
    long long& last = had_key ? manager->key_sound_frame : manager->score_sound_frame;
    // Key and plain chips keep separate frame numbers, so one sound of each kind can start in the
    // same frame.
    if (last != static_cast<long long>(manager->Frame())) {
      last = manager->Frame();
      cSoundManager::Instance()->Play(had_key ? key_score_sound : score_sound, false);
    }
  }
  // A stone's mark shows the stone frame, as the chip did.
  const int colour = chip->Colour();
  ExplosionManager::Instance()->AddChipExplosion(xy, kMarkChip, colour == kColourStone ? 7 : colour);
  Sand::Instance()->DropGrain(xy, chip_tuning::SandMass());
  chip->marked = false;
  chip->Release();
  Selector* selector = Selector::Instance();
  selector->cascade_requested = true;
  selector->hovered_cell = nullptr;
}

// ---- ChipReshuffle ----

ChipReshuffle::~ChipReshuffle() { delete path; }

void ChipReshuffle::Enter() {
  next = this;
  DeletePath(path);
  path = new MotionPath(0);
  const float side = GameplayRandom().NextBool() ? 1.0f : -1.0f;
  elapsed = 0.0f;
  const float x = chip->X(), y = chip->Y();
  // The curve's end height is absolute. With side 1, a chip at (300, 400) heads for (400, 400),
  // then (400, 100), and ends at (400, -100).
  path->MakeCubicBezier(Vec3(x, y, 0.0f), Vec3(x + 100.0f * side, y, 0.0f), Vec3(x + 100.0f * side, 100.0f, 0.0f),
                        Vec3(x + 100.0f * side, -100.0f, 0.0f), 30);
}

// Gives up the chip at the end of its flight. The path is kept until the next Enter, Reset or the
// destructor deletes it.
void ChipReshuffle::Leave() {
  next = none;
  chip->Release();
}

void ChipReshuffle::Reset() { DeletePath(path); }

ChipState* ChipReshuffle::Update() {
  if (!path) {
    Leave();
    return next;
  }
  const float dt = FrameTime();
  // elapsed grows after the step, so the flight starts at 100 units a second and reaches 200 after
  // one second.
  path->Advance(dt * (100.0f + 100.0f * elapsed));
  elapsed += dt;
  PlaceOnPath(chip, *path);
  if (path->finished) Leave();
  return next;
}
