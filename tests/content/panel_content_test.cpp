// The built level panel in the engine: every window, clip and model the panel's code looks
// up is there and moves as the code drives it (the clock's sweep, the flask's fill, the
// medals, the alarm and the bonus texts), the in-game menu and the combo popups have their
// windows and end their clips, the flying coin and key are published with their clips and
// frames, the sand's shader draws, and the panel mid-level looks as the golden picture in
// tests/content/golden/ shows (BRINDLEMARCH_UPDATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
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
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_factory.h"
#include "engine/gui/gui_window_manager.h"
#include "engine/render/camera.h"
#include "engine/render/d3d7/render_system_d3d7.h"
#include "engine/render/graphics_resources.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/render/texture_animator.h"
#include "platform/testing/input.h"
#include "platform/testing/mmsystem.h"
#include "platform/testing/render.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "support/graphics_scene.h"
#include "support/temp_dir.h"
#include "tests/content/content_test_util.h"
#include "tests/content/engine_on_content.h"
#include "tools/formats/mesh_builder.h"

namespace {
using namespace content_test;

constexpr int kTolerance = 12;
using TextHandle = TypedResourceHandle<kTextKind>;

class PanelContentTest : public EngineOnContentTest {
 protected:
  void SetUp() override {
    StartEngine();
    if (HasFatalFailure()) return;
    cResourceManager::Instance()->AddGroup((BuiltContent() / "data").string());
    cResourceManager::Instance()->AddGroup((BuiltContent() / "localization").string());
    StartFramework();
  }
  void TearDown() override {
    while (user && !user->children.empty()) delete user->children.back();
    for (ModelInstance* m : m_sand) delete m;
    m_forms.clear();
    StopEngine();
  }

  // The form's windows below a window of their own under "user", as a game form makes them.
  GUIWindow* Open(const std::string& form) {
    m_forms.emplace_back(form);
    if (!m_forms.back()) return nullptr;
    auto* box = new GUIWindow("box", user);
    static_cast<cGUIFormResource*>(m_forms.back().Get())->CreateWindows(box);
    box->FinishLayout();
    return box;
  }

  // The pointer rests over the board, away from the panel.
  platform_testing::Picture Frame() { return EngineOnContentTest::Frame(300, 200); }

  // Plays clips on the window and runs frames until nothing in it animates: the frames that
  // took, or -1 when it never ended.
  int Run(GUIWindow* w, std::initializer_list<const char*> clips) {
    for (const char* clip : clips) EXPECT_TRUE(w->PlayAnimation(clip)) << clip;
    for (int frame = 1; frame <= 300; ++frame) {
      Frame();
      if (!w->IsAnimating()) {
        Frame();  // the alpha keys read the clip's last position on the next update
        return frame;
      }
    }
    return -1;
  }

  // The main model's animation at a fraction of the clip's frames, as the panel's clock and
  // flask set it.
  static void Pose(GUIWindow* w, const char* clip, float f) {
    ModelInstance* m = w->visual.GetModel();
    ASSERT_NE(m, nullptr) << w->name;
    ASSERT_TRUE(m->animation.clips.count(clip)) << w->name;
    m->animation.SetAnimation(clip);
    const AnimationDef& def = m->animation.clips.at(clip);
    m->animation.time = static_cast<float>(def.end - def.start) * f;
  }

  static BoundingBox Box(GUIWindow* w) { return w->visual.GetModel()->bounds.world; }

