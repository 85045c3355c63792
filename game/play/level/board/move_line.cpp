/*
 * Turns the level's cell lists into trees of nodes and keeps the cells of those trees supplied
 * with chips. BuildLines must run first: it makes one path per list, merges the lists into trees
 * and gives each tree a spawn point. Update then finds where the queue of new chips outside each
 * root ends and runs a refill pass per tree, which takes the nodes leaves first, brings chips down
 * from ancestors and spawns new ones where no ancestor holds a chip. The spawn point is shared by
 * the whole pass: each spawned chip pushes its current position one step further out.
 */
#include "game/play/level/board/move_line.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/gameplay_random.h"
#include "game/play/level/board/link.h"
#include "game/play/level/board/motion_path.h"

namespace {
Vec3 At(const Vec2& p) { return Vec3(p.x, p.y, 0.0f); }
float Distance(const Vec2& a, const Vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The path a chip takes from one cell to the next: the connection's curve, or a straight
// step where a level joins them by none (the level checks let no such level through).
const MotionPath& SegmentPath(Cell* from, Cell* to, MotionPath& fallback) {
  if (Connection* c = ConnectionManager::Instance()->Find(from, to))
    if (MotionPath* p = c->GetPath(from, to)) return *p;
  // The returned reference may be to fallback itself, so the caller's object must outlive every
  // use of the result.
  fallback.MakeLine(At(from->Position()), At(to->Position()));
  return fallback;
}

// Children come before their parent, so a visitor meets the chips furthest along the line first.
void PostOrder(MoveLineNode* node, const auto& visit) {
  for (MoveLineNode* child : node->children) PostOrder(child, visit);
  visit(node);
}
}  // namespace

// Links upward only: the caller must also push the new node into its parent's children, or nothing
// will own it.
MoveLineNode::MoveLineNode(Cell* cell_, MoveLineNode* parent_)
    : cell(cell_), parent(parent_), depth(parent_ ? parent_->depth + 1 : 0) {}

// Deletes the whole subtree recursively, so deleting a root is enough to free its tree.
MoveLineNode::~MoveLineNode() {
  for (MoveLineNode* child : children) delete child;
}

MoveLineManager::MoveLineManager() = default;

MoveLineManager::~MoveLineManager() { Clear(); }

// ready, spawn_points and current_spawn only point into the trees or into each other, so they are
// emptied together with the roots they depend on.
void MoveLineManager::Clear() {
  for (MoveLineNode* root : roots) delete root;
  roots.clear();
  ready.clear();
  for (MotionPath* p : line_paths) delete p;
  line_paths.clear();
  spawn_points.clear();
  current_spawn = nullptr;
}

// Lists with a common start share nodes: A-B-C followed by A-B-D walks the existing A and B, then
// adds only D, leaving B with the children C and D. A list that is wholly a prefix of an earlier
// one adds nothing.
void MoveLineManager::BuildLines(const std::vector<std::vector<uint32_t>>& lines) {
  Clear();
  CellManager* cells = CellManager::Instance();
  for (const auto& line : lines) {
    auto* path = new MotionPath(0);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      Cell* from = cells->GetCell(line[i]);
      Cell* to = cells->GetCell(line[i + 1]);
      if (!from || !to) continue;
      MotionPath fallback(0);
      // A piece leaves out its last point because the next piece begins at that cell; only the
      // final pair keeps it. With three cells, i = 0 drops the end point and i = 1, where i + 2
      // equals the size, keeps it.
      path->Append(SegmentPath(from, to, fallback), i + 2 == line.size());
    }
    line_paths.push_back(path);
  }
  for (const auto& line : lines) {
    if (line.empty()) continue;
    Cell* first = cells->GetCell(line[0]);
    if (!first) continue;
    MoveLineNode* node = nullptr;
    for (MoveLineNode* root : roots)
      if (root->cell == first) {
        node = root;
        break;
      }
    size_t i = 1;
    if (!node) {
      node = new MoveLineNode(first, nullptr);
      roots.push_back(node);
    } else {
      for (; i < line.size(); ++i) {
        Cell* next = cells->GetCell(line[i]);
        MoveLineNode* found = nullptr;
        for (MoveLineNode* child : node->children)
          if (child->cell == next) {
            found = child;
            break;
          }
        if (!found) break;
        node = found;
      }
    }
    for (; i < line.size(); ++i) {
      Cell* next = cells->GetCell(line[i]);
      if (!next) break;
      auto* child = new MoveLineNode(next, node);
      node->children.push_back(child);
      node = child;
    }
  }
  spawn_points.reserve(roots.size());
  for (MoveLineNode* root : roots) {
    SpawnPoint sp;
    sp.root = root;
    sp.base = root->cell->Position();
    sp.entry = root->children.empty() ? sp.base : root->children.front()->cell->Position();
    // Points from the first child back to the root, that is, away from the board, so adding step
    // moves a queue place outward by the length of the first connection.
    Vec3 d = At(sp.base) - At(sp.entry);
    d.Normalize();
    float length = 0.0f;
    if (!root->children.empty())
      if (Connection* c = ConnectionManager::Instance()->Find(root->cell, root->children.front()->cell))
        length = c->GetLength();
    sp.step = Vec2(d.x * length, d.y * length);
    sp.current = sp.base;
    spawn_points.push_back(sp);
  }
}

