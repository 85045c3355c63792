// The builder's model sets (forms of posed sprites, with clips and alpha keys) and the
// built chip content in the engine: every chip kind and overlay on a board, and a bomb's
// three clips, as the golden pictures in tests/content/golden/ show
// (BRINDLEMARCH_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/gui/keyframe_track.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/mesh.h"
#include "engine/render/model_file.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "engine/render/scene_models.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "support/graphics_scene.h"
#include "support/temp_dir.h"
#include "tests/content/content_test_util.h"
#include "tests/content/engine_on_content.h"

namespace {
using namespace content_test;

// -- Model sets in the builder ---------------------------------------------------------

const char kPictures[] = R"(<pictures>
  <picture name="gems" painter="chip" width="64" height="64"/>
  <picture name="flare" painter="crystal_flare" width="64" height="64"/>
</pictures>
)";

const char kModels[] = R"(<models>
  <model name="gem" picture="fx\pics\gems" size="64">
    <clip name="shake" frames="0 2" seconds="0.5"/>
    <pose frame="0"/>
    <pose frame="2" angle="90" scale="0.5"/>
  </model>
  <model name="still" picture="fx\pics\gems" size="32 16" cell="5"/>
  <model name="mark" picture="fx\pics\flare" size="20" plane="xz">
    <clip name="main" frames="0 4" seconds="0.2"/>
    <sprite size="10" copies="4">
      <pose frame="0" y="10"/>
    </sprite>
  </model>
  <model name="glow" picture="fx\pics\flare" size="40">
    <clip name="working" frames="4 8" seconds="1" loop="true"/>
    <alpha frame="0" percent="0"/>
    <alpha frame="4" percent="100"/>
  </model>
  <model name="coin" picture="fx\pics\flare" size="40 20">
    <clip name="rotate" frames="0 4" seconds="1" loop="true"/>
    <pose frame="0"/>
    <pose frame="2" scale_x="0.5"/>
    <pose frame="4" scale_x="0" scale="2" angle="90"/>
  </model>
</models>
)";

class ModelSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAll(m_dir / "content/data/fx/pics/pics.pictures", kPictures);
    WriteAll(m_dir / "content/data/fx/set.models", kModels);
  }
  content::BuildReport Build() { return content_test::Build(m_dir / "content", m_dir / "out"); }
  ModelFileData Model(const std::string& name) {
    const std::string bytes = ReadAll(m_dir / "out/data/fx/set" / (name + ".mlf"));
    cMemoryStream in;
    in.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.Seek(0, kSeekBegin);
    ModelFileData d;
    std::string error;
    EXPECT_TRUE(ReadModelFile(in, d, error)) << name << ": " << error;
    return d;
  }
  std::string ResourceList() { return ReadAll(m_dir / "out/data/fx/set.resource"); }

  test_support::TempDir m_dir;
};

