// The board's mouse handling and cascade driver. For now it holds what the chips write:
// the cascade request, the hovered cell and the selected cell.
#pragma once

#include "engine/core/singleton.h"

class Cell;

class Selector : public Singletone<Selector> {
 public:
  Selector() = default;
  ~Selector() override = default;

  void ClearSelection() { selected_cell = nullptr; }

  Cell* selected_cell = nullptr;
  Cell* hovered_cell = nullptr;
  // A chip changed, started moving or finished scoring: check for cascades next update.
  bool cascade_requested = false;
};
