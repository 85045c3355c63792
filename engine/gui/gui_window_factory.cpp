#include "engine/gui/gui_window_factory.h"

#include <new>

#include "engine/gui/gui_window.h"

namespace {
template <class W>
GUIWindow* CreateWindowOf(const std::string& name, GUIWindow* parent) {
  return new (std::nothrow) W(name, parent);
}
}  // namespace

GUIWindowFactory::GUIWindowFactory() { RegisterCreator("window", &CreateWindowOf<GUIWindow>); }

GUIWindowFactory::~GUIWindowFactory() { creators.clear(); }

void GUIWindowFactory::RegisterCreator(const std::string& type, WindowCreator creator) { creators[type] = creator; }

GUIWindow* GUIWindowFactory::Create(const std::string& type, const std::string& name, GUIWindow* parent) {
  auto found = creators.find(type);
  if (found == creators.end() || !found->second) return nullptr;
  return found->second(name, parent);
}