  // A strip of sand along the trough's inside, as the sand pile builds it: column i's
  // bottom and top vertices, v = the column's height.
  void AddSand(GUIWindow* sand_back, const std::vector<float>& heights) {
    const BoundingBox area = Box(sand_back);
    const float w = area.max.x - area.min.x, h = area.max.y - area.min.y;
    std::vector<formats::MeshVertex> vertices;
    std::vector<uint16_t> indices;
    const size_t n = heights.size();
    for (size_t i = 0; i < n; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(n - 1);
      vertices.push_back({-w / 2 + u * w, -h / 2, 0, u, 0});
      vertices.push_back({-w / 2 + u * w, -h / 2 + h * heights[i], 0, u, heights[i]});
      indices.push_back(static_cast<uint16_t>(2 * i));
      indices.push_back(static_cast<uint16_t>(2 * i + 1));
    }
    auto* sand = new GUIWindow("sand", sand_back);
    Matrix4 at;
    at.Translation(Vec3((area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2, 0));
    sand->SetWorldMatrix(at);
    auto* model = new ModelInstance(
        ResourceRef<Mesh>(formats::BuildMesh("sand_model", vertices, indices, MeshFlag_TriangleStrip)), 0);
    model->SetShader(ShaderRefOf("sand\\sand"));
    sand->visual.AddModel(model);
    m_sand.push_back(model);
  }

  static ::testing::AssertionResult Golden(const platform_testing::Picture& p, const std::string& name) {
    return test_support::MatchesGolden(p, "../../content/golden/" + name, kTolerance);
  }

 private:
  std::vector<FormHandle> m_forms;
  std::vector<ModelInstance*> m_sand;
};

TEST_F(PanelContentTest, PanelHasEveryWindowTheCodeLooksUp) {
  GUIWindow* panel = Open("gui\\game_panel\\game_panel");
  ASSERT_NE(panel, nullptr);
  // Windows found by name, and whether the code reads their main model.
  const std::map<std::string, bool> kNamed = {
      {"icons_popup_text", false}, {"menu_button", true},    {"sand_back", true},
      {"crystal_place", true},     {"keys_left", false},     {"keys_center", false},
      {"keys_right", false},       {"clock_arrow", true},    {"clock_shade2", true},
      {"colba_full", true},        {"colba_full_top", true}, {"bubbles_top", true},
      {"bubbles_mana", true},      {"score", false},         {"level_name", false},
      {"coins_number", false},     {"coin", true},           {"mana_bonus_score", false},
      {"sand_bonus_score", false}};
  for (const auto& [name, model] : kNamed) {
    GUIWindow* w = panel->FindChild(name);
    ASSERT_NE(w, nullptr) << name;
    if (model) {
      EXPECT_NE(w->visual.GetModel(), nullptr) << name;
    }
  }
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_NE(panel->FindChild("totem_" + n), nullptr);
    EXPECT_STREQ(panel->FindChild("totem_" + n)->GetTypeName(), "checkbox");
    EXPECT_NE(panel->FindChild("totem_" + n)->visual.GetModel(), nullptr);
    EXPECT_NE(panel->FindChild("totem_inactive_" + n), nullptr);
    EXPECT_NE(panel->FindChild("coin" + n), nullptr);
    for (int level = 1; level <= 3; ++level)
      EXPECT_NE(panel->FindChild("level_" + std::to_string(level) + "_" + n), nullptr);
  }
  EXPECT_EQ(panel->FindChild("level_1_5"), nullptr);
  // The check boxes step through ten frames: normal, hover, pressed, checked...
  const NetSize frames = panel->FindChild("totem_0")->visual.GetModel()->texture_animation.GetNetSize();
  EXPECT_GE(frames.net_width * frames.net_height, 10);
  // The sand's area is a real box.
  Frame();
  const BoundingBox sand = Box(panel->FindChild("sand_back"));
  EXPECT_GT(sand.max.x - sand.min.x, 400.0f);
  EXPECT_GT(sand.max.y - sand.min.y, 20.0f);
}

TEST_F(PanelContentTest, ClockAndFlaskFollowTheirMainClip) {
  GUIWindow* panel = Open("gui\\game_panel\\game_panel");
  ASSERT_NE(panel, nullptr);
  for (const char* name :
       {"clock_arrow", "clock_shade2", "colba_full", "colba_full_top", "bubbles_top", "bubbles_mana"}) {
    ModelInstance* m = panel->FindChild(name)->visual.GetModel();
    ASSERT_NE(m, nullptr) << name;
    ASSERT_TRUE(m->animation.clips.count("main")) << name;
    const AnimationDef& def = m->animation.clips.at("main");
    EXPECT_GE(def.end - def.start, 12) << name << ": the panel moves 12 frames a second over the range";
    EXPECT_FALSE(def.loop) << name;
  }
  GUIWindow* arrow = panel->FindChild("clock_arrow");
  GUIWindow* liquid = panel->FindChild("colba_full");
  GUIWindow* surface = panel->FindChild("colba_full_top");
  struct Pose {
    float f;
    float arrow_x_min, arrow_x_max;  // the hand's box: up at 0, right at 1/4 (its tail left of the pivot)
    float liquid_height;             // of the 196 pixels inside the flask
  };
  const Pose kPoses[] = {{0.0f, 860, 888, 0}, {0.25f, 860, 950, 49}, {0.5f, 860, 888, 98}, {1.0f, 860, 888, 196}};
  float surface_low = 0;
  for (const Pose& p : kPoses) {
    PanelContentTest::Pose(arrow, "main", p.f);
    PanelContentTest::Pose(liquid, "main", p.f);
    PanelContentTest::Pose(surface, "main", p.f);
    Frame();
    const BoundingBox a = Box(arrow), l = Box(liquid), s = Box(surface);
    EXPECT_GE(a.min.x, p.arrow_x_min - 2) << p.f;
    EXPECT_LE(a.max.x, p.arrow_x_max + 2) << p.f;
    EXPECT_NEAR(l.max.y - l.min.y, p.liquid_height, 3.0f) << p.f;
    EXPECT_NEAR(l.min.y, 768.0f - 688.0f, 1.0f) << "the liquid fills from the flask's bottom";
    if (p.f == 0) {
      surface_low = s.min.y;
    } else {
      EXPECT_GT(s.min.y, surface_low + 150 * p.f) << "the surface rises with the liquid";
    }
  }
  // At half time the hand points down: below the pivot.
  PanelContentTest::Pose(arrow, "main", 0.5f);
  Frame();
  EXPECT_LT(Box(arrow).min.y, 768.0f - 146.0f - 50.0f);
}

// The panel's named clips: each plays, ends by itself (the panel form then works), and the
// medals, the alarm ring and the bonus texts end at the alpha the clip is for.
TEST_F(PanelContentTest, PanelClipsEndWhereTheyShould) {
  GUIWindow* panel = Open("gui\\game_panel\\game_panel");
  ASSERT_NE(panel, nullptr);
  GUIWindow* gold = panel->FindChild("medal_gold");
  GUIWindow* silver = panel->FindChild("medal_silver");
  GUIWindow* bronze = panel->FindChild("medal_bronze");
  GUIWindow* alarm = panel->FindChild("clock_alarm");
  GUIWindow* mana = panel->FindChild("mana_bonus_score");
  GUIWindow* sand = panel->FindChild("sand_bonus_score");
  ASSERT_TRUE(gold && silver && bronze && alarm && mana && sand);
  struct Step {
    std::vector<const char*> clips;
    float gold, silver, bronze;
  };
  const Step kSteps[] = {{{"start"}, 0.28f, 0.28f, 0.28f},
                         {{"gold"}, 1.0f, 0.28f, 0.28f},
                         {{"gold_end", "silver"}, 0.28f, 1.0f, 0.28f},
                         {{"silver_end", "bronze"}, 0.28f, 0.28f, 1.0f},
                         {{"bronze_end"}, 0.28f, 0.28f, 0.28f}};
  for (const Step& s : kSteps) {
    for (const char* clip : s.clips) EXPECT_TRUE(panel->PlayAnimation(clip)) << clip;
    EXPECT_GT(Run(panel, {}), 0) << s.clips[0] << " never ends";
    EXPECT_NEAR(gold->GetAlpha(), s.gold, 0.02f) << s.clips[0];
    EXPECT_NEAR(silver->GetAlpha(), s.silver, 0.02f) << s.clips[0];
    EXPECT_NEAR(bronze->GetAlpha(), s.bronze, 0.02f) << s.clips[0];
  }
  // The alarm played once fades back out; the bonus texts show and are gone again.
  EXPECT_GT(Run(panel, {"alarm"}), 0);
  EXPECT_NEAR(alarm->GetAlpha(), 0.0f, 0.02f);
  ASSERT_TRUE(panel->PlayAnimation("mana"));
  for (int f = 0; f < 20; ++f) Frame();
  EXPECT_NEAR(mana->GetAlpha(), 1.0f, 0.02f) << "the mana bonus shows while its clip runs";
  EXPECT_GT(Run(panel, {}), 0);
  EXPECT_NEAR(mana->GetAlpha(), 0.0f, 0.02f);
  EXPECT_GT(Run(panel, {"sand"}), 0);
  EXPECT_NEAR(sand->GetAlpha(), 0.0f, 0.02f);
  // Set to loop, the alarm keeps going until "start" puts it at rest.
  panel->SetAnimationLoop("alarm", true);
  ASSERT_TRUE(panel->PlayAnimation("alarm"));
  for (int f = 0; f < 50; ++f) Frame();
  EXPECT_TRUE(panel->IsAnimating());
  EXPECT_GT(Run(panel, {"start"}), 0);
  EXPECT_NEAR(alarm->GetAlpha(), 0.0f, 0.02f);
}

TEST_F(PanelContentTest, MenuAndCombosHaveTheirWindowsAndCombosCloseThemselves) {
  GUIWindow* menu = Open("gui\\windows\\game_menu");
  ASSERT_NE(menu, nullptr);
  const std::map<std::string, std::string> kMenu = {{"back_to_game", "button"}, {"exit_to_menu", "button"},
                                                    {"help_button", "button"},  {"full_screen", "checkbox"},
                                                    {"sound_volume", "slider"}, {"music_volume", "slider"}};
  for (const auto& [name, type] : kMenu) {
    ASSERT_NE(menu->FindChild(name), nullptr) << name;
    EXPECT_EQ(menu->FindChild(name)->GetTypeName(), type) << name;
  }
  for (const char* grade : {"good_combo", "excellent_combo", "perfect_combo"})
    EXPECT_FALSE(gui->text_manager->GetText(grade).empty()) << grade;
  for (int i = 0; i < 3; ++i) {
    GUIWindow* popup = Open("gui\\windows\\combo_" + std::to_string(i));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->FindChild("combo"), nullptr);
    ASSERT_NE(popup->FindChild("combo_score"), nullptr);
    const int appear = Run(popup, {"appear"});
    EXPECT_GT(appear, 0);
    EXPECT_NEAR(popup->FindChild("combo")->GetAlpha(), 1.0f, 0.02f);
    // A finite working clip: the popup closes by itself after about a second.
    const int working = Run(popup, {"working"});
    EXPECT_GE(working, 30);
    EXPECT_LE(working, 90);
    EXPECT_GT(Run(popup, {"disappear"}), 0);
    EXPECT_NEAR(popup->FindChild("combo_score")->GetAlpha(), 0.0f, 0.02f);
  }
}

