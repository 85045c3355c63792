// The "font" resource: names a glyph table ("font_file") and the glyph image, and carries
// the metrics. It keeps a copy of the table and, while loaded, the material glyphs are
// drawn with.
#pragma once

#include <string>

#include "engine/core/resource.h"
#include "engine/gui/gui_font_file.h"
#include "engine/render/resource_ref.h"
#include "engine/render/shader.h"

class cGUIFontResource : public cResourceOfKind<kFontKind> {
 public:
  using cResourceOfKind::cResourceOfKind;
  static cResource* Create(const std::string& name, const ResourceSource& source);

  // With a source, the stored form replaces the fields; then the material is built and the
  // glyph table copied from the "font_file" resource named by fnt. Always true.
  bool Load() override;
  // Releases the material; the table and the fields stay.
  bool Unload() override;
  void Save(cStream& out) override;
  void ReadXml(XmlNode* element) override;

  // The stored form: three strings, three floats, one byte. False, with a log line, when
  // the data ends early or a length runs past it; the fields read whole are kept.
  bool ReadFields(cStream& in);

  GUIGlyphTable glyphs;
  // The glyph image, clamped, alpha-blended with its own alpha ("32bit" is an opacity name
  // that switches blending on without naming a texture).
  ResourceRef<Shader> material;
  std::string fnt;
  std::string diffuse;
  std::string opacity;  // kept and saved, not used for drawing
  float size = 1.0f;
  float space = 1.0f;
  float shift = 1.0f;
  bool upper_case = false;
};

// The kinds "font" and "font_file", and the extension "fnt".
void RegisterGUIFontResourceTypes();
