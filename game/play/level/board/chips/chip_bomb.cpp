/*
 * Builds the bomb layer from prototypes and sets off the blast when its chip is scored. ChipBomb's
 * prototype holds one prototype per kind, and cloning it for a chip clones each kind against that
 * chip's attribute array. UpdateFromAttributes picks the kind that the bomb attribute names, and
 * updating, drawing and scoring are then forwarded to it. UpdateFromAttributes changes no shown
 * flags, so SetShown has to follow it for the old kind to hide and the new one to appear.
 */
#include "game/play/level/board/chips/chip_bomb.h"

#include <algorithm>

#include "engine/core/sound/sound_manager.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/chips/chip_tuning.h"
#include "game/play/level/board/chips/explosion_manager.h"
#include "game/play/level/board/particle_manager.h"
#include "game/play/level/panel/game_panel.h"

namespace {
const char* const kSimpleForms[3] = {"chips\\chip_explosive_1", "chips\\chip_explosive_2", "chips\\chip_explosive_3"};
const char* const kCrossForms[3] = {"chips\\chip_linear_1", "chips\\chip_linear_2", "chips\\chip_linear_3"};
const char* const kDiscardForms[3] = {"chips\\chip_discard_1", "chips\\chip_discard_2", "chips\\chip_discard_3"};
}  // namespace

// ---- ChipBombKind ----

ChipBombKind::ChipBombKind(int bonus_, const char* const form_names[3], const char* appear, const char* powerup)
    : ChipItem(nullptr), appear_sound(appear), powerup_sound(powerup), bonus(bonus_) {
  // The prototype loads every variant, so a clone can take whichever one the owned level calls for
  // when it is made.
  for (int v = 0; v < 3; ++v) {
    forms.emplace_back(form_names[v]);
    variant_groups[v].LoadAll(forms.back());
  }
  current_group = &variant_groups[0];
}

// Only the group of the current variant is copied; the other two stay empty. The variant depends
// on the bonus, which is why bonus is set in the initialiser list before Variant() reads it.
// Without sounds, both handles keep their default state.
ChipBombKind::ChipBombKind(const ChipBombKind& source, int* attributes_, bool with_sounds)
    : ChipItem(attributes_), bonus(source.bonus) {
  const int v = Variant();
  variant_groups[v].CopyFrom(source.variant_groups[v]);
  current_group = &variant_groups[v];
  if (with_sounds) {
    appear_sound = source.appear_sound;
    powerup_sound = source.powerup_sound;
  }
}

ChipBombKind::~ChipBombKind() = default;

// Level 3 gives 3 - 2 = 1, the second form. Level 0 gives -2, which is clamped to 0, and level 5
// gives 3, which is clamped to 2, so the result always fits the three-element arrays.
int ChipBombKind::VariantFor(int owned_level) { return std::clamp(owned_level - 2, 0, 2); }

int ChipBombKind::Variant() const { return VariantFor(chip_tuning::OwnedBonus(bonus)); }

// Only the change from hidden to shown starts the appearance, so calling this again with true does
// not restart the animation. Hiding merely clears the flag.
void ChipBombKind::SetShown(const bool& value) {
  if (!shown && value) {
    cSoundManager* sounds = cSoundManager::Instance();
    // Several bombs that appear while the sound is still playing share that one playback.
    if (!sounds->IsPlaying(appear_sound)) sounds->Play(appear_sound, false);
    appearing = true;
    disappearing = false;
    current_group->SetAnimationLoop("appear", false);
    current_group->Play("appear");
  }
  shown = value;
}

void ChipBombKind::Update() {
  current_group->Update();
  if (!shown) return;
  if (appearing) {
    // The appearance counts as running until PlayIdle returns false.
    if (!current_group->PlayIdle("working")) appearing = false;
  } else if (disappearing) {
    // The end of "disappear" hides the item, and from then on Update stops at the shown test. This
    // branch runs only while the item is shown.
    if (current_group->IsAnimationDone("disappear", "")) {
      disappearing = false;
      SetShown(false);
    }
  }
}

// Clearing appearing matters because Update tests it first; left set, it would keep Update from
// reaching the check that ends the disappearance.
void ChipBombKind::StartDisappear() {
  appearing = false;
  disappearing = true;
  current_group->Play("disappear");
}

void ChipBombKind::Render(int) { current_group->Render(); }

void ChipBombKind::SetColor(const Color& rgba) { current_group->SetColor(rgba); }

