// Level files of both layouts, their path form, and damaged or cut files.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/level_resource.h"
#include "engine/core/resource_handle.h"
#include "tests/support/byte_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_kinds.h"
#include "tools/formats/level.h"

namespace {
using namespace formats;
using namespace test_support;
using Form = CountingResource<kFormKind>;

cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

// Builds a level for the version the caller picks: 10 gives the old layout, 12 the new one.
// Neighbouring bytes in value_a, bytes and tail differ, so a wrong offset or a swapped byte order
// shows. One move line is empty to cover a list without entries, and path_form is left for the
// tests to set.
LevelFile SampleLevel(int32_t version) {
  LevelFile level;
  level.version = version;
  level.cells = {{1.5f, -2.0f, 0, 3, 1, 2, 1, 0}, {4.0f, 8.25f, 1, 0, 2, 3, 0, 1}, {0, 0, 0, 5, 0, 0, 0, 0}};
  level.cell_strings = {"first", "second"};
  level.connections = {{0, 1, {0.5f, 1.0f}, {-0.5f, -1.0f}, 0}, {1, 2, {0, 2}, {3, 0}, 1}};
  level.move_lines = {{0, 1, 2}, {}};
  level.links = {{2, 1, 0}};
  level.old_strings = {"dropped", ""};
  level.value_a = 0xA1A2A3A4;
  level.value_b = 77;
  level.bytes = {1, 2, 3, 4, 5, 6};
  level.tail = {9, 8, 7, 6, 5, 4, 3, 2};
  return level;
}

// Sizes are compared first because the loops index both lists. A failed ASSERT leaves only this
// helper, not the test that called it. cell_strings, old_strings and path_form are not compared,
// so a test that cares about the form checks it itself.
void ExpectLevelMatches(const LevelResource& r, const LevelFile& f) {
  ASSERT_EQ(r.cells.size(), f.cells.size());
  for (size_t i = 0; i < f.cells.size(); ++i) {
    const CellRecord& c = r.cells[i];
    const LevelCell& e = f.cells[i];
    EXPECT_EQ(c.x, e.x);
    EXPECT_EQ(c.y, e.y);
    EXPECT_EQ(c.type, e.type);
    EXPECT_EQ(c.colour, e.colour);
    EXPECT_EQ(c.key, e.key);
    EXPECT_EQ(c.bomb, e.bomb);
    EXPECT_EQ(c.tough, e.tough);
    EXPECT_EQ(c.ice, e.ice);
  }
  ASSERT_EQ(r.connections.size(), f.connections.size());
  for (size_t i = 0; i < f.connections.size(); ++i) {
    const ConnectionRecord& c = r.connections[i];
    const LevelConnection& e = f.connections[i];
    EXPECT_EQ(c.a, e.a);
    EXPECT_EQ(c.b, e.b);
    EXPECT_EQ(c.control_a[0], e.control_a[0]);
    EXPECT_EQ(c.control_a[1], e.control_a[1]);
    EXPECT_EQ(c.control_b[0], e.control_b[0]);
    EXPECT_EQ(c.control_b[1], e.control_b[1]);
    EXPECT_EQ(c.flag, e.flag);
  }
  EXPECT_EQ(r.move_lines, f.move_lines);
  EXPECT_EQ(r.links, f.links);
  EXPECT_EQ(r.value_a, f.value_a);
  EXPECT_EQ(r.value_b, f.value_b);
  // The fixture must hold at least 6 and 8 bytes here, as SampleLevel provides, or memcmp would
  // read past the end.
  EXPECT_EQ(0, std::memcmp(r.bytes, f.bytes.data(), 6));
  EXPECT_EQ(0, std::memcmp(r.tail, f.tail.data(), 8));
}

// Provides a form that levels can name, then lets each test mount its own level files. Form counts
// its loads and unloads, which shows when a level takes the form and when it lets go.
class LevelResourceTest : public ::testing::Test {
 protected:
  // Both kinds are registered before Mount adds the group, so they are known by the time its files
  // are taken up.
  void SetUp() override {
    RegisterLevelResourceKind();
    Form::RegisterAs("form");
    WriteWholeFile(dir / "data/gui/levels/forms.resource",
                   "<resources><resource name=\"gui\\levels\\path_01\" type=\"form\"/></resources>");
  }
  // Mounts "data" with the given level files (name -> bytes) under data/levels/.
  void Mount(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) WriteWholeFile(dir / ("data/levels/" + name + ".blf"), bytes);
    Manager()->AddGroup("data");
  }
  TempDir dir;
};

