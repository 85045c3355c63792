// Pictures of text drawn under Mesa (headless) compared with golden pictures kept in
// tests/engine_gui/golden/ as text_widget_*.tga; BRINDLEMARCH_UPDATE_GOLDEN=1 writes them
// anew.
// The GUI space is the 128 x 96 target, so a unit is a pixel and the test font at size 16
// draws its 8 x 16 texel cells one to one.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/xml.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_text.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/graphics_resources.h"
#include "platform/testing/render.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/graphics_scene.h"

namespace {
// Channels may differ this much between rasterizer builds.
constexpr int kTolerance = 12;
constexpr int kWidth = 128;
constexpr int kHeight = 96;

class TextGoldenTest : public test_support::GUITest {
 protected:
  void SetUp() override {
    GUITest::SetUp();
    if (HasFatalFailure()) return;
    StartGUI(kWidth, kHeight);
    gui->SetCameraSize(kWidth, kHeight);
    owned.Add(new cTextureResource("fonts\\test_tex", font_test::SourceOf(font_test::TestSheet().Tga())));
    font_test::AddTestFont(owned, 16.0f);
    gui->font_list->SetFont(0, new GUIFont(FontHandle("fonts\\test")));
  }
  void TearDown() override {
    delete m_layout;
    for (ModelInstance* m : m_models) GUISystem::UnregisterModel(m);
    for (ModelInstance* m : m_models) delete m;
    if (gui) gui->font_list->SetFont(0, nullptr);
    GUITest::TearDown();
  }

  void AddBox(const std::string& name, float x0, float y0, float x1, float y1) {
    Mesh* mesh = formats::BuildQuad(name, x0, y0, x1, y1);
    mesh->bounds.Set(Vec3(x0, y0, 0), Vec3(x1, y1, 0));
    auto* model = new ModelInstance(ResourceRef<Mesh>(mesh), 0);
    model->bounds.Set(Vec3(x0, y0, 0), Vec3(x1, y1, 0));
    gui->RegisterModel(name, model);
    m_models.push_back(model);
  }

  // The layout's windows below "user", from a form's tree.
  void Build(cGUIFormResource& form) {
    m_layout = new GUIWindow("layout", GUIWindowManager::Instance()->GetWindow("user"));
    form.CreateWindows(m_layout);
  }

  platform_testing::Picture Frame() {
    m_layout->Update();
    cRenderManager* manager = cRenderManager::Instance();
    manager->GetCameraManager()->Update();
    auto* system = static_cast<RenderSystem_D3D7*>(manager->GetRenderSystem());
    system->BeginFrame();
    gui->Render();
    system->EndScene();
    return platform_testing::ReadSurface(system->BackBuffer());
  }

  static ::testing::AssertionResult MatchesGolden(const platform_testing::Picture& p, const std::string& name) {
    // The shared comparison keeps the graphics goldens; these live with the GUI tests.
    return test_support::MatchesGolden(p, "../../engine_gui/golden/text_widget_" + name, kTolerance);
  }

  font_test::OwnedResources owned;

 private:
  std::vector<ModelInstance*> m_models;
  GUIWindow* m_layout = nullptr;
};

TEST_F(TextGoldenTest, TwoLinkedLabelsAndAJustifiedBlock) {
  AddBox("gui\\golden\\line1", 4, 76, 124, 92);
  AddBox("gui\\golden\\line2", 4, 58, 124, 74);
  AddBox("gui\\golden\\block", 4, 4, 124, 54);
  FormNode node;
  auto window = [](const std::string& type, const std::string& name,
                   std::multimap<std::string, std::string> properties) {
    FormNode n;
    n.type = type;
    n.name = name;
    n.properties = std::move(properties);
    return n;
  };
  cGUIFormResource form("gui\\golden", ResourceSource());
  form.root.children = {
      window("static", "title1",
             {{"model", "gui\\golden\\line1"}, {"link", "true"}, {"text", "Linked labels flow on"}}),
      window("static", "title2", {{"model", "gui\\golden\\line2"}, {"link", "true"}, {"color", "1 0.8 0.2 1"}}),
      window("text", "block",
             {{"model", "gui\\golden\\block"},
              {"border_fix", "true"},
              {"color", "0.4 1 0.6 1"},
              {"text", "ab cd efg hi jk lmno p qr st"}}),
  };
  Build(form);
  auto* title1 = dynamic_cast<GUIStatic*>(
      GUIWindowManager::Instance()->GetWindow("user")->children.back()->children[0]);
  ASSERT_NE(title1, nullptr);
  EXPECT_EQ(title1->text, u"Linked labels ");
  EXPECT_TRUE(MatchesGolden(Frame(), "linked_and_justified"));
}
}  // namespace
