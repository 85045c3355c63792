// "RDFZ" packs: writing a group and reading it back, the exact bytes of an empty pack,
// damaged packs of every kind, and two threads reading one pack file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/archiver.h"
#include "engine/core/level_resource.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_group.h"
#include "engine/core/resource_handle.h"
#include "engine/core/resource_manager.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_kinds.h"
#include "tools/formats/level.h"
#include "tools/formats/pack.h"

namespace {
using namespace formats;
using namespace test_support;
namespace fs = std::filesystem;
using Texture = CountingResource<kTextureKind>;

cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

// A fixed seed gives the same bytes on each run, so a failure can be repeated. Different seeds
// give contents that cannot be mistaken for one another.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// What Save writes for a resource. Using it on both the scanned tree and the mounted pack lets the
// two be compared as plain strings, whatever the kind.
std::string StoredForm(cResource* resource) {
  cMemoryStream out;
  resource->Save(out);
  return BytesOf(out);
}

class PackTest : public ::testing::Test {
 protected:
  // The extension must be known before a group is scanned, because the scan gives each file its
  // type: this is what makes "B.tga" a texture, where "raw.bin" becomes "data".
  void SetUp() override {
    Texture::RegisterAs("texture");
    Manager()->RegisterExtension("tga", "texture");
    RegisterLevelResourceKind();
  }
  // Tests write files through this folder while the engine opens bare names such as "data", so the
  // working directory has to be this folder too.
  TempDir dir;
};

TEST_F(PackTest, AWrittenGroupReadsBackWithTheSameNamesTypesAndBytes) {
  LevelFile level;
  level.cells = {{1, 2, 0, 1, 0, 0, 0, 0}};
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.xml", "<a>text</a>"},
      {"Sub/B.tga", std::string(4000, 'b')},
      {"levels/l01.blf", EncodeLevel(level)},
      {"raw.bin", Noise(3000, 1)},
      {"empty.bin", ""},
      {"lists.resource", "<r><resource name=\"Listed\" type=\"xml\"/></r>"},
  };
  for (const auto& [path, bytes] : files) WriteWholeFile(dir / ("data/" + path), bytes);

  // Filled in the group's own order as "name:type:bytes". The strings outlive the group, which is
  // gone before its files are removed and the pack is mounted.
  std::vector<std::string> tree_contents;
  {
    ResourceGroup tree("data");
    for (cResource* r : tree.Resources())
      tree_contents.push_back(r->Name() + ":" + r->GetTypeName() + ":" + StoredForm(r));
    cMemoryStream packed;
    tree.WritePack(packed, kArchiveDefaultMethod);
    WriteWholeFile(dir / "my_data", BytesOf(packed));
  }
  // Six files give six resources: "lists.resource" is not one itself, but the "Listed" entry it
  // declares takes its place.
  ASSERT_EQ(tree_contents.size(), files.size());

  // The pack as its format table reads it.
  const std::string bytes = ReadWholeFile(dir / "my_data");
  PackContents pack;
  std::string error;
  ASSERT_TRUE(ReadPack(bytes, pack, error)) << error;
  EXPECT_EQ(pack.directory_method, "Zlib");
  // An entry refers to its method, type and name by index into these lists. The empty method name
  // means stored, and it is listed even though no entry here uses it.
  EXPECT_EQ(pack.methods, (std::vector<std::string>{"", "Zlib"}));
  EXPECT_EQ(pack.types, (std::vector<std::string>{"blf", "texture", "xml", "data"}));
  // The table holds the real places of the blobs, end to end after it.
  uint32_t expected_offset = static_cast<uint32_t>(16 + 4 + GetU32(bytes, 12) + 20 * pack.table.size());
  // The first blob starts after magic (4), method length (4), "Zlib" (4) and directory size (4),
  // which make the 16; then come the packed directory, whose size is read at offset 12, the entry
  // count (4) and 20 bytes per entry.
  for (const PackFileEntry& e : pack.table) {
    EXPECT_EQ(e.offset, expected_offset);
    EXPECT_EQ(pack.methods[e.method], "Zlib");
    expected_offset += e.size;
  }
  // The last blob ends exactly at the end of the file, so there are neither gaps nor trailing
  // bytes.
  EXPECT_EQ(expected_offset, bytes.size());
  std::vector<std::string> read_contents;
  for (const PackedItem& item : pack.items) read_contents.push_back(item.name + ":" + item.type + ":" + item.bytes);
  // Compared before sorting: the pack must keep the group's order as well as its contents.
  EXPECT_EQ(read_contents, tree_contents);

