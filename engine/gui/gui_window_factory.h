// The window types that layouts name by tag: type name -> creator of one window.
#pragma once

#include <map>
#include <string>

#include "engine/core/singleton.h"

class GUIWindow;

typedef GUIWindow* (*WindowCreator)(const std::string& name, GUIWindow* parent);

class GUIWindowFactory : public Singletone<GUIWindowFactory> {
 public:
  // Enters the standard window types.
  GUIWindowFactory();
  ~GUIWindowFactory() override;

  // A later registration of a type replaces the earlier one.
  void RegisterCreator(const std::string& type, WindowCreator creator);
  // The new window (already a child of parent), or null, silently, for an unknown type.
  GUIWindow* Create(const std::string& type, const std::string& name, GUIWindow* parent);

  std::map<std::string, WindowCreator> creators;
};