TEST_F(LevelResourceTest, BothLayoutsLoadTheirRecords) {
  LevelFile old_level = SampleLevel(10);
  LevelFile new_level = SampleLevel(12);
  new_level.path_form = "gui\\levels\\path_01";
  // The second file is L02 on disk but is opened as l02, so the lookup has to ignore case.
  Mount({{"l01", EncodeLevel(old_level)}, {"L02", EncodeLevel(new_level)}});
  for (const auto& [name, fixture] : {std::pair{"levels\\l01", old_level}, std::pair{"levels\\l02", new_level}}) {
    LevelHandle handle(name);
    ASSERT_TRUE(handle) << name;
    auto* level = static_cast<LevelResource*>(handle.Get());
    EXPECT_STREQ(level->GetTypeName(), "blf");
    ExpectLevelMatches(*level, fixture);
    EXPECT_EQ(static_cast<bool>(level->path_form), !fixture.path_form.empty()) << name;
  }
}

TEST_F(LevelResourceTest, ThePathFormIsHeldUntilUnload) {
  LevelFile with_form = SampleLevel(12);
  with_form.path_form = "gui\\levels\\path_01";
  LevelFile missing_form = SampleLevel(11);
  missing_form.path_form = "gui\\levels\\missing";
  Mount({{"l01", EncodeLevel(with_form)}, {"l02", EncodeLevel(missing_form)}});
  // Taken from the registry and not through a handle, so this pointer adds no reference and the
  // counts below are the level's alone.
  cResource* form = cResourceManager::FormRegistry().at("gui\\levels\\path_01");
  {
    LevelHandle level("levels\\l01");
    EXPECT_EQ(static_cast<LevelResource*>(level.Get())->path_form.Get(), form);
    EXPECT_EQ(form->GetRefCount(), 1);
  }
  EXPECT_EQ(form->GetRefCount(), 0);
  EXPECT_EQ(Form::unloads, 1);

  // Capture starts before the load, since that is when the missing form is reported. Such a level
  // loses only its path_form; its other records stay.
  LogCapture log;
  LevelHandle level("levels\\l02");
  ASSERT_TRUE(level);
  EXPECT_FALSE(static_cast<LevelResource*>(level.Get())->path_form);
  EXPECT_TRUE(log.Contains("Resource:gui\\levels\\missing not found")) << log.Text();
  ExpectLevelMatches(*static_cast<LevelResource*>(level.Get()), missing_form);
}

TEST_F(LevelResourceTest, UnloadThenLoadGivesTheSameRecords) {
  LevelFile fixture = SampleLevel(12);
  Mount({{"l01", EncodeLevel(fixture)}});
  LevelHandle level("levels\\l01");
  // r stays usable after Release: unloading empties the record lists but leaves the object, and
  // the next load fills the same one. If the lists were not emptied, a second load could append
  // and give six cells instead of three.
  auto* r = static_cast<LevelResource*>(level.Get());
  level.Release();
  EXPECT_TRUE(r->cells.empty());
  EXPECT_TRUE(r->move_lines.empty());
  level = "levels\\l01";
  ExpectLevelMatches(*r, fixture);
}

