/*
 * Shows the points scored around one spot as a single floating label. Scores gather through Merge,
 * which sums the values and widens the box of points. Update runs the phases in order on one
 * countdown timer, which each phase sets for the next. The label gets its text and place only when
 * the wait ends, so scores merged before then still shift its centre, while later ones change just
 * the number.
 */
#include "game/play/level/panel/fly_bonus.h"

#include <string>

#include "engine/core/format.h"
#include "engine/gui/gui_static.h"
#include "game/data/game_logic_config.h"

FlyBonus::FlyBonus(GUIWindow* parent, const Vec3* position_, int value_) : value(value_) {
  const Vec3 p = position_ ? *position_ : Vec3();
  label = new GUIStatic("press key", parent);
  label->SetProperty("font_id", "22");
  label->SetVisible(true);
  // Zero alpha keeps the label unseen through the wait, although it is visible as a window.
  label->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f), true);
  m_points.Extend(p);
  area.Set(m_points.min, m_points.max);
  position = p;
  timer = GameLogicConfig::Instance()->lightning_time;
}

FlyBonus::~FlyBonus() { delete label; }

float FlyBonus::DistanceTo(const Vec3& p) const {
  // The radius is half the box's diagonal. Sizes of (6, 8, 0) give 5, so a point 12 from the
  // centre is 7 away.
  const float r = area.sizes.Length() * 0.5f;
  const float e = (p - area.centre).Length();
  return r > e ? 0.0f : e - r;
}

void FlyBonus::Merge(const Vec3& p, int points) {
  value += points;
  m_points.Extend(p);
  area.Set(m_points.min, m_points.max);
  if (phase != kWaiting) ShowValue();
}

void FlyBonus::ShowValue() {
  char text[kFormatStringSize];
  FormatString(text, "+%d", value);
  label->SetProperty("text", text);
}

bool FlyBonus::Update(float dt) {
  timer -= dt;
  switch (phase) {
    case kWaiting:
      if (timer < 0.0f) {
        timer = kFadeSeconds;
        phase = kFadingIn;
        ShowValue();
        label->Update();  // measures the text
        // Shifts by half the measured text to centre it on the area. A text 60 wide and 20 high
        // moves by (-30, 10).
        position = area.centre + Vec3(-label->text_size.x * 0.5f, label->text_size.y * 0.5f, 0.0f);
        Matrix4 m;
        m.Translation(position);
        label->SetWorldMatrix(m);
      }
      break;
    case kFadingIn:
      // The timer counts down, so the share is turned round: 0.3 s left of 0.4 gives alpha 0.25.
      label->SetColor(Color(1.0f, 1.0f, 1.0f, Clamp((kFadeSeconds - timer) / kFadeSeconds, 0.0f, 1.0f)), true);
      if (timer < 0.0f) {
        phase = kRising;
        timer = kRiseSeconds;
      }
      break;
    case kRising: {
      Matrix4 m = label->world_matrix;
      // The step scales with dt, so the climb is about 32 units (40 x 0.8) at any frame rate.
      m.Translate(Vec3(0.0f, kRiseSpeed * dt, 0.0f));
      label->SetWorldMatrix(m);
      if (timer < 0.0f) {
        phase = kFadingOut;
        timer = kFadeSeconds;
      }
      break;
    }
    case kFadingOut:
      label->SetColor(Color(1.0f, 1.0f, 1.0f, Clamp(timer / kFadeSeconds, 0.0f, 1.0f)), true);
      if (timer < 0.0f) phase = kDone;
      break;
    default: break;
  }
  return phase == kDone;
}