TEST_F(ModelSetTest, PosesBecomeMorphFramesOnTheSheetsFirstCell) {
  const content::BuildReport report = Build();
  ASSERT_TRUE(report.diagnostics.Ok()) << Errors(report);
  const ModelFileData gem = Model("gem");
  EXPECT_EQ(gem.form, kModelMorphVertices);
  ASSERT_EQ(gem.frame_count, 3);
  ASSERT_EQ(gem.vertices.size(), 12u);  // one quad, three frames
  ASSERT_EQ(gem.bounds.size(), 6u);
  // At rest the quad fills the size; the chips' hit box is its bounds.
  EXPECT_FLOAT_EQ(gem.bounds[0].x, -32);
  EXPECT_FLOAT_EQ(gem.bounds[1].y, 32);
  // Frame 1 lies half way; frame 2 is turned a quarter and halved: its bottom-left corner
  // is now at the bottom right.
  EXPECT_NEAR(gem.vertices[4].position.x, 0, 1e-4f);  // 45 degrees at scale 0.75
  EXPECT_NEAR(gem.vertices[4].position.y, -33.94f, 0.01f);
  EXPECT_NEAR(gem.vertices[8].position.x, 16, 1e-4f);
  EXPECT_NEAR(gem.vertices[8].position.y, -16, 1e-4f);
  // The first cell of the 4 x 2 sheet, v up; every frame keeps it.
  for (const ModelFileVertex& v : gem.vertices) {
    EXPECT_TRUE(v.u == 0.0f || v.u == 0.25f) << v.u;
    EXPECT_TRUE(v.v == 0.5f || v.v == 1.0f) << v.v;
  }

  // Without clips a model is static; a fixed cell takes that cell's texture coordinates.
  const ModelFileData still = Model("still");
  EXPECT_EQ(still.form, kModelStaticVertices);
  EXPECT_EQ(still.frame_count, 1);
  ASSERT_EQ(still.vertices.size(), 4u);
  EXPECT_FLOAT_EQ(still.vertices[0].u, 0.25f);  // cell 5: second column, second row
  EXPECT_FLOAT_EQ(still.vertices[0].v, 0.0f);
  EXPECT_FLOAT_EQ(still.vertices[1].v, 0.5f);
  EXPECT_FLOAT_EQ(still.vertices[3].position.x, 16);
  EXPECT_FLOAT_EQ(still.vertices[3].position.y, 8);

  // A lying model stands in x-z; copies are spread round the origin.
  const ModelFileData mark = Model("mark");
  ASSERT_EQ(mark.vertices.size(), 4u * 4u * 5u);
  for (const ModelFileVertex& v : mark.vertices) EXPECT_EQ(v.position.y, 0.0f);
  float top = -1e9f, right = -1e9f;
  for (size_t k = 0; k < 16; ++k) {
    top = std::max(top, mark.vertices[k].position.z);
    right = std::max(right, mark.vertices[k].position.x);
  }
  EXPECT_NEAR(top, 15, 1e-4f);  // the first copy at y 10 plus half its size
  EXPECT_NEAR(right, 15, 1e-4f);

  // scale_x narrows a sprite along its own x, between keys too, before it turns: at the
  // end the coin stands edge-on, a line of twice its height laid across by the quarter turn.
  const ModelFileData coin = Model("coin");
  ASSERT_EQ(coin.frame_count, 5);
  ASSERT_EQ(coin.vertices.size(), 20u);
  const float kTopRight[3][2] = {{20, 10}, {15, 10}, {10, 10}};  // frames 0-2
  for (int f = 0; f < 3; ++f) {
    EXPECT_NEAR(coin.vertices[4 * f + 3].position.x, kTopRight[f][0], 1e-4f) << f;
    EXPECT_NEAR(coin.vertices[4 * f + 3].position.y, kTopRight[f][1], 1e-4f) << f;
  }
  const float kEdgeOn[4] = {20, -20, 20, -20};  // bottom left, top left, bottom right, top right
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(coin.vertices[16 + k].position.x, kEdgeOn[k], 1e-4f) << k;
    EXPECT_NEAR(coin.vertices[16 + k].position.y, 0, 1e-4f) << k;
  }

  const std::string list = ResourceList();
  EXPECT_NE(list.find("<resource name=\"fx\\set\" type=\"form\">"), std::string::npos) << list;
  EXPECT_NE(list.find("<state name=\"shake\" frames=\"0 2\" speed=\"0.5\"/>"), std::string::npos) << list;
  EXPECT_NE(list.find("<state name=\"working\" frames=\"4 8\" loop=\"true\" speed=\"1\"/>"), std::string::npos);
  // The frame number picks the gem's cell; a fixed cell and a single picture are not stepped.
  EXPECT_NE(list.find("<shader name=\"gem\" diffuse=\"fx\\pics\\gems\" opacity=\"fx\\pics\\gems_alpha\" clamp=\"true\" "
                      "sanim=\"SSAT_NET\" swidth=\"4\" sheight=\"2\" sfcount=\"8\" sspeed=\"0\"/>"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("<shader name=\"still\" diffuse=\"fx\\pics\\gems\" opacity=\"fx\\pics\\gems_alpha\" "
                      "clamp=\"true\"/>"),
            std::string::npos);
  EXPECT_NE(list.find("<window name=\"glow_alpha\" model=\"glow\" alpha=\"0,0\" alpha=\"4,100\"/>"), std::string::npos)
      << list;
  EXPECT_EQ(list.find("gem_alpha\" model"), std::string::npos);
}

struct BrokenSet {
  const char* what;
  const char* find;
  const char* replace;
  const char* rule;
  const char* message;
};

