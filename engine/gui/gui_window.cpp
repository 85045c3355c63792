/*
 * Runs the tree of GUI windows: loading it from XML, placing, updating, offering input, drawing,
 * and passing colour and animations down. Load makes the children first and then applies the
 * element's attributes; UpdateWorldMatrix goes from parent to child, and Render draws with the
 * matrices it left. Event handlers may delete windows or reorder children during Update and
 * HandleInput, so those walks hold a LifeGuard and stop once children_changed is set. A parent
 * owns its children, while capture is a chain of captured_child pointers from the root down.
 */
#include "engine/gui/gui_window.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/gui/keyframe_track.h"
#include "engine/render/camera.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_system.h"

// Head of the list of guards now alive, shared by all windows; the destructor goes through it to
// tell each walk that its window is gone.
GUIWindow::LifeGuard* GUIWindow::s_guards = nullptr;
CameraHandle* GUIWindow::s_last_camera = nullptr;

namespace {
Color Min(const Color& a, const Color& b) {
  return Color(std::min(a.r, b.r), std::min(a.g, b.g), std::min(a.b, b.b), std::min(a.a, b.a));
}
}  // namespace

// Guards live on the stack of the walks, so they come and go in last-in, first-out order.
GUIWindow::LifeGuard::LifeGuard(GUIWindow* window) : m_window(window), m_next(s_guards) { s_guards = this; }

GUIWindow::LifeGuard::~LifeGuard() { s_guards = m_next; }

GUIWindow::GUIWindow(const std::string& name_, GUIWindow* parent_) : parent(parent_), visual(properties), name(name_) {
  if (parent) parent->AddChild(this);
  using gui_property::Bind;
  Bind<bool>(properties, "visible", this, &GUIWindow::SetVisible);
  Bind<Matrix4>(properties, "matrix", this, &GUIWindow::SetLocalMatrix);
  Bind<Vec3>(properties, "size", this, &GUIWindow::SetSize);
  Bind<bool>(properties, "move_to_front", this, &GUIWindow::MoveToFront);
  // Replaces the visual's "color": a window's colour always goes through its own setter.
  Bind<Color>(properties, "color", this, &GUIWindow::SetOwnColor);
  Bind<bool>(properties, "enable", this, &GUIWindow::SetEnable);
  Bind<std::string>(properties, "alignment", this, &GUIWindow::SetAlignment);
  Bind<std::string>(properties, "alpha", this, &GUIWindow::SetAlphaKeys);
}

GUIWindow::~GUIWindow() {
  for (LifeGuard* g = s_guards; g; g = g->m_next)
    if (g->m_window == this) g->m_window = nullptr;
  if (GUIWindowManager* manager = GUIWindowManager::Live()) manager->Forget(this);
  if (parent) parent->RemoveChild(this);
  // Leaving the old parent is done; a child that clears its capture on the way out must
  // not reach the old parent's chain through this window.
  parent = nullptr;
  while (!children.empty()) {
    GUIWindow* child = children.front();
    // Taken off the list before the delete, so the child's own RemoveChild call finds nothing to
    // erase and the loop never meets a freed pointer.
    children.erase(children.begin());
    delete child;
  }
  delete alpha_track;
  alpha_track = nullptr;
}

void GUIWindow::GetAlignmentSize(Vec3& out) { out = parent ? parent->size : size; }

const char* GUIWindow::GetTypeName() { return "window"; }

void GUIWindow::Load(XmlNode* element) {
  if (!element) return;
  // Zero means that no parent's Load set a depth, so the layout starts at this window: it counts
  // as depth 1, its children as 2.
  const bool outermost = m_layout_depth == 0;
  const int depth = outermost ? 1 : m_layout_depth;
  m_layout_depth = 0;
  // Layouts nest no deeper than stored forms.
  if (depth > kMaxFormDepth && element->first_child) {
    LOG_WARNING("GUIWindow: layout below \"%s\" nests deeper than %d windows; the rest is skipped", name.c_str(),
                kMaxFormDepth);
  }
  for (XmlNode* child = depth > kMaxFormDepth ? nullptr : element->first_child; child; child = child->next) {
    std::string child_name = ReadStringAttribute(child, "name", "default");
    GUIWindow* w = GUIWindowFactory::Instance()->Create(child->name, child_name, this);
    if (!w) continue;
    w->m_layout_depth = depth + 1;
    w->Load(child);
  }
  // Attributes come after the children, so that a size or colour set here reaches them.
  for (XmlNode* attribute = element->first_attribute; attribute; attribute = attribute->next)
    SetProperty(attribute->name.c_str(), attribute->value);
  // The children were configured before this window's own size was known.
  RealignChildren();
  // What waits for the whole layout (linked labels flowing) is done before the first
  // frame draws it.
  if (outermost) FinishLayout();
}