// An unmarked chip keeps its bomb, and false reports that nothing happened. The mark is left in
// place here, so the bomb does not save its chip, and ChipExplosion::HittableChip passes over the
// chip for as long as it stays marked.
bool ChipBombKind::OnChipDestroyed(bool marked, Chip* chip) {
  if (!marked) return false;
  // The attribute is cleared before the blast starts, so the chip no longer counts as a bomb by
  // then. The copy below does not need the attribute, because it takes its variant from the bonus
  // level.
  chip->SetAttribute(kAttrBomb, kBombNone);
  cSoundManager::Instance()->Play(powerup_sound, false);
  const float xy[2] = {chip->X(), chip->Y()};
  ExplosionManager::Instance()->AddItem(xy, CopyForExplosion());
  // Without the bonus the value is 0: the bomb goes off, shakes the screen and hits
  // nothing (a level may place one anyway).
  Blast(chip, chip_tuning::BonusUpgradeValue(bonus));
  GamePanel::Instance()->ShakeScreen();
  return true;
}

// ---- the three kinds ----

ChipBombSimple::ChipBombSimple()
    : ChipBombKind(0, kSimpleForms, "audio\\game\\appear_simple", "audio\\game\\powerup_simple") {}

ChipItem* ChipBombSimple::Clone(int* attributes_) const { return new ChipBombSimple(*this, attributes_, true); }

ChipBombKind* ChipBombSimple::CopyForExplosion() const { return new ChipBombSimple(*this, nullptr, false); }

void ChipBombSimple::Blast(Chip* chip, float value) {
  const float xy[2] = {chip->X(), chip->Y()};
  ChipManager::Instance()->AddSimpleExplosion(xy, value);
  ParticleManager::Instance()->StartEffect(kEffectPowerupExplosion, xy);
}

ChipBombCross::ChipBombCross()
    : ChipBombKind(1, kCrossForms, "audio\\game\\appear_linear", "audio\\game\\powerup_linear") {}

ChipItem* ChipBombCross::Clone(int* attributes_) const { return new ChipBombCross(*this, attributes_, true); }

ChipBombKind* ChipBombCross::CopyForExplosion() const { return new ChipBombCross(*this, nullptr, false); }

// The cross blast needs the chip itself, since its rays are built along the links of that chip;
// the other two kinds pass on only values read from it.
void ChipBombCross::Blast(Chip* chip, float value) { ChipManager::Instance()->AddCrossExplosion(chip, value); }

ChipBombDiscard::ChipBombDiscard()
    : ChipBombKind(2, kDiscardForms, "audio\\game\\appear_discard", "audio\\game\\powerup_discard") {}

ChipItem* ChipBombDiscard::Clone(int* attributes_) const { return new ChipBombDiscard(*this, attributes_, true); }

ChipBombKind* ChipBombDiscard::CopyForExplosion() const { return new ChipBombDiscard(*this, nullptr, false); }

void ChipBombDiscard::Blast(Chip* chip, float value) {
  const float xy[2] = {chip->X(), chip->Y()};
  ChipManager::Instance()->AddDiscardExplosion(chip->Colour(), xy, value);
}

// ---- ChipBomb ----

ChipBomb::ChipBomb() : ChipItem(nullptr) {
  kinds[kBombSimple] = new ChipBombSimple();
  kinds[kBombCross] = new ChipBombCross();
  kinds[kBombDiscard] = new ChipBombDiscard();
}

// Slot 0 stays null and stands for no bomb. current_kind is also null until UpdateFromAttributes
// runs, and until then the forwarding methods do nothing.
ChipBomb::ChipBomb(const ChipBomb& prototype, int* attributes_) : ChipItem(attributes_) {
  for (int k = 1; k < 4; ++k)
    if (prototype.kinds[k]) kinds[k] = prototype.kinds[k]->Clone(attributes_);
}

ChipBomb::~ChipBomb() {
  for (ChipItem* k : kinds) delete k;
}

ChipItem* ChipBomb::Clone(int* attributes_) const { return new ChipBomb(*this, attributes_); }

void ChipBomb::UpdateFromAttributes() { current_kind = Kind(Attribute(kAttrBomb)); }

void ChipBomb::SetShown(const bool& value) {
  shown = value;
  // Every kind is told, not just the current one, so a kind that the attribute no longer names
  // loses its shown flag.
  for (ChipItem* k : kinds)
    if (k) k->SetShown(value && k == current_kind);
}

void ChipBomb::Update() {
  if (current_kind) current_kind->Update();
}

void ChipBomb::Render(int slot) {
  if (current_kind) current_kind->Render(slot);
}

void ChipBomb::SetColor(const Color& rgba) {
  if (current_kind) current_kind->SetColor(rgba);
}

bool ChipBomb::IsDisappearing() const { return current_kind && current_kind->IsDisappearing(); }

bool ChipBomb::OnChipDestroyed(bool marked, Chip* chip) {
  return current_kind && current_kind->OnChipDestroyed(marked, chip);
}

void ChipBomb::OnRelease() {
  for (ChipItem* k : kinds)
    if (k) k->OnRelease();
}