  // Renamed to the group's name in place of the tree, the pack mounts the same resources.
  fs::remove_all(dir / "data");
  fs::rename(dir / "my_data", dir / "data");
  Manager()->AddGroup("data");
  std::vector<std::string> mounted;
  for (const auto& [name, resource] : cResourceManager::GlobalRegistry())
    mounted.push_back(name + ":" + resource->GetTypeName() + ":" + StoredForm(resource));
  // The registry is walked in name order while the list is in group order, so it is sorted before
  // the two are compared.
  std::sort(tree_contents.begin(), tree_contents.end());
  EXPECT_EQ(mounted, tree_contents);

  // Names drop the extension and lower the case of the file name but not of the folder:
  // "Sub/B.tga" is found as "Sub\b".
  TextureHandle texture("Sub\\b");
  ASSERT_TRUE(texture);
  EXPECT_EQ(static_cast<Texture*>(texture.Get())->payload, std::string(4000, 'b'));
  LevelHandle loaded("levels\\l01");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(static_cast<LevelResource*>(loaded.Get())->cells.size(), 1u);
}

TEST_F(PackTest, AnEmptyGroupWritesTheMinimalPack) {
  ResourceGroup nothing("no such directory");
  cMemoryStream out;
  // The stream starts with 42 bytes in it. WritePack has to discard them, since the comparison
  // below allows no byte before or after the pack.
  out.Write("old contents, longer than the pack will be", 42);
  nothing.WritePack(out, kArchiveDefaultMethod);
  PackSpec empty;
  // Magic, method name, packed directory and an entry count of zero; the strings and the directory
  // are each preceded by their length. No table or blobs follow.
  const std::string expected = ByteWriter().Raw("RDFZ").Str("Zlib").Str(ZlibBlob(DirectoryBytes(empty))).U32(0).bytes();
  EXPECT_EQ(BytesOf(out), expected);
}

TEST_F(PackTest, IncompressibleResourcesAreStored) {
  // A kind that may not be compressed, as large sounds are.
  struct Stored : CountingResource<kSoundKind> {
    using CountingResource::CountingResource;
    // Asked per resource while packing: the pack is requested with the default method, yet "\loud"
    // ends up with the stored method and "\quiet" with Zlib.
    bool IsCompressible() override { return false; }
    static cResource* Create(const std::string& n, const ResourceSource& s) { return new Stored(n, s); }
  };
  Manager()->RegisterType("sound", &Stored::Create);
  Manager()->RegisterExtension("wav", "sound");
  WriteWholeFile(dir / "data/loud.wav", std::string(1000, 'w'));
  WriteWholeFile(dir / "data/quiet.bin", std::string(1000, 'q'));
  Manager()->AddGroup("data");
  // The group is looked up by name, so it must have been added to the manager first.
  ASSERT_TRUE(WritePackFile("data", "my_data", kArchiveDefaultMethod));
  PackContents pack;
  std::string error;
  ASSERT_TRUE(ReadPack(ReadWholeFile(dir / "my_data"), pack, error)) << error;
  ASSERT_EQ(pack.items.size(), 2u);
  EXPECT_EQ(pack.items[0].name, "\\loud");
  EXPECT_EQ(pack.items[0].method, "");
  EXPECT_EQ(pack.items[1].method, "Zlib");
  EXPECT_FALSE(fs::exists(dir / "my_data.tmp"));
}