TEST_F(LevelResourceTest, AWrongMagicByteGivesNoRecords) {
  LevelFile fixture = SampleLevel(12);
  // Only the magic changes, so the data behind it is whole and an empty cell list means that the
  // loader refused it, not that it ran out of bytes.
  fixture.magic = "WZBLX";
  Mount({{"l01", EncodeLevel(fixture)}});
  LogCapture log;
  LevelHandle level("levels\\l01");
  ASSERT_TRUE(level) << "a failed load still counts as referenced";
  EXPECT_TRUE(static_cast<LevelResource*>(level.Get())->cells.empty());
  EXPECT_TRUE(log.Contains("Incorrect \"levels\\l01\" file format")) << log.Text();
}

// Cut at every byte, section boundaries included, for both layouts: each fails cleanly
// with its log line and keeps nothing.
TEST_F(LevelResourceTest, ALevelCutShortAnywhereFails) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int32_t version : {10, 12}) {
    LevelFile fixture = SampleLevel(version);
    fixture.path_form = "gui\\levels\\path_01";
    std::vector<size_t> boundaries;
    std::string bytes = EncodeLevel(fixture, &boundaries);
    EXPECT_GE(boundaries.size(), 8u);
    // Starts at 0, an empty file, and stops one byte short of the full size, because the whole
    // file would load. A level of 100 bytes would give 100 files, of 0 to 99 bytes.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
      files.push_back({"v" + std::to_string(version) + "_" + std::to_string(cut), bytes.substr(0, cut)});
  }
  Mount(files);
  for (const auto& [name, bytes] : files) {
    // A new capture for each file, so that a line logged for an earlier one cannot satisfy the
    // check.
    LogCapture log;
    LevelHandle level("levels\\" + name);
    ASSERT_TRUE(level) << name;
    auto* r = static_cast<LevelResource*>(level.Get());
    // In a late cut the first sections are complete, and even those records must be dropped.
    EXPECT_TRUE(r->cells.empty() && r->connections.empty() && r->move_lines.empty() && r->links.empty()) << name;
    EXPECT_FALSE(r->path_form) << name;
    EXPECT_TRUE(log.Contains("file format")) << name;
  }
  // Some cuts fall behind a complete form name, so the form may be taken only once the rest of the
  // file has been read.
  EXPECT_EQ(Form::loads, 0) << "a level that fails takes no form";
}

TEST_F(LevelResourceTest, HugeCountsAreRejectedWithoutAllocating) {
  // Each case patches one count of a valid version-12 file to 0xFFFFFFFF.
  LevelFile fixture = SampleLevel(12);
  // Receives the offset at which each section begins, with the end of the file last.
  std::vector<size_t> boundaries;
  const std::string bytes = EncodeLevel(fixture, &boundaries);
  // header, cells, connections, move lines, links, path form, tail, end
  ASSERT_EQ(boundaries.size(), 8u);
  // The move lines begin with a 4-byte number of lines, so the first line's own count lies 4 bytes
  // further on.
  const size_t first_move_line = boundaries[3] + 4;
  const size_t counts[] = {boundaries[1], boundaries[2], boundaries[3], first_move_line, boundaries[4], boundaries[5]};
  std::vector<std::pair<std::string, std::string>> files;
  for (size_t at : counts) {
    ByteWriter w;
    w.Raw(bytes);
    // Read as signed this count is -1, as unsigned 4294967295, so the loader has to refuse it
    // before it sizes a list by it.
    w.PatchU32(at, 0xFFFFFFFF);
    files.push_back({"huge_at_" + std::to_string(at), w.bytes()});
  }
  Mount(files);
  for (const auto& [name, damaged] : files) {
    LogCapture log;
    LevelHandle level("levels\\" + name);
    // Five of the six patched counts lie behind the cells, so cells with a valid count must go too
    // when a later section fails.
    EXPECT_TRUE(static_cast<LevelResource*>(level.Get())->cells.empty()) << name;
    EXPECT_TRUE(log.Contains("file format")) << name;
  }
}
}  // namespace
