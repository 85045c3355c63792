// The GUI's label: one line of text in a font of the font list, drawn into the widget's
// own text mesh and aligned in a box (a registered model's, or the GUI space). Linked
// statics form a chain that text flows through word by word.
#pragma once

#include <string>

#include "engine/gui/gui_text_properties.h"
#include "engine/gui/gui_window.h"

class GUIFont;
class ModelInstance;

class GUIStatic : public GUIWindow {
 public:
  GUIStatic(const std::string& name, GUIWindow* parent);
  ~GUIStatic() override;

  // The model's mesh box (scaling off) or its world box (scaling on); the GUI space
  // without a model.
  void GetAlignmentSize(Vec3& out) override;
  const char* GetTypeName() override { return "static"; }
  bool Update() override;
  // Nothing, children included, while the text is empty.
  bool Render() override;
  bool PlayAnimation(const std::string& animation) override;
  // Runs again a flow that waited for the chain to be complete (a sibling linked after the
  // text was set) or for a font; an update does it too.
  void OnLayoutLoaded() override;

  // A linked static keeps what fits its width and passes the rest to the next linked
  // sibling; statics that an earlier, longer text reached are cleared.
  void SetText(const std::u16string& s);
  // Measures the model's half extents at the start and the end of the clip (the reference
  // that scaling divides by), then starts the clip.
  void SetAnimation(const std::string& animation);

  std::u16string text;
  int font_id = 0;
  bool dirty = false;
  bool link = false;
  bool scaling = false;
  ModelInstance* text_model = nullptr;  // owned, the visual's main model
  ModelInstance* model = nullptr;       // borrowed from the GUI system's registry
  Vec3 text_size;
  Vec3 base_half_extents;

 private:
  void Flow(const std::u16string& s);
  void RunPendingFlow();
  GUIWindow* NextLinkedSibling() const;
  void MarkPreviousLinkPending();
  GUIFont* Font() const;

  // Property bindings.
  void SetModelName(const std::string& name);
  void SetAnimationProperty(const std::string& name);
  void SetScaling(const bool& on);
  void SetLink(const bool& on);
  void ReadLink(const bool& out);

  GUITextProperties<GUIStatic> m_text_properties{this};
  std::u16string m_given;       // the whole text last given, before the flow cut it
  bool m_flow_pending = false;  // the flow must run again (chain changed, font missing)
  bool m_passed_on = false;     // the last flow gave text to the next linked sibling
};