TEST_F(PanelContentTest, FlyingModelsArePublishedWithTheirClipsAndFrames) {
  // The chip forms the game loads publish the models the panel copies.
  FormHandle chips("chips\\chips"), chips_2("chips\\chips_2");
  ASSERT_TRUE(chips);
  ASSERT_TRUE(chips_2);
  ModelInstance* coin = GUISystem::FindModel("chips\\chips_2\\i_coin");
  ModelInstance* key = GUISystem::FindModel("chips\\chips\\i_key");
  ModelInstance* glow = GUISystem::FindModel("chips\\chips\\i_key_glow");
  ASSERT_TRUE(coin && key && glow);
  // The coin spins: its width shrinks and grows over "rotate", which loops.
  ModelInstance copy(*coin);
  ASSERT_TRUE(copy.animation.SetAnimation("rotate"));
  EXPECT_TRUE(copy.animation.clips.at("rotate").loop);
  copy.ComputeBounds(copy.bounds);
  const float full = copy.bounds.local.max.x - copy.bounds.local.min.x;
  EXPECT_NEAR(full, 40.0f, 0.5f) << "the sand bonus spaces its coins by this width";
  // Each of the five key colours has a texture frame.
  const NetSize net = key->texture_animation.GetNetSize();
  EXPECT_GE(net.net_width * net.net_height, 5);
  // The sand's shader loads.
  EXPECT_TRUE(ShaderRefOf("sand\\sand"));
}

