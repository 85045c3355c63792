// What the board's cells, links, connections and refill use of a chip and of the chip
// manager. The chips implement it; the board never creates or deletes a chip.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/maths.h"

class Cell;
class Link;
class MotionPath;

enum ChipAttribute { kAttrColour = 0, kAttrKey = 1, kAttrTough = 2, kAttrIce = 3, kAttrBomb = 4, kAttrCount = 5 };

constexpr int32_t kColourStone = 9;
constexpr int32_t kColourNone = 11;  // the colour an empty cell reports

enum ChipStateId {
  kChipIdle = 0,
  kChipSwapping = 1,
  kChipUnswapping = 2,
  kChipMoving = 3,
  kChipScoring = 4,
  kChipReshuffling = 5
};

class BoardChip {
 public:
  virtual ~BoardChip() = default;

  // Sets one attribute, keeping the chip manager's counts; the caller refreshes.
  virtual void SetAttribute(int attribute, int value) = 0;
  // Brings the layers in line with the attributes and asks for a cascade check.
  virtual void Refresh() = 0;
  virtual int GetStateId() const = 0;
  virtual void SetShown(bool shown) = 0;
  virtual void StartSwap(const MotionPath* path) = 0;
  virtual void StartUnswap(const MotionPath* path) = 0;
  // The path is handed over.
  virtual void StartMove(MotionPath* path, int ignored, const float from[2], const float to[2], bool add_markers) = 0;
  // The chip has passed its move path's second marker (or moves without one).
  virtual bool HasEnteredBoard() const = 0;
  // The pivot of a run collects it for a possible bomb.
  virtual void AddMatch(Link* link, int length, const std::vector<BoardChip*>& run) = 0;
  virtual void Score() = 0;

  int32_t GetAttribute(int attribute) const { return attributes[attribute]; }
  int32_t GetColour() const { return attributes[kAttrColour]; }
  bool IsIdle() const { return GetStateId() == kChipIdle; }
  // The translation of the transform.
  Vec2 GetPosition() const { return Vec2(transform.m[3][0], transform.m[3][1]); }

  Cell* cell = nullptr;  // not owned
  int32_t destroy_reason = 0;
  bool marked = false;
  Matrix4 transform;
  int32_t attributes[kAttrCount] = {};
};

// The chip manager as the refill sees it.
class BoardChipSource {
 public:
  BoardChipSource() = default;
  virtual ~BoardChipSource() = default;
  BoardChipSource(const BoardChipSource&) = delete;
  BoardChipSource& operator=(const BoardChipSource&) = delete;

  // A chip for the refill at the position, of that colour before the special rolls; null
  // while refill is off.
  virtual BoardChip* SpawnChip(Cell* cell, const float position[2], const int* colour) = 0;

  bool refill_enabled = false;
  bool any_reshuffling = false;  // some chip flies a reshuffle

  // The source the refill spawns from (the chip manager registers itself); may be null.
  static BoardChipSource* current;
};
