// Links: ordered cell lists along which three or more chips of one colour side by side
// make a match; a link whose first and last entries are the same cell is a closed loop,
// and runs pass over its seam. The manager offers the match search, the scoring of marked
// chips, the any-move test with its hint, and the cross bomb's rays.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/resource_handle.h"
#include "engine/core/singleton.h"

class BoardChip;
class Cell;
class Connection;
class GUIWindow;
class MotionPath;
class ParticleSystem;

class Link {
 public:
  // The indices must be valid cell indices.
  explicit Link(const std::vector<uint32_t>& indices);
  virtual ~Link() = default;

  bool IsClosed() const { return !cells.empty() && cells.front() == cells.back(); }
  int32_t IndexOf(const Cell* cell) const;
  // Run length - 1 through the cell when the run has three or more cells, else 0.
  int32_t FindMatchAt(Cell* cell, bool mark);
  int32_t CheckAll(bool mark);
  // The run that colour would make at the cell, counting chips in motion; never marks.
  int32_t FindMatchForColour(Cell* cell, int32_t colour);

  std::vector<Cell*> cells;

 private:
  int32_t Search(int32_t p, int32_t colour, bool idle_only, bool mark);
  void Mark(int32_t first, int32_t last, int32_t len, bool flash_seam);
};

// One ray pair of a cross bomb along a link: the paths forward and backward from the bomb
// and the two effect copies that travel them. The blast owns them.
struct CrossRay {
  Link* link = nullptr;
  MotionPath* rays[2] = {nullptr, nullptr};         // forward, backward
  ParticleSystem* effects[2] = {nullptr, nullptr};  // null when the effect is missing
};

class LinkManager : public Singletone<LinkManager> {
 public:
  LinkManager();
  ~LinkManager() override;

  // The lists must have been checked against the cells.
  void Load(const std::vector<std::vector<uint32_t>>& lists);
  int32_t CheckAll(bool mark);
  int32_t CheckAtCell(Cell* cell, bool mark);
  int32_t CheckColourAt(Cell* cell, int32_t colour);
  void ScoreMarked();
  // Trial swaps over the swap connections; the first that matches becomes the hint.
  bool NoMovesLeft();
  // Owned by the caller; trail recording on.
  MotionPath* BuildPathAlongLink(Link* link, int32_t index, int32_t step);
  void BuildCrossRays(BoardChip* bomb, std::vector<CrossRay>& out, float limit, float factor);

  const std::vector<Link*>& Links() const { return links; }

  static const char* const kWindowName;  // "link_manager_particle_window"

  SoundHandle score_key_sound;
  SoundHandle score_sound;
  Connection* hint_connection = nullptr;
  GUIWindow* ray_window = nullptr;
  std::vector<Link*> links;  // owned

 private:
  GUIWindow* RayWindow();
};
