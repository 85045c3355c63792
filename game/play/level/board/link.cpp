/*
 * Searches the board's links for runs of one colour, marks the chips found, and serves the hint
 * and the cross bomb from the same lists. A check goes from LinkManager down to FindMatchAt, which
 * lets Search widen the run and Mark flag its chips; ScoreMarked later picks those flags up from
 * the cells. Links borrow their cells from CellManager, so it must be filled before Load.
 */
#include "game/play/level/board/link.h"

#include <algorithm>

#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/particle_system.h"
#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/connection.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/particle_manager.h"

namespace {
// A neighbour of the run: a played cell whose chip is of colour k (and idle, unless chips
// in motion count).
bool Matches(const Cell* e, int32_t k, bool idle_only) {
  if (!e || !e->chip || !e->IsPlayed()) return false;
  const int32_t colour = e->chip->GetColour();
  if (colour == kColourNone || colour == kColourStone) return false;
  if (idle_only && !e->chip->IsIdle()) return false;
  return colour == k;
}
}  // namespace

Link::Link(const std::vector<uint32_t>& indices) {
  CellManager* manager = CellManager::Instance();
  cells.reserve(indices.size());
  for (uint32_t i : indices) cells.push_back(manager->GetCell(i));
}

int32_t Link::IndexOf(const Cell* cell) const {
  auto found = std::find(cells.begin(), cells.end(), cell);
  return found == cells.end() ? -1 : static_cast<int32_t>(found - cells.begin());
}

int32_t Link::FindMatchAt(Cell* cell, bool mark) {
  if (!cell || !cell->chip || !cell->IsPlayed()) return 0;
  BoardChip* chip = cell->chip;
  if (chip->GetColour() == kColourStone || !chip->IsIdle()) return 0;
  // A marked chip was already counted in a run, so it is passed over; a swapped cell is searched
  // again because two runs can cross there.
  if (chip->marked && !cell->swapped) return 0;
  const int32_t p = IndexOf(cell);
  if (p < 0) return 0;
  return Search(p, chip->GetColour(), true, mark);
}

// The cell's own chip is not looked at, so the cell may be empty or hold another colour.
int32_t Link::FindMatchForColour(Cell* cell, int32_t colour) {
  const int32_t p = IndexOf(cell);
  if (p < 0) return 0;
  return Search(p, colour, false, false);
}

// Widens from entry p both ways and counts steps, not cells: three chips give 2, and a shorter run
// gives 0. Entry p itself is not tested; that is left to the callers.
int32_t Link::Search(int32_t p, int32_t k, bool idle_only, bool mark) {
  const int32_t n = static_cast<int32_t>(cells.size());
  int32_t left = p, right = p;
  while (left > 0 && Matches(cells[left - 1], k, idle_only)) --left;
  while (right + 1 < n && Matches(cells[right + 1], k, idle_only)) ++right;
  if (!IsClosed()) {
    const int32_t len = right - left;
    if (len < 2) return 0;
    if (mark) Mark(left, right, len, false);
    return len;
  }
  // On a closed link entries 0 and n - 1 are the same cell, so a run touching one end goes on from
  // n - 2 or from 1. The bounds on i keep that shared cell from being counted twice when the whole
  // loop has one colour.
  if (left == 0)
    for (int32_t i = n - 2; i > right && Matches(cells[i], k, idle_only); --i) left = i;
  if (right == n - 1)
    for (int32_t i = 1; i < n - 1 && Matches(cells[i], k, idle_only); ++i) right = i;
  if (left <= right) {
    const int32_t len = right - left;
    if (len < 2) return 0;
    if (mark) Mark(left, right, len, false);
    return len;
  }
  // Over the seam: from left to the last distinct cell, then from the first on.
  const int32_t len = (n - left) + right - 1;
  // With n = 7, left = 5 and right = 1 the run is cells 5, 0 and 1, and len is (7 - 5) + 1 - 1 =
  // 2.
  if (len < 2) return 0;
  if (mark) {
    Mark(left, n - 2, len, true);
    Mark(0, right, len, false);
  }
  return len;
}

