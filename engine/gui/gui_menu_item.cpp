/*
 * Draws one menu line as a text model and turns clicks on it into a selection and an "on_click".
 * The text and font setters store the value and set dirty; SetTransform later builds the text
 * geometry, once its font can be found, and places it. HandleInput picks the font from hover and
 * selection, tracks the press and calls SetMenuSelect, which deselects the siblings through their
 * "menu_select" property. Render draws the selection model for a selected item only, then the
 * text.
 */
#include "engine/gui/gui_menu_item.h"

#include "engine/core/text.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_sound.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/keyframe_track.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_system.h"

GUIMenuItem::GUIMenuItem(const std::string& name_, GUIWindow* parent_)
    : GUIWindow(name_, parent_),
      selection(properties),
      select_sound(GUI_SOUND_BUTTON_SELECT),
      click_sound(GUI_SOUND_BUTTON_CLICK) {
  events["on_click"];
  text_model = CreateTextModel();
  visual.SetModel(text_model);
  using gui_property::Bind;
  Bind<std::string>(properties, "text", this, &GUIMenuItem::WriteText);
  Bind<std::string>(properties, "text_id", this, &GUIMenuItem::WriteTextId);
  Bind<int>(properties, "font_id", this, &GUIMenuItem::WriteFontId);
  Bind<int>(properties, "select_font_id", this, &GUIMenuItem::WriteSelectFontId);
  Bind<bool>(properties, "menu_select", this, &GUIMenuItem::SetMenuSelect);
  // The main model is the text itself, so "model" on a menu item names the selection model.
  Bind<std::string>(properties, "model", this, &GUIMenuItem::SetSelectionModel);
  AddBoolPropertyModifier(properties, "never_select", &never_select);
}

GUIMenuItem::~GUIMenuItem() {
  delete text_model;
  text_model = nullptr;
}

const char* GUIMenuItem::GetTypeName() { return "menuitem"; }

void GUIMenuItem::WriteText(const std::string& utf8) {
  std::u16string s;
  Utf8ToWide(utf8, s);
  // Writing the same text again causes no redraw. While text_id is set, the next redraw replaces
  // this text with the one looked up.
  if (s == text) return;
  text = s;
  dirty = true;
}

void GUIMenuItem::WriteTextId(const std::string& id) {
  if (id == text_id) return;
  text_id = id;
  dirty = true;
}

void GUIMenuItem::WriteFontId(const int& id) {
  if (id == font_id) return;
  font_id = id;
  dirty = true;
  // Hover is not considered here: a selected item takes select_font_id, another takes font_id,
  // until HandleInput next chooses.
  current_font = selected ? select_font_id : font_id;
}

void GUIMenuItem::WriteSelectFontId(const int& id) {
  if (id == select_font_id) return;
  select_font_id = id;
  dirty = true;
  current_font = selected ? select_font_id : font_id;
}

// A font switch adds to a pending redraw; it never cancels one.
void GUIMenuItem::SetCurrentFont(int id) {
  if (id != current_font) dirty = true;
  current_font = id;
}

void GUIMenuItem::SetMenuSelect(const bool& value) {
  if (value == selected) return;
  selected = value && !never_select;
  current_font = value ? select_font_id : font_id;
  dirty = true;
  if (!value || !parent) return;
  // A sibling item's own SetMenuSelect(false) returns before this loop, so the deselection does
  // not bounce back.
  for (GUIWindow* sibling : parent->children)
    if (sibling != this) sibling->SetProperty("menu_select", "false");
}

void GUIMenuItem::SetSelectionModel(const std::string& model_name) {
  selection.SetModelByName(model_name);
  // The text starts from the same animation state as the model behind it; Update then advances the
  // text's copy.
  if (ModelInstance* model = selection.GetModel()) text_model->animation = model->animation;
}

void GUIMenuItem::GetAlignmentSize(Vec3& out) {
  if (ModelInstance* model = selection.GetModel()) {
    const BoundingBox& box = model->bounds.world;
    out = box.max - box.min;
  } else {
    // Measured at the last redraw, so a text still waiting for its font reports the earlier size.
    out = text_size;
  }
}

bool GUIMenuItem::Update() {
  text_model->animation.Advance();
  // The selection model places the text and takes the clicks: its box must follow its
  // vertices as a main model's does.
  selection.Update();
  return GUIWindow::Update();
}

bool GUIMenuItem::HandleInput() {
  // The base handling can end with this item destroyed; the guard is a local and can still be
  // asked then.
  LifeGuard guard(this);
  if (GUIWindow::HandleInput()) return true;
  if (guard.Destroyed()) return false;
  if (!m_input_frames.Continuous()) pressed = false;
  const bool hit = gui_widget::PointInWindowRect(this, gui_widget::CursorPosition());
  const gui_widget::LeftButton left = gui_widget::ReadLeftButton();
  if (hit) {
    if (left.WentDown()) {
      GUISoundSet::Instance()->Play(click_sound);
      pressed = true;
    }
    SetCurrentFont(select_font_id);
  } else {
    SetCurrentFont(selected ? select_font_id : font_id);
    // Leaving the item drops the press: coming back and releasing there does not click.
    pressed = false;
  }
  bool result = false;
  if (left.WentUp() && hit && pressed) {
    // The press and the selection are settled before the event, since after a false result no
    // member may be touched.
    pressed = false;
    SetMenuSelect(true);
    if (!FireEvent("on_click")) return true;
    result = true;
  }
  // Plays on the frame the cursor enters, not on each frame it stays.
  if (hit && !hovered) GUISoundSet::Instance()->Play(select_sound);
  hovered = hit;
  return result;
}

void GUIMenuItem::SetTransform() {
  if (dirty) {
    GUIFont* font = FindGUIFont(current_font);
    // Without the font the text waits, still pending, for a frame that has it.
    if (!font) return;
    dirty = false;
    if (!text_id.empty()) text = FindGUIText(text_id);
    if (!text.empty() && visual.GetModel()) {
      text_size = font->GetTextSize(text);
      font->RenderText(text_model, visual.GetColor(), text);
      text_model->UpdateBounds(world_matrix);
    }
  }
  UpdateAlignment(text_size);
  ModelInstance* model = selection.GetModel();
  if (!model) {
    GUIWindow::SetTransform();
    return;
  }
  // Render draws the selection model with the identity matrix, so its box is taken the same way;
  // the text then starts at the box's minimum corner, moved by world_matrix.
  model->bounds.SetTransform(Matrix4::identity);
  Matrix4 at;
  at.Translation(model->bounds.world.min);
  at.Multiply(&text_matrix, world_matrix);
  text_model->bounds.SetTransform(text_matrix);
}

bool GUIMenuItem::Render() {
  if (alpha_track) {
    // Both visuals take the track's colour, so the text and its background fade together.
    const Color colour = alpha_track->colour;
    visual.SetColor(colour);
    selection.SetColor(colour);
  }
  if (selection.GetModel()) {
    RenderSystem* renderer = Renderer();
    if (selected) {
      if (renderer) renderer->SetWorld(&Matrix4::identity);
      selection.Render();
    }
    // Needed for an unselected item too: the text is placed by the selection model even when that
    // is not drawn.
    if (renderer) renderer->SetWorld(&text_matrix);
  }
  if (text.empty()) return true;
  return GUIWindow::Render();
}

bool GUIMenuItem::PlayAnimation(const std::string& animation) { return GUIWindow::PlayAnimation(animation); }
