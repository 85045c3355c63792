/*
 * Keeps a clamped value and shows it as a thumb's place along a track. Dragging, page steps, arrow
 * steps and the "min", "max" and "cur" properties all end in SetValue, which clamps and fires
 * "on_change"; Update then turns the value into the thumb's offset. HandleInput decides between a
 * drag and a page step. Handlers of "on_change" may destroy the control, so code that goes on
 * after SetValue asks a LifeGuard first.
 */
#include "engine/gui/gui_slider.h"

#include "engine/core/timer.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_sound.h"
#include "engine/render/model_instance.h"

namespace {
const char kHorizontal[] = "GUI_ORIENTATION_HORIZONTAL";
const char kVertical[] = "GUI_ORIENTATION_VERTICAL";

void SetButtonSounds(GUIWindow* button, int select, int click) {
  button->SetProperty("select_sound", GUISoundName(select));
  button->SetProperty("click_sound", GUISoundName(click));
}

// A property of one window that writes the same text to a property of another.
class ForwardedProperty : public PropertyValue {
 public:
  ForwardedProperty(GUIWindow* target, const char* property) : m_target(target), m_property(property) {}
  void SetValue(const std::string& text) override { m_target->SetProperty(m_property, text); }
  // Write-only: the caller's text is left as it was.
  void GetValue(std::string&) override {}

 private:
  GUIWindow* m_target;  // a child of the owner, which dies with the owner's properties
  // Kept as a bare pointer, so the name must outlive the property; GUIScroll passes string
  // literals.
  const char* m_property;
};
}  // namespace

GUISlider::GUISlider(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) {
  events["on_change"];
  using gui_property::Bind;
  Bind<std::string>(properties, "orientation", this, &GUISlider::WriteOrientation, &GUISlider::ReadOrientation);
  Bind<float>(properties, "min", this, &GUISlider::SetMin, &GUISlider::ReadMin);
  Bind<float>(properties, "max", this, &GUISlider::SetMax, &GUISlider::ReadMax);
  Bind<float>(properties, "cur", this, &GUISlider::SetValue, &GUISlider::ReadValue);
  AddFloatPropertyModifier(properties, "page", &page);
  // A pointer to a virtual member calls the override, so on a scroll bar this reaches
  // GUIScroll::SetToddlerSize.
  Bind<Vec2>(properties, "toddler_size", this, &GUISlider::SetToddlerSize);
  Bind<std::string>(properties, "toddler_model", this, &GUISlider::SetToddlerModel);
  Bind<std::string>(properties, "toddler_shader", this, &GUISlider::SetToddlerShader);

  toddler = new GUIButton(name + "_toddler", this);
  toddler->local_matrix.SetScaleTranslation(Vec3(), Vec3(32.0f, 32.0f, 1.0f));
  SetButtonSounds(toddler, GUI_SOUND_SLIDER_TODDLER_SELECT, GUI_SOUND_SLIDER_TODDLER_CLICK);
  // The thumb must exist by now, because SetToddlerSize writes its matrix without a null check.
  GUISlider::SetToddlerSize(Vec2(32.0f, 32.0f));
}

const char* GUISlider::GetTypeName() { return "slider"; }

void GUISlider::ReadOrientation(const std::string& out) {
  // Getters share the setters' const reference signature, so the result is written through a cast;
  // the caller must pass a variable that is not const.
  const_cast<std::string&>(out) = orientation == GUI_ORIENTATION_VERTICAL ? kVertical : kHorizontal;
}

void GUISlider::WriteOrientation(const std::string& text) {
  // Any text other than the exact horizontal name gives vertical, an empty one included.
  orientation = text == kHorizontal ? GUI_ORIENTATION_HORIZONTAL : GUI_ORIENTATION_VERTICAL;
}

void GUISlider::ReadMin(const float& out) { GetMin(const_cast<float&>(out)); }
void GUISlider::ReadValue(const float& out) { GetValue(const_cast<float&>(out)); }
void GUISlider::ReadMax(const float& out) { GetMax(const_cast<float&>(out)); }

void GUISlider::GetMin(float& out) { out = min; }
void GUISlider::GetValue(float& out) { out = value; }
void GUISlider::GetMax(float& out) { out = max; }

void GUISlider::SetValue(const float& v) {
  const float c = v < min ? min : (v > max ? max : v);
  if (c == value) return;
  // Stored before the event, so handlers read the new value. Nothing follows the event, as a
  // handler may destroy the slider.
  value = c;
  FireEvent("on_change");
}

void GUISlider::SetMin(const float& v) {
  min = v;
  // Raising min from 0 to 10 with the value at 0 moves the value to 10 and fires "on_change".
  SetValue(value);
}