TEST_F(PackTest, AFileThatCannotBeReadFailsThePackAndKeepsTheOldOne) {
  WriteWholeFile(dir / "data/a.xml", "<a/>");
  WriteWholeFile(dir / "data/gone.bin", "scanned, then removed");
  WriteWholeFile(dir / "my_data", "the pack written last time");
  Manager()->AddGroup("data");
  // Removed after the scan and before the write: the group still lists "\gone", and the failure
  // appears only when its bytes are needed for the pack.
  fs::remove(dir / "data/gone.bin");
  LogCapture log;
  EXPECT_FALSE(WritePackFile("data", "my_data", kArchiveDefaultMethod));
  EXPECT_TRUE(log.Contains("Resource \"\\gone\" cannot be read")) << log.Text();
  // A failed write must leave neither a changed pack nor the temporary file behind.
  EXPECT_EQ(ReadWholeFile(dir / "my_data"), "the pack written last time");
  EXPECT_FALSE(fs::exists(dir / "my_data.tmp"));
  // A group that was never added is no pack either.
  EXPECT_FALSE(WritePackFile("never added", "my_data", kArchiveDefaultMethod));
  EXPECT_EQ(ReadWholeFile(dir / "my_data"), "the pack written last time");
}

TEST_F(PackTest, AFileWithTheWrongMagicIsAnEmptyGroup) {
  // Only the fourth byte differs from "RDFZ". The file is refused as a whole, but adding the group
  // still goes through and mounts nothing.
  WriteWholeFile(dir / "data", "RDFX and then anything at all");
  LogCapture log;
  Manager()->AddGroup("data");
  EXPECT_TRUE(cResourceManager::GlobalRegistry().empty());
  EXPECT_TRUE(log.Contains("Pack file \"data\" is damaged")) << log.Text();
}

// A small valid pack with a stored directory, which the damaged cases patch.
struct SamplePack {
  // Two entries: "\a" is stored data and "\b" is xml packed with Zlib. Table fields are offset,
  // size, type, name and method; the zero offsets and sizes are filled in by EncodePack.
  SamplePack() {
    spec.directory_method = "";
    spec.types = {"data", "xml"};
    spec.names = {"\\a", "\\b"};
    spec.table = {{0, 0, 0, 0, 0}, {0, 0, 1, 1, 1}};
    spec.blobs = {"stored bytes", ZlibBlob("<b/>")};
  }
  std::string Bytes() const { return EncodePack(spec); }
  // Offset of the entry count (after magic, method, directory).
  size_t TableOffset() const { return 4 + 4 + spec.directory_method.size() + 4 + DirectoryBytes(spec).size(); }
  // Cases may change this before calling Bytes(). TableOffset() adds the unpacked directory size,
  // so it holds only while the directory is stored.
  PackSpec spec;
};

