/*
 * Keeps the picked cell visibly apart from the rest of the board. Select changes the selection and
 * files a scale record; Update advances the records, writes the new size into the chips'
 * transforms and copies the selected chip's into marker_transform; Render draws effect and marker
 * under that one matrix. Update therefore has to run before Render for the marker to follow its
 * chip. Records outlive the selection, so a chip that was let go still finishes shrinking.
 */
#include "game/play/level/board/selected_item.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/gui/gui_system.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_system.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_items.h"
#include "game/play/level/board/chips/explosion_manager.h"

namespace {

bool LeftWentDown() {
  const KeyStateTable& mouse = InputSystem::Instance()->GetTable(InputSystem::kMouse);
  return mouse.current && mouse.previous && mouse.current[0] && mouse.current[0] != mouse.previous[0];
}

float RowLength(const Matrix4& m, int row) {
  return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

}  // namespace

SelectedItem::SelectedItem() : select_sound("audio\\game\\chip_select") {
  marker = CreateRegisteredModel("chips\\chips\\i_select");
  effect.AddModel(GUISystem::FindModel("chips\\chips_2\\w_chip_selected_sfx_01"));
  effect.LoadAlphaTracks(FormHandle("chips\\chips_2"));
  effect.SetAnimationLoop("working", true);
}

SelectedItem::~SelectedItem() { delete marker; }

Chip* SelectedItem::SelectedChip() const {
  return selected_cell ? static_cast<Chip*>(selected_cell->GetChip()) : nullptr;
}

// True leaves the selection as it was, so the caller has to deselect on its own, as
// Selector::ClickCell does.
bool SelectedItem::Select(Cell* cell, bool drag) {
  if (!selected_cell) {
    if (!cell) return false;
    previous_click = nullptr;
    selected_cell = cell;
    AddScaleRecord(cell, kSelectedScale);
    if (Chip* chip = SelectedChip()) {
      marker_transform = chip->transform;
      if (marker) ChipItem::SetFrame(marker, ChipItem::FrameOf(chip->Colour()));
    }
    effect.Play("appear");
    if (LeftWentDown()) cSoundManager::Instance()->Play(select_sound, false);
    // A step of zero seconds grows nothing yet, but it readies marker and effect for a Render in
    // this same frame.
    Update(0.0f);
    return false;
  }
  if (!cell || (cell == selected_cell && !drag)) {
    AddScaleRecord(selected_cell, 1.0f);
    selected_cell = nullptr;
    return false;
  }
  if (selected_cell->GetChip()) return true;
  selected_cell = nullptr;
  return false;
}

void SelectedItem::Update(float dt) {
  if (Chip* chip = SelectedChip()) {
    if (marker) {
      marker->animation.time = std::max(0.0f, chip->GetAnimationTime() - dt);
      marker->Update();
    }
    effect.Update();
    if (!effect.IsPlaying()) effect.Play("working");
  }
  for (size_t i = 0; i < records.size();) {
    ScaleRecord& r = records[i];
    if (r.cell->GetChip() != r.chip || !r.chip) {
      // The cell lost or changed its chip, so the stored pointer is compared but not followed; the
      // low time makes the erase below drop the record.
      r.time_left = -100.0f;
    } else {
      r.time_left -= dt;
      // With a duration of 0.2 and 0.15 left, t is 0.25, so a chip growing from 1.0 to 1.1 stands
      // at 1.025. The clamp makes the last step land exactly on the target.
      const float t = std::clamp((r.duration - r.time_left) / r.duration, 0.0f, 1.0f);
      Matrix4 m = r.chip->transform;
      for (int row = 0; row < 3; ++row) {
        const float length = RowLength(m, row);
        const float scale = r.start[row] + t * (r.target[row] - r.start[row]);
        // Dividing by the length first sets the size instead of multiplying it, so frames do not
        // compound. A row of zero length has no direction and gets its own axis back.
        for (int col = 0; col < 3; ++col) m.m[row][col] = length > 0.0f ? m.m[row][col] / length * scale : 0.0f;
        if (length <= 0.0f) m.m[row][row] = scale;
      }
      r.chip->SetTransform(m);
      if (r.cell == selected_cell) marker_transform = r.chip->transform;
    }
    if (r.time_left <= 0.0f) records.erase(records.begin() + static_cast<long>(i));
    else ++i;
  }
}

void SelectedItem::SetShake(bool on) {
  if (!marker) return;
  marker->animation.SetLoop("shake", on);
  if (!on) return;
  if (marker->animation.current != "shake" && ChipModelGroup::HasAnimation(marker, "shake"))
    marker->animation.SetAnimation("shake");
  if (!marker->animation.playing) marker->animation.Play();
  // Taking over the chip's time lets the marker join a shake that is already under way.
  if (Chip* chip = SelectedChip()) marker->animation.time = chip->GetAnimationTime();
}

void SelectedItem::Render() {
  if (!selected_cell) return;
  if (RenderSystem* renderer = Renderer()) renderer->SetWorld(&marker_transform);
  effect.Render();
  if (marker) marker->Render();
}

void SelectedItem::AddScaleRecord(Cell* cell, float scale) {
  // One record per cell: a chip let go at 1.05 while still growing drops the growth and shrinks
  // from 1.05, without a jump.
  RemoveScaleRecord(cell);
  ScaleRecord r;
  r.cell = cell;
  r.chip = static_cast<Chip*>(cell->GetChip());
  for (int i = 0; i < 3; ++i) {
    r.target[i] = scale;
    r.start[i] = r.chip ? RowLength(r.chip->transform, i) : 1.0f;
  }
  r.time_left = kScaleTime;
  r.duration = kScaleTime;
  records.push_back(r);
}

void SelectedItem::RemoveScaleRecord(Cell* cell) {
  auto found = std::find_if(records.begin(), records.end(), [cell](const ScaleRecord& r) { return r.cell == cell; });
  if (found != records.end()) records.erase(found);
}
