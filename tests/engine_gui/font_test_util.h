// The fixed-width test font of the GUI tests: a glyph sheet from the format writer, its
// "font_file" and "font" resources registered as a resource list or pack would leave
// them, and helpers to own resources made in a test.
#pragma once

#include <string>
#include <vector>

#include "engine/core/resource.h"
#include "engine/gui/gui_font_file.h"
#include "engine/gui/gui_font_resource.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/font.h"

namespace font_test {
inline ResourceSource SourceOf(const std::string& bytes) {
  ResourceSource source;
  source.stream.Reset(new test_support::BytesStream(bytes));
  return source;
}

// Registers the resources it is given and unregisters and deletes them at the end.
class OwnedResources {
 public:
  OwnedResources() = default;
  OwnedResources(const OwnedResources&) = delete;
  OwnedResources& operator=(const OwnedResources&) = delete;
  ~OwnedResources() {
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
      (*it)->Unregister();
      delete *it;
    }
  }
  template <class R>
  R* Add(R* resource) {
    resource->Register();
    m_owned.push_back(resource);
    return resource;
  }

 private:
  std::vector<cResource*> m_owned;
};

// Printable ASCII with a space glyph, every cell 8 x 16 pixels: the glyphs are 0.5 wide
// per unit of height.
inline const std::u16string& TestFontCodes() {
  static const std::u16string codes = [] {
    std::u16string c;
    for (char16_t ch = 32; ch < 127; ++ch) c += ch;
    return c;
  }();
  return codes;
}

inline formats::GlyphSheet TestSheet() { return formats::FixedWidthFont(TestFontCodes(), 8, 16); }

// "fonts\test_glyphs" and "fonts\test" (size 20: every glyph advances 10 units).
inline cGUIFontResource* AddTestFont(OwnedResources& owned, float size = 20.0f, float space = 0.5f,
                                     float shift = 1.0f) {
  owned.Add(new cGUIFontDataResource("fonts\\test_glyphs", SourceOf(TestSheet().FontFile())));
  formats::FontResourceData data;
  data.fnt = "fonts\\test_glyphs";
  data.diffuse = "fonts\\test_tex";
  data.size = size;
  data.space = space;
  data.shift = shift;
  return owned.Add(new cGUIFontResource("fonts\\test", SourceOf(formats::EncodeFontResource(data))));
}
}  // namespace font_test
