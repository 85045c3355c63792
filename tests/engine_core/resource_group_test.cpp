// Directory groups: names, types and order from a tree, resource lists, localization
// over data, and subdirectories that cannot be scanned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/resource_group.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_kinds.h"

namespace {
using namespace test_support;
using Texture = CountingResource<kTextureKind>;
using Sound = CountingResource<kSoundKind>;

cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

// Names and types of a group in its order, "name:type".
std::vector<std::string> Contents(const ResourceGroup& group) {
  std::vector<std::string> out;
  for (cResource* r : group.Resources()) out.push_back(r->Name() + ":" + r->GetTypeName());
  return out;
}

class ResourceGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Texture::RegisterAs("texture");
    Sound::RegisterAs("sound");
    Manager()->RegisterExtension("tga", "texture");
    Manager()->RegisterExtension("wav", "sound");
  }
  TempDir dir;
};

TEST_F(ResourceGroupTest, NamesTypesAndOrderFromATree) {
  WriteWholeFile(dir / "data/a.xml", "<a/>");
  WriteWholeFile(dir / "data/z.bin", "z");
  WriteWholeFile(dir / "data/sub/B.TGA", "b");
  WriteWholeFile(dir / "data/sub/deeper/c.wav", "c");
  WriteWholeFile(dir / "data/Gui/Windows/Main_Menu.XML", "<m/>");
  WriteWholeFile(dir / "data/lists/x.resource", "<resources><resource name=\"x\" type=\"xml\"/></resources>");
  ResourceGroup group("data");
  // Subdirectories (in case-insensitive order) before the directory's own files; the
  // prefix keeps the file system's case, the file name is lower-cased, a list's names
  // stand as written.
  EXPECT_EQ(Contents(group), (std::vector<std::string>{
                                 "Gui\\Windows\\main_menu:xml",
                                 "x:xml",
                                 "sub\\deeper\\c:sound",
                                 "sub\\b:texture",
                                 "\\a:xml",
                                 "\\z:data",
                             }));
  EXPECT_EQ(cResourceManager::TextureRegistry().count("sub\\b"), 1u);
  EXPECT_EQ(cResourceManager::SoundRegistry().count("sub\\deeper\\c"), 1u);
  EXPECT_EQ(cResourceManager::DataRegistry().count("\\z"), 1u);
  EXPECT_EQ(cResourceManager::GlobalRegistry().size(), 6u);

  // The source is the file's absolute path: loading works from any current directory.
  std::filesystem::current_path("/");
  cResource* b = cResourceManager::FindTexture("sub\\b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<Texture*>(b)->payload, "b");
  cResourceManager::ReleaseResource(b);
}

TEST_F(ResourceGroupTest, SameNameAndTypeInLocalizationReplacesData) {
  WriteWholeFile(dir / "data/a.xml", "<data/>");
  WriteWholeFile(dir / "data/a.tga", "data texture");
  WriteWholeFile(dir / "localization/a.xml", "<localized/>");
  Manager()->AddGroup("data");
  Manager()->AddGroup("localization");
  auto* xml = static_cast<cXmlResource*>(cResourceManager::FindXml("\\a"));
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Document().root.name, "localized");
  cResourceManager::ReleaseResource(xml);
  // A different type of the same name stays reachable through its own registry.
  EXPECT_EQ(cResourceManager::TextureRegistry().count("\\a"), 1u);
  EXPECT_STREQ(cResourceManager::GlobalRegistry().at("\\a")->GetTypeName(), "xml");
}

TEST_F(ResourceGroupTest, NothingOfThatNameIsAnEmptyGroup) {
  ResourceGroup group("no such thing");
  EXPECT_TRUE(group.Resources().empty());
}

TEST_F(ResourceGroupTest, ADirectoryLeadingBackIsSkipped) {
  WriteWholeFile(dir / "data/a.xml", "<a/>");
  WriteWholeFile(dir / "data/sub/b.xml", "<b/>");
  std::filesystem::create_directory_symlink("..", dir / "data/sub/up");
  std::filesystem::create_directory_symlink(".", dir / "data/here");
  LogCapture log;
  ResourceGroup group("data");
  EXPECT_EQ(Contents(group), (std::vector<std::string>{"sub\\b:xml", "\\a:xml"}));
  EXPECT_TRUE(log.Contains("cannot be entered")) << log.Text();
  EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST_F(ResourceGroupTest, ADirectoryThatCannotBeEnteredIsSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  WriteWholeFile(dir / "data/a.xml", "<a/>");
  WriteWholeFile(dir / "data/locked/b.xml", "<b/>");
  std::filesystem::permissions(dir / "data/locked", std::filesystem::perms::none);
  ResourceGroup group("data");
  std::filesystem::permissions(dir / "data/locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(Contents(group), (std::vector<std::string>{"\\a:xml"}));
  EXPECT_EQ(std::filesystem::current_path(), dir.path());
}
}  // namespace
