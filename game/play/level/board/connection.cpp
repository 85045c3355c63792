/*
 * Builds the curve between two cells once per direction, and a textured strip along it for the
 * lightning. Load creates the connections from the level's records and needs the cells to exist
 * already, since each connection looks its two cells up by index. StartLightning sets the timer
 * and enters the connection in the manager's active list; Update counts the timer down and removes
 * it, and Render draws the strips of the active ones. The active list only borrows the connections
 * that the manager owns.
 */
#include "game/play/level/board/connection.h"

#include <algorithm>
#include <cmath>

#include "engine/core/sound/sound_manager.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_system.h"
#include "game/play/level/board/board_chip.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/motion_path.h"

namespace {
constexpr float kCurveTolerance = 2.5f;
constexpr float kCurveRadius = 3.0f;
constexpr unsigned kStripMeshFlags = MeshFlag_TriangleStrip | MeshFlag_Dynamic;
// A strip's indices are 16-bit.
constexpr size_t kMaxStripPoints = 0xFFFF / 2;

Vec3 At(const Vec2& p) { return Vec3(p.x, p.y, 0.0f); }
}  // namespace

const char* const ConnectionManager::kWindowName = "connection_lightning_window";

Connection::Connection(const ConnectionRecord& record) {
  CellManager* cells = CellManager::Instance();
  cell_a = cells->GetCell(static_cast<size_t>(record.a));
  cell_b = cells->GetCell(static_cast<size_t>(record.b));
  if (cell_a) a = cell_a->Position();
  if (cell_b) b = cell_b->Position();
  // The record holds the control points as offsets from their own cell: a cell at (100, 200) with
  // an offset of (30, -10) gives (130, 190).
  control_a = Vec2(a.x + record.control_a[0], a.y + record.control_a[1]);
  control_b = Vec2(b.x + record.control_b[0], b.y + record.control_b[1]);
  flag = record.flag;
  path_ab = new MotionPath(0);
  path_ab->MakeAdaptiveBezier(At(a), At(control_a), At(control_b), At(b), kCurveTolerance, kCurveRadius);
  path_ba = new MotionPath(0);
  path_ba->AssignReversed(*path_ab);
  length = path_ab->Length();
  // Must come last, as the strip is laid along the points of path_ab.
  BuildStrip();
}

Connection::~Connection() {
  delete lightning;
  delete path_ab;
  delete path_ba;
}

MotionPath* Connection::GetPath(const Cell* from, const Cell* to) const {
  if (from == cell_a && to == cell_b) return path_ab;
  if (from == cell_b && to == cell_a) return path_ba;
  return nullptr;
}

void Connection::StartLightning() {
  ConnectionManager* manager = ConnectionManager::Instance();
  // A connection that is already active just has its time restarted; AddActive then adds no second
  // entry and plays no second sound.
  lightning_timer = manager->lightning_time;
  lightning_chips[0] = cell_a ? cell_a->chip : nullptr;
  lightning_chips[1] = cell_b ? cell_b->chip : nullptr;
  manager->AddActive(*this);
}

