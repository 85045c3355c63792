/*
 * Implements the layers that draw a chip's body, key, ice and tough shell, and their reactions
 * when the chip is scored. A prototype loads the models, and Clone makes a layer with its own
 * copies that reads the chip's attributes through a shared pointer. After an attribute changes,
 * UpdateFromAttributes has to run for the models to follow. When the chip is scored,
 * OnChipDestroyed changes the attribute, leaves an explosion mark where one is due and may clear
 * the chip's mark, which spares the chip. Its result tells whether the layer reacted.
 */
#include "game/play/level/board/chips/chip_items.h"

#include "engine/core/random.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_system.h"
#include "engine/render/model_instance.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/chips/explosion_manager.h"
#include "game/play/level/panel/game_panel.h"

namespace {
ModelInstance* CopyModel(const ModelInstance* source) { return source ? new ModelInstance(*source) : nullptr; }

void MarkAt(Chip* chip, int kind) {
  const float xy[2] = {chip->X(), chip->Y()};
  ExplosionManager::Instance()->AddChipExplosion(xy, kind, chip->Colour());
}
}  // namespace

// A name that is already current is not set again; playback is only started if it had stopped.
// Repeated calls therefore do not restart a running animation.
void SetModelAnimation(ModelInstance* model, const std::string& name) {
  if (!ChipModelGroup::HasAnimation(model, name)) return;
  if (model->animation.current != name) model->animation.SetAnimation(name);
  if (!model->animation.playing) model->animation.Play();
}

void SetModelAnimationLoop(ModelInstance* model, const std::string& name, bool loop) {
  if (ChipModelGroup::HasAnimation(model, name)) model->animation.SetLoop(name, loop);
}

// ---- ChipItem ----

ChipItem::ChipItem(int* attributes_) : attributes(attributes_ ? attributes_ : PrototypeAttributes()) {}

// Layers without a chip, such as prototypes and explosion copies, all read this one array, so it
// must stay zero.
int* ChipItem::PrototypeAttributes() {
  static int zero[kAttrCount] = {};
  return zero;
}

// The layer gets its own copy, which its destructor deletes. The result is null when no model is
// found, hence the null tests before models are used.
ModelInstance* ChipItem::LoadModel(const std::string& name) { return CopyModel(GUISystem::FindModel(name)); }

// Colours map straight to frames, so colour 3 shows frame 3; stone is the exception and shows
// frame 7.
float ChipItem::FrameOf(int colour) { return colour == kColourStone ? 7.0f : static_cast<float>(colour); }

void ChipItem::SetFrame(ModelInstance* model, float frame) {
  if (model) model->texture_animation.phases[0] = frame;
}

// ---- ChipMain ----

ChipMain::ChipMain() : ChipItem(nullptr) {
  // The order matters: UpdateFromAttributes takes index 0 for a chip without a key and index 1 for
  // one with a key. A model that is not found is still pushed as null, which keeps the indices
  // right.
  models.push_back(LoadModel("chips\\chips\\i_chip"));
  models.push_back(LoadModel("chips\\chips\\i_key_single"));
  highlight_model = LoadModel("chips\\chips_2\\w_highlight_2");
  current_model = models[0];
}

ChipMain::ChipMain(const ChipMain& prototype, int* attributes_) : ChipItem(attributes_) {
  for (const ModelInstance* m : prototype.models) models.push_back(CopyModel(m));
  highlight_model = CopyModel(prototype.highlight_model);
  // The clone has not chosen a current model yet; this call sets it along with the frames.
  UpdateFromAttributes();
}

ChipMain::~ChipMain() {
  for (ModelInstance* m : models) delete m;
  delete highlight_model;
}

ChipItem* ChipMain::Clone(int* attributes_) const { return new ChipMain(*this, attributes_); }

void ChipMain::UpdateFromAttributes() {
  // Single and double keys share the same body model. Only the chosen model gets the colour frame;
  // the other receives its own when a later call selects it.
  current_model = models[Attribute(kAttrKey) != 0 ? 1 : 0];
  const float frame = FrameOf(Attribute(kAttrColour));
  SetFrame(current_model, frame);
  SetFrame(highlight_model, frame);
}

void ChipMain::Update() {
  if (current_model) current_model->Update();
  if (highlight_model) highlight_model->Update();
}

void ChipMain::Render(int) {
  if (current_model) current_model->Render();
}

void ChipMain::RenderHighlight(float alpha) {
  if (!highlight_model) return;
  // The highlight's colour is set on every draw, so SetColor does not affect it.
  highlight_model->colour = Color(1.0f, 1.0f, 1.0f, alpha);
  highlight_model->Render();
}

void ChipMain::SetColor(const Color& rgba) {
  if (current_model) current_model->colour = rgba;
}

void ChipMain::SetAnimation(const std::string& name) {
  // Both models get the animation, so the body still has it after gaining or losing a key switches
  // the model.
  for (ModelInstance* m : models) SetModelAnimation(m, name);
}

void ChipMain::SetAnimationLoop(const std::string& name, bool loop) {
  for (ModelInstance* m : models) SetModelAnimationLoop(m, name, loop);
}

float ChipMain::GetAnimationTime() const { return current_model ? current_model->animation.time : 0.0f; }

// ---- ChipKey ----

ChipKey::ChipKey() : ChipItem(nullptr) {}