void GUISlider::SetMax(const float& v) {
  max = v;
  SetValue(value);
}

// Value 25 in the range 0 to 100 gives 0.25; the test avoids a division by zero.
float GUISlider::Fraction() const { return max == min ? 0.0f : (value - min) / (max - min); }

// Starts from the slider's own local matrix, keeping its directions and translation: the first two
// rows are normalized and then scaled to the wanted width and height.
void GUISlider::SetToddlerSize(const Vec2& s) {
  Matrix4 m = local_matrix;
  for (int row = 0; row < 2; ++row) {
    Vec3 axis(m.m[row][0], m.m[row][1], m.m[row][2]);
    axis.Normalize();
    axis = axis * (row == 0 ? s.x : s.y);
    m.m[row][0] = axis.x;
    m.m[row][1] = axis.y;
    m.m[row][2] = axis.z;
  }
  toddler_width = s.x;
  toddler_height = s.y;
  toddler->local_matrix = m;
}

void GUISlider::SetToddlerModel(const std::string& model_name) {
  if (toddler) toddler->SetProperty("model", model_name);
}

void GUISlider::SetToddlerShader(const std::string& shader_name) {
  if (toddler) toddler->SetProperty("shader", shader_name);
}

void GUISlider::SetColorAll(const Color& colour) {
  GUIWindow::SetColor(colour, true);
  toddler->SetColor(colour, true);
}

void GUISlider::SetEnable(const bool& on) {
  if (on == enabled) return;
  enabled = on;
  state = on ? kNormal : kDisabled;
  // HandleInput leaves early while disabled and would not see the release, so the drag has to end
  // here.
  if (!on) dragging = false;
  toddler->SetEnable(on);
}

bool GUISlider::Update() {
  if (!GUIWindow::Update()) return false;
  ModelInstance* track = visual.GetModel();
  if (track && toddler->visual.GetModel()) {
    const BoundingBox& box = track->bounds.world;
    const float t = Fraction();
    // The thumb travels the track's length less its own: on a track 200 wide with a thumb of 32, a
    // fraction of 0.25 shifts it by 42.
    Vec3 offset((box.max.x - box.min.x - toddler_width) * t, (box.max.y - box.min.y - toddler_height) * t,
                (box.max.z - box.min.z) * t);
    // A vertical thumb moves down as the value grows.
    if (orientation == GUI_ORIENTATION_HORIZONTAL) offset.y = 0.0f;
    else offset = Vec3(0.0f, -offset.y, offset.z);
    Matrix4 m;
    m.Translation(offset);
    toddler->SetWorldMatrix(m);
  }
  return true;
}

bool GUISlider::Render() {
  // The state serves as the animator's first phase: 0 normal, 1 hover, 2 disabled.
  if (TextureAnimator* animator = visual.GetTextureAnimator())
    animator->phases[0] = static_cast<float>(state == kHover || state == kDisabled ? state : kNormal);
  return GUIWindow::Render();
}

bool GUISlider::HandleInput() {
  if (state == kDisabled) return false;
  LifeGuard guard(this);
  GUIWindow::HandleInput();
  if (guard.Destroyed()) return false;
  // A drag does not survive a break in the input frames, during which the release could have been
  // missed.
  if (!m_input_frames.Continuous()) dragging = false;
  const Vec2 pos = gui_widget::CursorPosition();
  const bool over = gui_widget::PointInWindowRect(this, pos);
  state = over ? kHover : kNormal;
  const gui_widget::LeftButton left = gui_widget::ReadLeftButton();
  if (dragging) {
    // Only the release ends a running drag here, so the cursor may leave the track while the
    // button is held.
    if (!left.down) {
      dragging = false;
    } else {
      if (ModelInstance* track = visual.GetModel()) Drag(pos, track->bounds.world);
      if (guard.Destroyed()) return false;
      last_x = pos.x;
      last_y = pos.y;
    }
  } else if (over && left.down) {
    // Tests the button being held, not the moment it went down, so page steps repeat on each call
    // until the thumb reaches the cursor.
    if (toddler->was_over) {
      dragging = true;
      last_x = pos.x;
      last_y = pos.y;
    } else {
      PageStep(pos);
      if (guard.Destroyed()) return false;
    }
  } else {
    dragging = false;
  }
  // The input stays claimed during a drag even when the cursor is off the track.
  return over || dragging;
}

