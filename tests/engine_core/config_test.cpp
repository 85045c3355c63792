/*
 * Drives the process-wide cConfig through the sequence a program run uses: names set by StartUp,
 * Load from a settings file in a temporary user folder, then Save. Settings reach the rest of the
 * program either as text through Get or through variables bound with AddFloatPropertyModifier, and
 * Save writes back just the keys marked as persisted. The tests put exact file texts on disk, then
 * compare the store, the bound variables, the captured log and the bytes left in the folder.
 * Because the store is shared and keeps its contents, cases that run in a loop erase the key they
 * look at before loading again.
 */
#include "engine/core/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "platform/win32_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// Ends with the newline that Save puts after the declaration, so an exact expectation is this text
// plus the elements.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary folder is declared before the log capture, so it is made first and removed last.
class ConfigTest : public ::testing::Test {
 protected:
  cConfig* Config() { return Singletone<cConfig>::Instance(); }
  // What the program's start-up does before Load.
  void StartUp() {
    Config()->SetProperty("short_name", "brindlemarch");
    Config()->SetProperty("application_name", "Brindlemarch");
    Config()->SetProperty("application_version", "1.00");
  }
  // Mirrors how Load builds the user folder: the "company name" setting, then "short_name". A
  // change to either value in StartUp or in the defaults must be repeated here.
  fs::path UserDir() const { return temp / "xdg" / "Pellomar games" / "brindlemarch"; }
  fs::path File() const { return UserDir() / "brindlemarch.xml"; }
  // Makes the folder first, since a stream does not create missing directories. The unnamed stream
  // closes at the end of its statement, so the text is on disk before Load runs.
  void WriteFile(const std::string& text) {
    fs::create_directories(UserDir());
    std::ofstream(File(), std::ios::binary) << text;
  }

  test_support::TempDir temp;
  test_support::LogCapture capture;
};

// These values hold only for a store that nothing has touched yet: StartUp alone would already
// give "application_name" a value.
TEST_F(ConfigTest, InitialValues) {
  const std::string exe = GetExeDirectory();
  EXPECT_EQ(exe, platform::EnginePath(fs::path(BRINDLEMARCH_BINARY_DIR).string() + "/tests"));
  EXPECT_EQ(Config()->Get("company name"), "Pellomar games");
  EXPECT_EQ(Config()->Get("application_name"), "");
  EXPECT_EQ(Config()->Get("exe_directory"), exe);
  EXPECT_EQ(Config()->Get("engine_directory"), exe);
  EXPECT_EQ(Config()->Get("log_directory"), exe);
  EXPECT_EQ(Config()->Get("log"), "true");
  EXPECT_EQ(Config()->Get("hard_log"), "true");
  EXPECT_TRUE(Config()->persisted.empty());

  // Asking for an unknown key gives an empty text but also leaves an entry without a value in the
  // store, so a later count of that key is 1.
  EXPECT_EQ(Config()->Get("never_set"), "");
  EXPECT_EQ(Config()->settings.count("never_set"), 1u);
  EXPECT_FALSE(Config()->settings["never_set"].value);
}

TEST_F(ConfigTest, FirstRunCreatesTheFoldersAndWritesThePersistedKeys) {
  StartUp();
  Config()->Load();
  const std::string user = platform::EnginePath(UserDir().string());
  EXPECT_EQ(Config()->user_directory, user);
  EXPECT_EQ(Config()->Get("engine_directory"), user);
  EXPECT_EQ(Config()->Get("log_directory"), user);
  // Win32 error 3 means that the path was not found. A first run logs this and goes on with the
  // defaults.
  EXPECT_TRUE(capture.Contains("Could not open file: " + user + "\\brindlemarch.xml error: 3"));

  // Owners bind and mark their settings; a key marked twice is written once.
  float music = 0.7f, sound = 1.0f;
  // Binding keeps the address of the variable, and Save formats what it holds at that moment, so
  // both locals have to live until Save has returned.
  AddFloatPropertyModifier(Config()->settings, "music_volume", &music);
  AddFloatPropertyModifier(Config()->settings, "sound_volume", &sound);
  Config()->Persist("music_volume");
  Config()->Persist("sound_volume");
  Config()->Persist("music_volume");
  // The true argument marks the key as persisted in the same call, which is why it appears in the
  // file below without a call to Persist.
  Config()->Set("video_fullscreen", true, "false");
  EXPECT_EQ(music, 0.7f);  // nothing loaded: the owner's default stands

  ASSERT_TRUE(Config()->Save());
  // A bound float is written with six decimals (0.7f becomes 0.700000), a value set as text
  // exactly as given. No newline follows the last end tag.
  EXPECT_EQ(ReadText(File()), std::string(kDeclaration) +
                                  "<config>\n"
                                  "\t<config>\n"
                                  "\t\t<item id=\"music_volume\" value=\"0.700000\"/>\n"
                                  "\t\t<item id=\"sound_volume\" value=\"1.000000\"/>\n"
                                  "\t\t<item id=\"video_fullscreen\" value=\"false\"/>\n"
                                  "\t</config>\n"
                                  "</config>");
  // Save writes under this temporary name first; after a successful save nothing of it may remain.
  EXPECT_FALSE(fs::exists(UserDir() / "brindlemarch.xml.tmp"));
}