// Flags the chips of entries first to last and starts lightning on the connections between them. A
// swapped cell's chip also gets AddMatch with the chips of this range; pivot_handled stops a
// repeat until CheckAll clears it.
void Link::Mark(int32_t first, int32_t last, int32_t len, bool flash_seam) {
  std::vector<BoardChip*> run;
  for (int32_t i = first; i <= last; ++i)
    if (cells[i]->chip && !cells[i]->pivot_handled) run.push_back(cells[i]->chip);
  ConnectionManager* connections = ConnectionManager::Instance();
  const int32_t n = static_cast<int32_t>(cells.size());
  for (int32_t i = first; i <= last; ++i) {
    Cell* cell = cells[i];
    if (BoardChip* chip = cell->chip) {
      chip->marked = true;
      chip->destroy_reason = 0;
      if (cell->swapped && !cell->pivot_handled) {
        cell->pivot_handled = true;
        chip->AddMatch(this, len, run);
      }
    }
    // The part before the seam also flashes its last cell's connection to the seam entry.
    const bool flash = i < last || (flash_seam && i == n - 2);
    if (flash && i + 1 < n)
      if (Connection* c = connections->Find(cells[i], cells[i + 1])) c->StartLightning();
  }
}

// pivot_handled is cleared at both ends so that the next link can report the same swapped cell
// afresh. On an open link with no swapped cell, a run of three adds 2 with mark, since its other
// chips are marked by then, but 6 without, since each chip finds the run.
int32_t Link::CheckAll(bool mark) {
  for (Cell* c : cells) c->pivot_handled = false;
  int32_t sum = 0;
  for (Cell* c : cells) sum += FindMatchAt(c, mark);
  for (Cell* c : cells) c->pivot_handled = false;
  return sum;
}

const char* const LinkManager::kWindowName = "link_manager_particle_window";

LinkManager::LinkManager() {
  score_key_sound = "audio\\game\\chip_score_key";
  score_sound = "audio\\game\\chip_score";
}

LinkManager::~LinkManager() {
  for (Link* l : links) delete l;
  links.clear();
}

// Created on first use and then cached. Without a live window manager or the parent window it
// returns null, and the next call tries again.
GUIWindow* LinkManager::RayWindow() {
  if (ray_window) return ray_window;
  GUIWindowManager* windows = GUIWindowManager::Live();
  if (!windows) return nullptr;
  auto parent = windows->windows.find("particles_window");
  if (parent == windows->windows.end() || !parent->second) return nullptr;
  ray_window = new GUIWindow(kWindowName, parent->second);
  windows->windows[kWindowName] = ray_window;
  return ray_window;
}

void LinkManager::Load(const std::vector<std::vector<uint32_t>>& lists) {
  for (Link* l : links) delete l;
  links.clear();
  links.reserve(lists.size());
  for (const auto& list : lists) links.push_back(new Link(list));
  hint_connection = nullptr;
}

int32_t LinkManager::CheckAll(bool mark) {
  int32_t sum = 0;
  for (Link* l : links) sum += l->CheckAll(mark);
  return sum;
}

int32_t LinkManager::CheckAtCell(Cell* cell, bool mark) {
  if (!cell || !cell->chip || !cell->IsPlayed() || !cell->chip->IsIdle()) return 0;
  int32_t sum = 0;
  for (Link* l : links) sum += l->FindMatchAt(cell, mark);
  return sum;
}

// Returns the first run that is long enough, where CheckAtCell sums over the links.
int32_t LinkManager::CheckColourAt(Cell* cell, int32_t colour) {
  for (Link* l : links) {
    const int32_t r = l->FindMatchForColour(cell, colour);
    if (r >= 2) return r;
  }
  return 0;
}

void LinkManager::ScoreMarked() {
  for (Cell* c : CellManager::Instance()->cells)
    if (c->chip && c->chip->marked && c->chip->GetStateId() != kChipScoring) c->chip->Score();
}

