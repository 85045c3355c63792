// Push buttons, radio buttons and check boxes. A button's main model is its face: the
// cursor is over it inside that model's screen rectangle, and the press and release of
// the left mouse button on it fire "on_click". The state shows as the frame of the
// face's texture grid.
#pragma once

#include <string>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/gui_window.h"

// What the widgets read of this frame's pointer.
namespace gui_widget {
// The cursor in GUI units; the origin while there is no GUI system.
Vec2 CursorPosition();
// p strictly inside the x and y range of the window's main model's world box; false
// without a main model.
bool PointInWindowRect(GUIWindow* window, const Vec2& p);
// The window's main model's box meets the GUI system's pick segment.
bool HitsPickSegment(GUIWindow* window);

// The left mouse button as polled this frame and the frame before.
struct LeftButton {
  bool down = false;
  bool changed = false;
  bool WentDown() const { return changed && down; }
  bool WentUp() const { return changed && !down; }
};
LeftButton ReadLeftButton();

// Whether a widget has handled the input of every frame since its last handling. A press
// (or a drag) is kept only while it has: a frame it missed, hidden, disabled or shut out by
// a capture elsewhere, may have held the release.
class InputFrames {
 public:
  // Notes this frame's handling; false when frames went by without one.
  bool Continuous();

 private:
  unsigned m_last = 0;
};

// Plays a sound once through the sound manager; an empty handle plays nothing.
void PlaySound(const SoundHandle& sound);
// Sets the phase of texture stage 0 of the window's main model, which shows that frame of
// a frame grid; nothing without a main model.
void ShowFrame(GUIWindow* window, int frame);
}  // namespace gui_widget

class GUIButton : public GUIWindow {
 public:
  enum State : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  GUIButton(const std::string& name, GUIWindow* parent);
  ~GUIButton() override;
  const char* GetTypeName() override;
  bool Update() override;
  bool HandleInput() override;
  bool Render() override;
  void SetEnable(const bool& on) override;
  // The texture frame to show.
  virtual int GetState();

  int state = kNormal;
  bool clicked = false;  // this frame's handling fired "on_click"
  bool was_over = true;  // the cursor was over the button at the last handling
  bool fired = false;    // like clicked, cleared at the start of every handling
  bool pressed = false;  // the left button went down on this button and is still down
  SoundHandle select_sound;
  SoundHandle click_sound;

 protected:
  bool IsCursorOver();

 private:
  void SetSelectSound(const std::string& sound);
  void SetClickSound(const std::string& sound);

  gui_widget::InputFrames m_input_frames;
};

// Frames of the radio button and the check box: the button's state, and checked.
int CheckedFrame(int state, bool checked);

// Clicking an unchecked radio button checks it and unchecks its siblings.
class GUIRadioButton : public GUIButton {
 public:
  GUIRadioButton(const std::string& name, GUIWindow* parent);
  const char* GetTypeName() override;
  // The plain window update: a radio button keeps its hover frame until it handles input.
  bool Update() override;
  bool HandleInput() override;
  int GetState() override;

  // On: every other child of the parent gets "radio" = "false" (a sibling that is no radio
  // button just keeps that text), then this one is checked. Off: unchecked.
  void SetRadio(const bool& on);

  bool checked = false;
};

// A click toggles checked; the "on_click" handler already reads the new value.
class GUICheckBox : public GUIButton {
 public:
  GUICheckBox(const std::string& name, GUIWindow* parent);
  const char* GetTypeName() override;
  bool HandleInput() override;
  int GetState() override;

  bool checked = false;
};
