/*
 * Simulates a pile of sand as a row of column heights from 0 to 1 whose mean is level, and draws
 * it as a triangle strip in the sand window. DropGrain queues a grain with its fall time and
 * starts the matching dust; Update lands the grain when that time is up, leaks and shifts sand to
 * the left, smooths the slopes and moves the shown heights after the real ones. A full pile
 * switches to the bonus, which pays coins and drains level; landing grains then feed bonus_fill
 * instead. InitPile sets the column count before ResetPile reads the glass area and builds the
 * model, since each step uses the one before.
 */
#include "game/play/level/board/sand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/sound/sound_manager.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/data/game_logic_config.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/particle_manager.h"
#include "game/play/level/panel/game_panel.h"

namespace {
constexpr const char* kCoinModel = "chips\\chips_2\\i_coin";
constexpr const char* kShader = "sand\\sand";
constexpr const char* kBonusSound = "audio\\game\\bonus_sand";
// A pile of more columns than this is drawn no finer: the strip's indices are 16 bits.
constexpr int kMaxColumns = 4096;
// The dust falls at least this fast and never speeds up beyond these, so a grain always
// lands and its fall time is finite.
constexpr float kMinDustSpeed = 1.0f;
constexpr float kMaxDustSpeed = 100000.0f;
constexpr float kMaxDustAcceleration = 100000.0f;

const GameLogicConfig& Config() { return *GameLogicConfig::Instance(); }
}  // namespace

// The finite test comes first because std::clamp lets a NaN through unchanged; infinities fall
// back to the minimum too.
float Sand::DustSpeed() {
  const float v = Config().sand_dust_speed;
  return std::isfinite(v) ? std::clamp(v, kMinDustSpeed, kMaxDustSpeed) : kMinDustSpeed;
}

float Sand::DustAcceleration() {
  const float a = Config().sand_dust_acceleration;
  return std::isfinite(a) ? std::clamp(a, 0.0f, kMaxDustAcceleration) : 0.0f;
}

// ---- dust ----

DustParticle::DustParticle(const Vec3& from, const Vec3& to) {
  path = new MotionPath(0);
  path->MakeLine(from, to);
  // Without a loaded template dust stays null, and the particle only follows its path until the
  // end.
  if (ParticleSystem* source = ParticleManager::Instance()->GetSystem(kEffectSandDust)) {
    dust = new ParticleSystem(*source);
    dust->emitter_position = from;
    dust->looping = true;
    dust->emitting = true;
  }
}

DustParticle::~DustParticle() {
  delete path;
  delete dust;
}

// Each step covers dt times the speed at its start. With dt 0.1, speed 100, acceleration 200 and
// age 0.5 that is 0.1 * (100 + 200 * 0.5) = 20. The time comes from the timer, not from the dt
// given to Sand::Update.
void DustParticle::Update() {
  if (done) return;
  const float dt = cTimerManager::Instance()->GetFrameTime();
  if (dust) dust->Update();
  path->Advance(dt * Sand::DustSpeed() + dt * Sand::DustAcceleration() * age);
  age += dt;
  if (dust) {
    dust->emitter_position = path->Position();
    // The end of the path only stops the emission; the object is done once the particles already
    // in the air have died, so they don't vanish at once.
    if (path->Finished()) dust->emitting = false;
    if (!dust->emitting && dust->live_count == 0) done = true;
  } else if (path->Finished()) {
    done = true;
  }
}

// ---- the pile ----

Sand::Sand() {
  grains.reserve(128);
  bonus_sound = kBonusSound;
  sand_window = GamePanel::Instance()->GetSandWindow();
  if (ModelInstance* coin = GUISystem::FindModel(kCoinModel)) {
    coin_box = OrientedBox(coin->bounds.local.min, coin->bounds.local.max);
    has_coin = true;
  }
  InitPile();
}

// The window's visual still refers to the model, so it is taken out there before being deleted.
Sand::~Sand() {
  if (sand_model && sand_window) sand_window->visual.RemoveModel(sand_model);
  delete sand_model;
  for (DustParticle* d : dust) delete d;
  dust.clear();
}