TEST_F(PanelContentTest, PanelMidLevelLooksAsTheGoldenPicture) {
  GUIWindow* panel = Open("gui\\game_panel\\game_panel");
  ASSERT_NE(panel, nullptr);
  auto set = [&](const char* name, const char* property, const std::string& value) {
    GUIWindow* w = panel->FindChild(name);
    ASSERT_NE(w, nullptr) << name;
    w->SetProperty(property, value);
  };
  set("level_name", "text", "Lantern Hill  3");
  set("score", "text", "48250");
  set("keys_left", "text", "7");
  set("keys_right", "text", "12");
  set("coins_number", "text", "135");
  // Two totems placed, one charged (mana past a fifth), the first upgraded; the empty
  // slots would pay coins.
  for (const char* name : {"totem_inactive_0", "totem_inactive_1", "totem_0", "level_1_0", "level_2_0", "level_1_1",
                           "coin2", "coin1", "coin0"})
    set(name, "visible", "true");
  // Medals: gold's time is over, silver runs.
  ASSERT_GT(Run(panel, {"start"}), 0);
  ASSERT_GT(Run(panel, {"gold"}), 0);
  ASSERT_GT(Run(panel, {"gold_end", "silver"}), 0);
  // The clock at 40 % of the time, the flask half full.
  Pose(panel->FindChild("clock_arrow"), "main", 0.4f);
  Pose(panel->FindChild("clock_shade2"), "main", 0.4f);
  for (const char* name : {"colba_full", "colba_full_top", "bubbles_top", "bubbles_mana"})
    Pose(panel->FindChild(name), "main", 0.5f);
  // Sand heaped where chips fell.
  std::vector<float> heights;
  for (int i = 0; i < 128; ++i) {
    const float x = static_cast<float>(i) / 127.0f;
    heights.push_back(std::clamp(0.18f + 0.35f * std::exp(-(x - 0.35f) * (x - 0.35f) * 30.0f) +
                                     0.22f * std::exp(-(x - 0.72f) * (x - 0.72f) * 60.0f) - 0.1f * x,
                                 0.0f, 1.0f));
  }
  AddSand(panel->FindChild("sand_back"), heights);
  Frame();
  const platform_testing::Picture frame = Frame();
  EXPECT_TRUE(Golden(frame, "game_panel"));
}

