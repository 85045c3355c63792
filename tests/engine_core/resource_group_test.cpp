// Directory groups: names, types and order from a tree, resource lists, localization
// over data, and subdirectories that cannot be scanned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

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

// Pipes and sockets where content is looked for are skipped with a log line: opening a
// pipe waits for a writer. Should an open wait all the same, a writer comes after some
// seconds, so that the test fails on the time instead of hanging.
TEST_F(ResourceGroupTest, PipesAndSocketsAreSkippedWithALogLine) {
  namespace fs = std::filesystem;
  WriteWholeFile(dir / "tree/a.xml", "<a/>");
  fs::create_directories(dir / "tree/sub");
  ASSERT_EQ(mkfifo((dir / "data").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "tree/pipe.xml").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = (dir / "tree/sub/socket.xml").string();
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sock_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    while (!done) {
      for (int i = 0; i < 30 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (const char* pipe : {"data", "tree/pipe.xml"})
        if (!done) close(open((dir / pipe).c_str(), O_RDWR | O_NONBLOCK));
    }
  });
  struct Case {
    const char* group;
    std::vector<std::string> contents;
    std::vector<std::string> logged;
  } cases[] = {
      {"data", {}, {"\"data\" is neither a file nor a directory"}},
      {"tree",
       {"\\a:xml"},
       {"pipe.xml\" is neither a file nor a directory", "socket.xml\" is neither a file nor a directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    ResourceGroup group(c.group);
    for (cResource* r : group.Resources()) {
      r->AddRef();
      r->Release();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(Contents(group), c.contents);
    for (const std::string& line : c.logged) EXPECT_TRUE(log.Contains(line)) << log.Text();
    EXPECT_EQ(fs::current_path(), dir.path());
  }
  done = true;
  writer.join();
  close(sock);
}
}  // namespace
