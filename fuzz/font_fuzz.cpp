// The "font" kind, each input read both ways the game meets it: as the stored form a pack
// keeps (three strings, three floats, a flag) and as the "resource" element of a resource
// list (when the bytes parse as XML). The font loads (its material is built and its glyph
// table copied from the "font_file" it names), a text widget's font is made from it and
// writes texts, and the stored form written back reads as the same fields. A glyph table
// "fonts\fuzz_glyphs" and its sheet "fonts\fuzz_sheet" exist for the fonts that name them.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "fuzz/gui_fuzz.h"
#include "tools/formats/font.h"

namespace {
constexpr const char* kGlyphs = "fonts\\fuzz_glyphs";
cGUIFontDataResource* g_glyphs = nullptr;

// Loaded through a handle as a widget's font list takes it, then used.
void UseFontResource(cGUIFontResource& font) {
  font.Register();
  {
    FontHandle handle(font.Name());
    fuzz::Touch(font.fnt);
    fuzz::Touch(font.diffuse);
    fuzz::Touch(font.opacity);
    if (!font.material) std::abort();  // every loaded font has its material
    fuzz::TouchShader(*font.material.Get());
    if (font.fnt == kGlyphs && !fuzz::SameGlyphs(font.glyphs, g_glyphs->glyphs)) std::abort();
    fuzz::UseFont(handle);
  }
  if (font.material) std::abort();  // the last reference releases it

  const std::string stored = fuzz::Stored(font);
  cGUIFontResource again("fonts\\fuzz_again", fuzz::SourceOf(stored));
  again.AddRef();
  if (!fuzz::SameFontFields(font, again)) std::abort();
  again.Release();
  font.Unregister();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  RegisterGUIFontResourceTypes();
  std::u16string codes;
  for (char16_t c = 32; c < 127; ++c) codes += c;
  const formats::GlyphSheet sheet = formats::FixedWidthFont(codes, 8, 16);
  const std::string table = sheet.FontFile();
  const std::string picture = sheet.Tga();
  g_glyphs = new cGUIFontDataResource(kGlyphs, fuzz::SourceOf(table));
  g_glyphs->Register();
  g_glyphs->AddRef();  // loaded for the whole run, as fonts of the game keep theirs
  auto* texture = new cTextureResource("fonts\\fuzz_sheet", fuzz::SourceOf(picture));
  texture->Register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    cGUIFontResource stored("fonts\\fuzz", fuzz::SourceOf(data, size));
    UseFontResource(stored);
  }
  std::unique_ptr<XmlNode> element(ParseXml(data, size));
  if (element) {
    cGUIFontResource listed("fonts\\fuzz_listed", ResourceSource());
    listed.ReadXml(element.get());
    UseFontResource(listed);
  }
  return 0;
}
