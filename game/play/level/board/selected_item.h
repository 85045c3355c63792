// The selected cell and how it shows: the chip grows to 110 % and shrinks back when it is
// let go, a marker sits on it and shakes in step with the chip while the cursor rests on
// it, and an effect plays around it. Part of the selector.
#pragma once

#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "game/play/level/board/chips/chip_model_group.h"

class Cell;
class Chip;
class ModelInstance;

struct ScaleRecord {
  Cell* cell = nullptr;
  Chip* chip = nullptr;  // the chip the cell held when the record was made
  float target[3] = {1.0f, 1.0f, 1.0f};
  float start[3] = {1.0f, 1.0f, 1.0f};
  float time_left = 0.2f;
  float duration = 0.2f;
};

class SelectedItem {
 public:
  static constexpr float kScaleTime = 0.2f;
  static constexpr float kSelectedScale = 1.1f;

  SelectedItem();
  virtual ~SelectedItem();
  SelectedItem(const SelectedItem&) = delete;
  SelectedItem& operator=(const SelectedItem&) = delete;

  // With nothing selected a given cell becomes selected (false). With a cell selected:
  // the same cell on a click, or no cell, deselects (false); another cell, or the same one
  // while dragging, answers whether the selected cell still holds a chip.
  bool Select(Cell* cell, bool drag);
  void Update(float dt);
  void SetShake(bool on);
  void Render();
  // Drops the selection at once, without the shrink.
  void Clear() { selected_cell = nullptr; }

  void AddScaleRecord(Cell* cell, float scale);
  void RemoveScaleRecord(Cell* cell);

  std::vector<ScaleRecord> records;
  SoundHandle select_sound;
  ModelInstance* marker = nullptr;  // owned; null without the model
  ChipModelGroup effect;
  Cell* selected_cell = nullptr;
  Cell* previous_click = nullptr;
  Matrix4 marker_transform;

 private:
  Chip* SelectedChip() const;
};