void GUIWindow::OnLayoutLoaded() {}

void GUIWindow::FinishLayout() {
  // Also clears the depth of a window whose own Load did not reach the base one.
  m_layout_depth = 0;
  OnLayoutLoaded();
  for (size_t i = 0; i < children.size(); ++i) children[i]->FinishLayout();
}

bool GUIWindow::Update() {
  visual.Update();
  if (alpha_track) {
    // The track's clock is the main model's animation; without one it is not evaluated.
    if (ModelInstance* model = visual.GetModel()) alpha_track->Update(AnimationPosition(*model));
  }
  children_changed = false;
  bool result = true;
  LifeGuard guard(this);
  for (size_t i = 0; i < children.size(); ++i) {
    GUIWindow* child = children[i];
    if (child->visible && !child->Update()) result = false;
    // Destroyed is asked first, because children_changed is itself a member of the window that may
    // be gone. Children not reached wait for the next Update.
    if (guard.Destroyed() || children_changed) break;
  }
  return result;
}

bool GUIWindow::HandleInput() {
  // A visible, enabled capture takes the input alone and its answer is final. The test against
  // this prevents endless recursion; a hidden or disabled capture falls through to the normal
  // walk.
  if (captured_child && captured_child != this && captured_child->visible && captured_child->enabled)
    return captured_child->HandleInput();
  children_changed = false;
  LifeGuard guard(this);
  for (size_t i = 0; i < children.size(); ++i) {
    GUIWindow* child = children[i];
    if (child->enabled && child->visible && child->HandleInput()) return true;
    if (guard.Destroyed() || children_changed) return false;
  }
  return false;
}

bool GUIWindow::Render() {
  visual.Render();
  bool result = true;
  for (size_t i = 0; i < children.size(); ++i) {
    GUIWindow* child = children[i];
    if (!child->visible) continue;
    // One camera for the whole program in practice: it is applied at the root and
    // otherwise only when it changes from one window to the next.
    CameraHandle* camera = child->visual.GetCamera();
    if (!parent || camera != s_last_camera) {
      s_last_camera = camera;
      // Without a render manager (a test of the tree alone) nothing is drawn.
      cRenderManager* render = cRenderManager::Live();
      if (camera && render) render->GetCameraManager()->SetActive(camera, false);
    }
    child->SetTransform();
    if (!child->Render()) result = false;
  }
  return result;
}

void GUIWindow::SetTransform() {
  RenderSystem* system = Renderer();
  if (!system) return;
  // Scaled in a copy: children build on world_matrix, and this window's size must not stretch
  // them. With size 200 by 50, the local point (1, 1) lands where (200, 50) would without the
  // scaling.
  Matrix4 m = world_matrix;
  for (int c = 0; c < 4; ++c) {
    m.m[0][c] *= size.x;
    m.m[1][c] *= size.y;
  }
  system->SetWorld(&m);
}

void GUIWindow::SetEnable(const bool& on) { enabled = on; }

void GUIWindow::SetColor(const Color& colour, bool own) {
  if (own) own_color = colour;
  visual.SetColor(colour);
  // Starts from the child's own colour, not the one it shows, and passes own as false so that it
  // is kept. A child with alpha 0.8 under a parent set to 0.5 shows 0.5, and returns to 0.8 when
  // the parent goes back to 1.
  for (GUIWindow* child : children) child->SetColor(Min(child->own_color, colour), false);
}

void GUIWindow::SetOwnColor(const Color& c) { SetColor(c, true); }

bool GUIWindow::HitTest(const PickSegment& segment) {
  ModelInstance* model = visual.GetModel();
  return model && ModelBox(*model).IntersectsSegment(segment);
}

