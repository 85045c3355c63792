// The builder's model sets, shaders, motions and alpha keys: broken sources fail with their
// file, line and rule, and the .models files of one folder make one form.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/temp_dir.h"
#include "tests/content/content_test_util.h"

namespace {
using namespace content_test;

struct Broken {
  const char* what;
  const char* file;  // damaged, relative to the content folder
  const char* find;
  const char* replace;
  const char* rule;
  const char* message;             // a part of the message
  const char* reported = nullptr;  // the file reported, when another than the damaged one
  const char* line_of = nullptr;   // the reported line holds this text (else: the damage's line)
};

const Broken kBroken[] = {
    {"motion over a clip the model lacks", "data/gui/game_panel/game_panel.layout", "motion=\"pie main 360\"",
     "motion=\"pie sweep 360\"", "layout", "clip \"sweep\", which \"clock_shade2\" does not have"},
    {"unknown motion", "data/gui/game_panel/game_panel.layout", "motion=\"fill main\"", "motion=\"pour main\"",
     "layout", "a motion is"},
    {"pie of more than a turn", "data/gui/game_panel/game_panel.layout", "motion=\"pie main 360\"",
     "motion=\"pie main 400\"", "layout", "a motion is"},
    {"alpha keys going back", "data/gui/game_panel/game_panel.layout", "alpha_keys=\"0,0 5,90 10,0 12,0\"",
     "alpha_keys=\"0,0 12,90 10,0\"", "layout", "frames rising"},
    {"alpha keys above 100 percent", "data/gui/game_panel/game_panel.layout", "alpha_keys=\"0,0 5,90 10,0 12,0\"",
     "alpha_keys=\"0,0 5,190\"", "layout", "frames rising"},
    {"alpha keys on a layout that fades", "data/gui/windows/game_menu.layout", "<window name=\"panel\"",
     "<window name=\"panel\" alpha_keys=\"0,0 10,100\"", "layout", "fades"},
    {"model without a picture", "data/chips/chips/panel_keys.models", " picture=\"chips\\chips\\panel_key\"", "",
     "layout", "needs a \"picture\""},
    {"model without a size", "data/chips/chips/panel_keys.models", "size=\"44 44\"", "size=\"44\"", "layout",
     "\"size\" is"},
    {"model with a picture no recipe draws", "data/chips/chips/panel_keys.models", "chips\\chips\\panel_key\"",
     "chips\\chips\\panel_lock\"", "missing-name", "no picture"},
    {"model's motion over a clip it lacks", "data/chips/chips_2/panel_items.models", "motion=\"spin rotate\"",
     "motion=\"spin turn\"", "layout", "clip \"turn\", which \"i_coin\" does not have"},
    {"model set with a looping appear", "data/chips/chips_2/panel_items.models",
     "clip_rotate=", "clip_appear=\"0 4 0.2 loop\" clip_rotate=", "form-animation", "never finish appearing"},
    {"shader of a texture no picture makes", "data/sand/sand.shaders", "diffuse=\"sand\\grains\"",
     "diffuse=\"sand\\dunes\"", "missing-name", "no texture \"sand\\dunes\""},
    {"shader attribute it does not know", "data/sand/sand.shaders", "clamp=\"true\"", "clamp=\"true\" blend=\"add\"",
     "shader", "unknown shader attribute"},
    {"the flying coin is gone", "data/chips/chips_2/panel_items.models", "name=\"i_coin\"", "name=\"i_penny\"",
     "missing-name", "model \"chips\\chips_2\\i_coin\"", "names.txt", "model chips\\chips_2\\i_coin"},
    {"the sand shader is gone", "data/sand/sand.shaders", "name=\"sand\"", "name=\"dune\"", "missing-name",
     "shader \"sand\\sand\"", "names.txt", "shader sand\\sand"},
    {"the labels' font is gone", "data/game_init/game_init.xml",
     "<select type=\"font\" name=\"fonts\\score\" id=\"22\"/>", "", "missing-font", "no font 22",
     "data/gui/game_panel/game_panel.layout", "font_id=\"22\""},
};

void PrintTo(const Broken& c, std::ostream* os) { *os << c.what; }

class PanelSourceTest : public ::testing::TestWithParam<Broken> {};

TEST_P(PanelSourceTest, FailsWithItsFileLineAndRule) {
  const Broken& c = GetParam();
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  int line = Damage(dir / "content" / c.file, c.find, c.replace);
  ASSERT_GT(line, 0) << "the damage did not apply";
  const std::string reported = c.reported ? c.reported : c.file;
  if (c.line_of) {
    const std::string text = ReadAll(dir / "content" / reported);
    const size_t at = text.find(c.line_of);
    ASSERT_NE(at, std::string::npos);
    line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  }
  const content::BuildReport report = Build(dir / "content", dir / "out");
  ASSERT_FALSE(report.diagnostics.Ok());
  bool found = false;
  for (const content::Diagnostic& d : report.diagnostics.Errors())
    found = found || (d.file == reported && d.line == line && d.rule == c.rule &&
                      d.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected " << reported << ":" << line << ": " << c.rule << ": ..." << c.message << "\ngot:\n"
                     << Errors(report);
  EXPECT_FALSE(fs::exists(dir / "out" / "data"));
}

INSTANTIATE_TEST_SUITE_P(Table, PanelSourceTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A second .models file in the coin's folder adds to the same form, written where a layout
// of that name would be; a model name it repeats is refused.
TEST(PanelSources, ModelFilesOfAFolderMakeOneForm) {
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  const fs::path extra = dir / "content/data/chips/chips_2/sparks.models";
  WriteAll(extra,
           "<models>\n  <model name=\"x_spark\" size=\"16 16\" picture=\"chips\\chips_2\\panel_coin\" "
           "clip_main=\"0 10 0.5 loop\" motion=\"rotate main 0 0 360\"/>\n</models>\n");
  const content::BuildReport report = Build(dir / "content", dir / "out");
  ASSERT_TRUE(report.diagnostics.Ok()) << Errors(report);
  const std::string list = ReadAll(dir / "out/data/chips/chips_2.resource");
  const std::regex form("<resource name=\"chips\\\\chips_2\" type=\"form\"");
  EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), form), std::sregex_iterator()), 1) << list;
  EXPECT_NE(list.find("<model name=\"i_coin\""), std::string::npos);
  EXPECT_NE(list.find("<model name=\"x_spark\""), std::string::npos);
  EXPECT_NE(list.find("<state name=\"rotate\" frames=\"0 24\" loop=\"true\""), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "out/data/chips/chips_2/i_coin.mlf"));
  EXPECT_TRUE(fs::exists(dir / "out/data/chips/chips_2/x_spark.mlf"));

  WriteAll(extra,
           "<models>\n  <model name=\"i_coin\" size=\"16 16\" picture=\"chips\\chips_2\\panel_coin\"/>\n</models>\n");
  const content::BuildReport twice = Build(dir / "content", dir / "out2");
  ASSERT_FALSE(twice.diagnostics.Ok());
  bool found = false;
  for (const content::Diagnostic& d : twice.diagnostics.Errors())
    found = found || (d.file == "data/chips/chips_2/sparks.models" && d.line == 2 && d.rule == "duplicate-name");
  EXPECT_TRUE(found) << Errors(twice);
}

}  // namespace
