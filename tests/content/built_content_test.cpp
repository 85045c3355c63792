// The built sample content in the engine: the fonts that game_init names draw their
// glyphs, the three boxes are laid out by the window factory from their forms, fade in and
// out without holding their form, and look as the golden pictures in tests/content/golden/
// show (BRINDLEMARCH_UPDATE_GOLDEN=1 writes them anew). The game's "-pack" packs the built
// groups, and the packs alone serve the same content.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "engine/core/application.h"
#include "engine/core/config.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sound/sound_system.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_edit_box.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/model_instance.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/render/shader_descriptor.h"
#include "engine/render/texture.h"
#include "engine/render/texture2d.h"
#include "platform/testing/input.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "support/graphics_scene.h"
#include "support/temp_dir.h"
#include "tests/content/content_test_util.h"
#include "tests/content/engine_on_content.h"
#include "tools/formats/pack.h"

namespace {
using namespace content_test;

// Channels may differ this much between rasterizer builds.
constexpr int kTolerance = 12;
using TextHandle = TypedResourceHandle<kTextKind>;

struct Rect {
  int x, y, w, h;  // screen pixels from the top left
};

class BuiltContentTest : public EngineOnContentTest {
 protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override {
    while (user && !user->children.empty()) delete user->children.back();
    m_form.Release();
    StopEngine();
  }

  void Mount(const std::string& data, const std::string& localization) {
    cResourceManager::Instance()->AddGroup(data);
    cResourceManager::Instance()->AddGroup(localization);
  }

  std::string Text(const std::string& id) { return ToUtf8(gui->text_manager->GetText(id)); }

  // The layout's windows below a window of their own under "user", as a game form makes them.
  GUIWindow* Open(const std::string& form) {
    m_form = FormHandle(form);
    if (!m_form) return nullptr;
    auto* box = new GUIWindow("box", user);
    static_cast<cGUIFormResource*>(m_form.Get())->CreateWindows(box);
    box->FinishLayout();
    return box;
  }

  // Plays a clip on the box and runs frames until nothing in it animates; the number of
  // frames that took, or -1 when it never ended.
  int RunClip(GUIWindow* box, const std::string& clip, int x = 1000, int y = 10) {
    EXPECT_TRUE(box->PlayAnimation(clip)) << clip;
    for (int frame = 1; frame <= 100; ++frame) {
      Frame(x, y);
      if (!box->IsAnimating()) return frame;
    }
    return -1;
  }

  static platform_testing::Picture Crop(const platform_testing::Picture& p, const Rect& r) {
    platform_testing::Picture out;
    out.width = r.w;
    out.height = r.h;
    for (int y = r.y; y < r.y + r.h; ++y) {
      const auto* row = p.rgba.data() + (static_cast<size_t>(y) * p.width + r.x) * 4;
      out.rgba.insert(out.rgba.end(), row, row + static_cast<size_t>(r.w) * 4);
    }
    return out;
  }
  static ::testing::AssertionResult Golden(const platform_testing::Picture& p, const std::string& name) {
    return test_support::MatchesGolden(p, "../../content/golden/" + name, kTolerance);
  }

