/*
 * Tracks which watched window the cursor is on and shows its hint once the countdown falls below
 * zero. Update tests the windows, closes the hint of one that was left, asks the callback for a
 * form and places it, then drops invisible forms from the list. The countdown stays negative while
 * the cursor rests, so callback and placement run again each frame and the hint follows the
 * cursor.
 */
#include "game/framework/hint_manager.h"

#include <algorithm>

#include "engine/core/maths.h"
#include "engine/gui/gui_system.h"
#include "engine/render/model_instance.h"
#include "game/framework/game_form.h"

void GameHintManager::Register(GUIWindow* window, const HintBinding& binding) {
  bindings[window] = binding;
  watched.push_back(window);
}

void GameHintManager::CloseLast() {
  if (!shown.empty()) shown.back()->Close();
}

void GameHintManager::Update(float dt) {
  countdown -= dt;
  GUISystem* gui = GUISystem::Instance();
  const PickSegment segment = gui->pick_segment;
  GUIWindow* previous = hovered;

  for (GUIWindow* w : watched) {
    if (!w->visible || (enabled_only && !w->enabled)) continue;
    if (w->HitTest(segment)) {
      if (w == hovered) break;
      // The hint of the window left before goes, whichever of the two was tested first.
      if (previous) CloseLast();
      hovered = w;
      countdown = delay;
      break;
    }
    // The search goes on after the old window is cleared, since one further down the list may have
    // been entered in the same frame.
    if (w == hovered) {
      hovered = nullptr;
      countdown = delay;
    }
  }

  if (previous && !hovered) {
    // Replaces the delay set in the loop: as soon as time passes the countdown is negative, and
    // the close near the end of Update is repeated for what is still shown.
    countdown = 0.0f;
    CloseLast();
  }

  // A full list is let through so that a hint already in it can be refreshed; with a limit of 1
  // and one form shown, only a different form is turned away below.
  if (hovered && countdown < 0.0f && static_cast<int>(shown.size()) <= hint_limit) {
    HintBinding binding;
    auto found = bindings.find(hovered);
    if (found != bindings.end()) binding = found->second;
    sHintCallback record;
    record.id = binding.text_id;
    binding.callback.Invoke(record);
    if (GameForm* hint = record.window) {
      auto at = std::find(shown.begin(), shown.end(), hint);
      bool place = true;
      if (at != shown.end()) {
        shown.splice(shown.end(), shown, at);
      } else if (static_cast<int>(shown.size()) < hint_limit) {
        shown.push_back(hint);
      } else {
        place = false;
      }
      if (place) {
        Place(hint);
        // The hint form is a child of its owner's tree, which updates it as well; this
        // update only brings the new placement into this frame.
        hint->Update();
      }
    }
  }

  if (!hovered && countdown < 0.0f) CloseLast();

  if (!shown.empty()) {
    GameForm* last = shown.back();
    for (auto it = shown.begin(); it != shown.end();) {
      // While a window is hovered the newest form may still be invisible because it was only just
      // added; it has to survive until the check below opens it.
      const bool exempt = hovered && *it == last;
      if (!exempt && !(*it)->visible) it = shown.erase(it);
      else ++it;
    }
    if (shown.size() == 1 && !shown.front()->visible) shown.front()->Open();
  }
}

void GameHintManager::Place(GameForm* hint) {
  BoundingBox extent;
  bool any = false;
  for (GUIWindow* child : hint->children) {
    ModelInstance* model = child->visual.GetModel();
    if (!model) continue;
    const BoundingBox& box = model->bounds.local;
    if (box.min.x > box.max.x && box.min.y > box.max.y && box.min.z > box.max.z) continue;
    extent.Extend(box.min);
    extent.Extend(box.max);
    any = true;
  }
  if (!any) extent = BoundingBox(Vec3(), Vec3());
  float cursor[2] = {0.0f, 0.0f};
  GUISystem::Instance()->GetCursorPosition(cursor);
  const Vec3 centre = (extent.min + extent.max) * 0.5f;
  // Centres the hint on the cursor, with its top edge at the cursor's height, and then pushes it
  // back from the right border. For a box from -100 to 100 and the cursor at 980, the right edge
  // would be at 1080, so x drops by 56 to 924.
  float x = cursor[0] - centre.x;
  const float y = cursor[1] - extent.max.y;
  const float right = x + extent.max.x;
  if (right > kViewWidth) x -= right - kViewWidth;
  Matrix4 m;
  m.Translation(Vec3(x, y, -centre.z));
  hint->SetWorldMatrix(m);
}
