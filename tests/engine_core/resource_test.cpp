// Resource handles: loading on the first reference, unloading on the last, typed finds,
// and what handles may still do once the manager is gone.
#include <gtest/gtest.h>

#include "engine/core/level_resource.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_kinds.h"
#include "tools/formats/level.h"

namespace {
using namespace formats;
using namespace test_support;
using Texture = CountingResource<kTextureKind>;
using Form = CountingResource<kFormKind>;

cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

class ResourceHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Texture::RegisterAs("texture");
    Manager()->RegisterExtension("tga", "texture");
    WriteWholeFile(dir / "data/a.tga", "texture a");
    WriteWholeFile(dir / "data/a.xml", "<a/>");
    WriteWholeFile(dir / "data/b.tga", "texture b");
    Manager()->AddGroup("data");
    // The counters are static and so shared by the tests of a process. Cleared last, they count
    // just the loads and unloads that follow the setup.
    Texture::loads = Texture::unloads = 0;
  }
  TempDir dir;
};

// The count goes to 1 and 2 as the handles are made, back to 1 on first.Release(), and to 0 when
// second takes the empty name. Loading belongs to the step from 0 to 1, unloading to the step from
// 1 to 0.
TEST_F(ResourceHandleTest, LoadsOnceForTwoHandlesAndUnloadsAfterTheLast) {
  TextureHandle first("\\a");
  ASSERT_TRUE(first);
  EXPECT_EQ(Texture::loads, 1);
  EXPECT_EQ(static_cast<Texture*>(first.Get())->payload, "texture a");
  TextureHandle second(std::string("\\a"));
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_EQ(Texture::loads, 1);
  EXPECT_EQ(first->GetRefCount(), 2);

  first.Release();
  EXPECT_FALSE(first);
  EXPECT_EQ(Texture::unloads, 0);
  LogCapture log;
  second = "";
  EXPECT_FALSE(second);
  EXPECT_EQ(Texture::unloads, 1);
  EXPECT_EQ(log.Text(), "");  // an empty name is not an error
}

// Dropping the old reference before taking the new one would let the count touch 0, giving an
// unload and a second load. Both assignment forms must avoid that.
TEST_F(ResourceHandleTest, ReassigningTheSameNameKeepsItLoaded) {
  TextureHandle handle("\\a");
  handle = "\\a";
  handle = std::string("\\a");
  EXPECT_EQ(Texture::loads, 1);
  EXPECT_EQ(Texture::unloads, 0);
  EXPECT_EQ(handle->GetRefCount(), 1);
}

TEST_F(ResourceHandleTest, CopiesTakeTheirOwnReference) {
  TextureHandle handle("\\a");
  {
    TextureHandle copy(handle);
    TextureHandle assigned;
    assigned = handle;
    EXPECT_EQ(handle->GetRefCount(), 3);
    // Self-assignment must neither add a reference nor lose one: the three are still handle, copy
    // and assigned.
    assigned = assigned;
    EXPECT_EQ(handle->GetRefCount(), 3);
  }
  EXPECT_EQ(handle->GetRefCount(), 1);
  EXPECT_EQ(Texture::unloads, 0);
}

TEST_F(ResourceHandleTest, MissingNameReleasesTheOldResourceAndLogs) {
  TextureHandle handle("\\a");
  LogCapture log;
  // A failed assignment leaves the handle empty instead of keeping the old resource, which loses
  // its last reference and unloads.
  handle = "\\missing";
  EXPECT_FALSE(handle);
  EXPECT_EQ(Texture::unloads, 1);
  EXPECT_TRUE(log.Contains("Resource:\\missing not found")) << log.Text();
}

