// The content builder on the real sources: the same bytes every time, remaking only what a
// change touches, and a broken source failing with its file, its line and the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/temp_dir.h"
#include "tests/content/content_test_util.h"

namespace {
using namespace content_test;

// Builds into two separate folders to compare the bytes, then a third time over the first folder
// to check reuse. The third build relies on what the first left in "a", so nothing may touch that
// folder in between.
TEST(ContentBuildTest, TwoBuildsGiveTheSameBytesAndASecondBuildInPlaceChangesNothing) {
  test_support::TempDir dir;
  const content::BuildReport first = Build(SourceContent(), dir / "a");
  ASSERT_TRUE(first.diagnostics.Ok()) << Errors(first);
  const content::BuildReport second = Build(SourceContent(), dir / "b");
  ASSERT_TRUE(second.diagnostics.Ok()) << Errors(second);
  // Equal sizes plus finding each key of a in b prove that both trees hold the same set of files,
  // as a map's keys are unique. Looking up b's keys in a as well is not needed.
  const auto a = ReadTree(dir / "a"), b = ReadTree(dir / "b");
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [file, bytes] : a) {
    auto other = b.find(file);
    ASSERT_NE(other, b.end()) << file;
    // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps the binary contents out of the
    // failure output; the file name is enough to go on.
    EXPECT_TRUE(other->second == bytes) << file << " differs between two builds";
  }
  // Two builds that made next to nothing would also agree, so this lower bound keeps the
  // comparison above from passing on an almost empty output.
  EXPECT_GT(first.made, 50);

  // Taken before the repeated build. Comparing bytes cannot tell an untouched file from one
  // rewritten with the same contents, but the write time can.
  const auto before = fs::last_write_time(dir / "a" / "data/fonts/title_atlas.tga");
  const content::BuildReport again = Build(SourceContent(), dir / "a");
  ASSERT_TRUE(again.diagnostics.Ok()) << Errors(again);
  EXPECT_EQ(again.made, 0);
  // Every product the first build made has to be counted as reused here, so a product that is
  // silently skipped shows up as a difference.
  EXPECT_EQ(again.reused, first.made);
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(fs::last_write_time(dir / "a" / "data/fonts/title_atlas.tga"), before);
  // Comparing whole trees also catches a file that the repeated build added or removed.
  EXPECT_EQ(ReadTree(dir / "a"), a);
}

// Works on a copy of the sources, since Damage rewrites files in place. The three builds share one
// output folder and must run in this order: each is judged against what the one before it left
// there.
TEST(ContentBuildTest, AChangedRecipeRemakesItsProductAloneAndADroppedOneLeavesNoFile) {
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  ASSERT_TRUE(Build(dir / "content", dir / "out").diagnostics.Ok());
  // Read before the first damage, because the next build updates this same folder.
  const auto before = ReadTree(dir / "out");

  // One sound changes; the music, fonts and pictures are kept as they are.
  ASSERT_GT(Damage(dir / "content/data/audio/game/game.sounds", "freq=\"880\" to=\"1320\"", "freq=\"660\" to=\"990\""),
            0);
  content::BuildReport changed = Build(dir / "content", dir / "out");
  ASSERT_TRUE(changed.diagnostics.Ok()) << Errors(changed);
  // One changed recipe gives one product made, even though two files differ below: the sound
  // itself and content_build.txt, which changes along with it.
  EXPECT_EQ(changed.made, 1);
  const auto after = ReadTree(dir / "out");
  // Walks the files of the first build. If one of them has vanished, at() throws and the test
  // fails, so a lost file cannot pass for an unchanged one.
  for (const auto& [file, bytes] : before) {
    if (file == "data/audio/game/chip_select.ogg" || file == "content_build.txt") {
      EXPECT_NE(after.at(file), bytes) << file;
    } else {
      EXPECT_EQ(after.at(file), bytes) << file;
    }
  }

  // A picture no longer made takes its files with it (the layouts then need it no more).
  ASSERT_GT(Damage(dir / "content/data/gui/pictures/pictures.pictures",
                   "<picture name=\"field\" painter=\"field\" width=\"400\" height=\"56\"/>", ""),
            0);
  // The window that shows the picture has to go in the same step. With it left in place, the
  // layout would name a picture no recipe draws, and the build would fail with "missing-name"
  // instead of removing files.
  ASSERT_GT(Damage(dir / "content/data/gui/windows/profile_small_window.layout",
                   "<window name=\"name_field\" rect=\"312 350 400 56\" picture=\"gui\\pictures\\field\"/>", ""),
            0);
  content::BuildReport dropped = Build(dir / "content", dir / "out");
  ASSERT_TRUE(dropped.diagnostics.Ok()) << Errors(dropped);
  EXPECT_EQ(dropped.removed, 3);  // two images and the field's model
  EXPECT_FALSE(fs::exists(dir / "out/data/gui/pictures/field.tga"));
  EXPECT_FALSE(fs::exists(dir / "out/data/gui/pictures/field_alpha.tga"));
  EXPECT_FALSE(fs::exists(dir / "out/data/gui/windows/profile_small_window/name_field.mlf"));
}

