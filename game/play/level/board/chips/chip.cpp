/*
 * Implements a board chip as a set of drawable layers chosen by its attributes, plus one current
 * state that drives its motion and scoring. Chips are reused: Reset puts one into play, Release
 * detaches it from its cell and marks it free. SetAttribute updates the value and the manager's
 * counts but not the layers, so Refresh has to follow it. The Start methods and Score pick a
 * state, and Update advances the layers and then the state.
 */
#include "game/play/level/board/chips/chip.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip_items.h"
#include "game/play/level/board/chips/chip_manager.h"
#include "game/play/level/board/chips/chip_states.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/selector.h"
#include "game/play/level/panel/game_panel.h"

namespace {
// The prototype each slot clones (slot 0 is slot 2's object).
constexpr int kSlotPrototype[kChipSlotCount] = {kProtoKey, kProtoMain, kProtoKey, kProtoIce, kProtoTough, kProtoBomb};
const Color kPreviewTint{1.0f, 1.0f, 1.0f, 0.5f};
}  // namespace

Chip::Chip(bool preview_) : preview(preview_), free(!preview_) {
  auto* none = new ChipNone();
  // The push order has to match ChipStateId: states are looked up by that id and cast to their
  // concrete types without a check.
  states.push_back(none);
  states.push_back(new ChipSwap(this, none));
  states.push_back(new ChipUnswap(this, none));
  states.push_back(new ChipMove(this, none));
  states.push_back(new ChipScore(this, none));
  states.push_back(new ChipReshuffle(this, none));
  current = none;
  // The manager has to hold its bounds and prototypes before a chip is built, as the bounds are
  // copied here and RebuildItems clones the main layer.
  bounds = ChipManager::Instance()->chip_bounds;
  RebuildItems();
}

Chip::~Chip() {
  if (cell && cell->chip == this) cell->AttachChip(nullptr);
  for (ChipState* s : states) delete s;
  // Starts at 1 because slot 0 points to the same object as the key slot; including it would
  // delete that layer twice.
  for (int slot = 1; slot < kChipSlotCount; ++slot) delete layers[slot];
}

void Chip::Reset(const float position[2], const int* colour) {
  cell = nullptr;
  group_total = 0;
  destroy_reason = 0;
  marked = false;
  match_total = 0;
  free = false;
  released = false;
  std::fill(std::begin(attributes), std::end(attributes), 0);
  // The fill above bypasses the manager's counts, but the colour goes through SetAttribute so that
  // a new stone is counted.
  SetAttribute(kAttrColour, *colour);
  SetPosition(Vec3(position[0], position[1], 0.0f));
  Refresh();
  shown = false;
  RebuildItems();
}

void Chip::Release() {
  free = true;
  // Only this chip's own cell lets go of it: a chip that has already moved in stays.
  if (cell && cell->chip == this) cell->AttachChip(nullptr);
  cell = nullptr;
  for (ChipState* s : states) s->Reset();
  for (int slot = 1; slot < kChipSlotCount; ++slot)
    if (layers[slot]) layers[slot]->OnRelease();
  if (attributes[kAttrKey] != 0) {
    SpecialCount& keys = ChipManager::Instance()->key;
    // The count is lowered by hand, never below 0, and the attribute is then zeroed directly so
    // the same key is not taken off twice.
    keys.count = std::max(0, keys.count - 1);
  }
  attributes[kAttrKey] = 0;
  current = states[kChipIdle];
  shown = false;
  RebuildItems();
  released = true;
}

void Chip::SetAttribute(int attribute, int value) {
  if (attribute < 0 || attribute >= kAttrCount) return;
  const int old = attributes[attribute];
  if (value != old) {
    ChipManager* manager = ChipManager::Instance();
    if (attribute == kAttrColour) {
      if (old == kColourStone) {
        manager->stone.count = std::max(0, manager->stone.count - 1);
      } else if (value == kColourStone) {
        ++manager->stone.count;
        ++manager->stone.total;
      }
    } else if (SpecialCount* c = manager->CountOf(attribute)) {
      if (old != 0) {
        c->count = std::max(0, c->count - 1);
      } else if (value != 0) {
        ++c->count;
        ++c->total;
      }
    }
  }
  attributes[attribute] = value;
}

