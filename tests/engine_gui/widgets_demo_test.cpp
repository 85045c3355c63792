// A small screen of widgets made from a layout through the window factory, driven by
// scripted mouse and key input through the program's loop and drawn under Mesa; the
// pictures are compared with golden ones in tests/engine_gui/golden/
// (BRINDLEMARCH_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "button_test_frame.h"
#include "engine/core/memory_stream.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_edit_box.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_menu_item.h"
#include "engine/gui/gui_slider.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/graphics_scene.h"
#include "tools/formats/mesh_builder.h"
#include "tools/formats/tga.h"

namespace {
using formats::Rgba;

// Channels may differ this much between rasterizer builds.
constexpr int kTolerance = 12;
// The comparison looks in the graphics engine's golden folder; ours sits beside it.
const std::string kGolden = "../../engine_gui/golden/";

// The screen: a GUI space of 256 x 192 units over as many pixels, y up.
const char kLayout[] = R"(<window name="demo">
  <button name="play" model="demo\button"/>
  <checkbox name="sound" model="demo\check"/>
  <slider name="volume" model="demo\track" toddler_model="demo\thumb" toddler_size="16 16"/>
  <editbox name="player" matrix="1 0 0 0 1 0 0 0 1 16 56 0" font_id="1" text_width="112"/>
  <window name="menu">
    <menuitem name="start" text="Play" font_id="1" select_font_id="2" color="1 1 1 1"
              model="demo\highlight_start"/>
    <menuitem name="quit" text="Quit" font_id="1" select_font_id="2" color="1 1 1 1"
              model="demo\highlight_quit"/>
  </window>
</window>)";

// A row of cells of solid colours, each 8 x 8 pixels: the frames of a face's grid, frame 0
// at the left.
std::string Cells(const std::vector<Rgba>& colours) {
  const unsigned width = static_cast<unsigned>(colours.size()) * 8;
  std::vector<Rgba> px;
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < width; ++x) px.push_back(colours[x / 8]);
  return formats::EncodeTga(width, 8, px, {24});
}