const BrokenSet kBrokenSets[] = {
    {"poses out of order", "<pose frame=\"2\" angle", "<pose frame=\"0\" angle", "models", "poses go by frame"},
    {"poses that no clip plays", "<clip name=\"shake\" frames=\"0 2\" seconds=\"0.5\"/>", "", "models",
     "no clip plays them"},
    {"a looping appear clip", "<clip name=\"shake\" frames=\"0 2\" seconds=\"0.5\"/>",
     "<clip name=\"appear\" frames=\"0 2\" seconds=\"0.5\" loop=\"true\"/>", "models", "must end"},
    {"a clip of no duration", "seconds=\"0.5\"", "seconds=\"0\"", "models", "\"seconds\""},
    {"frames backwards", "frames=\"0 2\"", "frames=\"2 0\"", "models", "\"frames\""},
    {"texture coordinates past the cell", "<sprite size=\"10\"", "<sprite uv=\"0 0 1.5 1\" size=\"10\"", "models",
     "\"uv\""},
    {"no copies", "copies=\"4\"", "copies=\"0\"", "models", "\"copies\""},
    {"an unknown attribute", "plane=\"xz\"", "plane=\"xz\" colour=\"red\"", "models", "unknown model attribute"},
    {"a cell the sheet does not have", "cell=\"5\"", "cell=\"8\"", "models", "has 8 cells, no cell 8"},
    {"a picture that no recipe draws", "picture=\"fx\\pics\\flare\" size=\"40\"",
     "picture=\"fx\\pics\\glare\" size=\"40\"", "missing-name", "no picture \"fx\\pics\\glare\""},
    {"two models of one name", "<model name=\"still\"", "<model name=\"gem\"", "models", "a second model named"},
    {"an opacity past 100", "percent=\"100\"", "percent=\"140\"", "models", "\"percent\""},
    {"a mirrored flip", "scale_x=\"0.5\"", "scale_x=\"-0.5\"", "models", "\"scale_x\" is a number from 0"},
    {"a model without a picture", " picture=\"fx\\pics\\gems\" size=\"32 16\"", " size=\"32 16\"", "models",
     "needs a \"picture\""},
    {"a model without a size", " size=\"32 16\"", "", "models", "needs a \"size\""},
};

void PrintTo(const BrokenSet& c, std::ostream* os) { *os << c.what; }

class BrokenModelSetTest : public ::testing::TestWithParam<BrokenSet> {};