void Chip::SetAttributes(const int values[kAttrCount]) {
  // Copies the values straight in, so unlike SetAttribute this leaves the manager's counts as they
  // were.
  std::copy(values, values + kAttrCount, attributes);
  Refresh();
}

void Chip::Refresh() {
  RebuildItems();
  RebuildItems();
  Selector::Instance()->cascade_requested = true;
}

void Chip::ApplyPreviewTint(ChipItem* layer) {
  if (preview && layer) layer->SetColor(kPreviewTint);
}

void Chip::RebuildItems() {
  ChipManager* manager = ChipManager::Instance();
  for (int slot = 1; slot < kChipSlotCount; ++slot) {
    // The main layer is wanted whatever the attributes say; the other slots need a nonzero
    // attribute.
    const bool wanted = slot == kSlotMain || attributes[kSlotAttribute[slot]] != 0;
    ChipItem*& layer = layers[slot];
    if (!wanted) {
      // An unneeded layer is hidden, not deleted, so it can be shown again without another clone.
      if (layer) layer->SetShown(false);
      continue;
    }
    if (!layer) {
      ChipItem* prototype = manager->Prototype(kSlotPrototype[slot]);
      // A slot without a prototype stays null, which is why the other methods test each layer
      // before use.
      if (!prototype) continue;
      layer = prototype->Clone(attributes);
      if (slot == kSlotKey) layers[kSlotKeyBack] = layer;
    }
    layer->UpdateFromAttributes();
    ApplyPreviewTint(layer);
    layer->SetShown(true);
  }
  ApplyPreviewTint(layers[kSlotKeyBack]);
  bounds.SetTransform(transform);
}

void Chip::SetTransform(const Matrix4& m) {
  transform = m;
  bounds.SetTransform(transform);
}

void Chip::SetPosition(const Vec3& p) {
  Matrix4 m;
  // The given z is dropped, so chips stay in the plane z = 0.
  m.Translation(Vec3(p.x, p.y, 0.0f));
  SetTransform(m);
}

void Chip::SetShown(bool value) {
  shown = value;
  RebuildItems();
}

void Chip::Draw() {
  if (RenderSystem* renderer = Renderer()) renderer->SetWorld(&transform);
  // The list runs from back to front. The key object is drawn twice, behind the main layer and on
  // top of the rest, and the slot passed to Render tells the two passes apart.
  for (int slot : {kSlotBomb, kSlotKeyBack, kSlotMain, kSlotTough, kSlotIce, kSlotKey}) {
    ChipItem* layer = layers[slot];
    if (layer && layer->shown) layer->Render(slot);
  }
}

void Chip::RenderHighlight(float alpha) {
  ChipItem* main = layers[kSlotMain];
  if (main && main->shown) main->RenderHighlight(alpha);
}

bool Chip::StartKeyGlow(float delay) {
  ChipItem* key = layers[kSlotKey];
  if (!key || !key->shown) return false;
  key->StartGlow(delay);
  return true;
}

void Chip::SetAnimation(const std::string& name) {
  for (int slot = 1; slot < kChipSlotCount; ++slot)
    if (layers[slot]) layers[slot]->SetAnimation(name);
}

void Chip::SetAnimationLoop(const std::string& name, bool loop) {
  for (int slot = 1; slot < kChipSlotCount; ++slot)
    if (layers[slot]) layers[slot]->SetAnimationLoop(name, loop);
}

float Chip::GetAnimationTime() const { return layers[kSlotMain] ? layers[kSlotMain]->GetAnimationTime() : 0.0f; }

int Chip::GetStateId() const { return current->GetId(); }

