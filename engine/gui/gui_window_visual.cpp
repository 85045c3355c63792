#include "engine/gui/gui_window_visual.h"

#include <algorithm>

#include "engine/gui/gui_property_text.h"
#include "engine/gui/gui_system.h"

// Model instances come with the graphics engine's second part; until then a visual holds
// no models and its model operations have nothing to act on.

GUIWindowVisual::GUIWindowVisual(PropertyMap& owner_properties) {
  if (GUISystem* gui = GUISystem::Live()) m_camera = gui->camera;
  using gui_property::Bind;
  Bind<std::string>(owner_properties, "model", this, &GUIWindowVisual::SetModelByName,
                    &GUIWindowVisual::ReadModelName);
  Bind<std::string>(owner_properties, "shader", this, &GUIWindowVisual::SetShaderByName);
  Bind<Color>(owner_properties, "color", this, &GUIWindowVisual::SetColor, &GUIWindowVisual::ReadColor);
  Bind<Vec2>(owner_properties, "uv", this, &GUIWindowVisual::SetUV);
}

GUIWindowVisual::~GUIWindowVisual() { ReleaseOwnedModel(); }

void GUIWindowVisual::ReleaseOwnedModel() {
  m_model = nullptr;
  m_owns_model = false;
}

void GUIWindowVisual::TakeMainModel(ModelInstance* model) { m_model = model; }

void GUIWindowVisual::SetModel(ModelInstance* model) {
  if (!model) return;
  ReleaseOwnedModel();
  TakeMainModel(model);
}

void GUIWindowVisual::SetModelByName(const std::string& name) { m_model_name = name; }

void GUIWindowVisual::SetShaderByName(const std::string&) {}

void GUIWindowVisual::SetUV(const Vec2&) {}

void GUIWindowVisual::SetColor(const Color& c) { m_colour = c; }

void GUIWindowVisual::AddModel(ModelInstance* model) { m_extra_models.push_back(model); }

void GUIWindowVisual::RemoveModel(ModelInstance* model) {
  auto found = std::find(m_extra_models.begin(), m_extra_models.end(), model);
  if (found != m_extra_models.end()) m_extra_models.erase(found);
}

TextureAnimator* GUIWindowVisual::GetTextureAnimator() const { return nullptr; }

void GUIWindowVisual::Update() {}
void GUIWindowVisual::Render() {}
bool GUIWindowVisual::IsAnimating() const { return false; }
bool GUIWindowVisual::IsPlaying(const std::string&) const { return false; }
bool GUIWindowVisual::PlayAnimation(const std::string&) { return false; }
void GUIWindowVisual::ResetAnimations() {}
void GUIWindowVisual::SetAnimationLoop(const std::string&, bool) {}

void GUIWindowVisual::ReadModelName(const std::string& out) { const_cast<std::string&>(out) = m_model_name; }
void GUIWindowVisual::ReadColor(const Color& out) { const_cast<Color&>(out) = m_colour; }

float AnimationPosition(const ModelInstance&) { return 0.0f; }
void SetModelColour(ModelInstance&, const Color&) {}
OrientedBox& ModelBox(ModelInstance&) {
  static OrientedBox none;
  return none;
}