TEST_F(ConfigTest, NothingPersistedWritesAnEmptyInnerElement) {
  StartUp();
  Config()->Load();
  ASSERT_TRUE(Config()->Save());
  // With no persisted key the inner element is still written, in its self-closed form.
  EXPECT_EQ(ReadText(File()), std::string(kDeclaration) + "<config>\n\t<config/>\n</config>");
}

TEST_F(ConfigTest, LoadedValuesReachBoundVariablesEitherWay) {
  WriteFile(std::string(kDeclaration) +
            "<config>\n\t<config>\n"
            "\t\t<item id=\"music_volume\" value=\"0.250000\"/>\n"
            "\t\t<item id=\"sound_volume\" value=\"0.5\"/>\n"
            "\t\t<item id=\"unknown_key\" value=\"kept as text\"/>\n"
            "\t\t<entry value=\"any element name counts\" id=\"renamed\"/>\n"
            "\t\t<item id=\"no_value\"/>\n"
            "\t\t<item value=\"no id\"/>\n"
            "\t\t<item id=\"log\" value=\"false\"/>\n"
            "\t</config>\n</config>");
  StartUp();
  float sound = 1.0f;
  // With the variable bound first, Load itself pushes the parsed value into it, and 1.0 becomes
  // 0.5.
  AddFloatPropertyModifier(Config()->settings, "sound_volume", &sound);  // bound before the load
  Config()->Load();
  EXPECT_EQ(sound, 0.5f);
  float music = 1.0f;
  // Bound afterwards, the variable takes the stored text "0.250000" during this call, so owners
  // may bind before or after the load.
  AddFloatPropertyModifier(Config()->settings, "music_volume", &music);  // bound after it
  EXPECT_EQ(music, 0.25f);

  EXPECT_EQ(Config()->Get("unknown_key"), "kept as text");
  EXPECT_EQ(Config()->Get("renamed"), "any element name counts");
  // The index operator would create a missing entry, so this shows that no value was stored, not
  // whether the file's item made an entry.
  EXPECT_FALSE(Config()->settings["no_value"].value);
  EXPECT_EQ(Config()->settings.count(""), 0u);
  EXPECT_EQ(Config()->Get("log"), "false");  // a file may switch the log off

  // Only persisted keys are written back; the unknown one is not.
  Config()->Persist("music_volume");
  // Only the variable changes here, not the store. That 0.125000 turns up in the file shows that
  // Save reads through the binding.
  music = 0.125f;
  ASSERT_TRUE(Config()->Save());
  const std::string saved = ReadText(File());
  EXPECT_NE(saved.find("<item id=\"music_volume\" value=\"0.125000\"/>"), std::string::npos);
  EXPECT_EQ(saved.find("unknown_key"), std::string::npos);
}

