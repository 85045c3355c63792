// The window type "icon": one frame of an icon sheet, a model whose texture is a grid of
// equally sized frames. Layouts set "model", "icon_width", "icon_height" and "icon".
#pragma once

#include <string>

#include "engine/gui/gui_window.h"

class IconObject : public GUIWindow {
 public:
  IconObject(const std::string& name, GUIWindow* parent);
  ~IconObject() override;
  const char* GetTypeName() override;

  int icon_width = 1;
  int icon_height = 1;

 private:
  void SetModelName(const std::string& name);
  void SetIconWidth(const int& value);
  void SetIconHeight(const int& value);
  void SetIcon(const int& value);
  void ApplyGrid();
};

GUIWindow* CreateIconObject(const std::string& name, GUIWindow* parent);
// Enters "icon" in the window factory.
void RegisterIconObjectType();
