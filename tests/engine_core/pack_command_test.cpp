// The built game run with "-pack": it writes "my_data" and "my_localization" beside
// itself from the trees or packs there, and the packs, renamed, mount in place of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/level_resource.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tests/support/long_path.h"
#include "tests/support/temp_dir.h"
#include "tools/formats/level.h"
#include "tools/formats/pack.h"

namespace {
using namespace formats;
using namespace test_support;
namespace fs = std::filesystem;

// name -> "type:bytes"
using Listing = std::map<std::string, std::string>;

// Runs the copy of the game at `game` with "-pack" from `from`, with the temporary folder's
// data and runtime folders. Its exit status (a kill when it had to be stopped: it
// takes SIGTERM as a request to quit at the next frame).
int RunPack(const TempDir& dir, const fs::path& game, const fs::path& from, int seconds = 120,
            const std::string& xdg = "") {
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  fs::create_directories(from);
  const std::string data_home = xdg.empty() ? (dir / "xdg").string() : xdg;
  const std::string command = "cd '" + from.string() + "' && XDG_RUNTIME_DIR='" + (dir / "run").string() +
                              "' XDG_DATA_HOME='" + data_home +
                              "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s KILL " +
                              std::to_string(seconds) + " '" + (game / "brindlemarch").string() +
                              "' -pack >/dev/null 2>&1";
  return std::system(command.c_str());
}

// What the game wrote to its log.
std::string GameLog(const TempDir& dir) {
  return ReadWholeFile(dir / "xdg/Pellomar games/brindlemarch/brindlemarch.txt");
}

fs::path InstallGame(const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy_file(BRINDLEMARCH_EXE, folder / "brindlemarch");
  return folder;
}

Listing ListPack(const fs::path& file) {
  PackContents pack;
  std::string error;
  EXPECT_TRUE(ReadPack(ReadWholeFile(file), pack, error)) << file << ": " << error;
  Listing out;
  for (const PackedItem& item : pack.items) out[item.name] = item.type + ":" + item.bytes;
  return out;
}

TEST(PackCommandTest, WritesBothGroupsBesideTheProgramAndExitsZero) {
  TempDir dir;
  const fs::path game = dir / "game";
  fs::create_directories(game);
  fs::copy_file(BRINDLEMARCH_EXE, game / "brindlemarch");
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  fs::create_directories(dir / "elsewhere");

  formats::LevelFile level;
  level.cells = {{3, 4, 0, 2, 0, 0, 0, 0}};
  const std::string level_bytes = formats::EncodeLevel(level);
  WriteWholeFile(game / "data/a.xml", "<a>data</a>");
  WriteWholeFile(game / "data/Sub/Dir/Thing.BIN", std::string(2000, 't'));
  WriteWholeFile(game / "data/levels/l01.blf", level_bytes);
  WriteWholeFile(game / "data/lists/x.resource", "<resources><resource name=\"x\" type=\"xml\"/></resources>");
  WriteWholeFile(game / "localization/a.xml", "<a>localized</a>");

  // Started from another directory: the program works in its own.
  const std::string command = "cd '" + (dir / "elsewhere").string() + "' && XDG_RUNTIME_DIR='" +
                              (dir / "run").string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() +
                              "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 '" +
                              (game / "brindlemarch").string() + "' -pack";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(ListPack(game / "my_data"), (Listing{
                                            {"\\a", "xml:<a>data</a>"},
                                            {"Sub\\Dir\\thing", "data:" + std::string(2000, 't')},
                                            {"levels\\l01", "blf:" + level_bytes},
                                            {"x", "xml:"},
                                        }));
  EXPECT_EQ(ListPack(game / "my_localization"), (Listing{{"\\a", "xml:<a>localized</a>"}}));
  EXPECT_FALSE(fs::exists(game / "my_data.tmp"));
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

  // Renamed to "data" and "localization" in place of the trees, they mount.
  fs::remove_all(game / "data");
  fs::remove_all(game / "localization");
  fs::rename(game / "my_data", game / "data");
  fs::rename(game / "my_localization", game / "localization");
  fs::current_path(game);
  RegisterLevelResourceKind();
  Singletone<cResourceManager>::Instance()->AddGroup("data");
  Singletone<cResourceManager>::Instance()->AddGroup("localization");
  XmlHandle a("\\a");
  ASSERT_TRUE(a);
  EXPECT_EQ(static_cast<cXmlResource*>(a.Get())->Document().root.value, "localized");
  LevelHandle l01("levels\\l01");
  ASSERT_TRUE(l01);
  EXPECT_EQ(static_cast<LevelResource*>(l01.Get())->cells.size(), 1u);
  EXPECT_EQ(cResourceManager::DataRegistry().count("Sub\\Dir\\thing"), 1u);
}

// A resource list of every kind that keeps its own stored form (text, form, font, scene,
// shader) besides plain files: what the first run packs from the tree, the second run packs
// again from the pack, where those kinds hold nothing until they are loaded.
TEST(PackCommandTest, RepackingPacksKeepsEveryEntry) {
  TempDir dir;
  const fs::path game = InstallGame(dir / "game");
  WriteWholeFile(game / "data/a.xml", "<a>data</a>");
  WriteWholeFile(game / "data/fonts/glyphs.fnt", std::string(300, 'g'));
  WriteWholeFile(game / "data/gui/kinds.resource",
                 "<resources>"
                 "<resource name=\"gui\\main\" type=\"form\">"
                 "<models><model name=\"frame\" order=\"2\"><state name=\"appear\" frames=\"0 10\"/></model></models>"
                 "<form><static name=\"title\" model=\"frame\" text=\"hello\"/><button name=\"ok\"/></form>"
                 "</resource>"
                 "<resource name=\"fonts\\main\" type=\"font\" fnt=\"fonts\\glyphs\" diffuse=\"fonts\\tex\""
                 " size=\"24\"/>"
                 "<resource name=\"scenes\\board\" type=\"scene\"><models><model name=\"chip\"/></models></resource>"
                 "<resource name=\"shaders\\glow\" type=\"shader\" diffuse=\"tex\\glow\" mipmap=\"true\"/>"
                 "</resources>");
  WriteWholeFile(game / "localization/texts.resource",
                 "<resources><resource name=\"texts\\en\" type=\"text\">"
                 "<section name=\"menu\"><text id=\"play\" text=\"Play\"/><text id=\"quit\" text=\"Quit\"/></section>"
                 "</resource></resources>");

  ASSERT_EQ(RunPack(dir, game, dir / "elsewhere"), 0);
  const Listing first_data = ListPack(game / "my_data");
  const Listing first_localization = ListPack(game / "my_localization");
  ASSERT_EQ(first_data.size(), 6u);
  // The text table holds its two texts (an empty table is 8 bytes: two zero counts).
  ASSERT_EQ(first_localization.count("texts\\en"), 1u);
  EXPECT_GT(first_localization.at("texts\\en").size(), std::string("text:").size() + 8);

  // The packs take the groups' names in place of the trees, and are packed again.
  fs::rename(game / "data", dir / "data tree");
  fs::rename(game / "localization", dir / "localization tree");
  fs::rename(game / "my_data", game / "data");
  fs::rename(game / "my_localization", game / "localization");
  ASSERT_EQ(RunPack(dir, game, dir / "elsewhere"), 0);
  EXPECT_EQ(ListPack(game / "my_data"), first_data);
  EXPECT_EQ(ListPack(game / "my_localization"), first_localization);
  // Byte for byte: the same lists, entries in the same order, packed the same way.
  EXPECT_TRUE(ReadWholeFile(game / "my_data") == ReadWholeFile(game / "data"));
  EXPECT_TRUE(ReadWholeFile(game / "my_localization") == ReadWholeFile(game / "localization"));
}

// An entry whose bytes cannot be unpacked fails its pack, named in the log, and the pack
// that was there stays; the other group's pack is written.
TEST(PackCommandTest, AnEntryThatCannotBeReadFailsItsPackAndKeepsTheOldOne) {
  struct Case {
    const char* what;
    std::string method;
    std::string blob;
  } cases[] = {
      {"damaged zlib stream", "Zlib", ByteWriter().U32(100).Raw("not a zlib stream").bytes()},
      {"unknown method", "Lzma", "whatever"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path game = InstallGame(dir / "game");
    PackSpec spec;
    spec.methods = {"", "Zlib", c.method};
    spec.types = {"xml", "data"};
    spec.names = {"\\good", "broken\\entry"};
    spec.table = {{0, 0, 0, 0, 1}, {0, 0, 1, 1, 2}};
    spec.blobs = {ZlibBlob("<good/>"), c.blob};
    WriteWholeFile(game / "data", formats::EncodePack(spec));
    WriteWholeFile(game / "localization/a.xml", "<a>localized</a>");
    WriteWholeFile(game / "my_data", "the pack written last time");

    const int status = RunPack(dir, game, game);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(game / "my_data"), "the pack written last time");
    EXPECT_FALSE(fs::exists(game / "my_data.tmp"));
    EXPECT_NE(GameLog(dir).find("broken\\entry"), std::string::npos) << GameLog(dir);
    EXPECT_EQ(ListPack(game / "my_localization"), (Listing{{"\\a", "xml:<a>localized</a>"}}));
  }
}

// Opening a pipe waits for a writer: content that is a pipe is skipped, not waited for.
TEST(PackCommandTest, PipesWhereTheGroupsBelongAreSkipped) {
  TempDir dir;
  const fs::path game = InstallGame(dir / "game");
  ASSERT_EQ(mkfifo((game / "data").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((game / "localization").c_str(), 0600), 0);
  const int status = RunPack(dir, game, game, 30);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "137: it waited in the pipe until it was killed";
  EXPECT_TRUE(ListPack(game / "my_data").empty());
  EXPECT_TRUE(ListPack(game / "my_localization").empty());
  const std::string log = GameLog(dir);
  EXPECT_NE(log.find("\"data\" is neither a file nor a directory"), std::string::npos) << log;
  EXPECT_NE(log.find("\"localization\" is neither a file nor a directory"), std::string::npos) << log;
}

// A program in a folder of 300 characters finds its content there. Its settings and log
// go to the per-user folder or, when that one is too long to be named, beside it.
TEST(PackCommandTest, AProgramInALongFolderFindsItsContent) {
  struct Case {
    const char* what;
    bool long_data_home;
  } cases[] = {{"per-user folder", false}, {"per-user folder too long, settings beside the program", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path game = InstallGame(FolderOfLength(dir / "install", 300));
    WriteWholeFile(game / "data/a.xml", "<a>data</a>");
    WriteWholeFile(game / "localization/a.xml", "<a>localized</a>");
    const std::string xdg = c.long_data_home ? FolderOfLength(dir / "home", 300).string() : "";

    const int status = RunPack(dir, game, dir / "elsewhere", 120, xdg);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ListPack(game / "my_data"), (Listing{{"\\a", "xml:<a>data</a>"}}));
    EXPECT_EQ(ListPack(game / "my_localization"), (Listing{{"\\a", "xml:<a>localized</a>"}}));
    std::vector<fs::path> packs;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      if (entry.path().filename() == "my_data") packs.push_back(entry.path());
    EXPECT_EQ(packs, std::vector<fs::path>{game / "my_data"});
    const fs::path settings = c.long_data_home ? game : dir / "xdg";
    EXPECT_TRUE(fs::exists(settings / "Pellomar games/brindlemarch/brindlemarch.txt"));
  }
}
}  // namespace