// The value follows the cursor's movement: the range over the track's length per unit.
// An empty range, or a track without length, has nothing to follow.
void GUISlider::Drag(const Vec2& pos, const BoundingBox& track) {
  if (max == min) return;
  if (orientation == GUI_ORIENTATION_HORIZONTAL) {
    const float length = track.max.x - track.min.x;
    // With a range of 100 on a track 200 long, moving the cursor by 10 changes the value by 5.
    if (pos.x != last_x && length > 0.0f) SetValue(value + (pos.x - last_x) * (max - min) / length);
  } else {
    const float length = track.max.y - track.min.y;
    if (pos.y != last_y && length > 0.0f) SetValue(value + (last_y - pos.y) * (max - min) / length);
  }
}

// One page toward the cursor, none once the thumb is under the cursor along the track (a
// track wider than its thumb is held beside it there). A vertical thumb moves down as the
// value grows, so a cursor below the thumb raises the value and one above it lowers it.
void GUISlider::PageStep(const Vec2& pos) {
  ModelInstance* thumb = toddler->visual.GetModel();
  if (!thumb) return;
  const BoundingBox& box = thumb->bounds.world;
  if (orientation == GUI_ORIENTATION_HORIZONTAL) {
    // With page 5, a cursor at x 80 and a thumb ending at x 60, the value 20 becomes 25. The
    // thumb's box follows at a later Update.
    if (pos.x > box.max.x) SetValue(value + page);
    else if (pos.x < box.min.x) SetValue(value - page);
  } else if (pos.y < box.min.y) {
    SetValue(value + page);
  } else if (pos.y > box.max.y) {
    SetValue(value - page);
  }
}

GUIScroll::GUIScroll(const std::string& name_, GUIWindow* parent_) : GUISlider(name_, parent_) {
  increment = new GUIButton(name + "_inc", this);
  SetButtonSounds(increment, GUI_SOUND_SCROLL_NAVIGATION_SELECT, GUI_SOUND_SCROLL_NAVIGATION_CLICK);
  decrement = new GUIButton(name + "_dec", this);
  SetButtonSounds(decrement, GUI_SOUND_SCROLL_NAVIGATION_SELECT, GUI_SOUND_SCROLL_NAVIGATION_CLICK);
  // "matrix" of a button sets its local matrix.
  BindProperty(properties, "inc_model", new ForwardedProperty(increment, "model"));
  BindProperty(properties, "dec_model", new ForwardedProperty(decrement, "model"));
  BindProperty(properties, "inc_shader", new ForwardedProperty(increment, "shader"));
  BindProperty(properties, "dec_shader", new ForwardedProperty(decrement, "shader"));
  BindProperty(properties, "inc_matrix", new ForwardedProperty(increment, "matrix"));
  BindProperty(properties, "dec_matrix", new ForwardedProperty(decrement, "matrix"));
}

const char* GUIScroll::GetTypeName() { return "scroll"; }

bool GUIScroll::Update() { return GUISlider::Update(); }

bool GUIScroll::HandleInput() {
  LifeGuard guard(this);
  const bool result = GUISlider::HandleInput();
  // The slider's part may have fired "on_change" and destroyed the scroll bar; result is a local
  // and can still be returned.
  if (guard.Destroyed()) return result;
  repeat_timer -= cTimerManager::Instance()->GetFrameTime();
  // After a step the timer restarts at 0.2 s: with frames of 0.15 s it goes to 0.05, then to -0.1,
  // so the second frame may step again.
  if (repeat_timer < 0.0f) {
    if (increment->clicked && increment->was_over) {
      // Restarted before SetValue, whose handlers may destroy the scroll bar; no member is touched
      // after it.
      repeat_timer = kRepeatDelay;
      SetValue(value - 1.0f);
    } else if (decrement->clicked && decrement->was_over) {
      repeat_timer = kRepeatDelay;
      SetValue(value + 1.0f);
    }
  }
  return result;
}

void GUIScroll::SetEnable(const bool& on) {
  // Tested before the base call, which sets enabled; afterwards the test would always succeed and
  // the arrows would be skipped.
  if (on == enabled) return;
  GUISlider::SetEnable(on);
  increment->SetEnable(on);
  decrement->SetEnable(on);
}

void GUIScroll::SetToddlerSize(const Vec2& toddler_size) {
  GUISlider::SetToddlerSize(toddler_size);
  // Replaces the slider sounds that the base constructor gave the thumb.
  SetButtonSounds(toddler, GUI_SOUND_SCROLL_TODDLER_SELECT, GUI_SOUND_SCROLL_TODDLER_CLICK);
}

void GUIScroll::SetColorAll(const Color& colour) {
  // The base colours the track and the thumb, leaving the two arrows to be coloured here.
  GUISlider::SetColorAll(colour);
  increment->SetColor(colour, true);
  decrement->SetColor(colour, true);
}