 private:
  FormHandle m_form;
};

std::string BuiltGroup(const char* group) { return (BuiltContent() / group).string(); }

TEST_F(BuiltContentTest, TheFontsOfGameInitDrawTheirGlyphs) {
  Mount(BuiltGroup("data"), BuiltGroup("localization"));
  StartFramework();
  const std::u16string sample = u"Brindlemarch: Quick foxes jump over 12 lazy dogs!";
  for (int id = 0; id <= 4; ++id) {
    GUIFont* font = gui->font_list->GetFont(id);
    ASSERT_NE(font, nullptr) << "font " << id;
    for (char16_t c : sample) EXPECT_TRUE(font->HasCharacter(c)) << "font " << id << " lacks " << char(c);
    EXPECT_TRUE(font->HasCharacter(u'\u0416')) << "Cyrillic";
    EXPECT_TRUE(font->HasCharacter(u'\u00e9'));
    EXPECT_GT(font->size, 15.0f);
  }

  // One line in each font over the panel of the message box.
  GUIWindow* box = Open("gui\\windows\\ok_small_window");
  ASSERT_NE(box, nullptr);
  for (GUIWindow* w : box->children)
    if (w->name != "panel") w->SetVisible(false);
  const char* const lines[] = {"Body: the lanterns glow along the march.", "Title: Brindlemarch", "Button: Yes  No  OK",
                               "Entry: Ada Lovelace", "Small print: 0123456789 àéîõü ЖЯ"};
  // The title font on the band, the others on the paper below it; screen rows of the
  // lines' bottom edges.
  const float bottoms[] = {340, 286, 386, 432, 472};
  for (int id = 0; id <= 4; ++id) {
    auto* line = new GUIStatic("line", box);
    line->SetProperty("font_id", std::to_string(id));
    Matrix4 at;
    at.Translation(Vec3(id == 1 ? 300.0f : 270.0f, 768.0f - bottoms[id], 0.0f));
    line->SetWorldMatrix(at);
    line->SetProperty("text", lines[id]);
  }
  EXPECT_EQ(RunClip(box, "appear"), 11);
  const platform_testing::Picture frame = Frame();
  EXPECT_TRUE(Golden(Crop(frame, {232, 219, 560, 330}), "font_lines"));
}

struct BoxCase {
  const char* form;
  Rect area;
  const char* golden;
  std::vector<std::string> children;  // in drawing order
};

const BoxCase kBoxes[] = {
    {"gui\\windows\\yes_no_small_window",
     {232, 219, 560, 330},
     "yes_no_box",
     {"shade", "panel", "title_text_0", "main_text_0", "yes", "no", "yes_label", "no_label"}},
    {"gui\\windows\\ok_small_window",
     {232, 219, 560, 330},
     "ok_box",
     {"shade", "panel", "title_text_0", "main_text_0", "ok", "ok_label"}},
    {"gui\\windows\\profile_small_window",
     {232, 199, 560, 370},
     "name_box",
     {"shade", "panel", "title_text_0", "main_text_0", "name_field", "edit_box_name", "ok_btn", "cancel_btn",
      "ok_label", "cancel_label"}},
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.golden; }

class BoxTest : public BuiltContentTest, public ::testing::WithParamInterface<BoxCase> {};

// Each box as the game shows it: texts from the table, the pointer over the first button
// (hover), for the name box a typed name and the cancel button disabled.
TEST_P(BoxTest, FadesInLooksAsTheGoldenPictureAndFadesOut) {
  const BoxCase& c = GetParam();
  Mount(BuiltGroup("data"), BuiltGroup("localization"));
  StartFramework();
  GUIWindow* box = Open(c.form);
  ASSERT_NE(box, nullptr);
  std::vector<std::string> names;
  for (GUIWindow* w : box->children) names.push_back(w->name);
  EXPECT_EQ(names, c.children);

  GUIWindow* title = box->FindChild("title_text_0");
  GUIWindow* main = box->FindChild("main_text_0");
  ASSERT_TRUE(title && main);
  int hover_x = 0, hover_y = 0;
  if (std::string(c.golden) == "name_box") {
    title->SetProperty("text", Text("NEW_PROFILE_TITLE"));
    main->SetProperty("text", Text("ENTER_YOUR_NAME"));
    box->FindChild("edit_box_name")->SetProperty("text", "Ada");
    box->FindChild("cancel_btn")->SetEnable(false);
    hover_x = 400, hover_y = 490;
  } else {
    title->SetProperty("text", Text("EXIT_TITLE"));
    main->SetProperty("text", Text("EXIT_TEXT_0") + " " + Text("EXIT_TEXT_1") + " " + Text("EXIT_TEXT_2"));
    hover_x = std::string(c.golden) == "ok_box" ? 512 : 400, hover_y = 478;
  }

  // The fade ends by itself: nothing in the box keeps animating.
  box->SetColor(Color(1, 1, 1, 1), true);
  const int appear = RunClip(box, "appear", hover_x, hover_y);
  EXPECT_GE(appear, 10);
  EXPECT_LE(appear, 13);
  EXPECT_FALSE(box->IsPlayingAnimation("working"));
  const platform_testing::Picture shown = Frame(hover_x, hover_y);
  auto* first_button = dynamic_cast<GUIButton*>(box->FindChild(std::string(c.golden) == "yes_no_box" ? "yes"
                                                               : std::string(c.golden) == "ok_box"   ? "ok"
                                                                                                     : "ok_btn"));
  ASSERT_NE(first_button, nullptr);
  EXPECT_EQ(first_button->GetState(), GUIButton::kHover);
  EXPECT_FLOAT_EQ(box->FindChild("panel")->GetAlpha(), 1.0f);
  EXPECT_TRUE(Golden(Crop(shown, c.area), c.golden));

  const int disappear = RunClip(box, "disappear", hover_x, hover_y);
  EXPECT_GE(disappear, 7);
  EXPECT_LE(disappear, 10);
  EXPECT_FLOAT_EQ(box->FindChild("panel")->GetAlpha(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxTest, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.golden); });

// The board's effects as the engine binds them: the lightning's frame grid on its painted
// sheet, and every particle system the game takes with its template drawing its sprite.
TEST_F(BuiltContentTest, TheLightningAndTheParticleSystemsFindTheirTexturesAndShaders) {
  Mount(BuiltGroup("data"), BuiltGroup("localization"));
  ShaderHandle lightning("connections\\lightning");
  ASSERT_TRUE(lightning);
  const auto* resource = static_cast<cShaderResource*>(lightning.Get());
  const ShaderDescriptor* description = resource->GetDescription();
  ASSERT_NE(description, nullptr);
  ASSERT_EQ(description->stage_count, 1u);
  EXPECT_EQ(description->stages[0].animation, SSAT_NET);
  EXPECT_EQ(description->stages[0].net_width, 8);
  EXPECT_EQ(description->stages[0].net_height, 1);
  EXPECT_EQ(description->stages[0].frame_count, 8);
  EXPECT_GT(description->stages[0].speed, 0.0f);
  ASSERT_NE(resource->GetShader(), nullptr);
  const Texture* sheet = resource->GetShader()->StageTexture(0, 0);
  ASSERT_TRUE(sheet && sheet->texture);
  EXPECT_EQ(sheet->texture->width, 256);
  EXPECT_EQ(sheet->texture->height, 32);
  EXPECT_TRUE(SoundHandle("audio\\game\\chip_lightning"));

  for (const char* name :
       {"chip_collect", "chip_select", "powerup_explosion", "powerup_cross", "powerup_discard", "totem_explosion",
        "totem_destroy", "totem_discard", "totem_swap", "chip_key", "totem_reshuffle", "game_panel_key",
        "game_panel_coin", "game_panel_mana", "game_panel_mana_bubbles_0", "game_panel_mana_bubbles_1", "sand_dust",
        "sand_blow_out", "totem_active"}) {
    SCOPED_TRACE(name);
    ParticlesHandle effect(std::string("particle systems\\") + name);
    ASSERT_TRUE(effect);
    ParticleSystem* system = static_cast<cParticlesResource*>(effect.Get())->GetTemplate();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->GetModelInstance(), nullptr);
    const Shader* sprite = system->GetModelInstance()->texture_animation.shader.Get();
    ASSERT_NE(sprite, nullptr);
    const Texture* texture = sprite->StageTexture(0, 0);
    ASSERT_TRUE(texture && texture->texture);
    EXPECT_GE(texture->texture->width, 32);
  }
}

