/*
 * Checks path splitting, directory listing, folder creation and the stack of current folders
 * against real files in a temporary folder. The engine calls take backslashed paths and ignore
 * case, while std::filesystem prepares the files and confirms the results, with
 * platform::EnginePath converting between the two forms. The relative names in the DirectoryTest
 * cases count on temp being the process's current folder, a state that the push, pop and set calls
 * change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/directory.h"
#include "engine/core/file_name.h"
#include "engine/core/resource.h"
#include "engine/core/resource_group.h"
#include "platform/win32_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/long_path.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
TEST(FileNameTest, SplitsPaths) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
    const char* directory_name;
  };
  // The last dot of the last path part splits off the extension, which is lower-cased while the
  // name keeps its case: Main.Menu.XML gives Main.Menu and xml. directory_name joins directory and
  // name with a backslash even when the directory is empty, hence \readme.
  const Case cases[] = {
      {"gui\\windows\\Main.Menu.XML", "gui\\windows", "Main.Menu", "xml", "gui\\windows\\Main.Menu"},
      {"readme", "", "readme", "", "\\readme"},
      {"Chips.TGA", "", "Chips", "tga", "\\Chips"},
      {"a.b\\noext", "a.b", "noext", "", "a.b\\noext"},
      {"dir\\", "dir", "", "", "dir\\"},
      {"\\root.txt", "", "root", "txt", "\\root"},
  };
  for (const Case& c : cases) {
    FileName f(c.path);
    EXPECT_EQ(f.path, c.path);
    EXPECT_EQ(f.directory, c.directory) << c.path;
    EXPECT_EQ(f.name, c.name) << c.path;
    EXPECT_EQ(f.extension, c.extension) << c.path;
    EXPECT_EQ(f.directory_name, c.directory_name) << c.path;
  }
}

class DirectoryTest : public ::testing::Test {
 protected:
  void Touch(const std::string& rel) {
    fs::create_directories((temp / rel).parent_path());
    std::ofstream(temp / rel) << "x";
  }
  test_support::TempDir temp;
};

TEST_F(DirectoryTest, ListingSplitsDirectoriesAndFilesInOrder) {
  for (const char* f : {"data\\b.xml", "data\\A.TGA", "data\\_last", "data\\Sub\\inner.txt", "data\\sub2\\x"}) {
    std::string p = f;
    // A backslash is an ordinary file name character on POSIX systems, so the separators are
    // changed before the files are made.
    std::replace(p.begin(), p.end(), '\\', '/');
    Touch(p);
  }
  DirectoryListing all("DATA\\*.*");
  EXPECT_EQ(all.directories, (std::vector<std::string>{"Sub", "sub2"}));
  ASSERT_EQ(all.files.size(), 3u);
  // The order is that of upper-cased names: A, B, then the underscore, which follows Z in ASCII
  // but precedes a. inner.txt is absent because the scan does not enter Sub.
  EXPECT_EQ(all.files[0].name, "A");
  EXPECT_EQ(all.files[0].extension, "tga");
  EXPECT_EQ(all.files[0].directory, "");
  EXPECT_EQ(all.files[1].path, "b.xml");
  EXPECT_EQ(all.files[2].path, "_last");

  // Without a wildcard the name itself is the match: data is listed as one directory, and its
  // contents are not.
  DirectoryListing one("data");
  EXPECT_EQ(one.directories, std::vector<std::string>{"data"});
  EXPECT_TRUE(one.files.empty());
  DirectoryListing file("data\\b.xml");
  EXPECT_TRUE(file.directories.empty());
  ASSERT_EQ(file.files.size(), 1u);
  DirectoryListing none("missing\\*.*");
  EXPECT_TRUE(none.directories.empty() && none.files.empty());

  Touch("data/c.xml");
  // Reading again replaces the earlier result instead of adding to it: 4 files, not 3 + 4.
  all.Read();
  EXPECT_EQ(all.files.size(), 4u);
  EXPECT_EQ(all.directories.size(), 2u);
}

TEST_F(DirectoryTest, CreateDirectoriesMakesEveryLevel) {
  CreateDirectories("one\\two\\three");
  EXPECT_TRUE(fs::is_directory(temp / "one" / "two" / "three"));
  CreateDirectories("ONE\\Two\\four");  // existing levels are found whatever their case
  EXPECT_TRUE(fs::is_directory(temp / "one" / "two" / "four"));
  const std::string absolute = platform::EnginePath((temp / "abs" / "x" / "y").string());
  CreateDirectories(absolute);
  EXPECT_TRUE(fs::is_directory(temp / "abs" / "x" / "y"));
  CreateDirectories(absolute);  // already there: nothing happens

  Touch("gone.txt");
  RemoveFile("GONE.txt");
  EXPECT_FALSE(fs::exists(temp / "gone.txt"));
  RemoveFile("gone.txt");  // not reported
}

TEST_F(DirectoryTest, CurrentDirectoryStack) {
  fs::create_directories(temp / "a" / "b");
  const std::string start = GetCurrentDir();
  EXPECT_EQ(start, platform::EnginePath(fs::current_path().string()));
  PushCurrentDir("a");
  PushCurrentDir("b");
  EXPECT_EQ(GetCurrentDir(), start + "\\a\\b");
  PopCurrentDir();
  EXPECT_EQ(GetCurrentDir(), start + "\\a");
  PopCurrentDir();
  EXPECT_EQ(GetCurrentDir(), start);
  PopCurrentDir();  // nothing pushed: stays
  EXPECT_EQ(GetCurrentDir(), start);
  SetCurrentDir("a\\b");
  // canonical resolves symbolic links in the temporary path, which the system may report already
  // resolved.
  EXPECT_EQ(fs::current_path(), fs::canonical(temp / "a" / "b"));
}

// The current folder is read whole at any length: a cut or empty answer would scan the
// wrong folder and strand the process inside the group it entered.
TEST_F(DirectoryTest, CurrentFolderOfAnyLength) {
  // Neighbouring lengths such as 259 and 260 are paired so that a limit falling between them
  // passes one and fails the other.
  for (size_t length : {259u, 260u, 1999u, 2000u, 3000u}) {
    SCOPED_TRACE(length);
    const fs::path folder = test_support::FolderOfLength(temp / std::to_string(length), length);
    // A decoy outside data: the right folder holds just a.xml, so finding this file would betray a
    // scan in the wrong place.
    std::ofstream(temp / std::to_string(length) / "outside.xml") << "<wrong/>";
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "a.xml") << "<a/>";
    fs::current_path(folder);
    const std::string engine_path = platform::EnginePath(folder.string());
    EXPECT_EQ(GetCurrentDir(), engine_path);

    PushCurrentDir("data");
    EXPECT_EQ(GetCurrentDir(), engine_path + "\\data");
    PopCurrentDir();
    EXPECT_EQ(GetCurrentDir(), engine_path);
    {
      ResourceGroup group("data");
      ASSERT_EQ(group.Resources().size(), 1u);
      EXPECT_EQ(group.Resources()[0]->Source().path, engine_path + "\\data\\a.xml");
    }
    EXPECT_EQ(fs::current_path(), folder);
  }
}

// Without a readable current folder there is no way back: the folder is not left.
TEST_F(DirectoryTest, AFolderThatCannotBeReadIsNotPushed) {
  fs::create_directories(temp / "gone" / "data");
  fs::current_path(temp / "gone");
  // POSIX systems let a process's current folder be deleted; asking for its path then fails.
  fs::remove_all(temp / "gone");
  test_support::LogCapture log;
  EXPECT_EQ(GetCurrentDir(), "");
  EXPECT_TRUE(log.Contains("The current folder cannot be read")) << log.Text();
  // The target folder exists, so the refusal comes from the unreadable current folder alone.
  EXPECT_FALSE(PushCurrentDir(platform::EnginePath(temp.path().string())));
  EXPECT_TRUE(log.Contains("not left")) << log.Text();
}
}  // namespace