class WidgetsDemoTest : public widget_test::WidgetTest {
 protected:
  WidgetsDemoTest() {
    client_width = 256;
    client_height = 192;
  }
  void SetUp() override {
    WidgetTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(application->GetClientWidth(), 256);
    ASSERT_EQ(application->GetClientHeight(), 192);
    gui->SetCameraSize(256, 192);
    draw_frames = true;
    SetTextureImageReader(
        [](cResource* r) -> const Image* { return &static_cast<test_support::StandInTexture*>(r)->image; });

    // Normal, hover, pressed, disabled.
    AddTexture("demo\\button_cells", Cells({{70, 90, 200}, {110, 140, 255}, {30, 40, 120}, {110, 110, 110}}));
    // The frames of a check box: 0 to 2 and 6 unchecked, 3, 8 and 9 checked.
    const Rgba unused{0, 0, 0};
    AddTexture("demo\\check_cells", Cells({{60, 60, 60},
                                           {90, 90, 90},
                                           {40, 40, 40},
                                           {40, 180, 60},
                                           unused,
                                           unused,
                                           {120, 60, 60},
                                           unused,
                                           {80, 220, 100},
                                           {20, 120, 40},
                                           unused,
                                           unused,
                                           unused,
                                           unused,
                                           unused,
                                           unused}));
    AddTexture("demo\\grey", Cells({{100, 100, 100}}));
    AddTexture("demo\\orange", Cells({{240, 150, 30}}));
    AddTexture("demo\\green", Cells({{30, 90, 50}}));
    Face("demo\\button", 16, 136, 80, 168, "demo\\button_cells", 4);
    Face("demo\\check", 96, 136, 128, 168, "demo\\check_cells", 16);
    Face("demo\\track", 16, 100, 176, 116, "demo\\grey");
    Face("demo\\thumb", 16, 100, 32, 116, "demo\\orange");  // at the track's start
    Face("demo\\highlight_start", 144, 56, 240, 80, "demo\\green");
    Face("demo\\highlight_quit", 144, 24, 240, 48, "demo\\green");

    // Fonts: 8 units a glyph normally, 10 for the menu's hover and selection.
    AddTexture("fonts\\test_tex", font_test::TestSheet().Tga());
    font_test::AddTestFont(owned, 16.0f);
    formats::FontResourceData big{"fonts\\test_glyphs", "fonts\\test_tex", "", 20.0f, 0.5f, 1.0f, false};
    owned.Add(new cGUIFontResource("fonts\\big", font_test::SourceOf(formats::EncodeFontResource(big))));
    gui->font_list->SetFont(1, new GUIFont(FontHandle("fonts\\test")));
    gui->font_list->SetFont(2, new GUIFont(FontHandle("fonts\\big")));

    auto layout = gui_test::ParseLayout(kLayout);
    ASSERT_NE(layout, nullptr);
    // The document element is the screen itself; its children come through the factory.
    GUIWindow* screen = new GUIWindow("demo", user);
    screen->Load(layout.get());
    ASSERT_EQ(screen->children.size(), 5u);
    button = dynamic_cast<GUIButton*>(screen->FindChild("play"));
    box = dynamic_cast<GUICheckBox*>(screen->FindChild("sound"));
    slider = dynamic_cast<GUISlider*>(screen->FindChild("volume"));
    edit = dynamic_cast<GUIEditBox*>(screen->FindChild("player"));
    GUIWindow* menu = screen->FindChild("menu");
    ASSERT_TRUE(button && box && slider && edit && menu);
    start = dynamic_cast<GUIMenuItem*>(menu->FindChild("start"));
    quit = dynamic_cast<GUIMenuItem*>(menu->FindChild("quit"));
    ASSERT_TRUE(start && quit);
    for (GUIWindow* w : std::vector<GUIWindow*>{button, box, start, quit})
      w->SetEventHandler("on_click", recorder.Handler(&gui_test::Recorder::OnClick));
    for (GUIWindow* w : std::vector<GUIWindow*>{slider, edit})
      w->SetEventHandler("on_change", recorder.Handler(&gui_test::Recorder::OnChange));
  }
  void TearDown() override {
    while (!user->children.empty()) delete user->children.back();
    for (int id : {1, 2}) gui->font_list->SetFont(id, nullptr);
    for (auto& t : textures) t->Unregister();
    textures.clear();
    WidgetTest::TearDown();
  }

  void AddTexture(const std::string& name, const std::string& tga) {
    cMemoryStream m;
    m.Write(tga.data(), static_cast<uint32_t>(tga.size()));
    m.Seek(0, kSeekBegin);
    textures.push_back(std::make_unique<test_support::StandInTexture>(name, Image(m)));
    textures.back()->Register();
  }

  // A quad modelled where it is shown, in GUI units, registered under name. With a row of
  // cells, the quad shows one, chosen by the phase of its texture animation.
  void Face(const std::string& name, float x0, float y0, float x1, float y1, const std::string& texture,
            int cells = 1) {
    auto* d = new ShaderDescriptor(0);
    d->AddStage(0, cells > 1 ? SSAT_NET : SSAT_NONE, cells, 1, cells, 0.0f, texture, "", true);
    d->stages[0].scale_u = 1.0f / static_cast<float>(cells);
    models.push_back(std::make_unique<ModelInstance>(ResourceRef<Mesh>(formats::BuildQuad(name, x0, y0, x1, y1)), 0));
    ModelInstance* m = models.back().get();
    m->SetShader(ResourceRef<Shader>(new Shader(d)));
    m->UpdateBounds(Matrix4::identity);
    gui->RegisterModel(name, m);
  }