// Clones copy their groups from ChipManager rather than from a prototype, so the manager and its
// groups must be ready first.
ChipKey::ChipKey(int* attributes_) : ChipItem(attributes_) {
  ChipManager* manager = ChipManager::Instance();
  flare_group.CopyFrom(manager->crystal_group);
  const int colour = Attribute(kAttrColour);
  // The range test guards the index into glow_groups; with another colour the glow group stays
  // empty.
  if (colour >= 0 && colour < 5) glow_group.CopyFrom(manager->glow_groups[colour]);
  // Cosmetic: the keys of a board do not glow in step.
  start_delay = static_cast<float>(Random() % 500) * 0.001f;
}

ChipItem* ChipKey::Clone(int* attributes_) const { return new ChipKey(attributes_); }

void ChipKey::UpdateFromAttributes() {
  const int colour = Attribute(kAttrColour);
  if (colour >= 0 && colour < 5) glow_group.CopyFrom(ChipManager::Instance()->glow_groups[colour]);
}

// The start delay comes first, and neither the glow nor a requested flare advances until it has
// dropped below zero. After that the glow runs all the time, while a flare waits out glow_delay,
// plays once started and then clears glow_pending so that StartGlow accepts a new request.
void ChipKey::Update() {
  const float dt = cTimerManager::Instance()->GetFrameTime();
  if (start_delay >= 0.0f) {
    start_delay -= dt;
    return;
  }
  glow_group.Update();
  if (!glow_pending) return;
  glow_delay -= dt;
  if (flare_group.IsPlaying()) {
    flare_group.Update();
    glow_pending = flare_group.IsPlaying();
  } else if (glow_delay < 0.0f) {
    flare_group.Play("working");
    // If the flare did not start, the request is dropped here instead of staying pending.
    glow_pending = flare_group.IsPlaying();
  }
}

void ChipKey::Render(int slot) {
  // The key layer fills two slots, so it skips the back pass to avoid being drawn twice. The delay
  // test matches the one in Update, which keeps the key effects hidden until they start to run.
  if (start_delay >= 0.0f || slot == kSlotKeyBack) return;
  if (flare_group.IsPlaying()) flare_group.Render();
  glow_group.Render();
}

void ChipKey::SetColor(const Color& rgba) { glow_group.SetColor(rgba); }

void ChipKey::StartGlow(float delay) {
  // A request made while one is pending is ignored, so it cannot postpone a flare that is waiting
  // or playing.
  if (glow_pending) return;
  glow_pending = true;
  glow_delay = delay;
}

// A double key takes two marked hits: the first collects a key, sets the attribute from 2 to 1 and
// clears the mark; the second collects another, sets it to 0 and leaves the mark in place. An
// unmarked chip keeps its key.
bool ChipKey::OnChipDestroyed(bool marked, Chip* chip) {
  if (!marked) return false;
  const int key = Attribute(kAttrKey);
  if (key != 1 && key != 2) return false;
  const Vec3 position = chip->Position();
  GamePanel::Instance()->CollectKey(chip->Colour(), &position);
  if (key == 1) {
    chip->SetAttribute(kAttrKey, 0);
    return true;
  }
  // A double key gives one key and keeps the chip with the other.
  chip->marked = false;
  chip->SetAttribute(kAttrKey, 1);
  MarkAt(chip, kMarkDoubleKey);
  return true;
}

// ---- ChipShell, ChipIce, ChipTough ----

ChipShell::ChipShell(int attribute_, int mark_kind_, const char* model_name, const char* sound_name)
    : ChipItem(nullptr),
      model(LoadModel(model_name)),
      break_sound(sound_name),
      attribute(attribute_),
      mark_kind(mark_kind_) {}

ChipShell::ChipShell(const ChipShell& prototype, int* attributes_)
    : ChipItem(attributes_),
      model(CopyModel(prototype.model)),
      break_sound(prototype.break_sound),
      attribute(prototype.attribute),
      mark_kind(prototype.mark_kind) {
  // Inside a constructor this call runs ChipShell's own version, even when a derived shell is
  // being built.
  UpdateFromAttributes();
}

ChipShell::~ChipShell() { delete model; }

void ChipShell::UpdateFromAttributes() { SetFrame(model, static_cast<float>(Attribute(kAttrColour))); }

void ChipShell::Update() {
  if (model) model->Update();
}

void ChipShell::Render(int) {
  if (model) model->Render();
}

void ChipShell::SetColor(const Color& rgba) {
  if (model) model->colour = rgba;
}

// The marked argument is ignored, so the shell breaks whether or not the chip was marked. One hit
// sets the attribute to 0 and spares the chip; after a spell the mark stays, so the chip is not
// spared.
bool ChipShell::OnChipDestroyed(bool, Chip* chip) {
  // The shell takes the hit; a spell goes through it.
  if (chip->destroy_reason != kDestroySpell) chip->marked = false;
  chip->SetAttribute(attribute, 0);
  MarkAt(chip, mark_kind);
  cSoundManager::Instance()->Play(break_sound, false);
  return true;
}

ChipIce::ChipIce() : ChipShell(kAttrIce, kMarkIce, "chips\\chips\\i_ice", "audio\\game\\chip_ice_destroy") {}

ChipItem* ChipIce::Clone(int* attributes_) const { return new ChipIce(*this, attributes_); }

ChipTough::ChipTough()
    : ChipShell(kAttrTough, kMarkTough, "chips\\chips\\i_tough", "audio\\game\\chip_tough_destroy") {}

ChipItem* ChipTough::Clone(int* attributes_) const { return new ChipTough(*this, attributes_); }

// A name that the tough model does not have is ignored, because the helper checks for it first.
void ChipTough::SetAnimation(const std::string& name) { SetModelAnimation(model, name); }

void ChipTough::SetAnimationLoop(const std::string& name, bool loop) { SetModelAnimationLoop(model, name, loop); }
