// A bitmap font as the widgets use it: glyph lookups and widths, and glyph quads written
// into a widget's text mesh. The font list holds the fonts by the small ids that widgets
// name in their "font_id" property.
#pragma once

#include <string>
#include <vector>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/core/smart_pointers.h"
#include "engine/gui/gui_font_file.h"

class ModelInstance;
struct Vertex;

// The text mesh every text widget owns: room for 1024 glyph quads.
constexpr int kTextMeshVertices = 4096;
constexpr int kTextMeshIndices = 6144;
constexpr int kTextMeshQuads = kTextMeshVertices / 4;
// Texts drawn in one go hold fewer characters than the mesh has quads.
constexpr size_t kMaxRenderedText = 1023;

// The mesh "font_model" with its indices written for every quad and nothing to draw yet,
// in a new instance the caller owns (the instance owns the mesh).
ModelInstance* CreateTextModel();

class GUIFont {
 public:
  // Copies the "font" resource's table and metrics; an empty handle gives no glyphs and the
  // factors 1, 1, 1.
  explicit GUIFont(const ResourceHandle& font);
  virtual ~GUIFont();
  GUIFont(const GUIFont&) = delete;
  GUIFont& operator=(const GUIFont&) = delete;

  bool HasCharacter(char16_t ch) const;
  // The advance of the whole text at that glyph height; a negative height means size.
  float GetTextWidth(const std::u16string& text, float height) const;
  // (width at size, size, 1).
  Vec3 GetTextSize(const std::u16string& text) const;
  // One glyph quad of four vertices (positions and texture coordinates only) at position.
  // False, writing nothing, for white space and for a character without a glyph (logged).
  bool AddCharacter(Vertex* quad, const Vec2& position, char16_t ch) const;
  // Writes the glyphs of text after those already in the text mesh, from pen, and moves
  // pen to the end of the text. A space advances without a quad. Quads stop at the mesh's
  // capacity: then the result is false, logged once (when log_overflow is set).
  bool AppendText(Vec2& pen, ModelInstance* text_model, const std::u16string& text, bool log_overflow = true) const;
  // Colour and font material on the text model, and an empty mesh. Without a material (a
  // font made from an empty handle) the model keeps its own.
  void PrepareText(ModelInstance* text_model, const Color& colour) const;
  // The whole text from (0, 0) after PrepareText. A text longer than kMaxRenderedText is
  // logged and cut.
  void RenderText(ModelInstance* text_model, const Color& colour, const std::u16string& text) const;
  // A lower-case letter missing from the table borrows its upper-case letter's glyph.
  void AddLowerCaseAliases();

  ResourceHandle font;
  GUIGlyphTable glyphs;
  float size = 1.0f;
  float space = 1.0f;
  float shift = 1.0f;
};

// The font of that id in the live GUI system's font list; null without one.
GUIFont* FindGUIFont(int id);

class GUIFontList {
 public:
  GUIFontList();
  virtual ~GUIFontList();
  GUIFontList(const GUIFontList&) = delete;
  GUIFontList& operator=(const GUIFontList&) = delete;

  // Grows the list to id + 1 when needed; the list owns font and releases the one it
  // replaces.
  void SetFont(unsigned id, GUIFont* font);
  // Null for an empty slot and an id outside the list.
  GUIFont* GetFont(int id) const;
  size_t Size() const { return m_fonts.size(); }

 private:
  std::vector<SmartPtr<GUIFont>> m_fonts;
};
