#include "engine/gui/gui_static.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/keyframe_track.h"
#include "engine/render/camera.h"
#include "engine/render/model_instance.h"

namespace {
// The next token at the front of rest, removed from it: a run of spaces, one line feed,
// or the characters up to the next space or line feed.
std::u16string NextToken(std::u16string& rest) {
  size_t end = 1;
  if (rest[0] == u' ') {
    end = rest.find_first_not_of(u' ');
  } else if (rest[0] != u'\n') {
    end = rest.find_first_of(u" \n");
  }
  if (end == std::u16string::npos) end = rest.size();
  std::u16string token = rest.substr(0, end);
  rest.erase(0, end);
  return token;
}

Vec3 HalfExtents(ModelInstance& model) { return model.bounds.half_extents; }

Vec3 Max(const Vec3& a, const Vec3& b) { return Vec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)); }

// The scale of one axis against the extent measured by SetAnimation. A flat model's x or y
// is not scaled at all rather than divided by zero; a flat z flattens the text, as depth
// does not matter to it.
float Ratio(float now, float base, float flat) { return base > 0.0f ? now / base : flat; }
}  // namespace

GUIStatic::GUIStatic(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) {
  text_model = CreateTextModel();
  visual.SetModel(text_model);
  using gui_property::Bind;
  m_text_properties.BindTo(properties);
  Bind<std::string>(properties, "animation", this, &GUIStatic::SetAnimationProperty);
  Bind<std::string>(properties, "helper", this, &GUIStatic::SetModelName);
  Bind<std::string>(properties, "model", this, &GUIStatic::SetModelName);
  Bind<bool>(properties, "scaling", this, &GUIStatic::SetScaling);
  Bind<bool>(properties, "link", this, &GUIStatic::SetLink, &GUIStatic::ReadLink);
}

GUIStatic::~GUIStatic() {
  delete text_model;
  text_model = nullptr;
}

GUIFont* GUIStatic::Font() const { return FindGUIFont(font_id); }

void GUIStatic::GetAlignmentSize(Vec3& out) {
  if (model && !scaling) {
    const Mesh* mesh = model->mesh.Get();
    out = mesh ? mesh->bounds.local.max - mesh->bounds.local.min : Vec3();
  } else if (model) {
    const OrientedBox& box = model->bounds;
    out = box.world.max - box.world.min;
  } else {
    GUISystem* gui = GUISystem::Live();
    const Camera* camera = gui && gui->camera ? gui->camera->camera.Get() : nullptr;
    out = camera ? Vec3(camera->width, camera->height, 0.0f) : Vec3();
  }
}

void GUIStatic::SetText(const std::u16string& s) {
  if (link) {
    // A chain head keeps only what fits, so it compares with the text it was given.
    if (s == m_given && !m_flow_pending) return;
    Flow(s);
    return;
  }
  if (s == text) return;
  m_given = s;
  text = s;
  dirty = true;
}

void GUIStatic::Flow(const std::u16string& s) {
  m_given = s;
  m_flow_pending = false;
  dirty = true;
  GUIFont* font = Font();
  if (!font) {
    // Nothing can be measured yet: the text waits whole and flows once the font exists.
    text = s;
    m_flow_pending = true;
    return;
  }
  text.clear();
  Vec3 box;
  GetAlignmentSize(box);
  SetProperty("last", name);
  std::u16string rest = s;
  std::u16string stop;
  bool stopped = false;
  while (!rest.empty()) {
    std::u16string token = NextToken(rest);
    if (token == u"\n" || box.x <= font->GetTextSize(text + token).x) {
      stop = token;
      stopped = true;
      break;
    }
    text += token;
  }
  GUIWindow* next = NextLinkedSibling();
  if (!stopped) {
    // All of it fits here. The statics an earlier, longer text reached are emptied, so no
    // stale line stays on screen.
    if (m_passed_on && next) {
      if (GUIStatic* follower = dynamic_cast<GUIStatic*>(next)) follower->Flow(u"");
      else next->SetProperty("text", "");
    }
    m_passed_on = false;
    return;
  }
  if (stop != u"\n") {
    rest = stop + rest;
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(u' ')));
  }
  m_passed_on = next != nullptr;
  if (!next) return;
  if (GUIStatic* follower = dynamic_cast<GUIStatic*>(next)) follower->Flow(rest);
  else next->SetProperty("text", ToUtf8(rest));
  SetProperty("last", *next->GetProperty("last"));
}