// Keeps the colours for which the link check at this cell stays below 2 and draws among them. If
// colours 1 and 3 fail, the candidates are 0, 2 and 4, and a draw of 7 gives 7 % 3 = 1, colour 2.
// With no candidate left, the same draw picks from all five.
int32_t MoveLineManager::ChooseSpawnColour(Cell* cell) {
  int32_t candidates[5];
  int count = 0;
  LinkManager* links = LinkManager::Instance();
  for (int32_t k = 0; k < 5; ++k)
    if (links->CheckColourAt(cell, k) < 2) candidates[count++] = k;
  // Drawn before the count is looked at, so each call uses exactly one random number whatever the
  // board holds.
  const int draw = GameplayRandom().Next();
  return count > 0 ? candidates[draw % count] : draw % 5;
}

// All queue ends are worked out before any refill, and even when refilling is disabled.
// current_spawn is only set while the passes run.
void MoveLineManager::Update(std::vector<Cell*>& filled) {
  for (SpawnPoint& sp : spawn_points) {
    sp.current = sp.base;
    // New chips queue behind the chips still travelling toward the board.
    PostOrder(sp.root, [&sp](MoveLineNode* node) {
      BoardChip* chip = node->cell->chip;
      if (!chip || chip->HasEnteredBoard()) return;
      const Vec2 position = chip->GetPosition();
      // A chip nearer the base than the current end changes nothing. With the base at 0 and a step
      // of 1, waiting chips at 0 and 1 move the end to 1 and then to 2, the next free place.
      if (Distance(sp.current, sp.base) <= Distance(position, sp.base))
        sp.current = Vec2(position.x + sp.step.x, position.y + sp.step.y);
    });
  }
  BoardChipSource* source = BoardChipSource::current;
  if (!source || !source->refill_enabled) return;
  for (SpawnPoint& sp : spawn_points) {
    current_spawn = &sp;
    std::vector<Cell*> list;
    RefillPass(sp.root, list);
    // Also the cells of a pass that stopped at a waiting chip: their chips are on the way,
    // and a run they make when they land must be found.
    for (Cell* c : list)
      if (std::find(filled.begin(), filled.end(), c) == filled.end()) filled.push_back(c);
  }
  current_spawn = nullptr;
}