bool GUIWindow::PlayAnimation(const std::string& animation) {
  bool started = visual.PlayAnimation(animation);
  visual.Update();
  for (GUIWindow* child : children)
    if (child->PlayAnimation(animation)) started = true;
  return started;
}

// Leaves the child's parent pointer alone: the constructor and SetParent set it before they call
// here.
void GUIWindow::AddChild(GUIWindow* child) {
  if (!child || std::find(children.begin(), children.end(), child) != children.end()) return;
  children.push_back(child);
  children_changed = true;
}

// Detaches without deleting, so the caller takes over the child. Capture is dropped before the
// list is searched, which matters while a parent is being destroyed, when the child is already off
// the list.
void GUIWindow::RemoveChild(GUIWindow* child) {
  if (child && child == captured_child) {
    captured_child = nullptr;
    if (parent) parent->SetCapture(nullptr);
  }
  auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return;
  children.erase(found);
  children_changed = true;
}

void GUIWindow::SetParent(GUIWindow* new_parent) {
  if (parent) parent->RemoveChild(this);
  parent = new_parent;
  if (parent) parent->AddChild(this);
}

GUIWindow* GUIWindow::FindChild(const std::string& child_name) const {
  for (GUIWindow* child : children)
    if (child->name == child_name) return child;
  return nullptr;
}

void GUIWindow::MoveToFront(const bool& front) {
  if (!parent) return;
  std::vector<GUIWindow*>& list = parent->children;
  auto at = std::find(list.begin(), list.end(), this);
  if (at == list.end()) return;
  if (front) {
    if (at == list.begin()) return;
    list.erase(at);
    list.insert(list.begin(), this);
  } else {
    if (at + 1 == list.end()) return;
    list.erase(at);
    list.push_back(this);
  }
  children_changed = true;
  // Stops a walk the parent has in progress, whose index no longer matches the list.
  parent->children_changed = true;
}

// Walks up with w as the window to change and c as what it captures. In a chain root, A, B,
// capturing C on B sets B to C, A to B and root to A. Null clears upwards and stops at the first
// window that captures nothing; links below the starting window stay.
void GUIWindow::SetCapture(GUIWindow* child) {
  GUIWindow* w = this;
  GUIWindow* c = child;
  for (;;) {
    if (!c && !w->captured_child) return;
    w->captured_child = c;
    if (c && w->parent) {
      c = w;
      w = w->parent;
      continue;
    }
    w = w->parent;
    if (!w) return;
    c = nullptr;
  }
}

void GUIWindow::SetVisible(const bool& on) { visible = on; }

void GUIWindow::SetSize(const Vec3& new_size) {
  size = Vec3(new_size.x, new_size.y, 1.0f);
  UpdateAlignment(size);
  RealignChildren();
}

void GUIWindow::RealignChildren() {
  for (GUIWindow* child : children) child->UpdateAlignment(child->size);
}

// First letter l or c, otherwise right; second letter t or c, otherwise bottom. So "lt" gives
// 0x11, "c" gives 0x32 and an empty code 0x33. The result is never 0, which UpdateAlignment treats
// as unaligned.
void GUIWindow::SetAlignment(const std::string& code) {
  int horizontal = kAlignRight;
  if (!code.empty() && code[0] == 'l') horizontal = kAlignLeft;
  if (!code.empty() && code[0] == 'c') horizontal = kAlignCentre;
  int vertical = kAlignBottom;
  if (code.size() > 1 && code[1] == 't') vertical = kAlignTop;
  if (code.size() > 1 && code[1] == 'c') vertical = kAlignMiddle;
  alignment = horizontal | vertical;
  UpdateAlignment(size);
}

// Left and bottom keep offset 0, so y grows towards the top. In an area of 800 by 600, an extent
// of 200 by 100 gets x 300 centred or 600 right, and y 250 in the middle or 500 at the top.
void GUIWindow::UpdateAlignment(const Vec3& extent) {
  alignment_offset = Vec3();
  if (!parent) return;
  Vec3 area;
  GetAlignmentSize(area);
  if (alignment == 0) return;
  switch (alignment & 0x0F) {
    case kAlignCentre: alignment_offset.x = (area.x - extent.x) * 0.5f; break;
    case kAlignRight: alignment_offset.x = area.x - extent.x; break;
    default: break;
  }
  switch (alignment & 0xF0) {
    case kAlignTop: alignment_offset.y = area.y - extent.y; break;
    case kAlignMiddle: alignment_offset.y = (area.y - extent.y) * 0.5f; break;
    default: break;
  }
}