void Sand::InitPile() {
  const GameLogicConfig& c = Config();
  SetColumnCount(static_cast<unsigned>(std::clamp(c.sand_column_count, 1, kMaxColumns)));
  max_diff = c.sand_max_diff;
  leak_speed = c.sand_leak_speed;
  mass_speed = c.sand_mass_speed;
  col_speed = c.sand_col_speed;
  drain_speed = kDrainSpeed;
  bonus_grain_factor = kBonusGrainFactor;
  ResetPile();
}

// Both height arrays must always have n entries. The model holds 2 * n vertices, so it has to be
// rebuilt after a change, which InitPile does through ResetPile.
void Sand::SetColumnCount(unsigned count) {
  n = count;
  heights.assign(n, 0.0f);
  shown_heights.assign(n, 0.0f);
  level = 0.0f;
}

void Sand::ReadArea() {
  // The glass is the picture of the sand window's parent ("sand_back"); the sand window
  // itself is made in code and has no model of its own.
  has_area = false;
  GUIWindow* back = sand_window ? sand_window->parent : nullptr;
  ModelInstance* model = back ? back->visual.GetModel() : nullptr;
  if (!model) return;
  const OrientedBox& box = model->bounds;
  centre_x = box.centre.x;
  centre_y = box.centre.y;
  width = box.sizes.x;
  height = box.sizes.y;
  // DropGrain divides by width, so an empty or missing picture must leave has_area false; grains
  // are then ignored and the window isn't placed.
  has_area = width > 0.0f && height > 0.0f;
}

void Sand::ResetPile() {
  for (DustParticle* d : dust) delete d;
  dust.clear();
  mode = kFilling;
  std::fill(heights.begin(), heights.end(), 0.0f);
  std::fill(shown_heights.begin(), shown_heights.end(), 0.0f);
  level = 0.0f;
  bonus_fill = 0.0f;
  grains.clear();
  // The panel has laid out its windows by the time a level starts.
  ReadArea();
  // Comes after ReadArea and the cleared heights because the vertices are written from width,
  // height and shown_heights.
  BuildModel();
}

