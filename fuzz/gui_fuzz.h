// The GUI's kinds as the GUI uses them: a form's stored tree is checked and compared node
// for node, the windows made from it are read back through their properties' getters and
// a tree runs a few frames (input, update, world matrices, drawing, which does nothing
// without a device); a font measures and writes texts into a text mesh as the text
// widgets do; a text table answers every id it holds.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/text.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_font_resource.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window.h"
#include "engine/render/model_instance.h"
#include "fuzz/render_fuzz.h"

namespace fuzz {

// Depth below the root (the root's children are at 1); iterative, whatever the depth.
inline int FormDepth(const FormNode& root) {
  int deepest = 0;
  std::vector<std::pair<const FormNode*, int>> work{{&root, 0}};
  while (!work.empty()) {
    auto [n, depth] = work.back();
    work.pop_back();
    if (depth > deepest) deepest = depth;
    for (const FormNode& c : n->children) work.push_back({&c, depth + 1});
  }
  return deepest;
}

inline void TouchFormTree(const FormNode& root) {
  std::vector<const FormNode*> work{&root};
  while (!work.empty()) {
    const FormNode* n = work.back();
    work.pop_back();
    Touch(n->name);
    Touch(n->type);
    for (const auto& [key, value] : n->properties) {
      Touch(key);
      Touch(value);
    }
    for (const FormNode& c : n->children) work.push_back(&c);
  }
}

inline bool SameFormTree(const FormNode& a, const FormNode& b) {
  std::vector<std::pair<const FormNode*, const FormNode*>> work{{&a, &b}};
  while (!work.empty()) {
    auto [x, y] = work.back();
    work.pop_back();
    if (x->name != y->name || x->type != y->type || x->properties != y->properties ||
        x->children.size() != y->children.size())
      return false;
    for (size_t i = 0; i < x->children.size(); ++i) work.push_back({&x->children[i], &y->children[i]});
  }
  return true;
}

// Every window below and including root: its name and each property read back.
inline size_t TouchWindows(GUIWindow& root) {
  size_t count = 0;
  std::vector<GUIWindow*> work{&root};
  while (!work.empty()) {
    GUIWindow* w = work.back();
    work.pop_back();
    ++count;
    Touch(w->name);
    std::vector<std::string> keys;
    for (const auto& entry : w->properties) keys.push_back(entry.first);
    for (const std::string& key : keys) Touch(*w->GetProperty(key.c_str()));
    Touch(&w->size, sizeof w->size);
    Touch(&w->world_matrix, sizeof w->world_matrix);
    for (GUIWindow* c : w->children) {
      if (c->parent != w) std::abort();
      work.push_back(c);
    }
  }
  return count;
}

inline void RunWindows(GUIWindow& root, int frames) {
  for (int i = 0; i < frames; ++i) {
    root.HandleInput();
    root.Update();
    root.UpdateWorldMatrix();
    root.Render();
  }
}

inline void TouchGlyphs(const GUIGlyphTable& glyphs) {
  for (const auto& [code, glyph] : glyphs) {
    Touch(&code, sizeof code);
    Touch(&glyph, sizeof glyph);
  }
}

inline bool SameGlyphs(const GUIGlyphTable& a, const GUIGlyphTable& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
    if (x->first != y->first || !SameBits(&x->second, &y->second, sizeof(GUIGlyph))) return false;
  return true;
}

// The fields of two "font" resources, floats bit for bit.
inline bool SameFontFields(const cGUIFontResource& a, const cGUIFontResource& b) {
  return a.fnt == b.fnt && a.diffuse == b.diffuse && a.opacity == b.opacity && a.upper_case == b.upper_case &&
         SameBits(&a.size, &b.size, 4) && SameBits(&a.space, &b.space, 4) && SameBits(&a.shift, &b.shift, 4);
}

// A text of the table's first codes, with spaces, a line break and codes it may lack.
inline std::u16string SampleText(const GUIGlyphTable& glyphs) {
  std::u16string text = u"Ag \n";
  for (const auto& entry : glyphs) {
    if (text.size() > 48) break;
    text += entry.first;
  }
  return text + u" \u00e9\u4e2d!";
}

// The font of the handle as a text widget uses it: measured, written into a text mesh
// (which is then read), overflowed by a text longer than the mesh, and with lower-case
// aliases added.
inline void UseFont(const ResourceHandle& handle) {
  GUIFont font(handle);
  TouchGlyphs(font.glyphs);
  for (const float* f : {&font.size, &font.space, &font.shift}) Touch(f, 4);
  const std::u16string sample = SampleText(font.glyphs);
  volatile float width = font.GetTextWidth(sample, -1.0f) + font.GetTextSize(sample).x;
  (void)width;
  std::unique_ptr<ModelInstance> text(CreateTextModel());
  font.RenderText(text.get(), Color(1, 1, 1, 1), sample);
  if (text->mesh.Get()->index_count > 6 * static_cast<int>(sample.size())) std::abort();
  TouchBuffers(text->vertex_buffer.Get(), nullptr);
  std::u16string long_text;
  while (long_text.size() <= kMaxRenderedText) long_text += sample;
  font.RenderText(text.get(), Color(1, 0.5f, 0, 1), long_text);
  Vec2 pen{0, 0};
  font.PrepareText(text.get(), Color(0, 0, 0, 1));
  font.AppendText(pen, text.get(), long_text, false);
  if (text->mesh.Get()->index_count > kTextMeshIndices) std::abort();
  font.AddLowerCaseAliases();
  TouchGlyphs(font.glyphs);
}

inline void TouchTexts(const GUITextMap& texts) {
  for (const auto& [id, text] : texts) {
    Touch(id);
    Touch(text.data(), text.size() * sizeof(char16_t));
  }
}

inline bool IsLowerCase(const std::string& s) { return ToLowerCopy(s) == s; }

// Every text the table holds, looked up through the manager as the widgets do; ids that
// are not lower case (foreign stored tables) cannot be asked for.
inline void AskEveryText(const ResourceHandle& handle) {
  auto* table = dynamic_cast<cGUITextResource*>(handle.Get());
  if (!table) std::abort();
  GUITextManager manager;
  manager.SetResource(handle);
  if (manager.GetResource() != table) std::abort();
  TouchTexts(table->all_texts);
  for (const auto& [id, text] : table->all_texts)
    if (IsLowerCase(id) && manager.GetText(id) != text) std::abort();
  for (const auto& [section, texts] : table->sections) {
    Touch(section);
    TouchTexts(texts);
    for (const auto& [id, text] : texts)
      if (IsLowerCase(id) && manager.GetSectionText(section, id) != text) std::abort();
  }
  manager.SetResource(ResourceHandle());
}

}  // namespace fuzz
