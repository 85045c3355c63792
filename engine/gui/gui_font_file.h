// Glyph tables: where each UTF-16 character's glyph lies in a font's texture and how wide
// it is, read from "QVFNT" files (the "font_file" resource kind, extension "fnt").
#pragma once

#include <map>
#include <string>

#include "engine/core/resource.h"

struct GUIGlyph {
  float u = 0, v = 0;    // texture coordinates of the glyph's origin corner
  float du = 0, dv = 0;  // extent in texture coordinates (either sign)
  float aspect = 0;      // width / height
};

using GUIGlyphTable = std::map<char16_t, GUIGlyph>;

constexpr int kFontFileVersion = 201;

// Adds the records of a QVFNT file to table (a code already there keeps its glyph, and so
// does the first of two records of one code). A file whose magic, size, version or glyph
// count is wrong is logged under name and adds nothing; the result is then false.
bool ReadGlyphTable(const std::string& name, cStream& in, GUIGlyphTable& table);

class cGUIFontDataResource : public cResourceOfKind<kFontFileKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  static cResource* Create(const std::string& name, const ResourceSource& source);

  // The whole source, read once; the table is not emptied, so a second load only adds
  // codes that are new.
  bool Load() override;
  // The table stays.
  bool Unload() override { return true; }

  GUIGlyphTable glyphs;
};
