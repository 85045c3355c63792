/*
 * Runs the blasts as lists of cells sorted by distance, over which a growing front sweeps. A
 * constructor collects the cells once, and each Update advances the front, looks up the chip now
 * on every cell reached and passes those that qualify to Hit. Cells are stored rather than chips,
 * so chips that move during the blast are judged by where they are at that moment. The cross blast
 * keeps one list per ray and also requires the ray's trail to touch the chip. Update has to be
 * called once per frame until it returns false.
 */
#include "game/play/level/board/chips/chip_explosion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/timer.h"
#include "engine/gui/gui_window.h"
#include "engine/render/particle_system.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/board/chips/chip_states.h"
#include "game/play/level/board/motion_path.h"

namespace {
constexpr float kFrontSpeed = 1000.0f;  // units per second
constexpr float kRaySpeed = 500.0f;

float FrameTime() { return cTimerManager::Instance()->GetFrameTime(); }

float Distance(float ax, float ay, float bx, float by) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// The comparison is strict: a cell exactly at the radius is left out, and a radius of 0 gives an
// empty list.
std::vector<ChipExplosion::CellEntry> CellsWithin(const std::vector<Cell*>& cells, float x, float y, float radius) {
  std::vector<ChipExplosion::CellEntry> out;
  for (Cell* cell : cells) {
    const float d = Distance(cell->x, cell->y, x, y);
    if (d < radius) out.push_back({d, cell});
  }
  ChipExplosion::SortEntries(out);
  return out;
}

// A trail of one point touches when the point lies in the box's x and y extent; a longer
// trail when one of its segments crosses the box.
bool TrailTouches(const std::vector<Vec3>& trail, const OrientedBox& box) {
  if (trail.empty()) return false;
  if (trail.size() == 1) {
    const Vec3& p = trail[0];
    return p.x >= box.world.min.x && p.x <= box.world.max.x && p.y >= box.world.min.y && p.y <= box.world.max.y;
  }
  // Each pair of neighbouring points becomes a start and an offset. Points (0,0), (10,0), (10,5)
  // give (0,0) with offset (10,0), then (10,0) with offset (0,5).
  for (size_t i = 0; i + 1 < trail.size(); ++i) {
    PickSegment segment{trail[i], trail[i + 1] - trail[i]};
    if (box.IntersectsSegment(segment)) return true;
  }
  return false;
}
}  // namespace

// The Update loops stop at the first entry beyond the front, so an unsorted list would make them
// miss nearer cells.
void ChipExplosion::SortEntries(std::vector<CellEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CellEntry& a, const CellEntry& b) { return a.distance < b.distance; });
}

Chip* ChipExplosion::HittableChip(Cell* cell) {
  if (!cell || !cell->chip) return nullptr;
  auto* chip = static_cast<Chip*>(cell->chip);
  // The mark and the state test below together keep a chip from being hit again while it is being
  // scored. A layer such as ice may clear the mark during scoring, and then only the state test
  // holds it back.
  if (chip->free || !chip->shown || chip->marked) return nullptr;
  const int id = chip->StateId();
  if (id != kChipIdle && id != kChipMoving) return nullptr;
  return chip;
}

// The mark and the reason must be set before Score, because the layers read them when the chip is
// scored; ChipShell, for instance, tests the reason for a spell.
void ChipExplosion::Hit(Chip* chip, int reason) {
  chip->marked = true;
  chip->destroy_reason = reason;
  chip->Score();
}

// ---- simple and discard ----

ChipExplosionSimple::ChipExplosionSimple(const float centre_[2], float radius_) {
  centre[0] = centre_[0];
  centre[1] = centre_[1];
  radius = radius_;
  cells = CellsWithin(CellManager::Instance()->cells, centre[0], centre[1], radius);
}

int ChipExplosionSimple::Reason() const { return kDestroySimple; }

// With a radius of 150 and frames of 0.016 s the front grows by 16 a frame. A cell at distance 100
// is reached in the seventh frame (112), and the blast ends in the tenth (160). Every listed
// distance is below the radius, so the last frame covers the whole list.
bool ChipExplosionSimple::Update() {
  front += FrameTime() * kFrontSpeed;
  // Passed entries are visited again every frame: a chip that falls into reach is hit.
  for (size_t i = 0; i < cells.size() && cells[i].distance <= front; ++i) {
    Chip* chip = HittableChip(cells[i].cell);
    if (chip && Accepts(chip)) Hit(chip, Reason());
  }
  return front < radius;
}

ChipExplosionDiscard::ChipExplosionDiscard(int colour_, const float centre_[2], float radius_)
    : ChipExplosionSimple(centre_, radius_), colour(colour_) {}

// The colour is compared at the moment of the hit, against the value copied when the blast was
// made.
bool ChipExplosionDiscard::Accepts(const Chip* chip) const { return chip->Colour() == colour; }

int ChipExplosionDiscard::Reason() const { return kDestroyDiscard; }

// ---- cross ----

ChipExplosionCross::ChipExplosionCross(Chip* bomb, float ray_length) {
  radius = ray_length;
  centre[0] = bomb->X();
  centre[1] = bomb->Y();
  LinkManager* links = LinkManager::Instance();
  links->BuildCrossRays(bomb, rays, ray_length, 0.001f);
  // Kept here: a blast still running when the program ends outlives the link manager.
  window = links->ray_window;
  for (const CrossRay& ray : rays) {
    std::vector<CellEntry> entries;
    if (ray.link)
      for (Cell* cell : ray.link->cells) {
        const float d = Distance(cell->x, cell->y, bomb->X(), bomb->Y());
        if (d < ray_length) entries.push_back({d, cell});
      }
    SortEntries(entries);
    // A ray without a link still adds an empty list, so ray_cells[k] always belongs to rays[k].
    ray_cells.push_back(entries);
  }
}

// The blast owns the paths and effects of its rays. Each effect's model is taken out of the window
// before the effect is deleted, so the window is not left drawing a deleted model.
ChipExplosionCross::~ChipExplosionCross() {
  for (CrossRay& ray : rays) {
    for (int j = 0; j < 2; ++j) {
      if (ray.effects[j]) {
        if (window && ray.effects[j]->GetModelInstance())
          window->visual.RemoveModel(ray.effects[j]->GetModelInstance());
        delete ray.effects[j];
      }
      delete ray.rays[j];
    }
  }
}

bool ChipExplosionCross::Update() {
  const float dt = FrameTime();
  front += dt * kFrontSpeed;
  for (size_t k = 0; k < rays.size(); ++k) {
    CrossRay& ray = rays[k];
    for (int j = 0; j < 2; ++j) {
      MotionPath* path = ray.rays[j];
      ParticleSystem* effect = ray.effects[j];
      // The effect is updated before the path is tested, so particles already emitted live on
      // after the ray has stopped.
      if (effect) effect->Update();
      if (!path || path->finished || path->travelled > radius) continue;
      path->Advance(dt * kRaySpeed);
      if (effect) effect->emitter_position = path->position;
      // Emission stops in the frame in which the ray ends. The trail is still tested in that
      // frame; later frames skip this ray.
      if ((path->finished || path->travelled > radius) && effect) effect->emitting = false;
      for (const CellEntry& entry : ray_cells[k]) {
        if (entry.distance > front) break;
        Chip* chip = HittableChip(entry.cell);
        if (chip && TrailTouches(path->trail, chip->bounds)) Hit(chip, kDestroyCross);
      }
    }
  }
  return front < radius;
}
