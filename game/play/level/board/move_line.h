// Move lines: the level's cell lists along which chips flow, merged into trees by their
// common starts. Each tree has a spawn point at its root from which new chips queue
// outward; a refill pass gives every empty cell the nearest chip above it on its tree or
// a new chip whose colour completes no run.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/singleton.h"

class BoardChip;
class Cell;
class MotionPath;

struct MoveLineNode {
  MoveLineNode(Cell* cell, MoveLineNode* parent);
  ~MoveLineNode();
  MoveLineNode(const MoveLineNode&) = delete;
  MoveLineNode& operator=(const MoveLineNode&) = delete;

  Cell* cell = nullptr;
  BoardChip* waiting_chip = nullptr;
  MoveLineNode* parent = nullptr;
  int32_t depth = 0;
  bool complete = false;
  std::vector<MoveLineNode*> children;  // owned
};

struct SpawnPoint {
  Vec2 base;
  Vec2 entry;
  Vec2 step;
  Vec2 current;
  MoveLineNode* root = nullptr;
};

class MoveLineManager : public Singletone<MoveLineManager> {
 public:
  MoveLineManager();
  ~MoveLineManager() override;

  // The lines must have been checked: valid indices, two cells at least, consecutive
  // cells connected.
  void BuildLines(const std::vector<std::vector<uint32_t>>& lines);
  // One refill step; every cell that received a chip is appended to filled once.
  void Update(std::vector<Cell*>& filled);
  const std::vector<MotionPath*>& GetLinePaths() const { return line_paths; }
  int32_t ChooseSpawnColour(Cell* cell);
  void Clear();

  std::vector<MoveLineNode*> roots;  // owned
  std::vector<MoveLineNode*> ready;
  std::vector<MotionPath*> line_paths;  // owned
  std::vector<SpawnPoint> spawn_points;
  SpawnPoint* current_spawn = nullptr;

 private:
  bool RefillPass(MoveLineNode* root, std::vector<Cell*>& list);
  void OrderReady(MoveLineNode* root);
  void AddFallPath(MoveLineNode* node, MotionPath& path, const Vec2* start);
};
