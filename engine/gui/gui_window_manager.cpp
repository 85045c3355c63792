/*
 * Keeps the name-to-window map and creates and deletes its root window; a file-local flag, set in
 * the constructor and cleared last in the destructor, lets Live() answer without creating a
 * manager.
 */
#include "engine/gui/gui_window_manager.h"

#include "engine/core/log.h"
#include "engine/gui/gui_window.h"

namespace {
bool g_manager_alive = false;
}  // namespace

GUIWindowManager::GUIWindowManager() {
  g_manager_alive = true;
  windows["root"] = new GUIWindow("root", nullptr);
}

GUIWindowManager::~GUIWindowManager() {
  // Root leaves the map before it is deleted, so a lookup made during the teardown cannot return
  // it.
  auto root = windows.find("root");
  if (root != windows.end()) {
    GUIWindow* w = root->second;
    windows.erase(root);
    delete w;
  }
  windows.clear();
  g_manager_alive = false;
}

GUIWindowManager* GUIWindowManager::Live() { return g_manager_alive ? instance : nullptr; }

GUIWindow* GUIWindowManager::GetWindow(const std::string& name) {
  auto found = windows.find(name);
  if (found != windows.end()) return found->second;
  LOG_ERROR_AT("gui\\include\\GUIWindowManager", 40, "GUIWindowManager: window %s not found ", name.c_str());
  return nullptr;
}

void GUIWindowManager::Forget(GUIWindow* window) {
  for (auto it = windows.begin(); it != windows.end();) it = it->second == window ? windows.erase(it) : std::next(it);
}
