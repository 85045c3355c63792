// The fixed-width test font of the GUI tests: a glyph sheet from the format writer, its
// "font_file" and "font" resources registered as a resource list or pack would leave
// them, and helpers to own resources made in a test.
#pragma once

#include <string>
#include <vector>

#include "engine/core/resource.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_font_file.h"
#include "engine/gui/gui_font_resource.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/model_instance.h"
#include "tests/engine_gui/gui_test_util.h"
#include "tests/support/gui_fixture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/font.h"
#include "tools/formats/mesh_builder.h"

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
// The GUI over a device, the test font as font 0 and frame models built in code.
class WidgetTest : public test_support::GUITest {
 protected:
  void SetUp() override {
    GUITest::SetUp();
    if (HasFatalFailure()) return;
    StartGUI();
    AddTestFont(owned);
    gui->font_list->SetFont(0, new GUIFont(FontHandle("fonts\\test")));
  }
  void TearDown() override {
    // The fonts and models refer to resources and instances this test owns.
    for (ModelInstance* m : m_models) GUISystem::UnregisterModel(m);
    if (gui) {
      for (size_t id = 0; id < gui->font_list->Size(); ++id)
        gui->font_list->SetFont(static_cast<unsigned>(id), nullptr);
      gui->text_manager->SetResource(ResourceHandle());
    }
    for (ModelInstance* m : m_models) delete m;
    m_models.clear();
    GUITest::TearDown();
  }

  // A flat rectangle from (x0, y0) to (x1, y1), its mesh box set, registered under name.
  ModelInstance* AddFrameModel(const std::string& name, float x0, float y0, float x1, float y1) {
    Mesh* mesh = formats::BuildQuad(name, x0, y0, x1, y1);
    mesh->bounds.Set(Vec3(x0, y0, 0), Vec3(x1, y1, 0));
    auto* model = new ModelInstance(ResourceRef<Mesh>(mesh), 0);
    model->bounds.Set(Vec3(x0, y0, 0), Vec3(x1, y1, 0));
    gui->RegisterModel(name, model);
    m_models.push_back(model);
    return model;
  }

  GUIWindow* User() { return GUIWindowManager::Instance()->GetWindow("user"); }

  OwnedResources owned;

 private:
  std::vector<ModelInstance*> m_models;
};

// The x of each glyph quad's pen position (its second vertex) in a text mesh, and its y.
struct WrittenQuad {
  float x, y;
};
inline std::vector<WrittenQuad> WrittenQuads(ModelInstance* text_model) {
  std::vector<WrittenQuad> quads;
  Mesh* mesh = text_model->mesh.Get();
  const int count = mesh->index_count / 6;
  if (count == 0) return quads;
  Vertex* v = text_model->vertex_buffer->Lock(0, 4 * count);
  for (int q = 0; q < count; ++q) quads.push_back({v[4 * q + 1].position.x, v[4 * q + 1].position.y});
  text_model->vertex_buffer->buffer->Unlock();
  return quads;
}
}  // namespace font_test
