/*
 * Connects a window's layout properties to one main model and a list of extra ones, and passes
 * colour, updates, drawing and animation calls on to them. The ownership flag decides how the main
 * model is treated: a quad built by SetShader is deleted when it is replaced and may have its
 * vertices rewritten, while a borrowed model is merely let go. Both kinds enter through
 * TakeMainModel, which hands them the stored colour. PlayAnimation and SetAnimationLoop touch just
 * those models that hold the named clip.
 */
#include "engine/gui/gui_window_visual.h"

#include <algorithm>

#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_system.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/shader.h"

namespace {
// The quad: a strip of four vertices with static buffers.
constexpr unsigned kQuadFlags = 0xC11;
}  // namespace

float AnimationPosition(const ModelInstance& model) {
  return static_cast<float>(model.animation.start_frame) + model.animation.time;
}

OrientedBox& ModelBox(ModelInstance& model) { return model.bounds; }

GUIWindowVisual::GUIWindowVisual(PropertyMap& owner_properties) {
  // The camera is picked up once, here; a visual built while no GUI system is live keeps a null
  // camera.
  if (GUISystem* gui = GUISystem::Live()) m_camera = gui->camera;
  using gui_property::Bind;
  Bind<std::string>(owner_properties, "model", this, &GUIWindowVisual::SetModelByName, &GUIWindowVisual::ReadModelName);
  Bind<std::string>(owner_properties, "shader", this, &GUIWindowVisual::SetShaderByName);
  Bind<Color>(owner_properties, "color", this, &GUIWindowVisual::SetColor, &GUIWindowVisual::ReadColor);
  Bind<Vec2>(owner_properties, "uv", this, &GUIWindowVisual::SetUV);
}

GUIWindowVisual::~GUIWindowVisual() {
  ReleaseOwnedModel();
  m_extra_models.clear();
}

void GUIWindowVisual::ReleaseOwnedModel() {
  // A borrowed main model stays in place, which is why SetShader with an empty binding does not
  // clear it.
  if (!m_owns_model) return;
  // Whoever published the quad must not find it once it is gone.
  GUISystem::ForgetModel(m_model);
  delete m_model;
  m_model = nullptr;
  m_owns_model = false;
}

void GUIWindowVisual::TakeMainModel(ModelInstance* model) {
  m_model = model;
  m_model->ClearFlags(ModelFlag_Lighting);
  // Layouts set "color" before "model" and "shader" (their keys are applied in order), so
  // the colour is handed on here rather than waiting for the next SetColor.
  m_model->colour = m_colour;
}

void GUIWindowVisual::SetModel(ModelInstance* model) {
  if (!model) return;
  // Setting the current model again must not reach ReleaseOwnedModel: if it is the owned quad, it
  // would be deleted and then used.
  if (model == m_model) {
    TakeMainModel(model);
    return;
  }
  ReleaseOwnedModel();
  TakeMainModel(model);
}

void GUIWindowVisual::SetModelByName(const std::string& name) {
  m_model_name = name;
  SetModel(GUISystem::FindModel(name));
}

void GUIWindowVisual::SetShaderByName(const std::string& name) {
  // An unknown name is reported by the resource manager and gives an empty binding.
  SetShader(ShaderRefOf(name));
}

void GUIWindowVisual::SetShader(const ResourceRef<Shader>& shader) {
  ReleaseOwnedModel();
  m_shader = shader;
  if (!m_shader) return;
  ResourceRef<Mesh> mesh(new Mesh("window", 4, 4, kQuadFlags));
  auto* quad = new ModelInstance(mesh, kQuadFlags);
  // Must be set before SetUV below, which returns at once for a model the visual does not own,
  // leaving the new quad without positions and texture coordinates from there.
  m_owns_model = true;
  quad->SetShader(m_shader);
  static const uint16_t kStrip[4] = {0, 1, 2, 3};
  IndexData indices;
  indices.count = 4;
  indices.data = kStrip;
  quad->index_buffer->SetIndices(indices);
  TakeMainModel(quad);
  SetUV(Vec2(1.0f, 1.0f));
  quad->UpdateBounds(Matrix4::identity);
  quad->bounds.SetTransform(Matrix4::identity);
}