TEST_F(PackTest, DamagedPacksGiveEmptyOrPartialGroupsAndALogLine) {
  struct Case {
    std::string what;
    std::string bytes;
    // How many resources survive. Damage to the header, lists or entry count gives 0, while one
    // bad entry costs only itself and leaves 1. A file cut inside the last blob still has the
    // first one whole, hence 1; any shorter cut gives 0.
    size_t resources;
    // Text the log must contain; null means that the log must stay empty.
    const char* log;
  };
  std::vector<Case> cases;
  // Overwrites four bytes in a copy, so the valid pack stays intact and the other fields keep
  // their places.
  auto patched = [](std::string bytes, size_t at, uint32_t value) {
    ByteWriter w;
    w.Raw(bytes);
    w.PatchU32(at, value);
    return w.bytes();
  };
  const SamplePack sample;
  const std::string valid = sample.Bytes();
  const size_t table = sample.TableOffset();
  const size_t lists = 12;  // the stored directory starts here

  cases.push_back({"valid", valid, 2, nullptr});
  // With an empty method name the method length is at 4, the directory size at 8 and the method
  // count at 12; the length of the first method name follows at 16.
  cases.push_back({"huge method length", patched(valid, 4, 0xFFFFFFFF), 0, "damaged"});
  cases.push_back({"huge directory size", patched(valid, 8, 0xFFFFFFF0), 0, "damaged"});
  cases.push_back({"huge method count", patched(valid, lists, 0xFFFFFFFF), 0, "damaged"});
  cases.push_back({"huge string length", patched(valid, lists + 4, 0x7FFFFFFF), 0, "damaged"});
  cases.push_back({"huge entry count", patched(valid, table, 0xFFFFFFFF), 0, "damaged"});
  // Counts whole 20-byte entries in everything after the entry count, blobs included, so the limit
  // is above the two real entries. One more can be refused from the file size alone.
  const uint32_t entries_that_fit = static_cast<uint32_t>((valid.size() - table - 4) / 20);
  cases.push_back({"one entry more than the file holds", patched(valid, table, entries_that_fit + 1), 0, "damaged"});
  // Fields 2 to 4 of the first entry are its type, name and method. Each list has two values, so
  // index 2 is the first one out of range.
  for (size_t field = 2; field < 5; ++field)
    cases.push_back({"index out of range in field " + std::to_string(field), patched(valid, table + 4 + 4 * field, 2),
                     1, "skipped"});
  cases.push_back({"blob beyond the end", patched(valid, table + 4 + 4, 1000), 1, "skipped"});
  // Offset 0xFFFFFFF0 plus size 0x20 is 0x10 in 32 bits, which would look like a place inside the
  // file if the sum were checked without regard to overflow.
  cases.push_back(
      {"blob offset wraps around", patched(patched(valid, table + 4, 0xFFFFFFF0), table + 8, 0x20), 1, "skipped"});
  {
    SamplePack unknown;
    unknown.spec.directory_method = "Lzma";
    cases.push_back({"unknown directory method", unknown.Bytes(), 0, "archiver method not found "});
    SamplePack bad_zlib;
    bad_zlib.spec.directory_method = "Zlib";
    std::string b = EncodePack(bad_zlib.spec);
    // Skips the 12 bytes up to the directory size, that size (4), the unpacked size (4) and the
    // zlib header (2), so the damage hits the first byte of compressed data.
    b[12 + 4 + 4 + 2] ^= 0x55;  // inside the zlib stream of the directory
    cases.push_back({"corrupt packed directory", b, 0, "zlib uncompression failed"});
  }
  // Cut at every byte: never more resources than whole entries, never a crash.
  for (size_t cut = 0; cut < valid.size(); ++cut)
    cases.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut),
                     cut >= valid.size() - sample.spec.blobs[1].size() ? 1u : 0u, "Pack file"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "data");
    WriteWholeFile(dir / "data", c.bytes);
    // Capturing starts before the group is built, because the pack is parsed, and its damage
    // logged, during construction.
    LogCapture log;
    {
      ResourceGroup group("data");
      EXPECT_EQ(group.Resources().size(), c.resources);
    }
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    } else {
      EXPECT_EQ(log.Text(), "");
    }
  }
}

TEST_F(PackTest, DamagedBlobsLoadEmptyWithTheirLogLine) {
  SamplePack sample;
  sample.spec.types = {"data"};
  sample.spec.names = {"\\short", "\\huge", "\\unknown"};
  sample.spec.methods = {"", "Zlib", "Lzma"};
  // All three entries have valid indexes and places, so they mount; "Lzma" is in the method list
  // and fails only when its blob has to be unpacked.
  sample.spec.table = {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, 0, 2, 2}};
  // The first blob is shorter than the 4-byte unpacked size that should open it. The second claims
  // 4294967295 bytes for a stream that unpacks to one.
  sample.spec.blobs = {std::string("\x01\x00", 2), ByteWriter().U32(0xFFFFFFFF).Raw(ZlibBlob("x").substr(4)).bytes(),
                       "whatever"};
  WriteWholeFile(dir / "data", sample.Bytes());
  Manager()->AddGroup("data");
  for (const auto& [name, line] :
       {std::pair{"\\short", "zlib uncompression failed"}, std::pair{"\\huge", "zlib uncompression failed"},
        std::pair{"\\unknown", "archiver method not found "}}) {
    // A new capture per entry, begun after mounting, ties the expected line to loading this one
    // resource.
    LogCapture log;
    auto* data = static_cast<cDataResource*>(cResourceManager::Find(kDataKind, name));
    // A blob that cannot be unpacked still yields a resource, only with an empty stream, so
    // callers get no null here.
    ASSERT_NE(data, nullptr) << name;
    EXPECT_EQ(data->Stream().GetSize(), 0u) << name;
    EXPECT_TRUE(log.Contains(line)) << name << ": " << log.Text();
    cResourceManager::ReleaseResource(data);
  }
}

