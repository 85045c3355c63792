// The built levels and particle systems as the engine reads them: the build writes the 55
// levels the stages play, each reads back as its source made it and keeps every rule, and
// the game's particle systems emit, the ones started at a point ending by themselves.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/level_resource.h"
#include "engine/render/particle_system.h"
#include "tests/content/content_test_util.h"
#include "tests/support/frame_clock.h"
#include "tests/support/stream_bytes.h"
#include "tools/content/levels.h"

namespace {
using namespace content_test;

// The locations and their stage counts, as the campaign has them.
const int kStages[] = {4, 6, 9, 9, 13, 14};

// Locations count from 0 and stages from 1, with the stage padded to two digits: LevelName(0, 4)
// gives "level_0_04". The result is compared with file stems, so the padding has to match the
// files on disk.
std::string LevelName(int location, int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%d_%02d", location, stage);
  return name;
}

// Each level is read twice, from its source text and through the engine's loader, and the two are
// compared field by field. The engine's records are then copied into a second LevelSource, so that
// the builder's own rule check runs on what the engine holds. An ASSERT that fails inside the loop
// ends the whole test, while an EXPECT lets the remaining levels run.
TEST(BuiltLevelsTest, TheBuildWritesTheFiftyFiveLevelsEachAsItsSourceAndKeepingEveryRule) {
  std::set<std::string> expected, built;
  for (int l = 0; l < 6; ++l)
    for (int s = 1; s <= kStages[l]; ++s) expected.insert(LevelName(l, s));
  // Sets make the directory's order irrelevant, and a stray .blf fails the comparison just as a
  // missing one does. Files with other extensions are ignored.
  for (const auto& e : fs::directory_iterator(BuiltContent() / "data/levels"))
    if (e.path().extension() == ".blf") built.insert(e.path().stem().string());
  ASSERT_EQ(built, expected);
  // 4 + 6 + 9 + 9 + 13 + 14 = 55. This holds the table itself to the total, should the table and
  // the build change together.
  ASSERT_EQ(built.size(), 55u);

  for (const std::string& name : built) {
    SCOPED_TRACE(name);
    content::LevelSource source;
    content::Diagnostics d;
    ASSERT_TRUE(content::ReadLevelSource(ReadAll(SourceContent() / "data/levels" / (name + ".level")), name,
                                         "levels\\" + name, source, d));
    const std::string bytes = ReadAll(BuiltContent() / "data/levels" / (name + ".blf"));
    EXPECT_EQ(bytes[9], content::kLevelVersion);
    ResourceSource file;
    file.path = (BuiltContent() / "data/levels" / (name + ".blf")).string();
    LevelResource level("levels\\" + name, file);
    ASSERT_TRUE(level.Load());

    // The records as the engine holds them, checked again.
    content::LevelSource read;
    read.name = "levels\\" + name;
    read.file = name;
    // The sizes must agree before the loop, which indexes the source's cells by the engine's
    // count.
    ASSERT_EQ(level.cells.size(), source.level.cells.size());
    for (size_t i = 0; i < level.cells.size(); ++i) {
      const CellRecord& c = level.cells[i];
      // The values go in by position, so their order here has to follow the fields of the cell
      // type.
      read.level.cells.push_back({c.x, c.y, c.type, c.colour, c.key, c.bomb, c.tough, c.ice});
      const formats::LevelCell& s = source.level.cells[i];
      EXPECT_TRUE(c.x == s.x && c.y == s.y && c.type == s.type && c.colour == s.colour && c.key == s.key &&
                  c.bomb == s.bomb && c.tough == s.tough && c.ice == s.ice)
          << "cell " << i;
    }
    ASSERT_EQ(level.connections.size(), source.level.connections.size());
    for (size_t i = 0; i < level.connections.size(); ++i) {
      const ConnectionRecord& c = level.connections[i];
      formats::LevelConnection k;
      k.a = c.a;
      k.b = c.b;
      k.control_a[0] = c.control_a[0];
      k.control_a[1] = c.control_a[1];
      k.control_b[0] = c.control_b[0];
      k.control_b[1] = c.control_b[1];
      k.flag = c.flag;
      read.level.connections.push_back(k);
      const formats::LevelConnection& s = source.level.connections[i];
      EXPECT_TRUE(c.a == s.a && c.b == s.b && c.flag == s.flag && c.control_a[0] == s.control_a[0] &&
                  c.control_a[1] == s.control_a[1] && c.control_b[0] == s.control_b[0] &&
                  c.control_b[1] == s.control_b[1])
          << "connection " << i;
    }
    EXPECT_EQ(level.move_lines, source.level.move_lines);
    EXPECT_EQ(level.links, source.level.links);
    EXPECT_FALSE(level.path_form);
    read.level.move_lines = level.move_lines;
    read.level.links = level.links;
    // A fresh list keeps these findings apart from those of reading the source.
    content::Diagnostics check;
    EXPECT_TRUE(content::CheckLevel(read, check));
    // Reports each broken rule by its text, where the check above only says that there was one.
    for (const content::Diagnostic& e : check.Errors()) ADD_FAILURE() << e.Text();
  }
}

TEST(BuiltParticlesTest, TheGamesSystemsEmitAndThoseStartedAtAPointEndByThemselves) {
  const char* const kSystems[] = {"chip_collect",
                                  "chip_select",
                                  "powerup_explosion",
                                  "powerup_cross",
                                  "powerup_discard",
                                  "totem_explosion",
                                  "totem_destroy",
                                  "totem_discard",
                                  "totem_swap",
                                  "chip_key",
                                  "totem_reshuffle",
                                  "game_panel_key",
                                  "game_panel_coin",
                                  "game_panel_mana",
                                  "game_panel_mana_bubbles_0",
                                  "game_panel_mana_bubbles_1",
                                  "sand_dust",
                                  "sand_blow_out",
                                  "totem_active"};
  // Only names that also stand in kSystems have an effect here, since the lookup happens inside
  // the loop over that list.
  const std::set<std::string> kStartedAtAPoint = {"chip_collect", "powerup_explosion", "totem_destroy",
                                                  "totem_explosion"};
  test_support::FrameClock clock;
  for (const char* name : kSystems) {
    SCOPED_TRACE(name);
    test_support::BytesStream in(ReadAll(BuiltContent() / "data/particle systems" / (std::string(name) + ".psf")));
    ParticleSystem loaded(std::string("particle systems\\") + name, in);
    ASSERT_GT(loaded.parameters.capacity, 0);
    // As the game runs them: a copy of the loaded system, placed and set emitting.
    ParticleSystem system(loaded);
    system.emitting = true;
    system.emitter_position = Vec3(300, 400, 0);
    int most = 0;
    int frame = 0;
    // At most 360 steps of 1/60 s, six seconds, which bounds a system that emits without end. Live
    // particles keep the loop going after emission stops, so the last ones can play out.
    for (; frame < 6 * 60 && (system.emitting || system.live_count > 0 || frame == 0); ++frame) {
      // Update is given no time step, so the clock moves on before it.
      clock.Step(1.0f / 60.0f);
      system.Update();
      // The peak is kept because a burst that has played out is back at 0 live particles when the
      // loop ends.
      most = std::max(most, system.live_count);
    }
    EXPECT_GT(most, 0) << "no particle";
    if (kStartedAtAPoint.count(name)) {
      EXPECT_FALSE(system.emitting);
      EXPECT_EQ(system.live_count, 0) << "still alive after " << frame << " frames";
    }
  }
}

}  // namespace
