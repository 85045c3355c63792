/*
 * Walks a level's lists and stops at the first broken rule, whose text ends up in the log.
 * Connections are read first because their cell pairs go into a set, against which the move lines
 * and links are then tested. CheckLevel runs this on a loaded resource and turns the result into a
 * yes or no.
 */
#include "game/play/level/board/level_check.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/log.h"

namespace {
std::string Where(const char* section, size_t list, size_t entry) {
  return std::string(section) + " " + std::to_string(list) + " entry " + std::to_string(entry);
}
}  // namespace

LevelCheck CheckLevelStructure(const std::vector<CellRecord>& cells, const std::vector<ConnectionRecord>& connections,
                               const std::vector<std::vector<uint32_t>>& move_lines,
                               const std::vector<std::vector<uint32_t>>& links) {
  LevelCheck result;
  // Returns a copy of the result, so a check can end the function with "return fail(...)".
  auto fail = [&result](std::string rule) {
    result.ok = false;
    result.rule = std::move(rule);
    return result;
  };
  const auto n = static_cast<int64_t>(cells.size());
  std::set<std::pair<uint32_t, uint32_t>> joined;
  for (size_t i = 0; i < connections.size(); ++i) {
    const ConnectionRecord& c = connections[i];
    // Tested while still signed: the cast below would turn -1 into 4294967295.
    if (c.a < 0 || c.a >= n || c.b < 0 || c.b >= n)
      return fail("connection " + std::to_string(i) + " names a cell that does not exist");
    const auto a = static_cast<uint32_t>(c.a), b = static_cast<uint32_t>(c.b);
    // The smaller index goes first, so a connection from 5 to 2 is stored as (2, 5) and serves
    // both directions.
    joined.insert({std::min(a, b), std::max(a, b)});
  }
  auto connected = [&joined](uint32_t a, uint32_t b) { return joined.count({std::min(a, b), std::max(a, b)}) != 0; };
  for (size_t l = 0; l < move_lines.size(); ++l) {
    const auto& line = move_lines[l];
    // Must come before line[0] is read, just as the range loop must come before cells is indexed
    // with it.
    if (line.size() < 2) return fail("move line " + std::to_string(l) + " has fewer than two cells");
    for (size_t e = 0; e < line.size(); ++e)
      if (line[e] >= cells.size()) return fail(Where("move line", l, e) + " names a cell that does not exist");
    if (cells[line[0]].type != 1)
      return fail("move line " + std::to_string(l) + " starts at a played cell, not at a spawn cell");
    for (size_t e = 0; e + 1 < line.size(); ++e)
      if (!connected(line[e], line[e + 1]))
        return fail(Where("move line", l, e) + " has no connection to the next cell");
  }
  for (size_t l = 0; l < links.size(); ++l) {
    const auto& link = links[l];
    for (size_t e = 0; e < link.size(); ++e)
      if (link[e] >= cells.size()) return fail(Where("link", l, e) + " names a cell that does not exist");
    // A closed link such as 3, 4, 5, 3 has its closing pair 5, 3 tested too; an empty or one-cell
    // link passes.
    for (size_t e = 0; e + 1 < link.size(); ++e)
      if (!connected(link[e], link[e + 1])) return fail(Where("link", l, e) + " has no connection to the next cell");
  }
  return result;
}

bool CheckLevel(const std::string& name, const LevelResource& level) {
  const LevelCheck check = CheckLevelStructure(level.cells, level.connections, level.move_lines, level.links);
  if (!check.ok) LOG_ERROR("Level \"%s\" is not played: %s", name.c_str(), check.rule.c_str());
  return check.ok;
}