void MoveLineManager::OrderReady(MoveLineNode* root) {
  // Every node after all its children: the leaves in pre-order, then, again and again, the
  // parent whose children are all listed and whose first listed child comes earliest.
  ready.clear();
  std::unordered_map<MoveLineNode*, int> index;
  std::vector<MoveLineNode*> stack{root};
  while (!stack.empty()) {
    MoveLineNode* node = stack.back();
    stack.pop_back();
    node->complete = node->children.empty();
    if (node->complete) {
      index[node] = static_cast<int>(ready.size());
      ready.push_back(node);
    }
    // Pushed in reverse so that the first child is popped first, which gives the leaves their
    // pre-order.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
  }
  // Sorted by the smallest index among a parent's children. A child has one parent, so no two
  // entries share that index and the pointer never decides the order. For a root R with a leaf A
  // and a node B above leaf C, the result is A, C, B, R.
  std::set<std::pair<int, MoveLineNode*>> due;
  // Called once a child of parent was listed: the parent is due when all its children are.
  auto offer = [&](MoveLineNode* parent) {
    if (!parent || parent->complete) return;
    int first = -1;
    for (MoveLineNode* child : parent->children) {
      auto found = index.find(child);
      if (found == index.end()) return;
      if (first < 0 || found->second < first) first = found->second;
    }
    parent->complete = true;
    due.insert({first, parent});
  };
  for (size_t i = 0; i < ready.size(); ++i) offer(ready[i]->parent);
  while (!due.empty()) {
    MoveLineNode* node = due.begin()->second;
    due.erase(due.begin());
    index[node] = static_cast<int>(ready.size());
    ready.push_back(node);
    offer(node->parent);
  }
}

// Recurses to the ancestors first so that the points run from the top down to node. With start,
// the climb ends at the first segment, counted from the destination up, that start lies on; if
// none does, start is put ahead of the whole way from the root. With a null start the path is the
// whole way from the root.
void MoveLineManager::AddFallPath(MoveLineNode* node, MotionPath& path, const Vec2* start) {
  MoveLineNode* parent = node->parent;
  if (!parent) return;
  MotionPath fallback(0);
  const MotionPath& seg = SegmentPath(parent->cell, node->cell, fallback);
  if (start && seg.TailFrom(At(*start), &path)) return;
  if (parent->parent) AddFallPath(parent, path, start);
  else if (start) path.AddPoint(At(*start));
  for (const Vec3& p : seg.Points()) path.AddPoint(p);
}

// Descendants come first, so a chip drops as far as it can, and the ancestor cell it leaves is
// still ahead in the order and is refilled in the same pass.
bool MoveLineManager::RefillPass(MoveLineNode* root, std::vector<Cell*>& list) {
  BoardChipSource* source = BoardChipSource::current;
  if (!source || source->any_reshuffling) return false;
  OrderReady(root);
  SpawnPoint& sp = *current_spawn;
  for (MoveLineNode* b : ready) {
    // The node stays out of the pass while the chip it waits for is moving; nodes after it are
    // still handled.
    if (b->waiting_chip && !b->waiting_chip->IsIdle()) continue;
    b->waiting_chip = nullptr;
    if (b->cell->chip) continue;
    MoveLineNode* holder = b->parent;
    while (holder && !holder->cell->chip) holder = holder->parent;
    if (holder) {
      BoardChip* chip = holder->cell->chip;
      if (!chip->IsIdle()) {
        // The nearest chip above is still moving and cannot be redirected yet, so the pass ends
        // here rather than letting later nodes be filled first.
        b->waiting_chip = chip;
        return false;
      }
      auto* path = new MotionPath(0);
      const Vec2 from = chip->GetPosition();
      AddFallPath(b, *path, &from);
      b->cell->AttachChip(chip);
      holder->cell->AttachChip(nullptr);
      b->cell->StartMove(path, sp.base, sp.entry, true);
      list.push_back(b->cell);
      continue;
    }
    if (!b->parent) continue;  // a root cell is never refilled
    auto* path = new MotionPath(0);
    // A queued chip first travels from its place outside to the root; at the base itself the root
    // segment supplies the starting point.
    if (std::fabs(sp.current.x - sp.base.x) > 0.00001f || std::fabs(sp.current.y - sp.base.y) > 0.00001f)
      path->AddPoint(At(sp.current));
    AddFallPath(b, *path, nullptr);
    const int colour = ChooseSpawnColour(b->cell);
    const float position[2] = {sp.current.x, sp.current.y};
    BoardChip* chip = source->SpawnChip(b->cell, position, &colour);
    if (!chip) {
      // The path has not been handed to StartMove yet, so it is freed here, and the queue place
      // stays available for the next spawn.
      delete path;
      continue;
    }
    chip->SetShown(false);
    b->cell->StartMove(path, sp.base, sp.entry, true);
    sp.current = Vec2(sp.current.x + sp.step.x, sp.current.y + sp.step.y);
    list.push_back(b->cell);
  }
  return true;
}
