// The level resource, as the level screen loads a "blf" level from a pack entry: every
// record is read; a level either reads whole or keeps nothing; and unloading and loading
// again gives the same records. A level that passes the board's checks builds a board.
#include <cstdlib>
#include <cstring>

#include "fuzz/resource_fuzz.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/level_check.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/move_line.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  fuzz::RegisterCoreKinds();
  return 0;
}

namespace {
bool Empty(const LevelResource& l) {
  return l.cells.empty() && l.connections.empty() && l.move_lines.empty() && l.links.empty();
}

// The level screen's order; no chips.
void BuildBoard(const LevelResource& level) {
  if (!CheckLevelStructure(level.cells, level.connections, level.move_lines, level.links).ok) return;
  CellManager::Instance()->BuildCells(level.cells, 0, Vec2(362, 384));
  ConnectionManager::Instance()->Load(level.connections);
  MoveLineManager::Instance()->BuildLines(level.move_lines);
  LinkManager::Instance()->Load(level.links);
  CellManager::Instance()->BuildNeighbours();
  LinkManager::Instance()->CheckAll(false);
  LinkManager::Instance()->NoMovesLeft();
}

template <class T>
bool SameRecords(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceSource source;
  source.stream.Reset(fuzz::NewMemoryStream(data, size));
  LevelResource level("levels\\fuzz", source);
  level.AddRef();
  fuzz::TouchLevel(level);
  // Every record stands for bytes of the file.
  if (level.cells.size() * sizeof(CellRecord) + level.connections.size() * sizeof(ConnectionRecord) > size)
    std::abort();
  BuildBoard(level);
  const auto cells = level.cells;
  const auto connections = level.connections;
  const auto move_lines = level.move_lines;
  const auto links = level.links;
  level.Release();
  if (!Empty(level)) std::abort();

  level.AddRef();
  if (!SameRecords(cells, level.cells) || !SameRecords(connections, level.connections) ||
      move_lines != level.move_lines || links != level.links)
    std::abort();
  level.Release();
  return 0;
}