// A combo popup over the board with the keys (one per colour, each with its glow) and the
// coins on their way to the panel.
TEST_F(PanelContentTest, ComboPopupAndFlyingModelsLookAsTheGoldenPicture) {
  FormHandle chips("chips\\chips"), chips_2("chips\\chips_2");
  ASSERT_TRUE(chips && chips_2);
  GUIWindow* popup = Open("gui\\windows\\combo_1");
  ASSERT_NE(popup, nullptr);
  popup->FindChild("combo")->SetProperty("text", ToUtf8(gui->text_manager->GetText("excellent_combo")) + "6");
  popup->FindChild("combo_score")->SetProperty("text", "+800");
  ASSERT_GT(Run(popup, {"appear"}), 0);
  auto* flying = new GUIWindow("items", user);
  std::vector<std::unique_ptr<ModelInstance>> models;
  std::vector<GUIWindow*> holders;
  auto place = [&](ModelInstance* from, float x, float y) {
    models.emplace_back(new ModelInstance(*from));
    auto* holder = new GUIWindow("item", flying);
    Matrix4 at;
    at.Translation(Vec3(x, 768.0f - y, 0));
    holder->SetWorldMatrix(at);
    holder->visual.AddModel(models.back().get());
    holders.push_back(holder);
    return models.back().get();
  };
  // The key colours of game_data\colors.
  const int kKeyColours[5][3] = {{236, 88, 58}, {118, 186, 72}, {84, 136, 232}, {250, 204, 70}, {180, 104, 226}};
  for (int k = 0; k < 5; ++k) {
    const float x = 90.0f + 78.0f * k, y = 520.0f;
    ModelInstance* glow = place(GUISystem::FindModel("chips\\chips\\i_key_glow"), x, y);
    glow->colour = Color(kKeyColours[k][0] / 255.0f, kKeyColours[k][1] / 255.0f, kKeyColours[k][2] / 255.0f, 1);
    ModelInstance* key = place(GUISystem::FindModel("chips\\chips\\i_key"), x, y);
    key->texture_animation.phases[0] = static_cast<float>(k);
  }
  for (int k = 0; k < 8; ++k) {
    ModelInstance* coin = place(GUISystem::FindModel("chips\\chips_2\\i_coin"), 90.0f + 78.0f * k, 620.0f);
    coin->animation.SetAnimation("rotate");
    coin->animation.time = static_cast<float>(k) * 1.5f;
  }
  Frame();
  const platform_testing::Picture frame = Frame();
  platform_testing::Picture crop;
  crop.width = 724;
  crop.height = 700;
  for (int y = 0; y < crop.height; ++y) {
    const auto* row = frame.rgba.data() + static_cast<size_t>(y) * frame.width * 4;
    crop.rgba.insert(crop.rgba.end(), row, row + static_cast<size_t>(crop.width) * 4);
  }
  EXPECT_TRUE(Golden(crop, "combo_and_flying"));
  for (size_t i = 0; i < models.size(); ++i) holders[i]->visual.RemoveModel(models[i].get());
}

}  // namespace