// One row is one fault put into a fresh copy of the sources, together with the error it must
// cause. The last two members have defaults, so a row gives them only when the error appears away
// from the damage.
struct BrokenSource {
  // Also the source of the test's name, where characters other than letters and digits become
  // underscores: "bad note" runs as "bad_note". Two rows must therefore still differ after that
  // replacement.
  const char* what;
  const char* file;  // damaged, relative to the content folder
  // Matched exactly, line breaks and indentation included, and only the first match in the file is
  // replaced. The text must be long enough for its first match to be the intended place.
  const char* find;
  // May be empty, which deletes the found text.
  const char* replace;
  // Compared as a whole, unlike the message. The value "resource-name" also selects another kind
  // of damage: the file is renamed and its text left alone.
  const char* rule;
  const char* message;             // a part of the message
  // For the renamed file this is the new name, so it serves both as the target of the rename and
  // as the file expected in the error.
  const char* reported = nullptr;  // the file reported, when another than the damaged one
  // Searched in the reported file after the damage, and the first match counts, so it may be text
  // that the replacement itself brought in.
  const char* line_of = nullptr;   // the reported line holds this text (else: the damage's line)
};

// The default line is where the replacement starts, which is not always where the fault is. In the
// "language chosen after the fonts" row the replacement starts at </lang> and the faulty element
// follows one line below, so the row gives lang="fr" as the text to look for. Rows about a form as
// a whole point to its <layout element in the same way.
const BrokenSource kBroken[] = {
    {"second top-level element", "data/game_init/game_init.xml", "</game_init>", "</game_init>\n<lang name=\"ru\"/>",
     "one-document-element", "second top-level element", nullptr, "<lang name=\"ru\"/>"},
    {"language chosen after the fonts", "data/game_init/game_init.xml", "  </lang>\n",
     "  </lang>\n  <active_language lang=\"fr\"/>\n", "game-init", "never read", nullptr, "lang=\"fr\""},
    {"font id out of range", "data/game_init/game_init.xml", "name=\"fonts\\title\" id=\"1\"",
     "name=\"fonts\\title\" id=\"-1\"", "game-init", "0 to 4095"},
    {"font that no source makes", "data/game_init/game_init.xml", "fonts\\small", "fonts\\tiny", "missing-name",
     "no font \"fonts\\tiny\""},
    {"clip on a static mesh", "data/gui/windows/ok_small_window.layout", "<window name=\"panel\"",
     "<window name=\"panel\" mesh=\"static\"", "form-animation",
     "form \"gui\\windows\\ok_small_window\": clip \"appear\" on \"panel\" sits on a static mesh", nullptr, "<layout"},
    {"working clip where none may be", "data/gui/windows/ok_small_window.layout", "<button name=\"ok\"",
     "<button name=\"ok\" clip_working=\"0 20 1 loop\"", "form-animation", "must not have a working clip"},
    {"finite working clip on a form that works until closed", "data/gui/windows/ok_small_window.layout",
     "working=\"none\">\n  <window name=\"shade\"",
     "working=\"loop\">\n  <window name=\"shade\" clip_working=\"0 20 1\"", "form-animation",
     "finite and would end the working state", nullptr, "clip_working"},
    {"looping appear clip", "data/gui/windows/yes_no_small_window.layout", "<button name=\"no\"",
     "<button name=\"no\" clip_appear=\"0 10 0.2 loop\"", "form-animation", "never finish appearing"},
    {"appear clip that never ends", "data/gui/windows/yes_no_small_window.layout", "<button name=\"no\"",
     "<button name=\"no\" clip_appear=\"0 10 0\"", "form-animation", "lasts 0 seconds"},
    {"text id missing from the table", "data/gui/windows/yes_no_small_window.layout", "text_id=\"BUTTON_NO\"",
     "text_id=\"BUTTON_NOPE\"", "missing-text", "has no \"BUTTON_NOPE\""},
    {"font id that game_init does not fill", "data/gui/windows/yes_no_small_window.layout", "font_id=\"0\"",
     "font_id=\"9\"", "missing-font", "no font 9"},
    {"picture that no recipe draws", "data/gui/windows/profile_small_window.layout", "gui\\pictures\\field",
     "gui\\pictures\\meadow", "missing-name", "no picture"},
    {"unknown window type", "data/gui/windows/profile_small_window.layout", "<editbox ", "<textbox ", "window-type",
     "unknown window type <textbox>"},
    {"button with a rectangle but no picture", "data/gui/windows/profile_small_window.layout",
     " picture=\"gui\\pictures\\button_decline\"", "", "layout", "needs a \"picture\""},
    {"a sound the game loads is gone", "data/audio/game/game.sounds", "<sound name=\"mana\">", "<sound name=\"manna\">",
     "missing-name", "sound \"audio\\game\\mana\"", "names.txt", "sound audio\\game\\mana"},
    {"bad note", "data/audio/music/music.sounds", "E5:1 G5:1 C6:1", "E5:1 H5:1 C6:1", "sound", "bad note \"H5:1\""},
    {"move line without its connection", "data/levels/level_3_05.level", "connect l0 r0c0 path\n", "",
     "level-connection", "level \"levels\\level_3_05\": move line 0: no connection joins \"l0\" and \"r0c0\"", nullptr,
     "line l0 r0c0"},
    {"level cell that no move line feeds", "data/levels/level_0_01.level", "end\n",
     "end\ncell extra 300 0\nconnect extra r0c5\n", "level-fed", "no move line feeds \"extra\"", nullptr, "cell extra"},
    {"path picture that no form draws", "data/levels/level_0_02.level", "end\n", "end\npath gui\\levels\\path_02\n",
     "missing-name", "no form \"gui\\levels\\path_02\" draws its path", nullptr, "path gui"},
    {"point effect that never ends", "data/effects/game.particles", "rate=\"14 0 0 0 0 0\" lifetime=\"0.55\"",
     "rate=\"14 0 0 0 0 0\" lifetime=\"8\"", "particle", "must end by itself", nullptr,
     "<system name=\"chip_collect\""},
    {"lightning frames off the grid", "data/connections/connections.shaders", "frames=\"8\"", "frames=\"7\"", "shader",
     "power of two", nullptr, "<shader name=\"lightning\""},
    {"a particle system the game takes is gone", "data/effects/game.particles", "name=\"sand_dust\"",
     "name=\"sand_dusty\"", "missing-name", "particles \"particle systems\\sand_dust\"", "names.txt",
     "particles particle systems\\sand_dust"},
    {"unknown painter", "data/gui/pictures/pictures.pictures", "painter=\"shade\"", "painter=\"smoke\"", "picture",
     "unknown painter"},
    {"double quote in a text", "localization/en.texts", "text=\"Yes\"", "text='Say \"yes\"'", "engine-xml",
     "double quote"},
    {"text key the game looks up is gone", "localization/en.texts", "id=\"EXIT_TEXT_1\"", "id=\"EXIT_TEXT_ONE\"",
     "missing-text", "has no \"EXIT_TEXT_1\"", "names.txt", "textkey EXIT_TEXT_1"},
    {"unclosed element", "data/fonts/fonts.fonts", "characters=\"latin cyrillic\"/>\n  <!-- Titles",
     "characters=\"latin cyrillic\">\n  <!-- Titles", "xml", "</fonts> closes <font>", nullptr, "</fonts>"},
    {"comics page without a working clip", "data/game_config/stages.xml", "start=\"comics\\location_0_page_1\"",
     "start=\"gui\\windows\\help_window\"", "form-animation", "a comics page needs a finite \"working\" clip",
     "data/gui/windows/help_window.layout", "<layout"},
    // Only the list attributes ("start", "enable_goods") may repeat.
    {"attribute given twice", "data/game_config/stages.xml", "ice=\"0\" tough=\"0\"", "ice=\"0\" ice=\"1\" tough=\"0\"",
     "xml", "attribute \"ice\" given twice"},
    {"puzzle piece without its shadow", "data/minigames/minigame_4/minigame_4.layout",
     "  <window name=\"shadow_2_5\" rect=\"871 329 56 56\" picture=\"minigames\\pictures\\piece_shadow\"/>\n", "",
     "layout", "\"picture_2_5\" has no \"shadow_2_5\"", nullptr, "name=\"picture_2_5\""},
    {"upper-case file name", "data/fonts/fonts.fonts", "", "", "resource-name", "lower-case", "data/fonts/Fonts.fonts"},
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe the
// parameter; without it the struct would be printed as raw bytes.
void PrintTo(const BrokenSource& c, std::ostream* os) { *os << c.what; }

class BrokenSourceTest : public ::testing::TestWithParam<BrokenSource> {};

// Copies the sources, applies the row's damage, works out the expected file and line, then builds
// and searches the errors for one that fits.
TEST_P(BrokenSourceTest, FailsWithItsFileLineAndRule) {
  const BrokenSource& c = GetParam();
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  int line = 0;
  std::string reported = c.reported ? c.reported : c.file;
  if (std::string(c.rule) == "resource-name") {
    fs::rename(dir / "content" / c.file, dir / "content" / reported);
  } else {
    line = Damage(dir / "content" / c.file, c.find, c.replace);
    // Damage answers 0 when the text is not found. Stopping here tells a row that no longer fits
    // the sources apart from a check in the builder that did not fire.
    ASSERT_GT(line, 0) << "the damage did not apply";
  }
  if (c.line_of) {
    // Read after the damage, so that lines added or removed above the match are already counted.
    // The file may also be one that was not damaged, such as names.txt.
    const std::string text = ReadAll(dir / "content" / reported);
    const size_t at = text.find(c.line_of);
    ASSERT_NE(at, std::string::npos);
    line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  }
  const content::BuildReport report = Build(dir / "content", dir / "out");
  ASSERT_FALSE(report.diagnostics.Ok());
  bool found = false;
  // File, line, rule and message must all fit the same error, not be spread over several. Further
  // errors are allowed, since one fault can lead to others.
  for (const content::Diagnostic& d : report.diagnostics.Errors())
    found = found || (d.file == reported && d.line == line && d.rule == c.rule &&
                      d.message.find(c.message) != std::string::npos);
  EXPECT_TRUE(found) << "expected " << reported << ":" << line << ": " << c.rule << ": ..." << c.message << "\ngot:\n"
                     << Errors(report);
  // Nothing is written from a broken source.
  EXPECT_FALSE(fs::exists(dir / "out" / "data"));
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenSourceTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenSource>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameterized test's name, so the spaces and hyphens of the
                           // description are replaced.
                           std::string name;
                           // The cast matters because std::isalnum is undefined for negative
                           // values, which a plain char may hold.
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The stages name the levels they play: each must exist and be winnable, by the stage's
// keys_count or by key cells in its level.
TEST(ContentBuildTest, EveryStagePlaysALevelWhoseGoalCanBeReached) {
  test_support::TempDir dir;
  fs::copy(SourceContent(), dir / "content", fs::copy_options::recursive);
  WriteAll(dir / "content/data/game_config/stages.xml",
           "<stages>\n"
           " <location>\n"
           "  <stage name=\"level_0_01\" keys_count=\"6\"/>\n"
           "  <stage name=\"level_1_06\" keys_count=\"0\"/>\n"
           "  <stage name=\"level_0_02\" keys_count=\"0\"/>\n"
           "  <stage name=\"level_9_01\" keys_count=\"3\"/>\n"
           " </location>\n"
           "</stages>\n");
  // The build is meant to fail here, so its result is not asserted; only the errors matter.
  const content::BuildReport report = Build(dir / "content", dir / "out");
  // Each error is reduced to its line and rule, and errors in other files are left out, so the
  // check rests on the stage list alone.
  std::vector<std::string> errors;
  for (const content::Diagnostic& d : report.diagnostics.Errors())
    if (d.file == "data/game_config/stages.xml") errors.push_back(std::to_string(d.line) + " " + d.rule);
  // level_1_06 has key cells of its own; level_0_02 has none and its stage no keys_count.
  EXPECT_EQ(errors, (std::vector<std::string>{"5 level-goal", "6 missing-name"})) << Errors(report);
}
}  // namespace
