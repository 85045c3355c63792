/*
 * A GUI window that shows one cell of a model's texture grid. Layout properties arrive through the
 * setters bound in the constructor. The model name and both grid sizes end in ApplyGrid, so they
 * may come in any order, while the frame goes straight to the model held at that moment.
 */
#include "game/play/flow/icon_object.h"

#include <algorithm>

#include "engine/core/property.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/render/model_instance.h"

IconObject::IconObject(const std::string& name, GUIWindow* parent_) : GUIWindow(name, parent_) {
  AddStringPropertyFunctions(properties, "model", DelegateHolder<std::string const&>(),
                             DelegateHolder<std::string const&>(
                                 new cMemberDelegate<IconObject, std::string const&>(this, &IconObject::SetModelName)));
  AddIntPropertyFunctions(
      properties, "icon_width", DelegateHolder<int const&>(),
      DelegateHolder<int const&>(new cMemberDelegate<IconObject, int const&>(this, &IconObject::SetIconWidth)));
  AddIntPropertyFunctions(
      properties, "icon_height", DelegateHolder<int const&>(),
      DelegateHolder<int const&>(new cMemberDelegate<IconObject, int const&>(this, &IconObject::SetIconHeight)));
  AddIntPropertyFunctions(
      properties, "icon", DelegateHolder<int const&>(),
      DelegateHolder<int const&>(new cMemberDelegate<IconObject, int const&>(this, &IconObject::SetIcon)));
}

IconObject::~IconObject() = default;

const char* IconObject::GetTypeName() { return "icon"; }

void IconObject::ApplyGrid() {
  // Without a model the sizes just wait in their fields; SetModelName applies them once one is
  // set.
  if (ModelInstance* model = visual.GetModel()) model->texture_animation.SetNetAnimation(icon_width, icon_height);
}

void IconObject::SetModelName(const std::string& name) {
  visual.SetModelByName(name);
  ApplyGrid();
}

void IconObject::SetIconWidth(const int& value) {
  icon_width = value;
  ApplyGrid();
}

void IconObject::SetIconHeight(const int& value) {
  icon_height = value;
  ApplyGrid();
}

void IconObject::SetIcon(const int& value) {
  // The frame is not stored, so it has to be set after the model and the sizes. Before a model
  // exists it is dropped, and with the default 1 x 1 grid any value ends as 0.
  ModelInstance* model = visual.GetModel();
  if (!model) return;
  // A frame outside the sheet would show a cell of nothing: it is held to the sheet.
  const long long cells = std::max(1LL, static_cast<long long>(std::max(icon_width, 1)) * std::max(icon_height, 1));
  // On a 4 x 3 sheet cells is 12, so 15 becomes 11 and -2 becomes 0.
  const long long frame = std::clamp(static_cast<long long>(value), 0LL, cells - 1);
  model->texture_animation.phases[0] = static_cast<float>(frame);
}

GUIWindow* CreateIconObject(const std::string& name, GUIWindow* parent) { return new IconObject(name, parent); }

void RegisterIconObjectType() { GUIWindowFactory::Instance()->RegisterCreator("icon", &CreateIconObject); }
