// The owner of the GUI tree's root window "root" and the directory of windows by name
// through which game code finds the top-level windows.
#pragma once

#include <map>
#include <string>

#include "engine/core/singleton.h"

class GUIWindow;

class GUIWindowManager : public Singletone<GUIWindowManager> {
 public:
  // Creates "root" and enters it in the map.
  GUIWindowManager();
  // Deletes "root", and with it the whole tree.
  ~GUIWindowManager() override;

  // Null, with an error in the log, when no window is entered under name.
  GUIWindow* GetWindow(const std::string& name);

  // The manager while it exists, else null; never creates it.
  static GUIWindowManager* Live();
  // Removes every entry naming window (a deleted window leaves no dangling entry).
  void Forget(GUIWindow* window);

  // Windows register themselves by assignment: windows[name] = window. Not owning.
  std::map<std::string, GUIWindow*> windows;
};
