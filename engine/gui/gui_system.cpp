/*
 * Runs the GUI's start, frame and teardown around one window tree. Construction registers the
 * resource kinds, Init then creates the camera, the text manager, the font list and the standard
 * windows, and a frame is Update followed by Render on root. Both do nothing until Init has set
 * root. The model functions work on a registry shared with the scenes, so they do not depend on
 * Init.
 */
#include "engine/gui/gui_system.h"

#include "engine/gui/gui_cursor.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_font_resource.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/camera.h"
#include "engine/render/render_manager.h"
#include "engine/render/scene_models.h"
#include "engine/render/scene_resource.h"

namespace {
// Cleared with the GUI system: resources that unload later must not reach it.
bool g_gui_alive = false;
}  // namespace

GUISystem::GUISystem() : models(PublishedModels()) {
  g_gui_alive = true;
  pick_segment.origin = Vec3(0.0f, 0.0f, -100.0f);
  pick_segment.direction = Vec3(0.0f, 0.0f, 1100.0f);
  // The GUI's resource kinds, before any group is mounted: "font" and "font_file", "form",
  // "text", "scene", in that order.
  RegisterGUIFontResourceTypes();
  RegisterGUIFormResourceType();
  RegisterGUITextResourceType();
  cSceneResource::RegisterType();
}

GUISystem::~GUISystem() {
  delete text_manager;
  text_manager = nullptr;
  delete font_list;
  font_list = nullptr;
  if (camera) {
    if (cRenderManager* render = cRenderManager::Live()) render->GetCameraManager()->DestroyCamera(camera);
    camera = nullptr;
  }
  // models refers to the shared registry, so this empties it for every user; the models themselves
  // are not deleted.
  models.clear();
  // Cleared last, so Live() does not turn null while the managers above are being deleted.
  g_gui_alive = false;
}

GUISystem* GUISystem::Live() { return g_gui_alive ? instance : nullptr; }

void GUISystem::Init() {
  if (initialised) return;
  initialised = true;
  camera = cRenderManager::Instance()->GetCameraManager()->CreateCamera(true);
  if (camera) {
    camera->camera->z_near = 1000.0f;
    camera->camera->z_far = -1000.0f;
  }
  text_manager = new GUITextManager();
  font_list = new GUIFontList();
  GUIWindowManager* manager = GUIWindowManager::Instance();
  // root comes first because both windows below take it as their parent.
  root = manager->GetWindow("root");
  manager->windows["user"] = new GUIWindow("user", root);
  cursor = new GUICursor("cursor", root);
  manager->windows["cursor"] = cursor;
}

void GUISystem::SetCameraSize(float width, float height) {
  if (!camera) return;
  camera->camera->width = width;
  camera->camera->height = height;
}

float* GUISystem::GetCursorPosition(float out[2]) const {
  out[0] = cursor ? cursor->x : 0.0f;
  out[1] = cursor ? cursor->y : 0.0f;
  return out;
}

void GUISystem::Update() {
  if (!root || !cursor) return;
  cursor->Update();
  // Rebuilt after the cursor's update and before HandleInput, so picking uses this frame's
  // position; z runs from -100 to -100 + 1100 = 1000.
  pick_segment.origin = Vec3(cursor->x, cursor->y, -100.0f);
  pick_segment.direction = Vec3(0.0f, 0.0f, 1100.0f);
  ++input_frame;
  root->HandleInput();
  root->Update();
}

bool GUISystem::Render() {
  if (!root) return true;
  root->UpdateWorldMatrix();
  return root->Render();
}

void GUISystem::RegisterModel(const std::string& name, ModelInstance* model) { PublishModel(name, model); }

void GUISystem::UnregisterModel(ModelInstance* model) {
  if (Live()) WithdrawModel(model);
}

void GUISystem::ForgetModel(ModelInstance* model) {
  if (!model) return;
  std::map<std::string, ModelInstance*>& published = PublishedModels();
  // erase returns the next entry, so the walk stays valid when one model is held under several
  // names.
  for (auto it = published.begin(); it != published.end();)
    it = it->second == model ? published.erase(it) : std::next(it);
}

ModelInstance* GUISystem::FindModel(const std::string& name) { return FindPublishedModel(name); }
