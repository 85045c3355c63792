/*
 * Converts the mouse position to GUI units on each update, places the window there when it
 * renders, and keeps the named pointers for the application window. Load a pointer before showing
 * it: looking up an unknown name stores a null entry, and LoadCursor then skips that name.
 */
#include "engine/gui/gui_cursor.h"

#include <set>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/gui/gui_system.h"
#include "engine/render/camera.h"
#include "platform/win32_cursor_resource.h"
#include "platform/win32_window.h"

GUICursor::GUICursor(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) { SetVisible(false); }

GUICursor::~GUICursor() {
  // Every pointer loaded, not only the one shown: the others would otherwise never be freed.
  std::set<HCURSOR> loaded;
  for (const auto& entry : cursors)
    if (entry.second) loaded.insert(entry.second);
  // The shown pointer is normally in the map too; the set keeps it from being destroyed twice.
  if (current) loaded.insert(current);
  for (HCURSOR c : loaded) DestroyCursor(c);
  cursors.clear();
  current = nullptr;
}

bool GUICursor::Update() {
  GUISystem* gui = GUISystem::Live();
  if (!gui || !gui->camera) return true;
  const Camera& space = *gui->camera->camera;
  cApplication* app = cApplication::Instance();
  const Vec2& mouse = InputSystem::Instance()->GetMousePosition();
  float position[2];
  // With an empty client area, x and y keep their last values.
  if (MouseToGUI(static_cast<float>(app->GetClientWidth()), static_cast<float>(app->GetClientHeight()), mouse.x,
                 mouse.y, space.width, space.height, position)) {
    x = position[0];
    y = position[1];
  }
  return true;
}

bool GUICursor::Render() {
  Matrix4 m;
  m.Translation(Vec3(x, y, 0.0f));
  SetWorldMatrix(m);
  return GUIWindow::Render();
}

void GUICursor::LoadCursor(unsigned short resource_id, const std::string& cursor_name) {
  if (cursors.count(cursor_name)) return;
  HINSTANCE instance = cApplication::Instance()->GetInstance();
  cursors[cursor_name] = static_cast<HCURSOR>(
      LoadImageA(instance, MAKEINTRESOURCEA(resource_id), IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR));
}

void GUICursor::SetCursor(const std::string& cursor_name) {
  current = cursors[cursor_name];
  cApplication::Instance()->SetCursor(current);
}

bool GUICursor::MouseToGUI(float client_width, float client_height, float mouse_x, float mouse_y, float gui_width,
                           float gui_height, float out[2]) {
  const float w = client_width;
  const float h = client_height;
  if (!(w > 0.0f) || !(h > 0.0f)) return false;
  float e = 0.0f;
  // At 1920 x 1080 the 4:3 picture is 1440 wide, so e is 240: mouse x 240 maps to 0 and 1680 to
  // gui_width, while 0 gives a negative result. At 1.5 : 1 or narrower, e stays 0 and the full
  // width is used.
  if (w / h > 1.5) e = static_cast<float>((w - h * 4.0 / 3.0) * 0.5);
  out[0] = gui_width * (mouse_x - e) / (w - 2.0f * e);
  // The bottom pixel row, h - 1, maps to 0.
  out[1] = gui_height * (h - mouse_y - 1.0f) / h;
  return true;
}
