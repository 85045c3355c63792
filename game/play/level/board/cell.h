// Board cells: positions at free points of the screen with a pick box, the chip held and
// the level properties its first chip receives, and the cells one swap away. The manager
// builds them from the level's records, centres the board and keeps the settle flags.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/level_resource.h"
#include "engine/core/maths.h"
#include "engine/core/singleton.h"

class BoardChip;
class Connection;
class MotionPath;

class Cell {
 public:
  explicit Cell(const CellRecord& record);
  virtual ~Cell() = default;
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  // Stores the chip (null allowed). The first chip attached takes the level properties.
  void AttachChip(BoardChip* chip);
  // False when either cell is empty; otherwise the chips change places.
  bool SwapChips(Cell& other);
  // After SwapChips: both cells swapped, each chip travels c from its old cell.
  void StartSwap(Connection& c);
  // A trial swap undone: each chip travels back.
  void StartUnswap(Connection& c);
  // The swap spell's own paths; nothing when either cell is empty.
  void StartSwapWith(MotionPath* mine, Cell& other, MotionPath* theirs);
  // The held chip moves along path (handed over; deleted when the cell is empty).
  void StartMove(MotionPath* path, const Vec2& first, const Vec2& second, bool add_markers);
  // Inclusive on all sides.
  bool Contains(const Vec2& p) const;
  bool HasIdleChip() const;
  // 11 when empty.
  int32_t GetColour() const;
  void Move(const Vec2& offset);
  void AddNeighbour(Cell* cell);

  Vec2 Position() const { return Vec2(x, y); }
  BoardChip* GetChip() const { return chip; }
  bool IsPlayed() const { return type != 1; }

  int32_t type = 0;
  int32_t colour = 0;
  int32_t key = 0;
  int32_t bomb = 0;
  int32_t tough = 0;
  int32_t ice = 0;
  OrientedBox box;
  float x = 0.0f;
  float y = 0.0f;
  bool swapped = false;
  bool properties_pending = true;
  BoardChip* chip = nullptr;  // not owned
  bool pivot_handled = false;
  std::vector<Cell*> neighbours;
};

class CellManager : public Singletone<CellManager> {
 public:
  CellManager();
  ~CellManager() override;

  // keys_count nonzero: the goal, and every key property is cleared. The board is centred
  // on level_position.
  void BuildCells(const std::vector<CellRecord>& records, int32_t keys_count, const Vec2& level_position);
  // From the connections (flag 1 and type-1 ends make none).
  void BuildNeighbours();
  void UpdateSettled();

  Cell* GetCell(size_t index) const { return index < cells.size() ? cells[index] : nullptr; }
  size_t CellCount() const { return cells.size(); }
  bool AllSettled() const { return all_settled; }
  bool HasEmpty() const { return has_empty; }
  int32_t GoalCount() const { return goal_count; }
  // The cell's index, -1 when it is none of the board's.
  int IndexOf(const Cell* cell) const;

  std::vector<Cell*> cells;  // owned
  bool all_settled = true;
  bool has_empty = false;
  int32_t goal_count = 0;

 private:
  void Centre(const Vec2& level_position);
};
