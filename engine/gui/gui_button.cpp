/*
 * Turns the polled mouse into clicks, sounds and texture frames for push buttons, radio buttons
 * and check boxes. An input pass tests the cursor against the face and fires "on_click" when a
 * press that began on the button is released there. The radio button and check box run that same
 * pass, then read fired to decide whether checked changes. Render takes its frame from the virtual
 * GetState, so they can show their own frames.
 */
#include "engine/gui/gui_button.h"

#include "engine/core/input.h"
#include "engine/core/sound/sound_manager.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_system.h"
#include "engine/render/model_instance.h"

namespace gui_widget {
Vec2 CursorPosition() {
  float p[2] = {0.0f, 0.0f};
  if (GUISystem* gui = GUISystem::Live()) gui->GetCursorPosition(p);
  return Vec2(p[0], p[1]);
}

bool PointInWindowRect(GUIWindow* window, const Vec2& p) {
  ModelInstance* model = window ? window->visual.GetModel() : nullptr;
  if (!model) return false;
  const BoundingBox& box = model->bounds.world;
  return box.min.x < p.x && p.x < box.max.x && box.min.y < p.y && p.y < box.max.y;
}

bool HitsPickSegment(GUIWindow* window) {
  ModelInstance* model = window ? window->visual.GetModel() : nullptr;
  GUISystem* gui = GUISystem::Live();
  return model && gui && model->bounds.IntersectsSegment(gui->pick_segment);
}

LeftButton ReadLeftButton() {
  const KeyStateTable& mouse = InputSystem::Instance()->GetTable(InputSystem::kMouse);
  LeftButton b;
  b.down = mouse.current[0] != 0;
  b.changed = (mouse.current[0] != 0) != (mouse.previous[0] != 0);
  return b;
}

bool InputFrames::Continuous() {
  GUISystem* gui = GUISystem::Live();
  const unsigned now = gui ? gui->input_frame : 0;
  // Handled at frame 10 and next at 12, the difference is 2 and a held press is dropped; 0 or 1
  // counts as unbroken. Unsigned subtraction keeps this right when the counter wraps.
  const bool continuous = now - m_last <= 1;
  m_last = now;
  return continuous;
}

void PlaySound(const SoundHandle& sound) {
  if (sound) cSoundManager::Instance()->Play(sound, false);
}

void ShowFrame(GUIWindow* window, int frame) {
  if (ModelInstance* model = window->visual.GetModel()) model->texture_animation.phases[0] = static_cast<float>(frame);
}
}  // namespace gui_widget

using gui_widget::LeftButton;

GUIButton::GUIButton(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) {
  events["on_click"];
  using gui_property::Bind;
  Bind<std::string>(properties, "select_sound", this, &GUIButton::SetSelectSound);
  Bind<std::string>(properties, "click_sound", this, &GUIButton::SetClickSound);
  click_sound = "audio\\game\\button03";
}

GUIButton::~GUIButton() {
  select_sound.Release();
  click_sound.Release();
}

const char* GUIButton::GetTypeName() { return "button"; }

void GUIButton::SetSelectSound(const std::string& sound) { select_sound = sound; }
void GUIButton::SetClickSound(const std::string& sound) { click_sound = sound; }

bool GUIButton::IsCursorOver() { return gui_widget::PointInWindowRect(this, gui_widget::CursorPosition()); }

