// The window "cursor": the mouse position in GUI units, read by every widget, and the
// choice of the pointer that the application window shows. The window itself is hidden.
#pragma once

#include <map>
#include <string>

#include "engine/gui/gui_window.h"
#include "platform/win32_types.h"

class GUICursor : public GUIWindow {
 public:
  GUICursor(const std::string& name, GUIWindow* parent);
  // Destroys the pointers it loaded.
  ~GUICursor() override;
  // Takes the mouse position of this frame in GUI units; neither the visual nor any child
  // is updated. Always true.
  bool Update() override;
  bool Render() override;

  // Loads the program's cursor resource id under name, unless name is loaded already. A
  // failed load is kept as a null pointer, which is not tried again.
  void LoadCursor(unsigned short resource_id, const std::string& cursor_name);
  // Shows the named pointer; a name never loaded shows none.
  void SetCursor(const std::string& cursor_name);

  // Mouse position (mx, my) in client pixels of a client area W x H to GUI units of a GUI
  // space CW x CH, y up. In a client area wider than 1.5 : 1 the picture is a centred 4:3
  // area, so the side bars are skipped; the result is not clamped. False, with out left
  // alone, for an empty client area.
  static bool MouseToGUI(float client_width, float client_height, float mouse_x, float mouse_y, float gui_width,
                         float gui_height, float out[2]);

  float x = 0.0f;
  float y = 0.0f;
  std::map<std::string, HCURSOR> cursors;
  HCURSOR current = nullptr;
};