TEST_F(ConfigTest, FilesThatLoadNothing) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The garbage case passes its length of 7 because its first byte is zero; without the length the
  // string would end there and repeat the empty case.
  const Case cases[] = {
      {"settings directly under the document element",
       "<config>\n\t<item id=\"music_volume\" value=\"0.1\"/>\n</config>"},
      {"malformed", "<config>\n\t<config>\n\t\t<item id=\"music_volume\" value=\"0.1\"/>\n</wrong>\n"},
      {"truncated inside the first item", "<config><config><item id=\"music_volume\" val"},
      {"binary garbage", std::string("\x00\xFF<\x01>\"=", 7)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    testing::internal::CaptureStdout();
    // Drops what an earlier round may have left in the shared store, so the empty answer below
    // comes from this round's file.
    Config()->settings.erase("music_volume");
    StartUp();
    Config()->Load();
    // Ends the capture and discards its text. Google Test allows one capture of standard output at
    // a time, so each round has to finish its own before the next begins.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Config()->Get("music_volume"), "");
  }
}

// A file that does not parse would otherwise be replaced by the defaults at exit: it is kept
// beside itself as "brindlemarch.xml.bad" (an older copy replaced whole), reported once the
// log is open, and only then overwritten by Save.
TEST_F(ConfigTest, AFileThatDoesNotParseIsKeptAsideBeforeItIsReplaced) {
  const std::string items = "<item id=\"music_volume\" value=\"0.1\"/><item id=\"x_size\" value=\"800\"/>";
  struct Case {
    const char* what;
    std::string text;
  };
  // Several of these are well-formed XML, such as the document type and the single-quoted values.
  // What counts is that this parser refuses them, so they are kept aside like the truly broken
  // ones.
  const Case cases[] = {
      {"a document type",
       std::string(kDeclaration) + "<!DOCTYPE config>\n<config><config>" + items + "</config></config>"},
      {"a document type with a subset",
       "<!DOCTYPE config [\n<!ELEMENT config ANY>\n]>\n<config><config>" + items + "</config></config>"},
      {"single-quoted values", "<config><config><item id='music_volume' value='0.1'/></config></config>"},
      {"a stylesheet instruction", "<?xml-stylesheet href=\"c.css\"?><config><config>" + items + "</config></config>"},
      {"a wrong end tag", "<config>\n\t<config>\n\t\t" + items + "\n</wrong>\n"},
      {"text after an element", "<config><config>" + items + "</config>stray text</config>"},
      {"a stray end tag", "</config><config><config>" + items + "</config></config>"},
      {"binary garbage", std::string("\x00\xFF<\x01>\"=", 7)},
  };
  const fs::path bad = UserDir() / "brindlemarch.xml.bad";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    // An older copy already stands at the ".bad" path. For the 7-byte garbage case, overwriting it
    // without cutting it short would leave the tail of this text behind.
    std::ofstream(bad, std::ios::binary) << "an older copy, longer than any of the damaged files above";
    Config()->settings.erase("music_volume");
    StartUp();
    testing::internal::CaptureStdout();
    Config()->Load();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Config()->Get("music_volume"), "");
    EXPECT_EQ(ReadText(bad), c.text);
    EXPECT_EQ(ReadText(File()), c.text);  // nothing is replaced before Save

    // Exactly one warning per round also depends on ReportLoadWarnings emptying the list;
    // otherwise the second round would find two.
    ASSERT_EQ(Config()->load_warnings.size(), 1u);
    // Clears the log so that the line found next can only come from ReportLoadWarnings, not from
    // Load or an earlier round.
    capture.Clear();
    Config()->ReportLoadWarnings();
    const std::string file = platform::EnginePath(File().string());
    EXPECT_TRUE(capture.Contains("Warning: The configuration file " + file + " does not parse; it is kept as " + file +
                                 ".bad and the default settings are used"))
        << capture.Text();
    EXPECT_TRUE(Config()->load_warnings.empty());

    Config()->Set("music_volume", true, "0.5");
    ASSERT_TRUE(Config()->Save());
    EXPECT_NE(ReadText(File()).find("<item id=\"music_volume\" value=\"0.5\"/>"), std::string::npos);
    EXPECT_EQ(ReadText(bad), c.text);
    EXPECT_FALSE(fs::exists(UserDir() / "brindlemarch.xml.bad.tmp"));
  }

  // Files that parse leave no copy and no warning, comments written without inner spaces
  // included.
  fs::remove(bad);
  for (const std::string& text :
       {"<!--x--><config><!--y--><config>" + items + "<!---->" + "</config></config>",
        std::string(kDeclaration) + "<config><config><!-- kept -->" + items + "</config></config>"}) {
    SCOPED_TRACE(text);
    WriteFile(text);
    Config()->settings.erase("music_volume");
    // StartUp is not repeated, since the names set in the loop above still stand in the shared
    // store.
    Config()->Load();
    EXPECT_EQ(Config()->Get("music_volume"), "0.1");
    EXPECT_EQ(Config()->Get("x_size"), "800");
    EXPECT_TRUE(Config()->load_warnings.empty());
    EXPECT_FALSE(fs::exists(bad));
  }
}