bool GUIButton::HandleInput() {
  // Cleared ahead of the early returns, because the derived classes read it after the call and
  // would otherwise take an old click for a new one.
  fired = false;
  LifeGuard guard(this);
  if (GUIWindow::HandleInput()) return true;
  // The base call may have run code that deleted this button, so the guard is asked before any
  // member is read.
  if (guard.Destroyed() || state == kDisabled) return false;
  if (!m_input_frames.Continuous()) pressed = false;
  bool result = false;
  const bool over = IsCursorOver();
  clicked = false;
  const bool hit = over && gui_widget::HitsPickSegment(this);
  const LeftButton left = gui_widget::ReadLeftButton();
  if (hit) {
    if (left.WentDown()) {
      state = kPressed;
      gui_widget::PlaySound(click_sound);
      pressed = true;
      // Only the press reports the input as used; the release that fires the event leaves result
      // false.
      result = true;
    } else if (pressed && !left.down) {
      state = kHover;
      // A handler must not delete the button that fires; should one do it all the same,
      // nothing more of it is touched.
      if (!FireEvent("on_click")) return false;
      clicked = true;
      fired = true;
      pressed = false;
    } else {
      // A mouse button held down elsewhere and dragged onto the face looks pressed here, but
      // pressed stays false, so letting go fires nothing.
      state = left.down ? kPressed : kHover;
    }
  } else {
    state = kNormal;
    pressed = false;
  }
  // Sounds on entry only, and not in the frame of a click. Since was_over starts true, a button
  // created under the cursor is silent until the cursor has left and returned.
  if (!clicked && over && !was_over) gui_widget::PlaySound(select_sound);
  was_over = over;
  return result;
}

bool GUIButton::Update() {
  if (state == kHover && !IsCursorOver()) {
    was_over = false;
    state = kNormal;
  }
  return GUIWindow::Update();
}

void GUIButton::SetEnable(const bool& on) {
  enabled = on;
  if (!on) {
    state = kDisabled;
    pressed = false;  // its release would go unseen
  } else {
    // Enabling a button that is already hovered keeps its highlight; a pressed or disabled one
    // shows normal until the next input pass.
    state = state == kHover ? kHover : kNormal;
  }
  if (state == kHover && !IsCursorOver()) {
    was_over = false;
    state = kNormal;
  }
}

bool GUIButton::Render() {
  gui_widget::ShowFrame(this, GetState());
  return GUIWindow::Render();
}

int GUIButton::GetState() { return state >= kHover && state <= kDisabled ? state : kNormal; }

int CheckedFrame(int state, bool checked) {
  // Unchecked and checked frames of normal, hover, pressed and disabled. A disabled
  // checked box shares the checked hover frame.
  static const int kFrames[2][4] = {{0, 1, 2, 6}, {3, 8, 9, 8}};
  if (state < GUIButton::kNormal || state > GUIButton::kDisabled) state = GUIButton::kNormal;
  // Checked and pressed reads row 1, column 2, which is frame 9; an out-of-range state ends up as
  // frame 0 or 3.
  return kFrames[checked ? 1 : 0][state];
}

GUIRadioButton::GUIRadioButton(const std::string& name_, GUIWindow* parent_) : GUIButton(name_, parent_) {
  gui_property::Bind<bool>(properties, "radio", this, &GUIRadioButton::SetRadio);
}

const char* GUIRadioButton::GetTypeName() { return "radiobutton"; }

bool GUIRadioButton::Update() { return GUIWindow::Update(); }

bool GUIRadioButton::HandleInput() {
  LifeGuard guard(this);
  const bool result = GUIButton::HandleInput();
  if (guard.Destroyed()) return result;
  if (fired && !checked && parent) SetRadio(true);
  return result;
}

int GUIRadioButton::GetState() { return CheckedFrame(state, checked); }

void GUIRadioButton::SetRadio(const bool& on) {
  if (on && parent) {
    // Passing false skips this loop, so unchecking the siblings does not spread back.
    for (GUIWindow* sibling : parent->children)
      if (sibling != this) sibling->SetProperty("radio", "false");
  }
  checked = on;
}

GUICheckBox::GUICheckBox(const std::string& name_, GUIWindow* parent_) : GUIButton(name_, parent_) {
  AddBoolPropertyModifier(properties, "checked", &checked);
}

const char* GUICheckBox::GetTypeName() { return "checkbox"; }

bool GUICheckBox::HandleInput() {
  // This flip is provisional: it is made before it is known whether a click comes, and undone
  // below unless fired is set.
  checked = !checked;
  LifeGuard guard(this);
  const bool result = GUIButton::HandleInput();
  if (guard.Destroyed()) return result;
  if (!fired) checked = !checked;
  return result;
}

int GUICheckBox::GetState() { return CheckedFrame(state, checked); }