  // Pointer frames: the pointer at (x, y) with the button down or up.
  void Mouse(int x, int y, bool down) {
    frames.push_back({[this, x, y, down] { Pointer(x, y, down); }, nullptr});
  }
  void Keys(const std::string& characters, int lefts) {
    HWND window = application->GetWindow();
    const int x = m_x, y = m_y;
    const bool down = m_down_now;
    frames.push_back({[this, window, characters, lefts, x, y, down] {
                        Pointer(x, y, down);
                        for (char c : characters) PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 0);
                        for (int i = 0; i < lefts; ++i) PostMessageA(window, WM_KEYDOWN, GUIEditBox::kLeft, 0);
                      },
                      nullptr});
  }
  void Move(int x, int y, bool down) {
    m_x = x;
    m_y = y;
    m_down_now = down;
    Mouse(x, y, down);
  }
  // Two still frames, the second at a time when the edit box's cursor shows (the texture
  // frames follow a state one frame late), then the picture.
  void Capture(const std::string& name, std::function<void()> checks) {
    const int x = m_x, y = m_y;
    const bool down = m_down_now;
    Mouse(x, y, down);
    frames.push_back({[this, x, y, down] {
                        const float t = cTimerManager::Instance()->GetMainTimer()->GetElapsed();
                        Pointer(x, y, down, 0.8f - std::fmod(t, 0.8f) + 0.2f);
                      },
                      [this, name, checks] {
                        checks();
                        auto* d3d = static_cast<RenderSystem_D3D7*>(render->GetRenderSystem());
                        EXPECT_TRUE(test_support::MatchesGolden(platform_testing::ReadSurface(d3d->BackBuffer()),
                                                                kGolden + name, kTolerance));
                      }});
  }

  font_test::OwnedResources owned;
  std::vector<std::unique_ptr<test_support::StandInTexture>> textures;
  GUIButton* button = nullptr;
  GUICheckBox* box = nullptr;
  GUISlider* slider = nullptr;
  GUIEditBox* edit = nullptr;
  GUIMenuItem* start = nullptr;
  GUIMenuItem* quit = nullptr;
  gui_test::Recorder recorder;
  std::vector<LoopFrame> frames;

 private:
  int m_x = 200, m_y = 176;
  bool m_down_now = false;
};

TEST_F(WidgetsDemoTest, ScriptedInputDrawsTheWidgetsInTheirStates) {
  Move(200, 176, false);
  Capture("widgets_demo_start", [this] {
    EXPECT_EQ(button->GetState(), 0);
    EXPECT_TRUE(edit->text.empty());
  });

  // A click on the button, one on the check box.
  Move(48, 152, false);
  Move(48, 152, true);
  Move(48, 152, false);
  Move(112, 152, false);
  Move(112, 152, true);
  Move(112, 152, false);
  // The thumb dragged 72 units along the 160-unit track: 45 of 0 to 100.
  Move(24, 108, false);
  Move(24, 108, true);
  Move(60, 108, true);
  Move(96, 108, true);
  Move(96, 108, false);
  // A name typed within one frame, the cursor moved back by one.
  Move(200, 176, false);
  Keys("Ada", 1);
  // "Quit" clicked, then the button held down.
  Move(170, 32, false);
  Move(170, 32, true);
  Move(170, 32, false);
  Move(48, 152, true);
  Capture("widgets_demo_after", [this] {
    EXPECT_EQ(button->GetState(), 2);
    EXPECT_TRUE(box->checked);
    EXPECT_FLOAT_EQ(slider->value, 45);
    EXPECT_EQ(edit->text, u"Ada");
    EXPECT_EQ(edit->cursor, 2);
    EXPECT_FALSE(start->selected);
    EXPECT_TRUE(quit->selected);
    std::vector<std::string> clicks;
    for (const std::string& c : recorder.calls)
      if (c.rfind("on_click", 0) == 0) clicks.push_back(c);
    EXPECT_EQ(clicks, (std::vector<std::string>{"on_click:play", "on_click:sound", "on_click:quit"}));
  });
  RunLoop(std::move(frames));
}
}  // namespace
