/*
 * Treats each bar's place as a time on its model's "main" clip instead of a free coordinate.
 * HandleInput turns cursor movement into a change of that time, SetPosition stores it and poses
 * the model, and the posed boxes tell whether the bar hits another. On release Snap moves the bar
 * to a whole frame, and WorkingStep compares bar 0 with the last frame of its clip to end the
 * game. Stored positions and posed models must agree, since the overlap test reads only the
 * models.
 */
#include "game/play/campaign/minigames/mg_lock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/render/model_instance.h"

MGLock::MGLock() : MGCommon("minigame_3", nullptr) {
  LoadLayout(FormHandle("minigames\\minigame_3\\minigame_3"));
  m_hint_kind = 22;
  CollectNumberedChildren("board", m_bars, 0);
  m_positions.assign(m_bars.size(), 0.0f);
  for (GUIWindow* bar : m_bars) {
    ModelInstance* model = minigame::MainModel(bar);
    if (!model || !model->animation.clips.count("main"))
      LOG_ERROR("the sliding bar \"%s\" has no model with the clip \"main\"", bar->name.c_str());
  }
  m_move_sound = "audio\\game\\minigame_3_move";
  BindBack();
}

MGLock::~MGLock() = default;

bool MGLock::IsVertical(GUIWindow* bar) {
  const std::string* vert = bar->GetProperty("vert");
  return vert && *vert == "1";
}

float MGLock::LastFrame(int bar) const {
  const ModelInstance* model = minigame::MainModel(m_bars[static_cast<size_t>(bar)]);
  return model ? model->animation.duration * model->animation.speed : 0.0f;
}

// Leaves m_positions alone, so a caller can try a frame and pose the bar back. The clip is stopped
// so that it does not run on by itself, and the window is updated before its box is measured
// because the box follows the model's current vertices.
void MGLock::Pose(int bar, float position) {
  GUIWindow* window = m_bars[static_cast<size_t>(bar)];
  if (ModelInstance* model = minigame::MainModel(window)) {
    if (model->animation.current != "main" && model->animation.clips.count("main"))
      model->animation.SetAnimation("main");
    model->animation.playing = false;
    model->animation.time = position;
  }
  window->Update();
  minigame::FreshBox(window);
}

void MGLock::SetPosition(int bar, float position) {
  m_positions[static_cast<size_t>(bar)] = position;
  Pose(bar, position);
}

bool MGLock::OverlapsOther(int bar) {
  OrientedBox* mine = minigame::FreshBox(m_bars[static_cast<size_t>(bar)]);
  if (!mine) return false;
  const OrientedBox box = *mine;
  for (size_t i = 0; i < m_bars.size(); ++i) {
    if (static_cast<int>(i) == bar) continue;
    OrientedBox* other = minigame::FreshBox(m_bars[i]);
    if (other && box.Overlaps(*other)) return true;
  }
  return false;
}

void MGLock::Open() {
  SetProperty("to_main_menu", "false");
  // A position is a whole number of frames of the "main" clip (the sample's clips last one
  // second, so a frame is also a second).
  for (size_t i = 0; i < m_bars.size(); ++i) {
    const std::string* pos = m_bars[i]->GetProperty("pos");
    // A missing or non-numeric "pos" gives 0, and the next line raises a negative one to 0.
    const float position = pos ? static_cast<float>(std::atoi(pos->c_str())) : 0.0f;
    SetPosition(static_cast<int>(i), std::max(position, 0.0f));
  }
  m_dragged = nullptr;
  m_complete = false;
  MGCommon::Open();
}

bool MGLock::HandleInput() {
  const bool r = MGCommon::HandleInput();
  if (m_complete) return r;
  const Vec3 cursor = minigame::Cursor();
  if (minigame::LeftWentDown()) {
    m_last_cursor = cursor;
    m_direction = true;
    m_moved = false;
    const float point[2] = {cursor.x, cursor.y};
    for (GUIWindow* bar : m_bars) {
      OrientedBox* box = minigame::FreshBox(bar);
      if (box && box->world.min.x < point[0] && point[0] < box->world.max.x && box->world.min.y < point[1] &&
          point[1] < box->world.max.y) {
        m_dragged = bar;
        break;
      }
    }
    return r;
  }
  if (minigame::LeftWentUp()) {
    // A press without a single unblocked drag step leaves the bar where it was.
    if (m_moved && m_dragged) Snap();
    m_dragged = nullptr;
    return r;
  }
  const int bar = IndexOfWindow(m_bars, m_dragged);
  if (bar < 0) return r;
  const float t0 = GetPosition(bar);
  const float dx = cursor.x - m_last_cursor.x, dy = cursor.y - m_last_cursor.y;
  m_last_cursor = cursor;
  // The axis: where the clip puts the bar at frames 0 and 1.
  Pose(bar, 0.0f);
  const Vec3 p0 = minigame::BoxCentre(m_dragged);
  Pose(bar, 1.0f);
  const Vec3 p1 = minigame::BoxCentre(m_dragged);
  // The two trial poses moved the model, so it goes back to its stored position before anything
  // else is measured.
  Pose(bar, t0);
  const bool vertical = IsVertical(m_dragged);
  const float axis = vertical ? p1.y - p0.y : p1.x - p0.x;
  const float d = vertical ? dy : dx;
  // No movement along the axis keeps the last direction, which Snap may need on release.
  if (d != 0.0f) m_direction = vertical ? d > 0.0f : d < 0.0f;
  // A clip that does not move the bar along this axis gives it no step at all.
  if (std::fabs(axis) < kAxisEpsilon) return r;
  // The axis length is the distance covered by one frame, so the division turns cursor units into
  // frames. If a frame is 40 units and the cursor moves 10 from position 2, v is -0.25 and t is
  // 2.25.
  const float v = -d / axis;
  const float t = std::max(t0 - v, 0.0f);
  if (std::fabs(t0 - t) > 0.0001f) {
    SetPosition(bar, t);
    if (m_move_sound && !cSoundManager::Instance()->IsPlaying(m_move_sound)) minigame::Play(m_move_sound);
  } else {
    Pose(bar, t0);
  }
  const bool blocked = OverlapsOther(bar);
  // The step is made first and then taken back if the bar now overlaps another; the direction
  // turns round with it.
  if (blocked) {
    SetPosition(bar, t0);
    m_direction = !m_direction;
  }
  m_moved = m_moved || !blocked;
  return r;
}

void MGLock::Snap() {
  const int bar = IndexOfWindow(m_bars, m_dragged);
  if (bar < 0) return;
  const float t = GetPosition(bar);
  SetPosition(bar, RoundHalfUp(t));
  // The fallback depends on the last direction. 2.3 rounds to 2, and if that hits a bar a true
  // m_direction gives 3; 2.6 rounds to 3, and a false one gives 2.
  if (OverlapsOther(bar)) {
    const float whole = static_cast<float>(static_cast<int>(t));
    SetPosition(bar, m_direction ? whole + 1.0f : whole);
  }
}

bool MGLock::WorkingStep(float dt) {
  // OnComplete sets m_complete, so the test below starts the ending once and later steps only
  // wait. That test compares floats exactly, which works because Snap leaves whole numbers.
  if (m_complete) CompletionWait();
  else if (!m_bars.empty() && GetPosition(0) == LastFrame(0)) OnComplete();
  return MGCommon::WorkingStep(dt);
}

void MGLock::OnComplete() {
  MGCommon::OnComplete();
  m_complete = true;
}
