// A glyph table ("QVFNT", the "font_file" kind) from a pack, as a font takes it: a "font"
// naming the table loads it and copies it, and a text widget's font made from that writes
// texts with the table's glyphs. A table reads the same every time, and a second load adds
// nothing to it.
#include <cstdlib>

#include "engine/core/memory_stream.h"
#include "engine/core/resource_handle.h"
#include "fuzz/gui_fuzz.h"

namespace {
constexpr const char* kGlyphs = "fonts\\fuzz_glyphs";
constexpr uint32_t kHeaderAndCount = 17;
constexpr uint32_t kRecordSize = 22;
cGUIFontResource* g_font = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  RegisterGUIFontResourceTypes();
  // A font described in a resource list, naming the table.
  g_font = new cGUIFontResource("fonts\\fuzz", ResourceSource());
  g_font->fnt = kGlyphs;
  g_font->diffuse = "fonts\\fuzz_sheet";
  g_font->size = 24.0f;
  g_font->space = 0.4f;
  g_font->upper_case = true;
  g_font->Register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cGUIFontDataResource glyphs(kGlyphs, fuzz::SourceOf(data, size));
  glyphs.Register();
  {
    FontHandle font("fonts\\fuzz");
    // The font took the table's copy while the table was loaded for it.
    if (!fuzz::SameGlyphs(g_font->glyphs, glyphs.glyphs)) std::abort();
    if (size < kHeaderAndCount ? !glyphs.glyphs.empty() : glyphs.glyphs.size() > (size - kHeaderAndCount) / kRecordSize)
      std::abort();
    fuzz::UseFont(font);
  }
  // The same bytes read again give the same table, and loading again adds nothing.
  GUIGlyphTable direct;
  cMemoryStream bytes;
  if (size) bytes.Write(data, static_cast<uint32_t>(size));
  bytes.Seek(0, kSeekBegin);
  ReadGlyphTable("fuzz\\direct", bytes, direct);
  if (!fuzz::SameGlyphs(direct, glyphs.glyphs)) std::abort();
  glyphs.AddRef();
  if (!fuzz::SameGlyphs(direct, glyphs.glyphs)) std::abort();
  glyphs.Release();
  glyphs.Unregister();
  g_font->glyphs.clear();  // the next table is copied whole
  return 0;
}
