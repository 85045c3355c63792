/*
 * Runs the log through its settings, message levels and failures and compares its two outputs: the
 * file in a temporary directory and the debugger text, which a sink collects in debug. A test
 * calls Init, which stores the settings before cLog reads them, then Say, which fills the log's
 * level and source fields before Printf uses them. The closing line is written only when
 * DestroySingletons takes the log down, so tests that check it do that before reading the file.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/file_stream.h"
#include "platform/testing/debug.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// The width is fixed at 3 + 1 + 3 + 1 + 2 + 1 + 8 + 1 + 4 = 24 characters, with the day padded to
// two digits.
const char kTime[] = "[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

// Binary mode keeps line feeds as written. A file that cannot be opened gives an empty string, so
// a missing log fails the comparison instead of throwing.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size check comes first, as the subtraction would wrap round for a text shorter than the tail
// and compare would throw.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class LogTest : public ::testing::Test {
 protected:
  LogTest() {
    platform_testing::SetDebugOutputSink([this](const char* text) { debug += text; });
  }
  // The sink holds this, so it is removed before the fixture goes; a later message would otherwise
  // write into a destroyed string.
  ~LogTest() override { platform_testing::SetDebugOutputSink(nullptr); }

  cLog* Log() { return Singletone<cLog>::Instance(); }
  // Init reads its settings from the configuration store.
  void Init(const char* log, const char* hard_log, const char* directory) {
    cConfig* config = Singletone<cConfig>::Instance();
    config->SetProperty("short_name", "brindlemarch");
    config->SetProperty("log", log);
    config->SetProperty("hard_log", hard_log);
    config->SetProperty("log_directory", directory);
    Log()->Init();
  }
  // The text goes through "%s" so that a percent sign in it is not taken as a format. Level 0 is
  // plain, 1 a warning, 2 an error, and 3 is fatal and throws.
  void Say(int level, const char* text, const char* file = "S", int line = 21) {
    Log()->level = level;
    Log()->source_file = file;
    Log()->source_line = line;
    Log()->Printf("%s", text);
  }
  fs::path LogFile() const { return temp / "logs" / "brindlemarch.txt"; }

  test_support::TempDir temp;
  std::string debug;
};

TEST_F(LogTest, FileLayoutOfARun) {
  Init("true", "false", "logs");
  EXPECT_EQ(Log()->path, "logs\\brindlemarch.txt");
  ASSERT_TRUE(Log()->file);
  Say(0, "M0");
  Say(1, "W");
  Say(2, "E");
  DestroySingletons();  // the closing line is written as the log goes

  // In the file, warnings and errors have a line feed before them and "!" with an extra line feed
  // after; the debugger text has neither. Two empty lines thus part W from E: one ends the
  // warning, the other begins the error.
  const std::string expected = std::string("======== brindlemarch Log: ") + kTime +
                               " ========\n\nM0\n\nWarning: W!\n\n\nS\\(21\\): Error: E!\n\n\n"
                               "======== brindlemarch Log end: " +
                               kTime + " ========\n";
  const std::string text = ReadText(LogFile());
  EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
  EXPECT_EQ(debug, "M0\nWarning: W\nS(21): Error: E\n");
}

TEST_F(LogTest, InitCreatesTheDirectoryAndTruncatesTheOldLog) {
  fs::create_directories(temp / "a");
  // Longer than the new header, so leftover x characters would break the full match if the file
  // were not truncated.
  std::ofstream(temp / "a" / "brindlemarch.txt") << std::string(5000, 'x');
  Init("1", "0", "a\\b\\..\\");  // odd paths still work
  Init("1", "0", "a");
  const std::string text = ReadText(temp / "a" / "brindlemarch.txt");
  EXPECT_TRUE(std::regex_match(text, std::regex(std::string("======== brindlemarch Log: ") + kTime + " ========\n\n")))
      << text;

  // None of these three directories exists yet, so Init has to create the whole chain.
  Init("true", "false", "deep\\er\\logs");
  EXPECT_TRUE(fs::exists(temp / "deep" / "er" / "logs" / "brindlemarch.txt"));
}

TEST_F(LogTest, OnlyOneAndTrueSwitchLoggingOn) {
  struct Case {
    const char* log;
    bool on;
  };
  const Case cases[] = {{"false", false}, {"0", false}, {"TRUE", false}, {"", false},
                        {" true", false}, {"1", true},  {"true", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // Each case starts without the directory and with empty debug text, so nothing left by an
    // earlier case can satisfy its checks.
    fs::remove_all(temp / "logs");
    debug.clear();
    Init(c.log, c.log, "logs");
    Say(0, "hello");
    EXPECT_EQ(Log()->enabled, c.on);
    EXPECT_EQ(Log()->hard_log, c.on);
    EXPECT_EQ(fs::exists(LogFile()), c.on);
    EXPECT_EQ(debug, "hello\n");  // the debugger output happens either way
  }
  // Off: the path is only the short name.
  Init("no", "no", "logs");
  EXPECT_EQ(Log()->path, "brindlemarch");
}

TEST_F(LogTest, MessagesBeforeInitReachOnlyTheDebugger) {
  Say(1, "early");
  EXPECT_EQ(debug, "Warning: early\n");
  EXPECT_FALSE(Log()->enabled);
  EXPECT_FALSE(Log()->file);
  Say(0, "later");
  EXPECT_EQ(debug, "Warning: early\nlater\n");
  EXPECT_FALSE(fs::exists(temp / "logs"));
}

TEST_F(LogTest, FatalWritesThenThrowsTheBareMessage) {
  Init("true", "true", "logs");
  try {
    Say(3, "out of memory", "sources\\cApplication", 215);
    FAIL() << "no exception";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "out of memory");
  }
  // The source and line go to the outputs but not into the exception. The file must hold the line
  // by the time the exception is caught, so writing comes before throwing.
  const std::string line = "sources\\cApplication(215): PROGRAM ABORTING! out of memory\n";
  EXPECT_EQ(debug, line);
  EXPECT_TRUE(EndsWith(ReadText(LogFile()), "========\n\n" + line));
}

TEST_F(LogTest, HardLogPutsEveryMessageOnDiskAtOnce) {
  Init("true", "true", "logs");
  // With hard_log no file stays open between messages, which is why the text can be read back
  // right after each Say.
  EXPECT_FALSE(Log()->file);
  Say(0, "first");
  EXPECT_FALSE(Log()->file);
  EXPECT_TRUE(EndsWith(ReadText(LogFile()), "========\n\nfirst\n"));
  Say(2, "second", "S", 7);
  EXPECT_TRUE(EndsWith(ReadText(LogFile()), "first\n\nS(7): Error: second!\n\n"));
  DestroySingletons();
  EXPECT_NE(ReadText(LogFile()).find("second!\n\n\n======== brindlemarch Log end: "), std::string::npos);
}

TEST_F(LogTest, UnopenableHardLogFileDoesNotReportItselfWithoutEnd) {
  fs::create_directories(LogFile());  // a directory where the file should be
  Init("true", "true", "logs");
  // Init, this message and the next each try to open the file, which gives three reports besides
  // the two messages: five lines. A report that went to the file itself would fail and be reported
  // again, for ever.
  Say(2, "one", "caller", 99);
  Say(0, "two");
  // Each attempt to open the file is reported once, to the debugger output only.
  EXPECT_EQ(std::count(debug.begin(), debug.end(), '\n'), 5);
  EXPECT_NE(debug.find("caller(99): Error: one\n"), std::string::npos);
  EXPECT_NE(debug.find("two\n"), std::string::npos);
  EXPECT_NE(debug.find("Could not open file: logs\\brindlemarch.txt error: 5"), std::string::npos);
  // The caller's pending fields are not changed by the nested report.
  Say(2, "three", "caller", 99);
  EXPECT_EQ(Log()->source_line, 99);
  EXPECT_STREQ(Log()->source_file, "caller");
  EXPECT_EQ(Log()->level, 2);
}

TEST_F(LogTest, EdgeMessages) {
  Init("true", "false", "logs");
  Say(0, "");
  Say(9, "unknown level");  // debugger only
  // A message is cut to 999 characters, so this one loses 2001.
  std::string huge(3000, 'z');
  Say(0, huge.c_str());
  DestroySingletons();
  const std::string text = ReadText(LogFile());
  // The first match is the end of the header line; 10 skips its eight equals signs and two line
  // feeds. The empty message then shows as a lone line feed before the z characters.
  const size_t body = text.find("========\n\n") + 10;
  EXPECT_EQ(text.substr(body, 1 + 999 + 1), "\n" + std::string(999, 'z') + "\n");
  EXPECT_EQ(text.find("unknown level"), std::string::npos);
  EXPECT_NE(debug.find("unknown level\n"), std::string::npos);
}

TEST(LogTimeTest, FixedWidthEnglishText) {
  const std::string t = LogTimeText();
  // Exactly 24 characters leaves no room for a trailing line feed.
  EXPECT_EQ(t.size(), 24u);
  EXPECT_TRUE(std::regex_match(t, std::regex(kTime))) << t;
}
}  // namespace