void GUIWindowVisual::SetUV(const Vec2& repeat) {
  // Only the quad this visual built: a borrowed model's buffers are shared with its
  // resource and every other user of it.
  if (!m_model || !m_owns_model || !m_model->vertex_buffer || m_model->vertex_buffer->Count() < 4) return;
  Vertex* v = m_model->vertex_buffer->Lock(0, 4);
  if (!v) return;
  // A unit square in the z = 0 plane, in strip order: the triangles are 0, 1, 2 and 1, 2, 3. The
  // texture coordinates grow with x and y, so a repeat of (2, 3) gives the corner (1, 1) the
  // coordinates (2, 3) and leaves (0, 0) at (0, 0).
  const Vec3 positions[4] = {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 0, 0), Vec3(0, 1, 0)};
  const float us[4] = {repeat.x, repeat.x, 0.0f, 0.0f};
  const float vs[4] = {0.0f, repeat.y, 0.0f, repeat.y};
  for (int i = 0; i < 4; ++i) {
    v[i].position = positions[i];
    v[i].u = us[i];
    v[i].v = vs[i];
  }
  m_model->vertex_buffer->buffer->Unlock();
}

void GUIWindowVisual::SetColor(const Color& c) {
  m_colour = c;
  if (m_model) m_model->colour = c;
  for (ModelInstance* model : m_extra_models) model->colour = c;
}

// The pointer must be non-null and stay valid until it is removed, since the loops over this list
// use it unchecked. A model added twice is updated and drawn twice, and RemoveModel takes out one
// entry per call.
void GUIWindowVisual::AddModel(ModelInstance* model) { m_extra_models.push_back(model); }

void GUIWindowVisual::RemoveModel(ModelInstance* model) {
  auto found = std::find(m_extra_models.begin(), m_extra_models.end(), model);
  if (found != m_extra_models.end()) m_extra_models.erase(found);
}

TextureAnimator* GUIWindowVisual::GetTextureAnimator() const {
  return m_shader && m_model ? &m_model->texture_animation : nullptr;
}

void GUIWindowVisual::Update() {
  if (m_model) m_model->Update();
  for (ModelInstance* model : m_extra_models) model->Update();
}

void GUIWindowVisual::Render() {
  if (m_model) m_model->Render();
  for (ModelInstance* model : m_extra_models) model->Render();
}

bool GUIWindowVisual::IsAnimating() const {
  if (m_model && m_model->animation.playing) return true;
  for (const ModelInstance* model : m_extra_models)
    if (model->animation.playing) return true;
  return false;
}

bool GUIWindowVisual::IsPlaying(const std::string& name) const {
  if (m_model && m_model->animation.playing && m_model->animation.current == name) return true;
  for (const ModelInstance* model : m_extra_models)
    if (model->animation.current == name) return true;
  return false;
}

bool GUIWindowVisual::PlayAnimation(const std::string& name) {
  bool started = false;
  // The clip is looked up first because SetAnimation would otherwise enter an empty clip under an
  // unknown name.
  if (m_model && m_model->animation.clips.count(name)) {
    started = true;
    AnimationState& a = m_model->animation;
    if (a.playing) {
      // The new clip continues from the same frame when it covers it.
      float position = AnimationPosition(*m_model);
      a.SetAnimation(name);
      a.time = 0.0f;
      a.SetTime(position);
    } else {
      a.SetAnimation(name);
      a.time = 0.0f;
    }
    a.Play();
  }
  // Extra models that hold the clip restart at its beginning, even when they were already playing;
  // the others carry on with what they have.
  for (ModelInstance* model : m_extra_models) {
    if (!model->animation.clips.count(name)) continue;
    model->animation.SetAnimation(name);
    model->animation.time = 0.0f;
    model->animation.Play();
    started = true;
  }
  return started;
}

void GUIWindowVisual::ResetAnimations() {
  if (m_model) m_model->animation.Stop();
  for (ModelInstance* model : m_extra_models) model->animation.Stop();
}

void GUIWindowVisual::SetAnimationLoop(const std::string& name, bool loop) {
  if (m_model && m_model->animation.clips.count(name)) m_model->animation.SetLoop(name, loop);
  for (ModelInstance* model : m_extra_models)
    if (model->animation.clips.count(name)) model->animation.SetLoop(name, loop);
}

// The readers share the setters' signature, so the result goes out through the const reference.
// The object passed in must itself not be const.
void GUIWindowVisual::ReadModelName(const std::string& out) { const_cast<std::string&>(out) = m_model_name; }
void GUIWindowVisual::ReadColor(const Color& out) { const_cast<Color&>(out) = m_colour; }
