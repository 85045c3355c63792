// A bitmap font as the widgets use it: glyph lookups and widths, and glyph quads written
// into a widget's text mesh. The font list holds the fonts by the small ids that widgets
// name in their "font_id" property.
#pragma once

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/gui_font_file.h"

struct Vertex;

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
  // A lower-case letter missing from the table borrows its upper-case letter's glyph.
  void AddLowerCaseAliases();

  ResourceHandle font;
  GUIGlyphTable glyphs;
  float size = 1.0f;
  float space = 1.0f;
  float shift = 1.0f;
};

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
