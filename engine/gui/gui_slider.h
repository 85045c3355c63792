// Value controls. A slider is a track (its own main model) and a thumb, a child button
// whose model is authored at the track's start and shifted along it in proportion to the
// value. The value moves by dragging the thumb, by page steps while the mouse button is
// held on the track, by its properties or by code; every change fires "on_change". A
// scroll bar adds two arrow buttons that step the value by one.
#pragma once

#include <string>

#include "engine/core/maths.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_window.h"

enum GUIOrientation : int {
  GUI_ORIENTATION_HORIZONTAL = 0,
  GUI_ORIENTATION_VERTICAL = 1,
};

class GUISlider : public GUIWindow {
 public:
  enum State : int { kNormal = 0, kHover = 1, kDisabled = 2 };

  GUISlider(const std::string& name, GUIWindow* parent);
  const char* GetTypeName() override;
  // Places the thumb for the value.
  bool Update() override;
  bool HandleInput() override;
  bool Render() override;
  void SetEnable(const bool& on) override;

  virtual void GetMin(float& out);
  virtual void GetValue(float& out);
  virtual void GetMax(float& out);
  // The length the thumb takes from the track, and its scale until it is placed.
  virtual void SetToddlerSize(const Vec2& toddler_size);
  virtual void SetToddlerModel(const std::string& model_name);
  virtual void SetToddlerShader(const std::string& shader_name);
  virtual void SetColorAll(const Color& colour);
  // Re-clamps the value to the new range.
  virtual void SetMin(const float& v);
  // Clamped, the test against min first; "on_change" when the value moves.
  virtual void SetValue(const float& v);
  virtual void SetMax(const float& v);

  // The part of the range the value lies at; 0 for an empty range.
  float Fraction() const;

  int state = kNormal;
  int orientation = GUI_ORIENTATION_HORIZONTAL;
  float min = 0.0f;
  float max = 100.0f;
  float value = 0.0f;
  float page = 5.0f;
  float last_x = 0.0f;
  float last_y = 0.0f;
  float toddler_width = 0.0f;
  float toddler_height = 0.0f;
  bool dragging = false;
  GUIButton* toddler = nullptr;  // a child

 private:
  void Drag(const Vec2& pos, const BoundingBox& track);
  void PageStep(const Vec2& pos);
  void ReadOrientation(const std::string& out);
  void WriteOrientation(const std::string& text);
  void ReadMin(const float& out);
  void ReadValue(const float& out);
  void ReadMax(const float& out);

  gui_widget::InputFrames m_input_frames;
};

class GUIScroll : public GUISlider {
 public:
  // The least time between two arrow steps.
  static constexpr float kRepeatDelay = 0.2f;

  GUIScroll(const std::string& name, GUIWindow* parent);
  const char* GetTypeName() override;
  bool Update() override;
  // The slider's handling, then a step for an arrow that clicked, at most one per delay:
  // "_inc" lowers the value by one, "_dec" raises it.
  bool HandleInput() override;
  void SetEnable(const bool& on) override;
  void SetToddlerSize(const Vec2& toddler_size) override;
  void SetColorAll(const Color& colour) override;

  GUIButton* increment = nullptr;  // a child
  GUIButton* decrement = nullptr;  // a child
  float repeat_timer = 0.0f;
};
