// Kind registration, creation by type and extension, resource lists, groups added once,
// and the manager's own kinds "xml" and "data".
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/level_resource.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_kinds.h"

namespace {
using namespace test_support;
using Texture = CountingResource<kTextureKind>;
using Sound = CountingResource<kSoundKind>;

// Kinds, extensions and groups registered through this pointer stay in one shared manager, so the
// checks below on an empty registry or an exact size rely on no earlier test having added a group
// in the same process.
cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

// Owns a resource created outside any group.
struct Created {
  // Takes over the resource, which the destructor deletes. Hand in nothing that a group lists,
  // since groups delete their own resources.
  explicit Created(cResource* r) : resource(r) {}
  ~Created() { delete resource; }
  std::string Type() const { return resource ? resource->GetTypeName() : "(null)"; }
  cResource* resource;
};

// An unknown or empty key gives a resource of type "data" rather than null, both for types and for
// extensions. The "xml" rows need no registration here, because the manager brings that kind
// itself.
TEST(ResourceManagerTest, CreatesByTypeAndExtensionWithDataAsFallback) {
  Texture::RegisterAs("texture");
  Manager()->RegisterExtension("tga", "texture");
  struct Case {
    bool by_extension;
    const char* key;
    const char* type;
  } cases[] = {
      {false, "texture", "texture"}, {false, "xml", "xml"}, {false, "no such type", "data"}, {false, "", "data"},
      {true, "tga", "texture"},      {true, "xml", "xml"},  {true, "blob", "data"},          {true, "", "data"},
  };
  for (const Case& c : cases) {
    Created r(c.by_extension ? Manager()->CreateResourceByExtension(c.key, "n", ResourceSource())
                             : Manager()->CreateResource(c.key, "n", ResourceSource()));
    EXPECT_EQ(r.Type(), c.type) << c.key;
    EXPECT_EQ(r.resource->Name(), "n");
    EXPECT_EQ(r.resource->GetRefCount(), 0);
    EXPECT_TRUE(cResourceManager::GlobalRegistry().empty());  // creation does not register
  }
}

// In both tables the later entry replaces the earlier: "ext" goes from "xml" to "kind", and "kind"
// from Texture to Sound, so both ways end at a Sound. The type reads "sound", not "kind", because
// it comes from the class and not from the registered key.
TEST(ResourceManagerTest, SecondRegistrationWins) {
  Texture::RegisterAs("kind");
  Sound::RegisterAs("kind");
  Manager()->RegisterExtension("ext", "xml");
  Manager()->RegisterExtension("ext", "kind");
  Created by_type(Manager()->CreateResource("kind", "n", ResourceSource()));
  Created by_extension(Manager()->CreateResourceByExtension("ext", "n", ResourceSource()));
  EXPECT_EQ(by_type.Type(), "sound");
  EXPECT_EQ(by_extension.Type(), "sound");
}

class ResourceListTest : public ::testing::Test {
 protected:
  // Kinds must be known before a test calls AddGroup: opening the group creates the resources of a
  // list, and a type unknown at that moment turns into "data".
  void SetUp() override {
    RegisterLevelResourceKind();
    Texture::RegisterAs("texture");
  }
  TempDir dir;
};

TEST_F(ResourceListTest, ElementsBecomeResourcesNamedAsWritten) {
  WriteWholeFile(dir / "data/gui/all.resource",
                 "<resources>\n"
                 "  <resource name=\"Levels\\Intro\" type=\"blf\"/>\n"
                 "  <comment name=\"ignored\" type=\"xml\"/>\n"
                 "  <resource name=\"x\" type=\"no such kind\"/>\n"
                 "  <resource type=\"texture\"/>\n"
                 "  <resource name=\"no type\"/>\n"
                 "  <resource name=\"t\" type=\"texture\"></resource>\n"
                 "</resources>");
  Manager()->AddGroup("data");
  const ResourceRegistry& all = cResourceManager::GlobalRegistry();
  // Three of the six child elements count. The comment element has the wrong tag, and two resource
  // elements lack a name or a type. The list file itself adds no entry either.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_STREQ(all.at("Levels\\Intro")->GetTypeName(), "blf");
  EXPECT_NE(dynamic_cast<LevelResource*>(all.at("Levels\\Intro")), nullptr);
  EXPECT_STREQ(all.at("x")->GetTypeName(), "data");
  EXPECT_STREQ(all.at("t")->GetTypeName(), "texture");
  EXPECT_EQ(cResourceManager::LevelRegistry().count("Levels\\Intro"), 1u);
  EXPECT_EQ(cResourceManager::DataRegistry().count("x"), 1u);
  // A resource of a list has no source: it loads to nothing.
  cResource* data = cResourceManager::Find(kDataKind, "x");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<cDataResource*>(data)->Stream().GetSize(), 0u);
  cResourceManager::ReleaseResource(data);
}

