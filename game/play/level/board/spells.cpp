// The five spells' own steps: targets, strikes and the swap spell's two choices.
#include <string>

#include "engine/core/sound/sound_manager.h"
#include "engine/render/model_instance.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/spell.h"
#include "game/play/particle_manager.h"

namespace {

void PlaySound(const SoundHandle& sound) {
  if (cSoundManager* sounds = cSoundManager::Instance()) sounds->Play(sound, false);
}

void StartEffect(int effect, const float at[2]) {
  if (ParticleManager* particles = ParticleManager::instance) particles->StartEffect(effect, at);
}

std::vector<GUIWindow*> ByObject(SpellForm* form, const char* object) {
  std::vector<GUIWindow*> out;
  form->CollectChildrenByObject(out, object);
  return out;
}

// The models of the windows whose clip `from` has ended go on to `to`.
void ContinueClip(const std::vector<GUIWindow*>& windows, const std::string& from, const std::string& to) {
  for (GUIWindow* window : windows) {
    ModelInstance* model = window->visual.GetModel();
    // A clip still playing, or any other clip, is left alone, so this can be called every frame
    // without restarting anything.
    if (!model || model->animation.current != from || model->animation.playing) continue;
    if (model->animation.clips.count(to)) window->PlayAnimation(to);
  }
}

}  // namespace

// ---- the fireball spells ----

SpellDiscard::SpellDiscard(Selector* owner_)
    : SpellFireball("god_0", "audio\\game\\totem_discard", "audio\\game\\totem_discard_explosion", kTotemDiscard,
                    owner_) {}

// The struck chip gives the colour and the centre, and the totem's upgrade value goes along with
// them.
void SpellDiscard::Strike(Chip* chip) {
  const Vec2 at = chip->GetPosition();
  const float centre[2] = {at.x, at.y};
  ChipManager::Instance()->AddDiscardExplosion(chip->GetColour(), centre, owner->GetSpellUpgradeValue(kTotemDiscard));
}

SpellExplosion::SpellExplosion(Selector* owner_)
    : SpellFireball("god_1", "audio\\game\\totem_explosion", "audio\\game\\totem_explosion_explosion", kTotemExplosion,
                    owner_) {}

void SpellExplosion::Strike(Chip* chip) {
  const Vec2 at = chip->GetPosition();
  const float centre[2] = {at.x, at.y};
  ChipManager::Instance()->AddSimpleExplosion(centre, owner->GetSpellUpgradeValue(kTotemExplosion));
  StartEffect(kEffectTotemExplosion, centre);
}

SpellBomb::SpellBomb(Selector* owner_)
    : SpellFireball("god_2", "audio\\game\\totem_destroy", "audio\\game\\totem_destroy_explosion", kTotemBomb, owner_) {
}

bool SpellBomb::SelectTarget() {
  const int p = Power();
  // The power passed here filters iced and stone chips, while the attributes below filter tough
  // chips and keys. At totem level 3 the power is 1: a key passes, but a tough chip is refused.
  target = owner->CellUnderCursor(p);
  if (target) {
    const BoardChip* chip = target->GetChip();
    if ((chip->GetAttribute(kAttrTough) != 0 && p < 2) || (chip->GetAttribute(kAttrKey) != 0 && p < 1)) {
      pending_hint = kHintBombRefused;
      // SpellFireball::Cast and Apply read target, so a refused cell must not stay in it.
      target = nullptr;
      return false;
    }
    return true;
  }
  // A chip under the click that this level may not take (iced, stone).
  if (owner->CellUnderCursor(3)) pending_hint = kHintBombRefused;
  return false;
}

void SpellBomb::Strike(Chip* chip) {
  // The position is read before DestroyChip, after which the chip may no longer be used.
  const Vec2 at = chip->GetPosition();
  const float centre[2] = {at.x, at.y};
  ChipManager::Instance()->DestroyChip(chip);
  StartEffect(kEffectTotemDestroy, centre);
}

// ---- reshuffle ----

SpellReshuffle::SpellReshuffle(Selector* owner_)
    : Spell("god_4", "audio\\game\\totem_reshuffle", kTotemReshuffle, owner_) {}

void SpellReshuffle::Reset() {
  // The base reset clears armed and Cast sets it, so the reverse order would leave the spell cast
  // but not armed.
  Spell::Reset();
  Cast();
}

void SpellReshuffle::Apply() {
  const int level = GetTotemLevel();
  // Levels outside 2 to 4 have no mode and leave the board as it is. Level 3 asks for mode 2.
  if (level < 2 || level > 4) return;
  ChipManager::Instance()->Reshuffle(level - 1);
}

// ---- swap ----

SpellSwap::SpellSwap(Selector* owner_)
    : Spell("god_3", "audio\\game\\totem_swap", kTotemSwap, owner_), select_sound("audio\\game\\totem_swap_select") {
  chip1_windows = ByObject(form, "chip1");
  chip2_windows = ByObject(form, "chip2");
  fireball1_windows = ByObject(form, "fireball1");
  fireball2_windows = ByObject(form, "fireball2");
  chip1_points = StartPoints(chip1_windows);
  chip2_points = StartPoints(chip2_windows);
  fireball1_points = StartPoints(fireball1_windows);
  fireball2_points = StartPoints(fireball2_windows);
}

