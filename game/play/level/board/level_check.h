// The structural check of a level before the board is built from it: every index in
// range, every move line at least two cells long and starting at a cell that is not
// played, every consecutive pair of a move line or a link joined by a connection. A level
// that fails is not played; the log names the level and the rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/level_resource.h"

struct LevelCheck {
  bool ok = true;
  std::string rule;  // what failed, for the log
};

LevelCheck CheckLevelStructure(const std::vector<CellRecord>& cells, const std::vector<ConnectionRecord>& connections,
                               const std::vector<std::vector<uint32_t>>& move_lines,
                               const std::vector<std::vector<uint32_t>>& links);

// Checks the loaded level; false, with the error line, for a level that must not be played.
bool CheckLevel(const std::string& name, const LevelResource& level);