GUIWindow* GUIStatic::NextLinkedSibling() const {
  if (!parent) return nullptr;
  auto self = std::find(parent->children.begin(), parent->children.end(), this);
  for (auto it = self == parent->children.end() ? self : self + 1; it != parent->children.end(); ++it) {
    // Looked up without creating the entry on windows that have none.
    auto found = (*it)->properties.find("link");
    if (found != (*it)->properties.end() && found->second.Get() == "true") return *it;
  }
  return nullptr;
}

void GUIStatic::MarkPreviousLinkPending() {
  if (!parent) return;
  auto self = std::find(parent->children.begin(), parent->children.end(), this);
  while (self != parent->children.begin()) {
    --self;
    auto* previous = dynamic_cast<GUIStatic*>(*self);
    if (previous && previous->link) {
      previous->m_flow_pending = true;
      return;
    }
  }
}

void GUIStatic::RunPendingFlow() {
  if (!m_flow_pending || !Font()) return;
  if (link) {
    Flow(m_given);
  } else {
    m_flow_pending = false;
  }
}

void GUIStatic::OnLayoutLoaded() { RunPendingFlow(); }

void GUIStatic::SetAnimation(const std::string& animation) {
  if (!model || !model->animation.clips.count(animation)) return;
  const Matrix4 kept = world_matrix;
  SetWorldMatrix(Matrix4::identity);
  AnimationState& state = model->animation;
  state.SetAnimation(animation);
  state.time = 0.0f;
  model->Update();
  Update();
  const Vec3 h0 = HalfExtents(*model);
  state.time = state.duration * state.speed;
  model->Update();
  Update();
  const Vec3 h1 = HalfExtents(*model);
  base_half_extents = Max(h0, h1);
  state.Play();
  state.time = 0.0f;
  SetWorldMatrix(kept);
}

bool GUIStatic::PlayAnimation(const std::string& animation) {
  SetAnimation(animation);
  return GUIWindow::PlayAnimation(animation);
}

bool GUIStatic::Update() {
  const bool result = GUIWindow::Update();
  RunPendingFlow();
  if (model) {
    model->Update();
    if (alpha_track) alpha_track->Update(AnimationPosition(*model));
    Matrix4 local;
    local.Translation(model->bounds.world.min);
    if (scaling) {
      const Vec3 now = HalfExtents(*model);
      Matrix4 scale;
      scale.SetScaleTranslation(Vec3(),
                                Vec3(Ratio(now.x, base_half_extents.x, 1.0f), Ratio(now.y, base_half_extents.y, 1.0f),
                                     Ratio(now.z, base_half_extents.z, 0.0f)));
      Matrix4 scaled;
      scale.Multiply(&scaled, local);
      local = scaled;
    }
    Matrix4 world = local;
    if (parent) local.Multiply(&world, parent->world_matrix);
    SetWorldMatrix(world);
  }
  if (dirty) {
    GUIFont* font = Font();
    if (!font) return false;
    if (!text.empty() && visual.GetModel()) {
      text_size = font->GetTextSize(text);
      font->RenderText(text_model, visual.GetColor(), text);
      text_model->UpdateBounds(world_matrix);
      // The visual updated its models before the text was written: the new glyphs count
      // in this frame's drawing, not only from the next one.
      text_model->Update();
    }
    dirty = false;
  }
  UpdateAlignment(text_size);
  return result;
}

bool GUIStatic::Render() {
  if (text.empty()) return true;
  return GUIWindow::Render();
}

void GUIStatic::SetModelName(const std::string& model_name) { model = GUISystem::FindModel(model_name); }

void GUIStatic::SetAnimationProperty(const std::string& animation) { SetAnimation(animation); }

void GUIStatic::SetScaling(const bool& on) {
  if (on && on != scaling) SetAnimation("appear");
  scaling = on;
}

void GUIStatic::SetLink(const bool& on) {
  if (on == link) return;
  link = on;
  // The chain changed: the flow into this static, and its own text, run again once the
  // chain is configured.
  MarkPreviousLinkPending();
  if (link && !m_given.empty()) m_flow_pending = true;
}

void GUIStatic::ReadLink(const bool& out) { const_cast<bool&>(out) = link; }