// Used at the click and again at the strike, because the chip in a cell can change in between.
// Power 0 refuses keys and tough chips, power 1 refuses only tough chips, and power 2 refuses
// neither. A null cell or one without an idle chip is refused too.
bool SpellSwap::Takes(const Cell* cell) const {
  if (!cell || !cell->HasIdleChip()) return false;
  const int p = Power();
  const BoardChip* chip = cell->GetChip();
  return !(chip->GetAttribute(kAttrTough) != 0 && p < 2) && !(chip->GetAttribute(kAttrKey) != 0 && p < 1);
}

void SpellSwap::Reset() {
  Spell::Reset();
  // Both chip markers are parked here until a click places them on a chosen cell.
  const Vec3 away(-400.0f, -400.0f, -400.0f);
  for (auto* windows : {&chip1_windows, &chip2_windows}) {
    for (GUIWindow* window : *windows) window->SetVisible(true);
    MoveWindows(*windows, {}, away, true);
  }
  // The form shows from its appear pose while the cells are chosen.
  form->SetFormState(GameForm::kHidden);
  form->SetVisible(true);
  form->PlayAnimation("appear");
  form->ResetAnimations();
  form->Update();
  form->SetAnimationLoop("chip_1_working", true);
  form->SetAnimationLoop("chip_2_working", true);
  first = second = nullptr;
  // The base reset does not touch finished, and OnCellClicked turns down every click while it is
  // set, so a second use of the spell needs it cleared here.
  armed = finished = false;
}

// Gathers the two cells one click at a time and casts by itself on the second. Clicking A and then
// B swaps them; clicking A twice takes the choice back and the next click starts over. True means
// that the click changed the choice.
bool SpellSwap::OnCellClicked(Cell* cell) {
  if (armed || finished) return false;
  const int p = Power();
  Cell* chosen = nullptr;
  if (cell) {
    if (Takes(cell)) chosen = cell;
    else pending_hint = kHintSwapRefused;
  }
  // When the hovered cell is missing or refused, the chip under the cursor gets a try under the
  // same Takes rule.
  if (!chosen) {
    Cell* c = owner->CellUnderCursor(p);
    if (c && Takes(c)) chosen = c;
    else if (c) pending_hint = kHintSwapRefused;
  }
  if (!chosen) {
    // The widest search, 3, tells a click on a chip this level may not take from a click on
    // nothing; only the former raises the hint.
    if (owner->CellUnderCursor(3)) pending_hint = kHintSwapRefused;
    return false;
  }
  if (!first) {
    first = chosen;
    PlaySound(select_sound);
    first_position = CellPosition(first);
    MoveWindows(chip1_windows, {}, first_position, true);
    form->PlayAnimation("chip_1_appear");
    return true;
  }
  if (chosen == first) {
    form->PlayAnimation("chip_1_disappear");
    first = nullptr;
    return true;
  }
  // The second cell must be stored before Cast, which works out both flight targets from the
  // stored cells.
  second = chosen;
  second_position = CellPosition(second);
  MoveWindows(chip2_windows, {}, second_position, true);
  form->PlayAnimation("chip_2_appear");
  Cast();
  return true;
}

void SpellSwap::ContinueChipClips() {
  ContinueClip(chip1_windows, "chip_1_appear", "chip_1_working");
  ContinueClip(chip2_windows, "chip_2_appear", "chip_2_working");
}

bool SpellSwap::SelectTarget() {
  if (!first) return false;
  // UpdateState runs only while the spell is armed, so the first marker is moved on to its working
  // clip here while the second choice is awaited.
  ContinueClip(chip1_windows, "chip_1_appear", "chip_1_working");
  return second && second != first;
}

void SpellSwap::Cast() {
  Spell::Cast();
  ClearTransforms(fireball1_windows);
  ClearTransforms(fireball2_windows);
  // The positions are kept apart from the cells because Apply clears both pointers, while
  // UpdateState still steers by position.
  first_position = CellPosition(first);
  second_position = CellPosition(second);
  fireballs_moving = false;
}

void SpellSwap::UpdateState() {
  // The base runs the hooks first, so fireballs start in the frame that enters working and stop in
  // the frame of the strike.
  Spell::UpdateState();
  ContinueChipClips();
  if (fireballs_moving) {
    MoveWindows(fireball1_windows, fireball1_points, first_position, false);
    MoveWindows(fireball2_windows, fireball2_points, second_position, false);
  }
}

void SpellSwap::Apply() {
  fireballs_moving = false;
  Cell* a = first;
  Cell* b = second;
  // Both choices are dropped before the checks, so a swap that falls through leaves no cells
  // behind for a later strike.
  first = second = nullptr;
  // The board ran on while the spell flew: only two cells that still hold resting chips
  // change them, and only chips this level may take.
  if (!a || !b || a == b || !Takes(a) || !Takes(b)) return;
  // From here on each cell already holds the other's chip; a refused exchange queues and animates
  // nothing.
  if (!a->SwapChips(*b)) return;
  owner->QueueSwap(a, b);
  auto* into_a = new MotionPath();
  // Each path ends at the cell that now owns the chip. The chip that came from b is held by a, so
  // into_a runs from b to a.
  into_a->MakeLine(CellPosition(b), CellPosition(a));
  auto* into_b = new MotionPath();
  into_b->MakeLine(CellPosition(a), CellPosition(b));
  a->StartSwapWith(into_a, *b, into_b);
  // The chips' states keep their own copies of the paths.
  delete into_a;
  delete into_b;
}