// A list that yields no resource is registered like an ordinary file, with a lower-cased name and
// the fallback type "data". So Empty.resource in sub becomes sub\empty, and its stream holds the
// whole list text.
TEST_F(ResourceListTest, AListWithoutElementsIsAResourceItself) {
  const std::string empty_list = "<resources><other/></resources>";
  WriteWholeFile(dir / "data/sub/Empty.resource", empty_list);
  // Cut short: what was read stands, and its one element lacks a type.
  WriteWholeFile(dir / "data/cut.resource", "<resources><resource name=\"a\"");
  Manager()->AddGroup("data");
  const ResourceRegistry& data = cResourceManager::DataRegistry();
  EXPECT_EQ(data.count("sub\\empty"), 1u);
  EXPECT_EQ(data.count("\\cut"), 1u);
  EXPECT_EQ(cResourceManager::GlobalRegistry().count("a"), 0u);
  cResource* empty = cResourceManager::Find(kDataKind, "sub\\empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(static_cast<cDataResource*>(empty)->Stream().GetSize(), empty_list.size());
  cResourceManager::ReleaseResource(empty);
}

TEST(ResourceManagerGroupTest, AddingAGroupTwiceOpensItOnce) {
  TempDir dir;
  WriteWholeFile(dir / "data/a.xml", "<a/>");
  Manager()->AddGroup("data");
  cResource* first = cResourceManager::XmlRegistry().at("\\a");
  // Written between the two calls as a probe: a second scan would register \b, and would also put
  // a new object in place of the first \a.
  WriteWholeFile(dir / "data/b.xml", "<b/>");
  Manager()->AddGroup("data");
  EXPECT_EQ(cResourceManager::XmlRegistry().at("\\a"), first);
  EXPECT_EQ(cResourceManager::XmlRegistry().count("\\b"), 0u);
}

TEST(ResourceManagerGroupTest, WritingAnUnknownGroupWritesNothing) {
  cMemoryStream out;
  // Four bytes are there beforehand, so the size check notices both appended output and a cleared
  // stream.
  out.Write("kept", 4);
  Manager()->WritePack("never added", out, 0);
  EXPECT_EQ(out.GetSize(), 4u);
}

// Releasing the last reference unloads a resource but does not delete it, as the group still owns
// it; that is why both pointers are used after ReleaseResource. The kinds differ in unloading: xml
// keeps its parsed tree, data drops its bytes to size 0.
TEST(ManagerKindsTest, XmlKeepsItsDocumentAndDataFreesItsBytes) {
  TempDir dir;
  WriteWholeFile(dir / "data/doc.xml", "<doc version=\"2\"><item/></doc>");
  WriteWholeFile(dir / "data/raw.bin", "raw bytes");
  Manager()->AddGroup("data");
  auto* xml = static_cast<cXmlResource*>(cResourceManager::FindXml("\\doc"));
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(xml->Document().root.name, "doc");
  cResourceManager::ReleaseResource(xml);
  EXPECT_EQ(xml->Document().root.name, "doc") << "unload keeps the document";

  auto* data = static_cast<cDataResource*>(cResourceManager::Find(kDataKind, "\\raw"));
  ASSERT_NE(data, nullptr);
  // The bytes are there from Find, which loads them, until the release, so the buffer is sized in
  // between: 9 for "raw bytes".
  std::string bytes(data->Stream().GetSize(), '\0');
  data->Stream().Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(bytes, "raw bytes");
  cResourceManager::ReleaseResource(data);
  EXPECT_EQ(data->Stream().GetSize(), 0u);
}

TEST(ManagerKindsTest, ContentIsOpenedReadOnlyAndNeverCreated) {
  TempDir dir;
  WriteWholeFile(dir / "data/gone.xml", "<a/>");
  WriteWholeFile(dir / "data/kept.bin", "kept");
  Manager()->AddGroup("data");
  // Removed after AddGroup, so the name is registered but its source is missing when the handle
  // loads it.
  std::filesystem::remove(dir / "data/gone.xml");
  std::filesystem::permissions(dir / "data/kept.bin", std::filesystem::perms::owner_read);
  LogCapture log;
  XmlHandle gone("\\gone");
  // The handle is set because the name was found; the failed load shows in the log, not in the
  // handle.
  EXPECT_TRUE(gone);
  EXPECT_FALSE(std::filesystem::exists(dir / "data/gone.xml")) << "a missing file must not be created";
  EXPECT_TRUE(log.Contains("Could not open file")) << log.Text();
  auto* kept = static_cast<cDataResource*>(cResourceManager::Find(kDataKind, "\\kept"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Stream().GetSize(), 4u);
  cResourceManager::ReleaseResource(kept);
}
}  // namespace
