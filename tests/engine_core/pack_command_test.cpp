// The built game run with "-pack": it writes "my_data" and "my_localization" beside
// itself from the trees there, and the packs, renamed, mount in place of the trees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/level_resource.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/formats/level.h"
#include "tools/formats/pack.h"

namespace {
using namespace formats;
using namespace test_support;
namespace fs = std::filesystem;

// name -> "type:bytes"
using Listing = std::map<std::string, std::string>;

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

  LevelFile level;
  level.cells = {{3, 4, 0, 2, 0, 0, 0, 0}};
  const std::string level_bytes = EncodeLevel(level);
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
}  // namespace