void Sand::BuildModel() {
  if (sand_model) {
    if (sand_window) sand_window->visual.RemoveModel(sand_model);
    delete sand_model;
    sand_model = nullptr;
  }
  // Each column has a bottom vertex at 2 * i and a top one at 2 * i + 1, already in strip order,
  // so the indices simply count up.
  const int vertices = static_cast<int>(2 * n);
  ResourceRef<Mesh> mesh(
      new Mesh("sand_model", vertices, vertices, MeshFlag_StaticVertices | MeshFlag_TriangleStrip | MeshFlag_Dynamic));
  std::vector<uint16_t> indices(static_cast<size_t>(vertices));
  for (int i = 0; i < vertices; ++i) indices[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  mesh->index_buffer->SetIndices(IndexData{0, vertices, 2, indices.data()});
  sand_model = new ModelInstance(mesh, 0);
  sand_model->SetShader(ShaderRefOf(kShader));
  WriteModel();
  if (sand_window) sand_window->visual.AddModel(sand_model);
}

// The strip is laid out around the origin; Update moves it to the glass through the window's
// matrix. With n = 5 and width 200, column 1 has u = 0.25 and x = -50.
void Sand::WriteModel() {
  if (!sand_model || !sand_model->vertex_buffer || sand_model->vertex_buffer->Count() < static_cast<int>(2 * n)) return;
  Vertex* v = sand_model->vertex_buffer->Lock(0, static_cast<int>(2 * n));
  if (!v) return;
  for (unsigned i = 0; i < n; ++i) {
    const float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    const float x = -width * 0.5f + u * width;
    const float s = shown_heights[i];
    Vertex& bottom = v[2 * i];
    Vertex& top = v[2 * i + 1];
    bottom.position = Vec3(x, -height * 0.5f, 0.0f);
    top.position = Vec3(x, -height * 0.5f + height * s, 0.0f);
    bottom.normal = top.normal = Vec3(0.0f, 0.0f, 1.0f);
    bottom.diffuse = top.diffuse = 0xFFFFFFFFu;
    bottom.u = top.u = u;
    bottom.v = 0.0f;
    // The texture coordinate follows the height, so a rising column uncovers more of the picture
    // instead of stretching it.
    top.v = s;
  }
  sand_model->vertex_buffer->buffer->Unlock();
}

void Sand::DropGrain(const float* position, float mass) {
  if (!position || !has_area || n == 0) return;
  const float x = position[0];
  const float y = position[1];
  const float last = static_cast<float>(n - 1);
  // Maps x to a fractional column: with 11 columns over a glass from 0 to 200, x = 50 gives 10 *
  // 50 / 200 = 2.5. The negated test below also turns away a NaN.
  const float c = last * (x - (centre_x - width * 0.5f)) / width;
  if (!(c >= 0.0f && c <= last)) return;

  const float d = y - centre_y;
  const float v = DustSpeed();
  const float a = DustAcceleration();
  float t = 0.0f;
  // Solves d = v * t + a * t * t / 2 for t. With v = 100, a = 200 and d = 75, t = (sqrt(10000 +
  // 30000) - 100) / 200 = 0.5. Near-zero acceleration has its own case because the formula divides
  // by a, and a grain dropped below the centre lands at the next update.
  if (d < 0.0f) t = 0.0f;
  else if (std::fabs(a) < 0.00001f && std::fabs(v) > 0.00001f) t = d / v;
  else if (std::fabs(a) <= 0.00001f) t = 0.0f;
  else t = (std::sqrt(v * v + 2.0f * a * d) - v) / a;
  grains.push_back(Grain{t, c, mass});
  dust.push_back(new DustParticle(Vec3(x, y, 0.0f), Vec3(x, centre_y, 0.0f)));
}

// Shares rest, measured in column heights, between the nearest columns with room on each side,
// moving outward as they fill. The starting columns must already be full: AddSand passes l equal
// to r for a single column, which would otherwise be filled from both sides.
void Sand::SpreadFrom(int l, int r, float rest) {
  const int count = static_cast<int>(n);
  while (rest > 0.0f) {
    while (l >= 0 && heights[static_cast<size_t>(l)] >= 1.0f) --l;
    while (r < count && heights[static_cast<size_t>(r)] >= 1.0f) ++r;
    const bool has_l = l >= 0;
    const bool has_r = r < count;
    if (!has_l && !has_r) return;  // every column is full: the rest is lost
    const float room_l = has_l ? 1.0f - heights[static_cast<size_t>(l)] : 0.0f;
    const float room_r = has_r ? 1.0f - heights[static_cast<size_t>(r)] : 0.0f;
    if (rest <= room_l + room_r) {
      // Each side gets half unless one has too little room. With rest 0.5 and rooms 0.1 and 0.6,
      // the left is filled and the right takes 0.4. A missing side has room 0, so one of the first
      // two cases catches it and the last never indexes outside the row.
      const float half = rest * 0.5f;
      if (half > room_l) {
        if (has_l) heights[static_cast<size_t>(l)] = 1.0f;
        heights[static_cast<size_t>(r)] += rest - room_l;
      } else if (half > room_r) {
        if (has_r) heights[static_cast<size_t>(r)] = 1.0f;
        heights[static_cast<size_t>(l)] += rest - room_r;
      } else {
        heights[static_cast<size_t>(l)] += half;
        heights[static_cast<size_t>(r)] += half;
      }
      return;
    }
    if (has_l) heights[static_cast<size_t>(l)] = 1.0f;
    if (has_r) heights[static_cast<size_t>(r)] = 1.0f;
    rest -= room_l + room_r;
  }
}

// mass is a share of the whole glass and is cut to what still fits, then turned into column
// heights: 0.02 of 100 columns is 2.0. The pile is relaxed and level refreshed even when nothing
// could be added.
void Sand::AddSand(float mass, float column) {
  if (n == 0) return;
  const float m = std::min(mass, 1.0f - level);
  if (m > 0.0f) {
    const float amount = m * static_cast<float>(n);
    const int last = static_cast<int>(n) - 1;
    auto single = [&](int i) {
      float& h = heights[static_cast<size_t>(i)];
      if (h + amount <= 1.0f) {
        h += amount;
      } else {
        const float rest = amount - (1.0f - h);
        h = 1.0f;
        SpreadFrom(i, i, rest);
      }
    };
    if (column <= 0.0f) {
      single(0);
    } else if (column >= static_cast<float>(last)) {
      single(last);
    } else {
      // column lies strictly between 0 and the last index here, so i + 1 exists. The fraction sets
      // the split: an amount of 2.0 at column 10.25 means 1.5 left and 0.5 right. If both are
      // empty, the left fills to 1 and its excess goes right, making that 1 as well.
      const int i = static_cast<int>(std::floor(column));
      const float f = column - static_cast<float>(i);
      float& hl = heights[static_cast<size_t>(i)];
      float& hr = heights[static_cast<size_t>(i + 1)];
      const float left = amount * (1.0f - f);
      const float right = amount * f;
      const float room_l = 1.0f - hl;
      const float room_r = 1.0f - hr;
      if (amount <= room_l + room_r) {
        if (left > room_l) {
          hl = 1.0f;
          hr += amount - room_l;
        } else if (right > room_r) {
          hr = 1.0f;
          hl += amount - room_r;
        } else {
          hl += left;
          hr += right;
        }
      } else {
        hl = 1.0f;
        hr = 1.0f;
        SpreadFrom(i, i + 1, amount - room_l - room_r);
      }
    }
  }
  Relax();
  level = AverageHeight();
}

// Sweeps over neighbouring pairs until none is too steep. A pair keeps its sum, so no sand is
// gained or lost: with max_diff 0.1, heights 0.8 and 0.2 become 0.55 and 0.45. Fixing one pair may
// steepen the one before it, hence the repeated passes.
void Sand::Relax() {
  if (n < 2) return;
  // A pair reset to exactly max_diff apart may round to a hair above it; the slack keeps
  // it settled, and the cap ends any pass sequence that content values could keep going.
  const float limit = max_diff + kRelaxSlack;
  const unsigned max_passes = kRelaxPassesPerColumn * n;
  for (unsigned pass = 0; pass < max_passes; ++pass) {
    bool changed = false;
    for (unsigned i = 0; i + 1 < n; ++i) {
      float& a = heights[i];
      float& b = heights[i + 1];
      if (std::fabs(a - b) > limit) {
        const float mean = (a + b) * 0.5f;
        if (a < b) {
          a = mean - max_diff * 0.5f;
          b = mean + max_diff * 0.5f;
        } else {
          a = mean + max_diff * 0.5f;
          b = mean - max_diff * 0.5f;
        }
        changed = true;
      }
    }
    if (!changed) break;
  }
}

float Sand::AverageHeight() const {
  if (n == 0) return 0.0f;
  float sum = 0.0f;
  for (float h : heights) sum += h;
  return sum / static_cast<float>(n);
}

// Landing, leaking, shifting and smoothing happen in that order, and level is taken again
// afterwards so that the next frame's leak and capacity match the heights.
void Sand::Update(float dt) {
  if (mode == kFilling) {
    // Waiting grains are packed to the front in place; kept never passes the grain being read, so
    // none is overwritten unseen.
    size_t kept = 0;
    for (Grain& g : grains) {
      g.delay -= dt;
      if (g.delay <= 0.0f) AddSand(g.mass, g.column);
      else grains[kept++] = g;
    }
    grains.resize(kept);

    // Tested before the leak, which would otherwise pull a pile that has just filled below the
    // mark. The margin allows for rounding in the average.
    const bool full = level > 0.999999f;

    // The loss is a share of the glass, at most level, taken from the left end. If it comes to 0.1
    // column heights and the first column has 0.04, that one empties and the next gives 0.06.
    float leak = std::min(leak_speed * dt, level) * static_cast<float>(n);
    for (unsigned i = 0; i < n && leak > 0.0f; ++i) {
      if (heights[i] >= leak) {
        heights[i] -= leak;
        leak = 0.0f;
      } else {
        leak -= heights[i];
        heights[i] = 0.0f;
      }
    }

    // Every column draws a share f from its right neighbour, limited by its own room, so sand
    // drifts toward the leak. Going left to right moves a portion one column per frame at most.
    const float f = std::min(mass_speed * dt, 1.0f);
    for (unsigned i = 0; i + 1 < n; ++i) {
      const float t = std::min(heights[i + 1] * f, 1.0f - heights[i]);
      heights[i] += t;
      heights[i + 1] -= t;
    }

    Relax();
    level = AverageHeight();

    // The drawn heights approach the real ones by a bounded step and stop exactly on them, which
    // hides the jump when a grain lands.
    const float step = col_speed * dt;
    for (unsigned i = 0; i < n; ++i) {
      float& s = shown_heights[i];
      if (s < heights[i]) s = std::min(s + step, heights[i]);
      else if (s > heights[i]) s = std::max(s - step, heights[i]);
    }

    if (full) SetMode(true);
  } else {
    size_t kept = 0;
    for (Grain& g : grains) {
      g.delay -= dt;
      if (g.delay <= 0.0f) bonus_fill += g.mass * bonus_grain_factor;
      else grains[kept++] = g;
    }
    grains.resize(kept);

    // The bonus pile is flat, so the heights are simply set to level and no smoothing is needed.
    level = std::max(level - drain_speed * dt, 0.0f);
    std::fill(heights.begin(), heights.end(), level);
    std::fill(shown_heights.begin(), shown_heights.end(), level);

    // A full bonus_fill holds the bonus mode even when level has reached 0. SetMode leaves
    // bonus_fill alone; ResetPile sets it to 0.
    if (bonus_fill >= 1.0f) bonus_fill = 1.0f;
    else if (level <= 0.0f) SetMode(false);
  }

  WriteModel();
  size_t kept = 0;
  for (DustParticle* d : dust) {
    d->Update();
    if (d->done) delete d;
    else dust[kept++] = d;
  }
  dust.resize(kept);
  if (sand_window && has_area) {
    Matrix4 m;
    m.Translation(Vec3(centre_x, centre_y, 0.0f));
    sand_window->SetWorldMatrix(m);
  }
}

// Draws the dust only, as the strip belongs to the window's visual. Dust positions are already in
// world space, hence the identity matrix.
void Sand::Render() {
  RenderSystem* renderer = Renderer();
  if (renderer) renderer->SetWorld(&Matrix4::identity);
  for (DustParticle* d : dust)
    if (!d->done && d->dust) d->dust->Render();
}

// Entering the bonus fills every column, which undoes the leak of the same frame; leaving it
// empties the pile.
void Sand::SetMode(bool bonus) {
  if (!bonus) {
    mode = kFilling;
    std::fill(heights.begin(), heights.end(), 0.0f);
    std::fill(shown_heights.begin(), shown_heights.end(), 0.0f);
    level = 0.0f;
    return;
  }
  mode = kBonus;
  std::fill(heights.begin(), heights.end(), 1.0f);
  std::fill(shown_heights.begin(), shown_heights.end(), 1.0f);
  level = 1.0f;
  float w = width;
  if (sand_model) {
    // Written now so that the bounds below are measured from the full strip and not from the
    // heights of the last frame.
    WriteModel();
    OrientedBox box;
    sand_model->ComputeBounds(box);
    box.SetTransform(Matrix4::identity);
    sand_model->bounds = box;
    w = box.sizes.x;
  }
  cSoundManager::Instance()->Play(bonus_sound, false);
  GamePanel* panel = GamePanel::Instance();
  panel->AddSandBonus();

  // A row of coins along the glass, one per coin width, when the coin has a width.
  const float coin_size = coin_box.sizes.x;
  if (!has_coin || !(coin_size > 0.0f)) return;
  const float fit = width / coin_size;
  // The limit is applied while still a float, so a tiny coin can't produce a count too large for
  // int. A width of 200 and a coin of 30 give 6 coins.
  const int k = static_cast<int>(std::min(fit, static_cast<float>(n * kMaxCoinsPerColumn)));
  for (int j = 0; j < k; ++j) {
    // The half puts each coin's centre in the middle of its slot: 15, 45 and so on from the left
    // edge for a coin of 30.
    const Vec3 start(centre_x - w * 0.5f + (static_cast<float>(j) + 0.5f) * coin_size, centre_y, 0.0f);
    panel->AddCoins(&start, 1, 1.0f + 0.1f * static_cast<float>(j), false);
  }
}
