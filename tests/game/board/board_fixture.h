// Boards built straight from records for the board's tests: chips that only keep what the
// board gives them, a chip source that spawns them, and small level shapes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/level_resource.h"
#include "engine/core/random.h"
#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/move_line.h"

namespace board_test {

struct Match {
  Link* link;
  int length;
  size_t run_size;
};

class TestChip : public BoardChip {
 public:
  explicit TestChip(int colour) { attributes[kAttrColour] = colour; }
  ~TestChip() override { delete move_path; }

  void SetAttribute(int attribute, int value) override {
    attributes[attribute] = value;
    set_order.push_back(attribute);
  }
  void Refresh() override { ++refreshes; }
  int GetStateId() const override { return state; }
  void SetShown(bool on) override { shown = on; }
  void StartSwap(const MotionPath* path) override {
    state = kChipSwapping;
    swap_path = path;
  }
  void StartUnswap(const MotionPath* path) override {
    state = kChipUnswapping;
    swap_path = path;
  }
  void StartMove(MotionPath* path, int, const float* from, const float* to, bool add_markers) override {
    delete move_path;
    move_path = path;
    state = kChipMoving;
    if (add_markers && move_path) {
      // As the chips' move does: the spawn point and the entry become markers.
      move_path->AddMarker(Vec3(from[0], from[1], 0));
      move_path->AddMarker(Vec3(to[0], to[1], 0));
    }
  }
  bool HasEnteredBoard() const override {
    if (!move_path || move_path->Markers().size() < 2) return true;
    return move_path->Markers()[1].passed;
  }
  void AddMatch(Link* link, int length, const std::vector<BoardChip*>& run) override {
    matches.push_back({link, length, run.size()});
  }
  void Score() override { ++scored; }

  // Puts the chip where it is, idle.
  void Land() {
    state = kChipIdle;
    if (cell) MoveTo(cell->Position());
  }
  void MoveTo(const Vec2& p) { transform.Translation(Vec3(p.x, p.y, 0)); }

  int state = kChipIdle;
  bool shown = true;
  int refreshes = 0;
  int scored = 0;
  std::vector<int> set_order;
  std::vector<Match> matches;
  const MotionPath* swap_path = nullptr;
  MotionPath* move_path = nullptr;  // owned
};

struct Spawn {
  int cell;
  int colour;
  Vec2 position;
};

// Spawns test chips of the colour asked for, attached to the cell and placed where asked.
class TestChipSource : public BoardChipSource {
 public:
  TestChipSource() {
    refill_enabled = true;
    current = this;
  }
  ~TestChipSource() override {
    if (current == this) current = nullptr;
  }

  BoardChip* SpawnChip(Cell* cell, const float position[2], const int* colour) override {
    if (!refill_enabled) return nullptr;
    chips.push_back(std::make_unique<TestChip>(*colour));
    TestChip* chip = chips.back().get();
    chip->MoveTo(Vec2(position[0], position[1]));
    cell->AttachChip(chip);
    spawns.push_back({CellManager::Instance()->IndexOf(cell), *colour, Vec2(position[0], position[1])});
    return chip;
  }

  TestChip* Add(Cell* cell, int colour) {
    chips.push_back(std::make_unique<TestChip>(colour));
    TestChip* chip = chips.back().get();
    cell->AttachChip(chip);
    chip->MoveTo(cell->Position());
    return chip;
  }

  std::vector<std::unique_ptr<TestChip>> chips;
  std::vector<Spawn> spawns;
};

inline CellRecord CellAt(float x, float y, int type = 0) {
  CellRecord r{};
  r.x = x;
  r.y = y;
  r.type = type;
  return r;
}

inline ConnectionRecord Join(int a, int b, int flag = 0) {
  ConnectionRecord r{};
  r.a = a;
  r.b = b;
  r.flag = flag;
  return r;
}

struct Level {
  std::vector<CellRecord> cells;
  std::vector<ConnectionRecord> connections;
  std::vector<std::vector<uint32_t>> lines;
  std::vector<std::vector<uint32_t>> links;
};

// A w x h grid at 56 units, played cells row by row from the top (index y * w + x), then
// one spawn cell above each column (index w * h + x); swap connections right and down,
// spawn connections flagged 1; one move line per column from its spawn cell down; a link
// per row and per column.
inline Level Grid(int w, int h) {
  Level l;
  const float s = 56.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) l.cells.push_back(CellAt(x * s, -y * s));
  for (int x = 0; x < w; ++x) l.cells.push_back(CellAt(x * s, s, 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x + 1 < w) l.connections.push_back(Join(y * w + x, y * w + x + 1));
      if (y + 1 < h) l.connections.push_back(Join(y * w + x, (y + 1) * w + x));
    }
  for (int x = 0; x < w; ++x) l.connections.push_back(Join(w * h + x, x, 1));
  for (int x = 0; x < w; ++x) {
    std::vector<uint32_t> line{static_cast<uint32_t>(w * h + x)};
    for (int y = 0; y < h; ++y) line.push_back(static_cast<uint32_t>(y * w + x));
    l.lines.push_back(line);
  }
  for (int y = 0; y < h; ++y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < w; ++x) row.push_back(static_cast<uint32_t>(y * w + x));
    l.links.push_back(row);
  }
  for (int x = 0; x < w; ++x) {
    std::vector<uint32_t> column;
    for (int y = 0; y < h; ++y) column.push_back(static_cast<uint32_t>(y * w + x));
    l.links.push_back(column);
  }
  return l;
}

// The board built in the level screen's order, centred on (512, 384).
inline void Build(const Level& l, int keys_count = 0) {
  CellManager::Instance()->BuildCells(l.cells, keys_count, Vec2(512, 384));
  ConnectionManager::Instance()->Load(l.connections);
  MoveLineManager::Instance()->BuildLines(l.lines);
  LinkManager::Instance()->Load(l.links);
  CellManager::Instance()->BuildNeighbours();
}

inline Cell* At(int index) { return CellManager::Instance()->GetCell(static_cast<size_t>(index)); }

}  // namespace board_test