// \a exists both as a texture and as xml, so each handle must get its own kind, and the sound
// lookup must fail although the name is known. \b exists as a texture, hence null from FindLevel.
TEST_F(ResourceHandleTest, EachFindLooksInItsOwnKind) {
  LogCapture log;
  TextureHandle texture("\\a");
  XmlHandle xml;
  xml = "\\a";
  ASSERT_TRUE(texture);
  ASSERT_TRUE(xml);
  EXPECT_STREQ(texture->GetTypeName(), "texture");
  EXPECT_STREQ(xml->GetTypeName(), "xml");
  EXPECT_EQ(static_cast<cXmlResource*>(xml.Get())->Document().root.name, "a");
  SoundHandle sound("\\a");
  EXPECT_FALSE(sound);
  EXPECT_EQ(cResourceManager::FindLevel("\\b"), nullptr);
  EXPECT_EQ(cResourceManager::FindTexture(""), nullptr);
  EXPECT_TRUE(log.Contains("Resource:\\a not found"));
  EXPECT_TRUE(log.Contains("Resource:\\b not found"));
}

// The registry hands out the pointer without a reference, so the count is already 0. Release then
// returns 0 instead of going negative, and must not unload. A null pointer gives -1, which cannot
// be mistaken for a count.
TEST_F(ResourceHandleTest, ReleaseAtZeroChangesNothing) {
  cResource* resource = cResourceManager::TextureRegistry().at("\\a");
  EXPECT_EQ(resource->Release(), 0);
  EXPECT_EQ(resource->GetRefCount(), 0);
  EXPECT_EQ(Texture::unloads, 0);
  EXPECT_EQ(cResourceManager::ReleaseResource(nullptr), -1);
}

// The new group's \a replaces the registry entry, but the first group still owns the old object,
// so before stays valid and both are loaded at once.
TEST_F(ResourceHandleTest, ALaterRegistrationWinsForNewFindsOnly) {
  TextureHandle before("\\a");
  WriteWholeFile(dir / "localization/a.tga", "localized a");
  Manager()->AddGroup("localization");
  TextureHandle after("\\a");
  ASSERT_TRUE(after);
  EXPECT_NE(after.Get(), before.Get());
  EXPECT_EQ(static_cast<Texture*>(before.Get())->payload, "texture a");
  EXPECT_EQ(static_cast<Texture*>(after.Get())->payload, "localized a");
}

// Handles that outlive the manager: releasing them must not touch what its groups deleted.
TEST_F(ResourceHandleTest, HandlesOutlivingTheManagerDoNothing) {
  TextureHandle texture("\\a");
  XmlHandle xml("\\a");
  // After DestroySingletons this pointer dangles. It is passed on as a mere value, and
  // ReleaseResource must return -1 without reading through it.
  cResource* gone = texture.Get();
  DestroySingletons();
  EXPECT_TRUE(cResourceManager::IsShutDown());
  EXPECT_EQ(cResourceManager::ReleaseResource(gone), -1);
  EXPECT_EQ(cResourceManager::FindTexture("\\b"), nullptr);
  // The handles are destroyed here, after their resources; AddressSanitizer watches.
}

// A service created before the manager dies after it, at process exit, still holding
// references; a level holds its path form too. Nothing of this may touch freed memory
// or a destroyed registry when the process ends normally.
struct HandleOwner : Singletone<HandleOwner> {
  TextureHandle texture;
  LevelHandle level;
};

TEST(ResourceExitTest, ReferencesHeldUntilProcessExit) {
  static TempDir dir;
  // Must stay ahead of the first use of the manager, or the owner would not be the one destroyed
  // last and the test would prove nothing.
  HandleOwner* owner = Singletone<HandleOwner>::Instance();
  Form::RegisterAs("form");
  Texture::RegisterAs("texture");
  Manager()->RegisterExtension("tga", "texture");
  RegisterLevelResourceKind();
  LevelFile level;
  level.path_form = "gui\\levels\\path_01";
  WriteWholeFile(dir / "data/levels/l01.blf", EncodeLevel(level));
  WriteWholeFile(dir / "data/a.tga", "texture a");
  WriteWholeFile(dir / "data/forms.resource",
                 "<resources><resource name=\"gui\\levels\\path_01\" type=\"form\"/></resources>");
  Manager()->AddGroup("data");
  owner->texture = "\\a";
  owner->level = "levels\\l01";
  ASSERT_TRUE(owner->level);
  // Loading the level also takes a reference on its path form, found under the name that
  // forms.resource lists. The body ends with the references still held; the real check is that the
  // process then exits normally.
  ASSERT_TRUE(static_cast<LevelResource*>(owner->level.Get())->path_form);
}
}  // namespace
