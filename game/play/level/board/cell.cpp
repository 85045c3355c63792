/*
 * Implements the board cells and the manager that builds and owns them. A chip's place is recorded
 * on both sides, in the cell and in the chip, and AttachChip writes both. A swap first exchanges
 * the chips and then starts their motion. BuildCells replaces the cells, so BuildNeighbours has to
 * run after it, and UpdateSettled has to be called again whenever fresh settle flags are needed.
 */
#include "game/play/level/board/cell.h"

#include <algorithm>

#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/motion_path.h"

BoardChipSource* BoardChipSource::current = nullptr;

namespace {
Matrix4 TranslationTo(float x, float y) {
  Matrix4 m;
  m.Translation(Vec3(x, y, 0.0f));
  return m;
}
}  // namespace

Cell::Cell(const CellRecord& record)
    : type(record.type),
      colour(record.colour),
      key(record.key),
      bomb(record.bomb),
      tough(record.tough),
      ice(record.ice),
      box(Vec3(-19.0f, -19.0f, 0.0f), Vec3(19.0f, 19.0f, 0.0f)),
      x(record.x),
      y(record.y) {
  // The pick box reaches 19 units each way: a cell at (100, 50) accepts x from 81 to 119 and y
  // from 31 to 69. Move repeats this step because the box does not follow x and y by itself.
  box.SetTransform(TranslationTo(x, y));
}

void Cell::AttachChip(BoardChip* new_chip) {
  // Attaching null leaves the old chip's cell pointer alone: the callers have either
  // attached that chip elsewhere already or clear the pointer themselves (a released chip).
  chip = new_chip;
  if (!new_chip) return;
  new_chip->cell = this;
  // Cleared by the first real chip, so refill chips arriving later keep their own attributes.
  if (!properties_pending) return;
  properties_pending = false;
  new_chip->SetAttribute(kAttrKey, key);
  new_chip->SetAttribute(kAttrBomb, bomb);
  new_chip->SetAttribute(kAttrIce, ice);
  new_chip->SetAttribute(kAttrTough, tough);
  // Colour 0 in the record means no fixed colour: the chip keeps the one it came with.
  new_chip->SetAttribute(kAttrColour, colour != 0 ? colour : new_chip->GetColour());
  new_chip->Refresh();
}

bool Cell::SwapChips(Cell& other) {
  if (!chip || !other.chip) return false;
  // Saved first, because the next line overwrites other.chip with this cell's chip.
  BoardChip* theirs = other.chip;
  other.AttachChip(chip);
  AttachChip(theirs);
  return true;
}

void Cell::StartSwap(Connection& c) {
  Cell* other = c.GetOther(this);
  if (!other) return;
  swapped = true;
  other->swapped = true;
  // The chips have already changed places, so the one held here came from the other cell and
  // travels from there to this one.
  if (chip) chip->StartSwap(c.GetPath(other, this));
  if (other->chip) other->chip->StartSwap(c.GetPath(this, other));
}

void Cell::StartUnswap(Connection& c) {
  Cell* other = c.GetOther(this);
  if (!other) return;
  if (chip) chip->StartUnswap(c.GetPath(this, other));
  if (other->chip) other->chip->StartUnswap(c.GetPath(other, this));
}

void Cell::StartSwapWith(MotionPath* mine, Cell& other, MotionPath* theirs) {
  // The swap spell may pick an empty cell: there is nothing to swap then.
  if (!chip || !other.chip) return;
  swapped = true;
  other.swapped = true;
  chip->StartSwap(mine);
  other.chip->StartSwap(theirs);
}

void Cell::StartMove(MotionPath* path, const Vec2& first, const Vec2& second, bool add_markers) {
  if (!chip) {
    delete path;
    return;
  }
  const float from[2] = {first.x, first.y};
  const float to[2] = {second.x, second.y};
  chip->StartMove(path, 0, from, to, add_markers);
}

bool Cell::Contains(const Vec2& p) const {
  const BoundingBox& w = box.world;
  return p.x >= w.min.x && p.x <= w.max.x && p.y >= w.min.y && p.y <= w.max.y;
}

bool Cell::HasIdleChip() const { return chip && chip->IsIdle(); }

int32_t Cell::GetColour() const { return chip ? chip->GetColour() : kColourNone; }

void Cell::Move(const Vec2& offset) {
  x += offset.x;
  y += offset.y;
  box.SetTransform(TranslationTo(x, y));
}

void Cell::AddNeighbour(Cell* cell) { neighbours.push_back(cell); }

CellManager::CellManager() = default;

CellManager::~CellManager() {
  for (Cell* c : cells) delete c;
  cells.clear();
}

int CellManager::IndexOf(const Cell* cell) const {
  auto found = std::find(cells.begin(), cells.end(), cell);
  return found == cells.end() ? -1 : static_cast<int>(found - cells.begin());
}

void CellManager::BuildCells(const std::vector<CellRecord>& records, int32_t keys_count, const Vec2& level_position) {
  for (Cell* c : cells) delete c;
  cells.clear();
  goal_count = 0;
  cells.reserve(records.size());
  for (const CellRecord& record : records) {
    CellRecord copy = record;
    // With keys_count 3 the goal is 3 and no cell hands out a key. With 0 the keys stay and the
    // goal is the number of records whose key is 1.
    if (keys_count != 0) copy.key = 0;
    cells.push_back(new Cell(copy));
    if (record.key == 1) ++goal_count;
  }
  if (keys_count != 0) goal_count = keys_count;
  Centre(level_position);
}

void CellManager::Centre(const Vec2& level_position) {
  BoundingBox box(Vec3(level_position.x, level_position.y, 0.0f), Vec3(level_position.x, level_position.y, 0.0f));
  for (Cell* c : cells)
    if (c->IsPlayed()) box.Extend(Vec3(c->x, c->y, 0.0f));
  const Vec2 offset(level_position.x - (box.min.x + box.max.x) * 0.5f,
                    level_position.y - (box.min.y + box.max.y) * 0.5f);
  // Unplayed cells do not stretch the box but shift with the rest, which keeps the layout's
  // relative positions.
  for (Cell* c : cells) c->Move(offset);
}

void CellManager::BuildNeighbours() {
  for (Connection* c : ConnectionManager::Instance()->Connections()) {
    Cell* a = c->GetCell(0);
    Cell* b = c->GetCell(1);
    // The link is entered on both sides below. AddNeighbour does not look for duplicates, so a
    // second run over the same cells would list each neighbour twice.
    if (!a || !b || !a->IsPlayed() || !b->IsPlayed() || c->GetFlag() == 1) continue;
    a->AddNeighbour(b);
    b->AddNeighbour(a);
  }
}

void CellManager::UpdateSettled() {
  all_settled = true;
  has_empty = false;
  for (Cell* c : cells) {
    if (!c->IsPlayed()) continue;
    // An empty cell leaves all_settled alone, so a board with holes can still be settled and
    // callers have to read both flags. After the first busy chip the loop goes on, looking just
    // for empty cells.
    if (!c->chip) has_empty = true;
    else if (all_settled) all_settled = c->chip->IsIdle();
  }
}
