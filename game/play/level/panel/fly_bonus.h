// A floating score label: "+points" where points were scored on the board. It waits,
// fades in, rises and fades out; scores landing near it before it rises join it, so a
// whole match shows one total.
#pragma once

#include "engine/core/maths.h"

class GUIStatic;
class GUIWindow;

class FlyBonus {
 public:
  enum Phase : int { kWaiting = 0, kFadingIn = 1, kRising = 2, kFadingOut = 3, kDone = 4 };
  static constexpr float kFadeSeconds = 0.4f;
  static constexpr float kRiseSeconds = 0.8f;
  static constexpr float kRiseSpeed = 40.0f;  // GUI units per second, upwards

  // The wait is the configuration's lightning time.
  FlyBonus(GUIWindow* parent, const Vec3* position_, int value_);
  virtual ~FlyBonus();
  FlyBonus(const FlyBonus&) = delete;
  FlyBonus& operator=(const FlyBonus&) = delete;

  // 0 inside the circle around the merged points, else the distance beyond it.
  float DistanceTo(const Vec3& p) const;
  void Merge(const Vec3& p, int points);
  // True once the label has faded out.
  bool Update(float dt);

  int value = 0;
  OrientedBox area;
  Vec3 position;
  int phase = kWaiting;
  float timer = 0.0f;
  GUIStatic* label = nullptr;  // owned (deleted with its window)

 private:
  void ShowValue();
  BoundingBox m_points;
};