void Connection::BuildStrip() {
  ConnectionManager* manager = ConnectionManager::Instance();
  // The height and the shader are read once, when the connection is built, so both must be set
  // before Load; a later change does not reach existing strips.
  const float h = manager->lightning_height;
  const std::vector<Vec3>& p = path_ab->Points();
  const size_t n = p.size();
  // Without a height the strip's texture rows would be infinite: no strip at all.
  if (!(h > 0.0f) || n < 2 || n > kMaxStripPoints) return;
  const int count = static_cast<int>(2 * n);
  ResourceRef<Mesh> mesh(new Mesh("connection_model", count, count, kStripMeshFlags));
  lightning = new ModelInstance(mesh, 0);
  lightning->SetShader(manager->lightning_shader);
  // A shader without a frame grid counts as a grid one frame wide.
  int w = lightning->texture_animation.GetNetSize().net_width;
  if (w <= 0) w = 1;
  if (!lightning->vertex_buffer || !lightning->index_buffer) return;
  Vertex* v = lightning->vertex_buffer->Lock(0, count);
  if (!v) return;
  float distance = 0.0f;
  for (size_t j = 0; j < n; ++j) {
    if (j > 0) distance += (p[j] - p[j - 1]).Length();
    // The direction runs to the next point; the last point has none and reuses the direction of
    // the segment before it.
    const Vec3 d = j + 1 < n ? p[j + 1] - p[j] : p[j] - p[j - 1];
    Vec3 s(d.y, -d.x, 0.0f);
    const float len = d.Length();
    // Scales the sideways vector to half the strip's width. With h = 20 and d = (6, 8), len is 10
    // and s becomes (8, -6), 10 units to each side. Points that nearly coincide skip the scaling,
    // which would divide by almost zero.
    if (len / (h * 0.5f) >= 0.00001f) s = s * (h * 0.5f / len);
    // The texture repeats once for each strip width travelled: with h = 20, a point 50 units along
    // gets row 2.5.
    const float rows = distance / h;
    v[2 * j].position = p[j] + s;
    v[2 * j + 1].position = p[j] - s;
    for (int k = 0; k < 2; ++k) {
      v[2 * j + k].normal = Vec3(0.0f, 0.0f, 1.0f);
      v[2 * j + k].diffuse = 0xFFFFFFFFu;
      v[2 * j + k].v = rows;
    }
    // One frame of the grid spans the strip, so a grid 4 frames wide gives u from 0 to 0.25.
    v[2 * j].u = 1.0f / static_cast<float>(w);
    v[2 * j + 1].u = 0.0f;
  }
  lightning->vertex_buffer->buffer->Unlock();
  std::vector<uint16_t> indices(static_cast<size_t>(count));
  // The vertices already lie in strip order, left and right by turns, so the indices simply count
  // up.
  for (int i = 0; i < count; ++i) indices[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  IndexData data;
  data.count = count;
  data.data = indices.data();
  lightning->index_buffer->SetIndices(data);
  lightning->UpdateBounds(Matrix4::identity);
}

ConnectionManager::ConnectionManager() {
  lightning_sound = "audio\\game\\chip_lightning";
  lightning_shader = ShaderRefOf("connections\\lightning");
}

ConnectionManager::~ConnectionManager() {
  Clear();
  // The window belongs to the GUI tree, which may be gone already at exit.
  if (window && GUIWindowManager::Live()) delete window;
  window = nullptr;
}

void ConnectionManager::Clear() {
  // The active list goes first because it holds plain pointers to the connections deleted next.
  active.clear();
  for (Connection* c : connections) delete c;
  connections.clear();
}

void ConnectionManager::Load(const std::vector<ConnectionRecord>& records) {
  Clear();
  if (window && GUIWindowManager::Live()) delete window;
  window = nullptr;
  // The manager's own window is a child of the board layer and is not entered in the
  // window map, so no later lookup of the layer's name finds it.
  if (GUIWindowManager* windows = GUIWindowManager::Live()) {
    auto layer = windows->windows.find("connection_window");
    if (layer != windows->windows.end() && layer->second) window = new GUIWindow(kWindowName, layer->second);
  }
  connections.reserve(records.size());
  for (const ConnectionRecord& record : records) connections.push_back(new Connection(record));
}

Connection* ConnectionManager::Find(const Cell* a, const Cell* b) const {
  for (Connection* c : connections)
    if ((c->cell_a == a && c->cell_b == b) || (c->cell_a == b && c->cell_b == a)) return c;
  return nullptr;
}

void ConnectionManager::AddActive(Connection& c) {
  // Keeps each connection in the list at most once, so one erase in Update removes it fully.
  if (std::find(active.begin(), active.end(), &c) != active.end()) return;
  cSoundManager::Instance()->Play(lightning_sound, false);
  active.push_back(&c);
}

void ConnectionManager::Update() {
  const float dt = cTimerManager::Instance()->GetFrameTime();
  for (auto it = active.begin(); it != active.end();) {
    Connection* c = *it;
    c->lightning_timer -= dt;
    if (c->lightning) c->lightning->Update();
    // Only a timer below zero ends the lightning. With 0.5 s and frames of 0.25 s it reaches
    // exactly 0 on the second Update, stays, and goes on the third.
    if (c->lightning_timer < 0.0f) it = active.erase(it);
    else ++it;
  }
}

void ConnectionManager::Render() {
  RenderSystem* renderer = Renderer();
  for (Connection* c : active) {
    if (!c->lightning) continue;
    if (renderer) renderer->SetWorld(&c->lightning_transform);
    c->lightning->Render();
  }
}
