// The panel's sources in the builder: broken motions and alpha keys in its layouts, and the
// names the panel's code loads, fail with their file, line and rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "support/temp_dir.h"
#include "tests/content/content_test_util.h"

namespace {
using namespace content_test;

// One row is a single text edit to a copy of the content and the one diagnostic the build must
// then give. The last two fields default to null, so a row whose error is reported at the damaged
// line leaves them out.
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

// In the last three rows the name is removed in one file and the error belongs to another that
// still uses it: renaming i_coin in chips_2.models must be reported in names.txt, at the line that
// asks for the model. Two rows may expect the same message part, as the unknown motion and the 400
// degree pie do.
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
    {"the flying coin is gone", "data/chips/chips_2.models", "name=\"i_coin\"", "name=\"i_penny\"", "missing-name",
     "model \"chips\\chips_2\\i_coin\"", "names.txt", "model chips\\chips_2\\i_coin"},
    {"the sand shader is gone", "data/sand/sand.shaders", "name=\"sand\"", "name=\"dune\"", "missing-name",
     "shader \"sand\\sand\"", "names.txt", "shader sand\\sand"},
    {"the labels' font is gone", "data/game_init/game_init.xml",
     "<select type=\"font\" name=\"fonts\\score\" id=\"22\"/>", "", "missing-font", "no font 22",
     "data/gui/game_panel/game_panel.layout", "font_id=\"22\""},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description instead of
// the raw bytes of the struct.
void PrintTo(const Broken& c, std::ostream* os) { *os << c.what; }

class PanelSourceTest : public ::testing::TestWithParam<Broken> {};

TEST_P(PanelSourceTest, FailsWithItsFileLineAndRule) {
  const Broken& c = GetParam();
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  // The damage goes into the copy, so the source content stays whole for the other rows. The line
  // returned is the one expected in the report unless the row gives line_of.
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
  // File, line, rule and message must all match in the same error; further errors beside it are
  // accepted.
  for (const content::Diagnostic& d : report.diagnostics.Errors())
    found = found || (d.file == reported && d.line == line && d.rule == c.rule &&
                      d.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected " << reported << ":" << line << ": " << c.rule << ": ..." << c.message << "\ngot:\n"
                     << Errors(report);
  // A build that failed must leave no data folder in the output.
  EXPECT_FALSE(fs::exists(dir / "out" / "data"));
}

INSTANTIATE_TEST_SUITE_P(Table, PanelSourceTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so "unknown
                           // motion" becomes "unknown_motion". Descriptions must stay distinct
                           // after this change. The cast is needed because isalnum is undefined
                           // for negative char values.
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
