// A text entry of a menu: one line drawn with one font normally and with another while the
// cursor is over it or while it is the selected item, an optional selection model drawn
// behind the selected item, and "on_click" when it is clicked. A click selects the item
// and deselects its siblings. Its GUI sounds go through GUISoundSet, which is silent.
#pragma once

#include <string>

#include "engine/core/maths.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_visual.h"

class ModelInstance;

class GUIMenuItem : public GUIWindow {
 public:
  GUIMenuItem(const std::string& name, GUIWindow* parent);
  // Deletes the text model.
  ~GUIMenuItem() override;
  // The selection model's box, else the text's size.
  void GetAlignmentSize(Vec3& out) override;
  const char* GetTypeName() override;
  bool Update() override;
  bool HandleInput() override;
  bool Render() override;
  // Redraws the text when it changed and places it on the selection model.
  void SetTransform() override;
  bool PlayAnimation(const std::string& animation) override;

  // Selecting deselects every sibling; never_select keeps selected false but the font and
  // the siblings follow the request all the same.
  void SetMenuSelect(const bool& value);
  void SetSelectionModel(const std::string& model_name);

  GUIWindowVisual selection;  // on the item's own properties: "shader", "color", "uv"
  bool selected = false;
  std::u16string text;
  std::string text_id;
  bool dirty = false;
  bool hovered = false;
  bool never_select = false;
  int current_font = 0;
  int font_id = 0;
  int select_font_id = 0;
  Vec3 text_size;
  Matrix4 text_matrix;
  int select_sound;
  int click_sound;
  // The left button went down on the item and has not been released: only such a press
  // clicks, as on a button.
  bool pressed = false;
  ModelInstance* text_model = nullptr;  // owned; the own visual's main model

 private:
  void SetCurrentFont(int id);
  void WriteText(const std::string& utf8);
  void WriteTextId(const std::string& id);
  void WriteFontId(const int& id);
  void WriteSelectFontId(const int& id);

  gui_widget::InputFrames m_input_frames;
};