TEST_P(BrokenModelSetTest, FailsAtItsLine) {
  const BrokenSet& c = GetParam();
  test_support::TempDir dir;
  WriteAll(dir / "content/data/fx/pics/pics.pictures", kPictures);
  WriteAll(dir / "content/data/fx/set.models", kModels);
  const int line = Damage(dir / "content/data/fx/set.models", c.find, c.replace);
  ASSERT_GT(line, 0) << "the damage did not apply";
  const content::BuildReport report = Build(dir / "content", dir / "out");
  ASSERT_FALSE(report.diagnostics.Ok());
  bool found = false;
  for (const content::Diagnostic& d : report.diagnostics.Errors())
    found = found || (d.file == "data/fx/set.models" && d.rule == c.rule && std::abs(d.line - line) <= 1 &&
                      d.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected data/fx/set.models:" << line << ": " << c.rule << ": ..." << c.message << "\ngot:\n"
                     << Errors(report);
  EXPECT_FALSE(fs::exists(dir / "out" / "data"));
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenModelSetTest, ::testing::ValuesIn(kBrokenSets),
                         [](const ::testing::TestParamInfo<BrokenSet>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A clip the chip code plays is listed in names.txt: a mark whose "main" is renamed fails
// the build there, where the name is required.
TEST(ChipNamesTest, AClipTheCodePlaysMustExist) {
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  ASSERT_GT(
      Damage(dir / "content/data/chips/chips_simple_explosive.models", "<clip name=\"main\"", "<clip name=\"burst\""),
      0);
  const content::BuildReport report = Build(dir / "content", dir / "out");
  ASSERT_FALSE(report.diagnostics.Ok());
  const std::string names = ReadAll(dir / "content/names.txt");
  const std::string wanted = "clip chips\\chips_simple_explosive\\i_chip01:main";
  const size_t at = names.find(wanted);
  ASSERT_NE(at, std::string::npos);
  const int line = 1 + static_cast<int>(std::count(names.begin(), names.begin() + static_cast<long>(at), '\n'));
  ASSERT_EQ(report.diagnostics.Errors().size(), 1u) << Errors(report);
  const content::Diagnostic& d = report.diagnostics.Errors()[0];
  EXPECT_EQ(d.file, "names.txt");
  EXPECT_EQ(d.line, line);
  EXPECT_EQ(d.rule, "missing-name");
  EXPECT_NE(d.message.find("i_chip01:main"), std::string::npos) << d.message;
}

// -- The chip sheets ------------------------------------------------------------------

// The opacity of one cell of a drawn sheet, thresholded at half.
std::vector<bool> Silhouette(const content::DrawnPicture& p, int cell) {
  const int cw = p.layout.canvas_width / p.layout.cells_x, ch = p.layout.canvas_height / p.layout.cells_y;
  const int x0 = (cell % p.layout.cells_x) * cw, y0 = (cell / p.layout.cells_x) * ch;
  std::vector<bool> out;
  for (int y = y0; y < y0 + ch; ++y)
    for (int x = x0; x < x0 + cw; ++x)
      out.push_back(p.pixels[static_cast<size_t>(y) * p.layout.canvas_width + x].a > 127);
  return out;
}

TEST(ChipSheetTest, TheFiveColoursDifferInShapeAndTheStoneSitsInCellSeven) {
  for (const char* painter : {"chip", "chip_crystal", "chip_select", "chip_highlight"}) {
    content::PictureRecipe recipe;
    recipe.name = "sheet";
    recipe.painter = painter;
    recipe.width = recipe.height = 64;
    content::Diagnostics d;
    ASSERT_TRUE(content::CheckPictureRecipe(recipe, d)) << painter;
    const content::DrawnPicture p = content::DrawPicture(recipe);
    ASSERT_EQ(p.layout.cells_x * p.layout.cells_y, 8) << painter;
    std::vector<std::vector<bool>> shapes;
    for (int cell = 0; cell < 8; ++cell) shapes.push_back(Silhouette(p, cell));
    auto area = [](const std::vector<bool>& s) { return std::count(s.begin(), s.end(), true); };
    // Cells 5 and 6 are never shown; every other cell holds a piece.
    for (int cell : {0, 1, 2, 3, 4, 7}) EXPECT_GT(area(shapes[cell]), 64 * 64 / 10) << painter << " cell " << cell;
    for (int cell : {5, 6}) EXPECT_EQ(area(shapes[cell]), 0) << painter << " cell " << cell;
    // Any two colours overlap in well under nine tenths of their joint silhouette, so a
    // player who cannot tell the colours apart tells the shapes apart.
    for (int a = 0; a < 5; ++a) {
      for (int b = a + 1; b < 5; ++b) {
        long both = 0, either = 0;
        for (size_t i = 0; i < shapes[a].size(); ++i) {
          both += shapes[a][i] && shapes[b][i];
          either += shapes[a][i] || shapes[b][i];
        }
        EXPECT_LT(static_cast<double>(both) / static_cast<double>(either), 0.88)
            << painter << ": colours " << a << " and " << b << " look alike";
      }
    }
  }
}

// -- The built chip content in the engine ----------------------------------------------

constexpr int kTolerance = 12;

class ChipContentTest : public EngineOnContentTest {
 protected:
  void SetUp() override {
    StartEngine();
    if (HasFatalFailure()) return;
    cResourceManager::Instance()->AddGroup((BuiltContent() / "data").string());
  }
  void TearDown() override {
    for (ModelInstance* m : m_copies) delete m;
    while (user && !user->children.empty()) delete user->children.back();
    m_forms.clear();
    StopEngine();
  }

  // Loads a form and keeps it for the test, as the game keeps its chip forms.
  cGUIFormResource* Form(const std::string& name) {
    m_forms.emplace_back(name);
    return static_cast<cGUIFormResource*>(m_forms.back().Get());
  }

  // A copy of a published model, as the chip layers take them.
  ModelInstance* Copy(const std::string& name) {
    ModelInstance* source = FindPublishedModel(name);
    EXPECT_NE(source, nullptr) << name;
    if (!source) return nullptr;
    m_copies.push_back(new ModelInstance(*source));
    return m_copies.back();
  }

  static void Start(ModelInstance* m, const std::string& clip) {
    m->animation.SetAnimation(clip);
    m->animation.Play();
  }

  // One frame step of the timer (20 ms).
  void Tick() {
    platform_testing::AdvanceMultimediaTimeMicroseconds(20000);
    cTimerManager::Instance()->Update();
  }

  // The menu's landscape behind the board, the GUI camera set, then the pieces.
  platform_testing::Picture Draw(const std::function<void(RenderSystem*)>& pieces) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    gui->Update();
    render->GetCameraManager()->Update();
    auto* d3d = static_cast<RenderSystem_D3D7*>(render->GetRenderSystem());
    d3d->BeginFrame();
    gui->Render();
    pieces(d3d);
    d3d->EndScene();
    return platform_testing::ReadSurface(d3d->BackBuffer());
  }

  static void DrawAt(RenderSystem* rs, ModelInstance* m, float x, float y) {
    Matrix4 at;
    at.Translation(Vec3(x, y, 0));
    rs->SetWorld(&at);
    m->Render();
  }

  // The marks lie in x-z and are turned up to the screen before they are placed.
  static void DrawLyingAt(RenderSystem* rs, ModelInstance* m, float x, float y) {
    Matrix4 at;
    at.RotateX(-1.5707964f);
    Matrix4 place;
    place.Translation(Vec3(x, y, 0));
    at *= place;
    rs->SetWorld(&at);
    m->Render();
  }

  // The landscape of the main menu as the backdrop, its other windows hidden.
  void Backdrop() {
    cGUIFormResource* menu = Form("gui\\windows\\main_menu");
    ASSERT_NE(menu, nullptr);
    auto* box = new GUIWindow("box", user);
    menu->CreateWindows(box);
    for (GUIWindow* w : box->children)
      if (w->name != "menu_background") w->SetVisible(false);
    // The menu fades in; the backdrop is drawn at full strength.
    box->PlayAnimation("appear");
    for (int k = 0; k < 20; ++k) {
      Tick();
      gui->Update();
    }
  }

  static ::testing::AssertionResult Golden(const platform_testing::Picture& p, const std::string& name) {
    return test_support::MatchesGolden(p, "../../content/golden/" + name, kTolerance);
  }

  static platform_testing::Picture Crop(const platform_testing::Picture& p, int x0, int y0, int w, int h) {
    platform_testing::Picture out;
    out.width = w;
    out.height = h;
    for (int y = y0; y < y0 + h; ++y) {
      const auto* row = p.rgba.data() + (static_cast<size_t>(y) * p.width + x0) * 4;
      out.rgba.insert(out.rgba.end(), row, row + static_cast<size_t>(w) * 4);
    }
    return out;
  }

 private:
  std::vector<FormHandle> m_forms;
  std::vector<ModelInstance*> m_copies;
};

const char* const kChipForms[] = {"chips\\chips",
                                  "chips\\chips_2",
                                  "chips\\crystals_glow",
                                  "chips\\chips_simple_explosive",
                                  "chips\\chips_ice_explosive",
                                  "chips\\chips_tough_explosive",
                                  "chips\\chips_key_double_explosive",
                                  "chips\\chip_explosive_1",
                                  "chips\\chip_explosive_2",
                                  "chips\\chip_explosive_3",
                                  "chips\\chip_linear_1",
                                  "chips\\chip_linear_2",
                                  "chips\\chip_linear_3",
                                  "chips\\chip_discard_1",
                                  "chips\\chip_discard_2",
                                  "chips\\chip_discard_3"};

// The alpha keys a form gives a model (its nodes' "model" and "alpha" properties).
KeyframeTrack AlphaTrack(cGUIFormResource* form, ModelInstance* model, const std::string& name) {
  KeyframeTrack track(model);
  for (const FormNode& node : form->root.children) {
    auto m = node.properties.find("model");
    if (m == node.properties.end() || m->second != name) continue;
    auto [from, to] = node.properties.equal_range("alpha");
    for (auto it = from; it != to; ++it) {
      const size_t comma = it->second.find(',');
      track.AddKey(std::strtof(it->second.c_str(), nullptr),
                   comma == std::string::npos ? 0.0f : std::strtof(it->second.c_str() + comma + 1, nullptr) * 0.01f);
    }
  }
  return track;
}

TEST_F(ChipContentTest, EveryChipKindAndOverlayOnABoard) {
  Backdrop();
  for (const char* name : kChipForms) ASSERT_NE(Form(name), nullptr) << name;
  // The chip's hit box is the gem's cell.
  ModelInstance* probe = FindPublishedModel("chips\\chips\\i_chip");
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->mesh.Get()->bounds.local.max.x, 32);
  EXPECT_FLOAT_EQ(probe->mesh.Get()->bounds.local.min.y, -32);

  constexpr float kStep = 72, kLeft = 260, kTop = 600;
  struct Piece {
    ModelInstance* model;
    float x, y;
    bool lying;
  };
  std::vector<Piece> pieces;
  auto place = [&](const std::string& name, int column, int row, float frame = -1, float alpha = 1) {
    ModelInstance* m = Copy(name);
    if (!m) return m;
    if (frame >= 0) m->texture_animation.phases[0] = frame;
    m->colour = Color(1, 1, 1, alpha);
    pieces.push_back({m, kLeft + kStep * column, kTop - kStep * row, false});
    return m;
  };
  const float colours[] = {0, 1, 2, 3, 4, 7};
  for (int k = 0; k < 6; ++k) {
    // Row 0: the five gems and the stone; row 1: chips that carry a crystal, with its glow.
    place("chips\\chips\\i_chip", k, 0, colours[k]);
    if (k < 5) {
      place("chips\\chips\\i_key_single", k, 1, colours[k]);
      Start(place("chips\\crystals_glow\\w_glow_" + std::to_string(k + 1) + "_halo", k, 1), "main");
    }
    // Row 2: ice and the iron frame; the last chip has both.
    place("chips\\chips\\i_chip", k, 2, colours[k]);
    if (k < 3 || k == 5) place("chips\\chips\\i_ice", k, 2, colours[k]);
    if (k >= 3) place("chips\\chips\\i_tough", k, 2, colours[k]);
  }
  // Row 3: the bombs behind their chips, working.
  const char* const bombs[] = {"chip_explosive_", "chip_linear_", "chip_discard_"};
  for (int b = 0; b < 3; ++b) {
    for (int v = 1; v <= 2; ++v) {
      const int column = b * 2 + v - 1;
      Start(place(std::string("chips\\") + bombs[b] + std::to_string(v + (b == 1 ? 1 : 0)) + "\\i_bomb", column, 3),
            "working");
      place("chips\\chips\\i_chip", column, 3, static_cast<float>(column % 5));
    }
  }
  // Row 4: the selection on a chip, the highlight wave's sheen, a preview chip at half
  // alpha, the crystal's flare, a crystal flying to the panel in its halo.
  place("chips\\chips\\i_chip", 0, 4, 3);
  Start(place("chips\\chips_2\\w_chip_selected_sfx_01", 0, 4), "working");
  place("chips\\chips\\i_select", 0, 4, 3);
  place("chips\\chips\\i_chip", 1, 4, 2);
  place("chips\\chips_2\\w_highlight_2", 1, 4, 2, 0.9f);
  place("chips\\chips\\i_chip", 2, 4, 1, 0.5f);
  place("chips\\chips\\i_key_single", 3, 4, 4);
  Start(place("chips\\chips_2\\w_chip_crystal_sfx_01", 3, 4), "working");
  place("chips\\chips\\i_key_glow", 4, 4)->colour = Color(0.6f, 0.8f, 1.0f, 1);
  place("chips\\chips\\i_key", 4, 4, 2);
  // Row 5: the four marks, a few frames into "main".
  const char* const marks[] = {"chips\\chips_simple_explosive\\i_chip01", "chips\\chips_ice_explosive\\i_ice",
                               "chips\\chips_tough_explosive\\i_tough",
                               "chips\\chips_key_double_explosive\\i_key_double"};
  for (int k = 0; k < 4; ++k) {
    ModelInstance* m = place(marks[k], k, 5, static_cast<float>(k));
    ASSERT_NE(m, nullptr);
    Start(m, "main");
    pieces.back().lying = true;
  }
  for (int frame = 0; frame < 4; ++frame) {
    Tick();
    for (const Piece& p : pieces) p.model->Update();
  }
  // The marks end after one "main"; the glow and the bombs' "working" go on.
  for (const Piece& p : pieces)
    if (p.lying) {
      EXPECT_TRUE(p.model->animation.playing);
    }

  const platform_testing::Picture frame = Draw([&](RenderSystem* rs) {
    for (const Piece& p : pieces) (p.lying ? DrawLyingAt : DrawAt)(rs, p.model, p.x, p.y);
  });
  EXPECT_TRUE(Golden(Crop(frame, 200, 120, 480, 500), "chip_board"));

  for (int k = 0; k < 30; ++k) {
    Tick();
    for (const Piece& p : pieces) p.model->Update();
  }
  for (const Piece& p : pieces) {
    const std::string& clip = p.model->animation.current;
    if (clip == "main" && p.lying) {
      EXPECT_FALSE(p.model->animation.playing) << "a mark must end";
    } else if (p.model->animation.loop) {
      EXPECT_TRUE(p.model->animation.playing) << clip << " loops";
    }
  }
}

TEST_F(ChipContentTest, ABombAppearsWorksAndBlowsAway) {
  Backdrop();
  cGUIFormResource* form = Form("chips\\chip_explosive_3");
  ASSERT_NE(form, nullptr);
  ASSERT_NE(Form("chips\\chips"), nullptr);
  const std::string name = "chips\\chip_explosive_3\\i_bomb";
  // Eight stills: three of "appear", two of "working", three of "disappear".
  struct Still {
    const char* clip;
    int ticks;  // 20 ms each since the clip started
  };
  const Still stills[] = {{"appear", 2},   {"appear", 5},    {"appear", 16},    {"working", 10},
                          {"working", 40}, {"disappear", 6}, {"disappear", 14}, {"disappear", 25}};
  std::vector<ModelInstance*> bombs;
  std::vector<KeyframeTrack> tracks;
  for (const Still& s : stills) {
    ModelInstance* m = Copy(name);
    ASSERT_NE(m, nullptr);
    Start(m, s.clip);
    bombs.push_back(m);
    tracks.push_back(AlphaTrack(form, m, name));
  }
  for (int tick = 1; tick <= 40; ++tick) {
    Tick();
    for (size_t k = 0; k < bombs.size(); ++k) {
      if (tick > stills[k].ticks) continue;
      bombs[k]->Update();
      tracks[k].Update(0);
    }
  }
  // "appear" fades in and ends by itself, "working" loops at full strength, "disappear"
  // fades out and ends.
  auto alpha = [&](int k) { return bombs[static_cast<size_t>(k)]->colour.a; };
  auto playing = [&](int k) { return bombs[static_cast<size_t>(k)]->animation.playing; };
  EXPECT_GT(alpha(0), 0.0f);
  EXPECT_LT(alpha(0), alpha(1));
  EXPECT_LT(alpha(1), 1.0f);
  EXPECT_TRUE(playing(1));
  EXPECT_FLOAT_EQ(alpha(2), 1.0f);
  EXPECT_FALSE(playing(2));
  EXPECT_FLOAT_EQ(alpha(3), 1.0f);
  EXPECT_TRUE(playing(4));
  EXPECT_FLOAT_EQ(alpha(4), 1.0f);
  EXPECT_LT(alpha(5), 1.0f);
  EXPECT_LT(alpha(6), alpha(5));
  EXPECT_GT(alpha(6), 0.0f);
  EXPECT_TRUE(playing(6));
  EXPECT_FLOAT_EQ(alpha(7), 0.0f);
  EXPECT_FALSE(playing(7));

  ModelInstance* chip = Copy("chips\\chips\\i_chip");
  chip->texture_animation.phases[0] = 0;
  const platform_testing::Picture frame = Draw([&](RenderSystem* rs) {
    for (size_t k = 0; k < bombs.size(); ++k) {
      const float x = 160 + 100.0f * k, y = 400;
      DrawAt(rs, bombs[k], x, y);
      // The chip sits on its bomb until the bomb goes off.
      if (std::string(stills[k].clip) != "disappear") DrawAt(rs, chip, x, y);
    }
  });
  EXPECT_TRUE(Golden(Crop(frame, 100, 280, 820, 240), "bomb_clips"));
}

}  // namespace
