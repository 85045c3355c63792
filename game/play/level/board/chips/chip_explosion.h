// Bomb blasts: a front grows from the centre at 1000 units per second, and every chip it
// has reached that meets the blast's condition is marked and scored. The simple blast
// takes every chip within its radius, the discard blast the chips of one colour, and the
// cross blast the chips that its lightning rays along the bomb's links touch.
#pragma once

#include <vector>

#include "game/play/level/board/link.h"

class Cell;
class Chip;
class GUIWindow;

class ChipExplosion {
 public:
  struct CellEntry {
    float distance;
    Cell* cell;
  };

  virtual ~ChipExplosion() = default;
  // False once the blast has finished.
  virtual bool Update() = 0;

  // Nearest first; entries of equal distance keep their order.
  static void SortEntries(std::vector<CellEntry>& entries);
  // Whether the chip on the cell may be hit: present, in use, shown, idle or falling, and
  // not marked yet.
  static Chip* HittableChip(Cell* cell);
  static void Hit(Chip* chip, int reason);

  float radius = 0.0f;
  float front = 0.0f;
  float centre[2] = {0.0f, 0.0f};
};

class ChipExplosionSimple : public ChipExplosion {
 public:
  ChipExplosionSimple(const float centre[2], float radius);
  bool Update() override;

  std::vector<CellEntry> cells;

 protected:
  virtual bool Accepts(const Chip*) const { return true; }
  virtual int Reason() const;
};

class ChipExplosionDiscard : public ChipExplosionSimple {
 public:
  ChipExplosionDiscard(int colour, const float centre[2], float radius);

  int colour;

 protected:
  bool Accepts(const Chip* chip) const override;
  int Reason() const override;
};

class ChipExplosionCross : public ChipExplosion {
 public:
  ChipExplosionCross(Chip* bomb, float ray_length);
  ~ChipExplosionCross() override;
  bool Update() override;

  std::vector<std::vector<CellEntry>> ray_cells;
  std::vector<CrossRay> rays;
  GUIWindow* window = nullptr;  // where the rays' effects draw; not owned
};