// (name, type) of every resource a built group holds, from its files and resource lists.
// One name may serve several kinds (a particle system's template, shader and binding).
std::set<std::pair<std::string, std::string>> BuiltResources(const fs::path& group) {
  static const std::map<std::string, std::string> kKinds = {
      {".xml", "xml"},   {".tga", "texture"}, {".mlf", "model"},   {".fnt", "font_file"},
      {".ogg", "sound"}, {".blf", "blf"},     {".psf", "particle"}};
  std::set<std::pair<std::string, std::string>> out;
  for (const auto& e : fs::recursive_directory_iterator(group)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), group);
    if (rel.extension() == ".resource") {
      // Forms repeat their "alpha" attributes, which strict XML refuses: the list's
      // resource elements are picked out by their start.
      const std::string text = ReadAll(e.path());
      const std::regex element("<resource name=\"([^\"]*)\" type=\"([^\"]*)\"");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it)
        out.insert({(*it)[1], (*it)[2]});
      continue;
    }
    std::string prefix = rel.parent_path().generic_string();
    std::replace(prefix.begin(), prefix.end(), '/', '\\');
    auto kind = kKinds.find(rel.extension().string());
    out.insert({prefix + "\\" + rel.stem().string(), kind == kKinds.end() ? "data" : kind->second});
  }
  return out;
}

TEST_F(BuiltContentTest, PackWritesTheBuiltGroupsAndTheGameRunsOnThePacksAlone) {
  test_support::TempDir dir;
  const fs::path game = dir / "game";
  fs::create_directories(game);
  fs::copy_file(BRINDLEMARCH_EXE, game / "brindlemarch");
  for (const char* group : {"data", "localization"})
    fs::copy(BuiltContent() / group, game / group, fs::copy_options::recursive);
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  const std::string command = "cd '" + dir.path().string() + "' && XDG_RUNTIME_DIR='" + (dir / "run").string() +
                              "' XDG_DATA_HOME='" + (dir / "xdg").string() +
                              "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 '" +
                              (game / "brindlemarch").string() + "' -pack";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  for (const auto& [group, pack] : {std::pair{"data", "my_data"}, std::pair{"localization", "my_localization"}}) {
    formats::PackContents contents;
    std::string error;
    ASSERT_TRUE(formats::ReadPack(ReadAll(game / pack), contents, error)) << pack << ": " << error;
    std::set<std::pair<std::string, std::string>> packed;
    for (const formats::PackedItem& item : contents.items) {
      EXPECT_NE(item.type, "data") << item.name << " found no kind";
      packed.insert({item.name, item.type});
    }
    EXPECT_EQ(packed, BuiltResources(game / group)) << group;
  }

  // The packs in place of the trees: the boxes and the fonts come from them.
  fs::remove_all(game / "data");
  fs::remove_all(game / "localization");
  fs::rename(game / "my_data", game / "data");
  fs::rename(game / "my_localization", game / "localization");
  fs::current_path(game);
  Mount("data", "localization");
  StartFramework();
  EXPECT_EQ(Text("EXIT_TITLE"), "Leaving Brindlemarch?");
  GUIFont* title = gui->font_list->GetFont(1);
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->HasCharacter(u'B'));
  GUIWindow* box = Open("gui\\windows\\yes_no_small_window");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->FindChild("yes"), nullptr);
  EXPECT_NE(box->FindChild("yes")->visual.GetModel(), nullptr);
  EXPECT_EQ(RunClip(box, "appear"), 11);
}
}  // namespace