void Chip::Update(bool active) {
  if (!active || free) return;
  for (int slot = 1; slot < kChipSlotCount; ++slot)
    if (layers[slot] && layers[slot]->shown) layers[slot]->Update();
  // The state returns its successor, or itself to carry on, so a change made here takes effect on
  // the next update.
  current = current->Update();
}

void Chip::StartSwap(const MotionPath* path) {
  // A chip that moves, scores or flies off finishes that first: a swap would drop its
  // scoring and leave it marked on the board for ever.
  const int id = StateId();
  if (id == kChipMoving || id == kChipScoring || id == kChipReshuffling) return;
  auto* swap = static_cast<ChipSwap*>(states[kChipSwapping]);
  current = swap;
  swap->Start(path);
}

void Chip::StartUnswap(const MotionPath* path) {
  const int id = StateId();
  if (id == kChipScoring || id == kChipMoving) return;
  auto* unswap = static_cast<ChipUnswap*>(states[kChipUnswapping]);
  current = unswap;
  unswap->Start(path);
}

void Chip::StartMove(MotionPath* path, int ignored, const float from[2], const float to[2], bool add_markers) {
  if (StateId() == kChipReshuffling) {
    // The path was handed over with the call, so a refused move has to free it.
    delete path;
    return;
  }
  auto* move = static_cast<ChipMove*>(states[kChipMoving]);
  current = move;
  move->Start(path, ignored, from, to, add_markers);
}

void Chip::StartReshuffle() {
  if (free) {
    LOG_MESSAGE("Try reshuffle free item");
    return;
  }
  attributes[kAttrKey] = 0;
  current = states[kChipReshuffling];
  current->Enter();
}

bool Chip::HasEnteredBoard() const {
  // Asks the move state whatever the current state is. With no path, or fewer than two markers,
  // there is no entry point to wait for and the chip counts as entered.
  const auto* move = static_cast<const ChipMove*>(states[kChipMoving]);
  if (!move->path || move->path->markers.size() < 2) return true;
  return move->path->markers[1].passed;
}

int Chip::Points() const {
  // The first match decides and nothing adds up: an iced stone gives 1000, not 2000. A chip with
  // tough 2 and a key gives 100; with tough 2 alone it gives 10.
  if (attributes[kAttrIce] != 0) return 1000;
  if (attributes[kAttrColour] == kColourStone) return 1000;
  if (attributes[kAttrTough] == 1) return 1000;
  if (attributes[kAttrKey] != 0) return 100;
  return 10;
}

void Chip::Score() {
  // Each call enters the scoring state and adds the points, so a chip should be scored once per
  // removal.
  current = states[kChipScoring];
  current->Enter();
  const Vec3 position = Position();
  GamePanel::Instance()->AddScore(Points(), &position);
}

bool Chip::NotifyLayersScored() {
  bool changed = false;
  // Each shown layer is told, even after one has reported a change. The key back slot is left out
  // because it shares the key's object, which would otherwise be told twice.
  for (int slot : {kSlotBomb, kSlotTough, kSlotIce, kSlotKey, kSlotMain}) {
    ChipItem* layer = layers[slot];
    if (layer && layer->shown && layer->OnChipDestroyed(marked, this)) changed = true;
  }
  return changed;
}

void Chip::AddMatch(Link* link, int length, const std::vector<BoardChip*>& run) {
  match_total += length;
  if (std::find(match_links.begin(), match_links.end(), link) != match_links.end()) return;
  match_links.push_back(link);
  group_chips.insert(group_chips.end(), run.begin(), run.end());
  // The new total goes to the chips of earlier runs as well. A run of 3 on one link and then 4 on
  // another leaves group_total 7 on the chips of both. The cast requires each board chip to be a
  // Chip.
  for (BoardChip* c : group_chips) static_cast<Chip*>(c)->group_total = match_total;
}

void Chip::ResetMatch() {
  // Clears this pivot's gathering only; the group_total already written to the chips stays until
  // their Reset or another match.
  match_total = 0;
  match_links.clear();
  group_chips.clear();
}