void GUIWindow::SetWorldMatrix(const Matrix4& m) {
  world_matrix = m;
  local_matrix = m;
  if (parent) {
    // Takes the parent's world matrix back out, so that local times parent gives m again; the
    // parent's matrix must be up to date and invertible.
    Matrix4 inverse = parent->world_matrix;
    inverse.Invert();
    m.Multiply(&local_matrix, inverse);
  }
}

void GUIWindow::SetLocalMatrix(const Matrix4& m) { local_matrix = m; }

void GUIWindow::SetAlphaKeys(const std::string& text) {
  size_t comma = text.find(',');
  // "30,50" adds the value 0.5 at time 30. Without a comma the whole text is the time and the
  // value is 0.
  float time = ParseFloat(text.substr(0, comma));
  float value = comma == std::string::npos ? 0.0f : ParseFloat(text.substr(comma + 1)) * 0.01f;
  if (!alpha_track) alpha_track = new KeyframeTrack(this);
  alpha_track->AddKey(time, value);
}

void GUIWindow::UpdateWorldMatrix() {
  Matrix4 m = local_matrix;
  if (parent) local_matrix.Multiply(&m, parent->world_matrix);
  // The offset is multiplied in first, so it runs along the window's own axes. Children follow
  // once world_matrix is final; hidden ones keep their old matrices until they are visible in a
  // later pass.
  Matrix4 offset;
  offset.Translation(alignment_offset);
  offset.Multiply(&world_matrix, m);
  if (ModelInstance* model = visual.GetModel()) ModelBox(*model).SetTransform(world_matrix);
  for (GUIWindow* child : children)
    if (child->visible) child->UpdateWorldMatrix();
}

void GUIWindow::SetProperty(const char* property, const std::string& value) { properties[property].Set(value); }

std::string* GUIWindow::GetProperty(const char* property) {
  PropertyEntry& entry = properties[property];
  entry.Get();
  return &entry.text;
}

void GUIWindow::SetEventHandler(const std::string& event, const DelegateHolder<GUIWindow*>& handler) {
  auto found = events.find(event);
  if (found != events.end()) found->second.Assign(handler);
}

// True also when nothing is bound: the answer says that the window still exists, not that the
// event was handled.
bool GUIWindow::FireEvent(const std::string& event) {
  auto found = events.find(event);
  if (found == events.end() || found->second.IsEmpty()) return true;
  // A copy keeps the delegate alive while it runs, even when it deletes this window.
  DelegateHolder<GUIWindow*> handler = found->second;
  LifeGuard guard(this);
  handler.Invoke(this);
  return !guard.Destroyed();
}

void GUIWindow::ResetAnimations() {
  visual.ResetAnimations();
  for (GUIWindow* child : children) child->ResetAnimations();
}

void GUIWindow::StopAnimation(const std::string& animation) {
  if (visual.IsPlaying(animation)) visual.ResetAnimations();
  for (GUIWindow* child : children) child->StopAnimation(animation);
}

void GUIWindow::SetAnimationLoop(const std::string& animation, bool loop) {
  visual.SetAnimationLoop(animation, loop);
  for (GUIWindow* child : children) child->SetAnimationLoop(animation, loop);
}

// The window's own visible flag is not tested here, only its children's; in IsPlayingAnimation a
// hidden window answers false for its whole subtree.
bool GUIWindow::IsAnimating() {
  if (visual.IsAnimating()) return true;
  for (GUIWindow* child : children)
    if (child->visible && child->IsAnimating()) return true;
  return false;
}

bool GUIWindow::IsPlayingAnimation(const std::string& animation) {
  if (!visible) return false;
  if (visual.IsPlaying(animation)) return true;
  for (GUIWindow* child : children)
    if (child->IsPlayingAnimation(animation)) return true;
  return false;
}
