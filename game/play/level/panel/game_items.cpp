/*
 * Flies items along paths to the panel and disposes of them afterwards. GameItems owns the list,
 * updates each item with the frame time, and then deletes those marked finished. An item waits out
 * its delay, advances along its path, and reports to GamePanel once on arrival. It can outlive its
 * path, since a trail is left to burn out before the item counts as finished.
 */
#include "game/play/level/panel/game_items.h"

#include "engine/core/timer.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/play/level/board/motion_path.h"
#include "game/play/level/board/particle_manager.h"
#include "game/play/level/panel/game_panel.h"

GameItem::~GameItem() {
  delete path;
  delete model;
  delete trail;
}

// An item without a path counts as arrived, so it reports on its first frame past the delay.
bool GameItem::PathEnded() const { return !path || path->Finished(); }

void GameItem::Update(float dt) {
  delay -= dt;
  if (delay > 0.0f) {
    if (path) path->Advance(0.0f);
    return;
  }
  if (model) model->Update();
  if (trail) trail->Update();
  if (path) path->Advance(speed * dt);

  if (PathEnded() && !arrived) {
    // Set before the panel is told, so the arrival cannot be reported again.
    arrived = true;
    GamePanel::Instance()->OnChipEvent(*this);
  }
  if (trail) {
    if (path) trail->emitter_position = path->Position();
    // Ending the loop rather than deleting the trail lets its live particles die out. It is
    // deleted once it has stopped emitting and none are left.
    if (PathEnded()) trail->looping = false;
    if (!trail->emitting && trail->live_count == 0) {
      delete trail;
      trail = nullptr;
    }
  }
  if (!stay && PathEnded() && !trail) finished = true;
}

void GameItem::Render() {
  if (!IsDrawn()) return;
  RenderSystem* renderer = Renderer();
  if (model && path) {
    Matrix4 m;
    m.Translation(path->Position());
    if (renderer) renderer->SetWorld(&m);
    model->Render();
  }
  if (trail) {
    // The emitter already sits at the path's position, so the model's matrix would shift the trail
    // a second time.
    if (renderer) renderer->SetWorld(&Matrix4::identity);
    trail->Render();
  }
}

GameItems::GameItems(GUIWindow* parent) : GUIWindow("items", parent) {}

GameItems::~GameItems() { Clear(); }

GameItem* GameItems::AddModelItem(int kind, MotionPath* path, ModelInstance* model, float speed, bool stay) {
  auto* item = new GameItem();
  item->kind = kind;
  item->path = path;
  item->model = model;
  item->speed = speed;
  item->stay = stay;
  item->delay = next_delay;
  // The delay serves one item only; it must be set again before each further item that should
  // wait.
  next_delay = 0.0f;
  if (model) model->Update();
  items.push_back(item);
  return item;
}

GameItem* GameItems::AddParticleItem(int kind, MotionPath* path, ModelInstance* model, int effect, float speed,
                                     bool stay) {
  GameItem* item = AddModelItem(kind, path, model, speed, stay);
  if (ParticleSystem* source = ParticleManager::Instance()->GetSystem(effect)) {
    // Each item gets its own copy, so its looping, position and deletion leave the manager's
    // system untouched.
    item->trail = new ParticleSystem(*source);
    item->trail->looping = true;
    item->trail->emitting = true;
    if (path && !path->Points().empty()) item->trail->emitter_position = path->Points().front();
  }
  return item;
}

void GameItems::Clear() {
  for (GameItem* item : items) delete item;
  items.clear();
  next_delay = 0.0f;
}

bool GameItems::Update() {
  const float dt = cTimerManager::Instance()->GetFrameTime();
  // An arrival can start a level's end, but never adds or removes items: the list stays
  // as it is while it is walked.
  for (size_t i = 0; i < items.size(); ++i) items[i]->Update(dt);
  size_t kept = 0;
  // Survivors slide down over the deleted entries in their old order: A, B, C with B finished
  // becomes A, C. The resize then drops the stale tail.
  for (GameItem* item : items) {
    if (item->finished) delete item;
    else items[kept++] = item;
  }
  items.resize(kept);
  return GUIWindow::Update();
}

bool GameItems::Render() {
  if (GUIWindow::Render())
    for (GameItem* item : items) item->Render();
  return true;
}