TEST_F(ConfigTest, DerivedKeysAndTheCompanyNameCannotBeMovedByTheFile) {
  WriteFile(std::string(kDeclaration) +
            "<config><config>"
            "<item id=\"engine_directory\" value=\"\\tmp\\elsewhere\"/>"
            "<item id=\"log_directory\" value=\"\\tmp\\elsewhere\"/>"
            "<item id=\"exe_directory\" value=\"\\tmp\\elsewhere\"/>"
            "<item id=\"short_name\" value=\"other\"/>"
            "<item id=\"company name\" value=\"Other company\"/>"
            "</config></config>");
  StartUp();
  Config()->Load();
  const std::string user = platform::EnginePath(UserDir().string());
  EXPECT_EQ(Config()->Get("engine_directory"), user);
  EXPECT_EQ(Config()->Get("log_directory"), user);
  EXPECT_EQ(Config()->Get("exe_directory"), GetExeDirectory());
  EXPECT_EQ(Config()->Get("short_name"), "brindlemarch");
  // A refused key is reported as well as ignored, so a user who edits the file learns why nothing
  // moved.
  EXPECT_TRUE(capture.Contains("Warning: The setting \"engine_directory\" is not taken from the configuration file"));
  // The folder was derived before the file was read; the value itself is loaded.
  EXPECT_EQ(Config()->Get("company name"), "Other company");
  EXPECT_EQ(Config()->user_directory, user);
}

TEST_F(ConfigTest, SaveReplacesTheFileOnlyWhenComplete) {
  const std::string old_file = std::string(kDeclaration) +
                               "<config><config><item id=\"a\" value=\"1\"/></config></config>";
  WriteFile(old_file);
  StartUp();
  Config()->Load();
  Config()->Set("a", true, "2");

  // The temporary file cannot be made (a directory is in its way): the old file stays.
  fs::create_directories(UserDir() / "brindlemarch.xml.tmp");
  // A directory under the temporary name makes opening it for writing fail, whatever rights the
  // user has. Save must then return false before it touches the real file.
  EXPECT_FALSE(Config()->Save());
  EXPECT_EQ(ReadText(File()), old_file);
  EXPECT_TRUE(capture.Contains("Could not write file: "));
  // The directory is empty, so a plain remove is enough to clear the way for the second attempt.
  fs::remove(UserDir() / "brindlemarch.xml.tmp");

  ASSERT_TRUE(Config()->Save());
  EXPECT_NE(ReadText(File()).find("<item id=\"a\" value=\"2\"/>"), std::string::npos);
  // Looks at every entry in the folder, so a leftover temporary file or ".bad" copy of any name
  // would fail here.
  for (const auto& e : fs::directory_iterator(UserDir())) EXPECT_EQ(e.path().filename(), "brindlemarch.xml");
}

TEST_F(ConfigTest, LogTakesItsSettingsFromTheStore) {
  StartUp();
  Config()->Load();
  // Init takes its folder and switches from the store, so it has to come after Load, which moves
  // "log_directory" to the user folder.
  Singletone<cLog>::Instance()->Init();
  EXPECT_TRUE(fs::exists(UserDir() / "brindlemarch.txt"));
  EXPECT_TRUE(Singletone<cLog>::Instance()->hard_log);

  WriteFile(std::string(kDeclaration) + "<config><config><item id=\"log\" value=\"0\"/></config></config>");
  // Removes the file the first Init made, so its presence at the end would mean that the second
  // Init made it again.
  fs::remove(UserDir() / "brindlemarch.txt");
  // This second load overwrites the default "true" with "0", which turns the log off just as
  // "false" does.
  Config()->Load();
  Singletone<cLog>::Instance()->Init();
  EXPECT_FALSE(Singletone<cLog>::Instance()->enabled);
  EXPECT_FALSE(fs::exists(UserDir() / "brindlemarch.txt"));
}
}  // namespace