// FindMatchAt refuses chips that are not idle, so call this on a board at rest; moving chips would
// count as having no match.
bool LinkManager::NoMovesLeft() {
  hint_connection = nullptr;
  for (Connection* c : ConnectionManager::Instance()->Connections()) {
    Cell* a = c->GetCell(0);
    Cell* b = c->GetCell(1);
    if (c->GetFlag() != 0 || !a || !b || !a->chip || !b->chip) continue;
    if (a->chip->GetAttribute(kAttrIce) != 0 || b->chip->GetAttribute(kAttrIce) != 0) continue;
    if (a->chip->GetColour() == kColourStone || b->chip->GetColour() == kColourStone) continue;
    a->SwapChips(*b);
    bool works = false;
    for (Link* l : links) {
      if (l->FindMatchAt(a, false) != 0 || l->FindMatchAt(b, false) != 0) {
        works = true;
        break;
      }
    }
    // Swapped back before the result is used, so both ways out leave the chips where they were.
    a->SwapChips(*b);
    if (works) {
      hint_connection = c;
      return false;
    }
  }
  return true;
}

MotionPath* LinkManager::BuildPathAlongLink(Link* link, int32_t index, int32_t step) {
  auto* path = new MotionPath(1);
  const std::vector<Cell*>& e = link->cells;
  const int32_t n = static_cast<int32_t>(e.size());
  ConnectionManager* connections = ConnectionManager::Instance();
  for (int32_t b = index, i = index + step; i >= 0 && i < n; b = i, i += step) {
    // Segments before the last leave out their end point, because the next one starts there. Going
    // forward with n = 5, b = 3 gives 3 + 2 = 5, so the step to entry 4 is the last.
    const bool final_segment = step < 0 ? i == 0 : b + 2 * step == n;
    Connection* c = connections->Find(e[b], e[i]);
    MotionPath* segment = c ? c->GetPath(e[b], e[i]) : nullptr;
    if (segment) {
      path->Append(*segment, final_segment);
    } else {
      // Cells of a link without a connection between them (a level check lets none
      // through): a straight step.
      path->AddPoint(Vec3(e[b]->x, e[b]->y, 0.0f));
      if (final_segment) path->AddPoint(Vec3(e[i]->x, e[i]->y, 0.0f));
    }
  }
  // From the end of a link there is no step to take; two equal points then give a path of length 0
  // instead of an empty one.
  if (path->Points().empty()) {
    const Vec3 p = index >= 0 && index < n ? Vec3(e[index]->x, e[index]->y, 0.0f) : Vec3();
    path->AddPoint(p);
    path->AddPoint(p);
  }
  return path;
}

void LinkManager::BuildCrossRays(BoardChip* bomb, std::vector<CrossRay>& out, float limit, float factor) {
  ParticleSystem* source = ParticleManager::Instance()->GetSystem(kEffectPowerupCross);
  GUIWindow* window = RayWindow();
  for (Link* link : links) {
    int32_t index = -1;
    for (size_t i = 0; i < link->cells.size(); ++i)
      if (link->cells[i]->chip == bomb) {
        index = static_cast<int32_t>(i);
        break;
      }
    if (index < 0) continue;
    CrossRay ray;
    ray.link = link;
    ray.rays[0] = BuildPathAlongLink(link, index, +1);
    // Both effects use the forward path's value: length 800 with limit 500 and factor 0.002 gives
    // a duration of 1.
    const float duration = factor * std::min(ray.rays[0]->Length(), limit);
    ray.rays[1] = BuildPathAlongLink(link, index, -1);
    for (ParticleSystem*& effect : ray.effects) {
      if (!source) continue;
      effect = new ParticleSystem(*source);
      effect->parameters.duration = duration;
      effect->looping = false;
      effect->emitting = true;
      if (window && effect->GetModelInstance()) window->visual.AddModel(effect->GetModelInstance());
    }
    out.push_back(ray);
  }
}
