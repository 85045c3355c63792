// The sliding-bars minigame: bars that slide in their tracks and block each other; the
// player drags a bar along its axis and it snaps to a whole position on release. Solved
// when the first bar reaches the far end of its track.
#pragma once

#include <vector>

#include "game/play/campaign/minigames/mg_common.h"

class MGLock : public MGCommon {
 public:
  // Below this the "main" clip does not move the bar along the tested axis: no step.
  static constexpr float kAxisEpsilon = 0.0001f;

  MGLock();
  ~MGLock() override;

  void Open() override;
  bool HandleInput() override;
  bool WorkingStep(float dt) override;
  void OnComplete() override;
  void Snap();

  // A bar's position in frames of its "main" clip, and the frame its track ends at.
  float GetPosition(int bar) const { return m_positions[static_cast<size_t>(bar)]; }
  void SetPosition(int bar, float position);
  float LastFrame(int bar) const;

  std::vector<GUIWindow*> m_bars;
  GUIWindow* m_dragged = nullptr;
  bool m_direction = true;  // a blocked snap falls back to the next higher whole position
  bool m_moved = false;
  Vec3 m_last_cursor;
  bool m_complete = false;
  SoundHandle m_move_sound;
  // The positions themselves: the model's frame step holds a time past the clip's end at
  // the last frame, so a bar dragged beyond it would otherwise read as being there.
  std::vector<float> m_positions;

 private:
  bool IsVertical(GUIWindow* bar);
  // Draws the bar at the position (its model and box follow).
  void Pose(int bar, float position);
  bool OverlapsOther(int bar);
};
