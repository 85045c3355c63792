// A small window tree drawn through the GUI system under Mesa (headless) and compared
// with golden pictures in tests/engine_gui/golden/; BRINDLEMARCH_UPDATE_GOLDEN=1 writes
// them anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/model_instance.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "gui_test_util.h"
#include "tests/support/graphics_scene.h"
#include "tools/formats/tga.h"

namespace {
// Channels may differ this much between rasterizer builds.
constexpr int kTolerance = 12;
// The comparison looks in the graphics engine's golden folder; ours sits beside it.
const std::string kGolden = "../../engine_gui/golden/";

using formats::Rgba;

// 4 x 4 pixels, top row first: red, green (top), blue, yellow (bottom).
std::vector<Rgba> Quadrants() {
  std::vector<Rgba> px;
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x) {
      if (y < 2) px.push_back(x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255});
      else px.push_back(x < 2 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255});
    }
  return px;
}

// The game's GUI space of 1024 x 768 over a 32 x 24 window: 32 units a pixel.
class GUIGoldenTest : public test_support::GraphicsTest {
 protected:
  GUIGoldenTest() {
    width = 32;
    height = 24;
  }
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    AddTextureFile("quadrants", formats::EncodeTga(4, 4, Quadrants(), {24}));
    AddTextureFile("white", formats::EncodeTga(4, 4, std::vector<Rgba>(16, Rgba{255, 255, 255, 255}), {24}));
    gui = GUISystem::Instance();
    gui->Init();
    gui->SetCameraSize(1024, 768);
    user = GUIWindowManager::Instance()->GetWindow("user");
    user->SetSize(Vec3(1024, 768, 1));
  }

  // A window below parent showing a quad of the texture; blended windows fade with alpha.
  GUIWindow* Quad(const std::string& name, GUIWindow* parent, const std::string& texture, bool blended = false) {
    auto* w = new GUIWindow(name, parent);
    auto* d = new ShaderDescriptor(false, texture, "", false);
    if (blended) {
      d->flags |= 1;
      d->source_blend = 4;       // source alpha
      d->destination_blend = 5;  // inverse source alpha
    }
    w->visual.SetShader(ResourceRef<Shader>(new Shader(d)));
    return w;
  }

  platform_testing::Picture Draw() {
    gui->Update();
    return Frame([&] { gui->Render(); });
  }

  GUISystem* gui = nullptr;
  GUIWindow* user = nullptr;
};

TEST_F(GUIGoldenTest, ATreeOfTexturedQuadsWithColoursAlignmentAndAFade) {
  // The picture, centred: the quadrants texture twice across (pixels 8..23, rows 6..17).
  GUIWindow* panel = Quad("panel", user, "quadrants");
  panel->SetProperty("size", "512 384");
  panel->SetProperty("alignment", "cc");
  panel->SetProperty("uv", "2 1");
  // An orange badge at the panel's top right corner, drawn over it (pixels 20..23, rows 6..8).
  GUIWindow* badge = Quad("badge", panel, "white");
  badge->SetProperty("color", "1 0.5 0 1");
  badge->SetProperty("size", "128 96");
  badge->SetProperty("alignment", "rt");
  // A block at the bottom left, half faded in: its alpha keys run from 0 at frame 0 to 1 at
  // frame 10 and its quad stands at frame 5; the track whitens its own colour, so it shows
  // white at half alpha over the background (pixels 0..7, rows 18..23).
  GUIWindow* fade = Quad("fade", user, "white", true);
  fade->SetProperty("color", "0 1 0 1");
  fade->SetProperty("size", "256 192");
  fade->SetProperty("alignment", "lb");
  fade->SetProperty("alpha", "0,0");
  fade->SetProperty("alpha", "10,100");
  fade->visual.GetModel()->animation.time = 5;
  // A hidden window draws nothing.
  GUIWindow* hidden = Quad("hidden", user, "white");
  hidden->SetProperty("size", "1024 768");
  hidden->SetProperty("visible", "false");

  render_system->clear_color = Color(0.2f, 0.2f, 0.2f, 1);
  platform_testing::Picture p = Draw();
  EXPECT_FLOAT_EQ(fade->own_color.a, 0.5f);
  EXPECT_TRUE(test_support::MatchesGolden(p, kGolden + "gui_tree", kTolerance));
}

TEST_F(GUIGoldenTest, AFormFadesWithItsParentsColour) {
  // Halving "user"'s alpha fades the whole form, tinted by the form's own colour; a child
  // whose own alpha is lower keeps it.
  GUIWindow* form = Quad("form", user, "white", true);
  form->SetProperty("size", "1024 768");
  form->SetProperty("color", "0.5 0.5 1 1");
  GUIWindow* left = Quad("left", form, "white", true);
  left->SetProperty("size", "512 768");
  left->SetProperty("color", "1 1 1 1");
  GUIWindow* right = Quad("right", form, "white", true);
  right->SetProperty("size", "512 768");
  right->SetProperty("alignment", "rb");
  right->SetProperty("color", "1 1 1 0.25");
  user->SetColor(Color(1, 1, 1, 0.5f), false);
  EXPECT_FLOAT_EQ(left->visual.GetColor().a, 0.5f);
  EXPECT_FLOAT_EQ(left->visual.GetColor().r, 0.5f);
  EXPECT_FLOAT_EQ(right->visual.GetColor().a, 0.25f);

  render_system->clear_color = Color(0, 0, 0, 1);
  EXPECT_TRUE(test_support::MatchesGolden(Draw(), kGolden + "gui_parent_fade", kTolerance));
}
}  // namespace