// 200000 entries of empty blobs (a 4 MB file): opening took time growing with the square
// of the entry count (a linear search of the group per entry: minutes in this build); it
// must stay a matter of seconds.
TEST_F(PackTest, APackOfManyEntriesOpensInTimeLinearInTheirNumber) {
  PackSpec spec;
  spec.types = {"data"};
  spec.names = {"n"};
  // All entries share one name and an empty blob at offset 0. They must still count as 200000
  // separate resources, not be merged by name.
  spec.table.assign(200000, PackFileEntry{0, 0, 0, 0, 0});
  spec.fill_offsets = false;
  WriteWholeFile(dir / "data", EncodePack(spec));
  const auto start = std::chrono::steady_clock::now();
  ResourceGroup group("data");
  // Only opening is timed; building and writing the 4 MB file happen before the clock starts.
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(group.Resources().size(), 200000u);
  EXPECT_LT(seconds, 20.0);
}

// Writing it again: 50000 entries of distinct names (each list searched once per entry
// took minutes in this build); the pack written keeps every entry and name, in order.
TEST_F(PackTest, APackOfManyEntriesIsWrittenInTimeLinearInTheirNumber) {
  constexpr uint32_t kEntries = 50000;
  PackSpec spec;
  spec.types = {"data"};
  for (uint32_t i = 0; i < kEntries; ++i) {
    spec.names.push_back("many\\entry_" + std::to_string(i));
    // The fourth field is the name index, so entry i uses name i. The written pack must show the
    // same numbering.
    spec.table.push_back({0, 0, 0, i, 0});
  }
  spec.fill_offsets = false;
  WriteWholeFile(dir / "data", formats::EncodePack(spec));
  ResourceGroup group("data");
  ASSERT_EQ(group.Resources().size(), kEntries);
  cMemoryStream out;
  const auto start = std::chrono::steady_clock::now();
  // Stored, so that the time measured is that of building the lists and table, not of compression.
  ASSERT_TRUE(group.WritePack(out, kArchiveStored));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);

  PackContents pack;
  std::string error;
  ASSERT_TRUE(ReadPack(BytesOf(out), pack, error)) << error;
  EXPECT_EQ(pack.types, spec.types);
  EXPECT_EQ(pack.names, spec.names);
  ASSERT_EQ(pack.table.size(), kEntries);
  // ASSERT stops at the first wrong index instead of reporting up to 50000 failures.
  for (uint32_t i = 0; i < kEntries; ++i) ASSERT_EQ(pack.table[i].name, i);
}

TEST_F(PackTest, TwoThreadsReadTwoEntriesOfOnePackFile) {
  const std::string first = Noise(1 << 20, 11), second = Noise(1 << 20, 12);
  PackSpec spec;
  spec.types = {"data"};
  spec.names = {"\\first", "\\second"};
  // Method 0 is stored, so the bytes in the file are the noise itself and can be compared directly
  // with what is read.
  spec.table = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}};
  spec.blobs = {first, second};
  WriteWholeFile(dir / "data", EncodePack(spec));
  Manager()->AddGroup("data");
  // Both streams read from the same pack file. Each must keep its own position, or a seek in one
  // thread would move the other's next read.
  cStream* streams[2] = {cResourceManager::DataRegistry().at("\\first")->Source().stream.Get(),
                         cResourceManager::DataRegistry().at("\\second")->Source().stream.Get()};
  const std::string* expected[2] = {&first, &second};
  // Each thread writes only its own counter, and both are read after the joins, so they need no
  // lock.
  int mismatches[2] = {0, 0};
  auto reader = [&](int which) {
    cStream* s = streams[which];
    std::string chunk(997, '\0');  // odd size: reads straddle each other's positions
    for (int pass = 0; pass < 6; ++pass) {
      s->Seek(0, 0);
      for (uint32_t at = 0; at < expected[which]->size(); at += static_cast<uint32_t>(chunk.size())) {
        // 1048576 is not a multiple of 997: after 1051 full chunks the last read returns 729
        // bytes, so only the bytes got are compared.
        uint32_t got = s->Read(chunk.data(), static_cast<uint32_t>(chunk.size()));
        if (expected[which]->compare(at, got, chunk, 0, got) != 0) ++mismatches[which];
      }
    }
  };
  std::thread a(reader, 0), b(reader, 1);
  a.join();
  b.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}
}  // namespace
