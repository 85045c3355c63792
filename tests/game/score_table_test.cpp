// The game's score table: the records' order, ties and limit, the stage bests, the
// defaults from the stages file, the stored bytes, hostile counts, and the records trophy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "game/data/zantoro_top_score.h"
#include "game/framework/profile_streams.h"
#include "support/game_fixture.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Records = std::vector<std::pair<int32_t, std::u16string>>;

// Exercises the score table in memory, through its own byte stream, and through the list that
// loads and saves the whole file. Records are kept in ascending score order, so the worst is at
// the front and the best at the back, and stage bests sit in a separate map by level key.
// Constructing a table makes it the current one, a static shared with the running game, which is
// why the fixture puts the program's table back. The file tests give each list a directory of its
// own, and a list reads its file in its constructor.
Records Listed(const ZantoroTopScore& t) { return Records(t.records.begin(), t.records.end()); }

// The name expected on default stage bests comes from the text table, so a test must check that it
// is not empty before comparing with it.
std::u16string Expert() { return GUISystem::Instance()->text_manager->GetText("expert"); }

// A file that cannot be opened yields an empty vector, so a missing file shows up as a failed
// comparison of contents or size.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// An output stream does not create directories, so the parent is made first. Truncation makes sure
// nothing of a longer earlier file remains behind the new bytes.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// The low byte goes first whatever the host's byte order: 0x10000000 is written as 00 00 00 10.
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Five letters and two 4-byte numbers make 13 bytes, the offset at which the first table starts;
// the tests below count from it. The table count is written as given, without regard to what
// follows.
Bytes Header(uint32_t tables) {
  Bytes b = {'K', 'T', 'P', 'M', 'F'};
  PutU32(b, 116);
  PutU32(b, tables);
  return b;
}

class ScoreTableTest : public game_test::GameFixture {
 protected:
  // The tables a test builds become current while they live; the program's comes back.
  void SetUp() override {
    GameFixture::SetUp();
    program_table = ZantoroTopScore::current;
  }
  // The award callback is static and may hold a reference to a test's local vector, so it is
  // cleared here even when a test stops early. The current pointer is restored because a test's
  // own tables are gone by now.
  void TearDown() override {
    ZantoroTopScore::award_trophy = nullptr;
    ZantoroTopScore::current = program_table;
    GameFixture::TearDown();
  }
  ZantoroTopScore* program_table = nullptr;
  // The static counter goes up with every call, giving score_test_1, score_test_2 and so on, so
  // tests in one run do not see each other's files.
  static fs::path Base() {
    static int n = 0;
    fs::path base = Home() / ("score_test_" + std::to_string(++n));
    fs::create_directories(base);
    return base;
  }
  // A table without stage bests (no stages file), its ten default records only.
  static ZantoroTopScore Plain() { return ZantoroTopScore(nullptr); }
};

// Each addition beyond ten pushes out the entry at the low end. After 5 is dropped at once and Ten
// replaces the default 10, adding A pushes out Ten and B pushes out the default 100, which leaves
// three 500s followed by 1000.
TEST_F(ScoreTableTest, RecordsKeepTheTenBestWithTiesInInsertionOrder) {
  ZantoroTopScore t = Plain();
  ASSERT_EQ(t.records.size(), 10u);
  EXPECT_EQ(t.records.begin()->first, 10);
  EXPECT_EQ(t.records.rbegin()->first, 1000000);

  t.AddRecord(u"Low", 5);
  EXPECT_EQ(t.records.begin()->first, 10) << "a score below all ten is dropped";
  EXPECT_EQ(t.records.size(), 10u);

  t.AddRecord(u"Ten", 10);
  EXPECT_EQ(t.records.size(), 10u);
  EXPECT_EQ(*t.records.begin(), (std::pair<const int32_t, std::u16string>(10, u"Ten")))
      << "an equal lowest score displaces the older entry";

  t.AddRecord(u"A", 500);
  t.AddRecord(u"B", 500);
  const Records records = Listed(t);
  ASSERT_EQ(records.size(), 10u);
  // 10 and 100 went; among the 500s the older ones come first.
  EXPECT_EQ(records[0], (Records::value_type{500, ZantoroTopScore::kDefaultHolder}));
  EXPECT_EQ(records[1], (Records::value_type{500, u"A"}));
  EXPECT_EQ(records[2], (Records::value_type{500, u"B"}));
  EXPECT_EQ(records[3].first, 1000);
}

TEST_F(ScoreTableTest, StageScoreAndTimeAreKeptApart) {
  ZantoroTopScore t = Plain();
  t.UpdateStage(2003, u"Ann", 500, 90.0f);
  // The reference stays bound to the entry for key 2003, so the checks after each later update
  // read the new values without another lookup.
  const StageBest& best = t.stages.at(2003);
  EXPECT_EQ(best.best_score, 500);
  EXPECT_EQ(best.best_time, 90.0f);

  t.UpdateStage(2003, u"Bob", 800, 120.0f);  // better score, slower
  EXPECT_EQ(best.best_score, 800);
  EXPECT_EQ(best.score_holder, u"Bob");
  EXPECT_EQ(best.best_time, 90.0f);
  EXPECT_EQ(best.time_holder, u"Ann");

  t.UpdateStage(2003, u"Cid", 100, 60.0f);  // faster, lower score
  EXPECT_EQ(best.score_holder, u"Bob");
  EXPECT_EQ(best.best_time, 60.0f);
  EXPECT_EQ(best.time_holder, u"Cid");

  t.UpdateStage(2003, u"Dee", 800, 60.0f);  // ties change nothing
  EXPECT_EQ(best.score_holder, u"Bob");
  EXPECT_EQ(best.time_holder, u"Cid");
}

TEST_F(ScoreTableTest, DefaultsComeFromTheStagesFile) {
  cMemoryStream s;
  const std::string text =
      "<stages><location><stage bestscore=\"2500\" besttime=\"40.5\"/><stage/></location>"
      "<location><stage besttime=\"7\"/></location></stages>";
  s.Write(text.data(), static_cast<uint32_t>(text.size()));
  // Writing leaves the stream at its end; without going back to the start the parser would find
  // nothing to read.
  s.Seek(0, kSeekBegin);
  XmlDocument doc;
  ASSERT_TRUE(doc.Load(s));
  ZantoroTopScore t(&doc.root);
  EXPECT_EQ(ZantoroTopScore::current, &t) << "the table built last";
  // Keys are the location index times 1000 plus the stage index, both from zero, so the two
  // locations give 0, 1 and 1000. A missing attribute falls back to 100 on its own, without
  // affecting the other one.
  ASSERT_EQ(t.stages.size(), 3u);
  EXPECT_EQ(t.stages.at(0).best_score, 2500);
  EXPECT_EQ(t.stages.at(0).best_time, 40.5f);
  EXPECT_EQ(t.stages.at(1).best_score, 100) << "no bestscore";
  EXPECT_EQ(t.stages.at(1).best_time, 100.0f) << "no besttime";
  EXPECT_EQ(t.stages.at(1000).best_score, 100);
  EXPECT_EQ(t.stages.at(1000).best_time, 7.0f);
  EXPECT_FALSE(Expert().empty());
  EXPECT_EQ(t.stages.at(1000).score_holder, Expert());
  EXPECT_EQ(t.stages.at(1000).time_holder, Expert());

  // The sample campaign: one best per stage, under its level key.
  ZantoroTopScore sample;
  EXPECT_EQ(sample.stages.size(), 55u);
  // Key 5013 is the fourteenth stage of the sixth location and is its last, so 5014 must be
  // absent.
  EXPECT_TRUE(sample.stages.count(5013));
  EXPECT_FALSE(sample.stages.count(5014));
}

TEST_F(ScoreTableTest, ATableIsStoredAsItsBytesAndReadsBack) {
  ZantoroTopScore t = Plain();
  cMemoryStream s;
  t.Save(s);
  // Save writes only the table, here 384 bytes; the 13 bytes of the file header are added to
  // compare with the size of a whole file.
  EXPECT_EQ(s.GetSize() + 13, 397u) << "a default table without stages";

  // The larger key is inserted first, so finding key 2 at the front after loading shows the
  // ordering by key and not by insertion.
  t.UpdateStage(1002, u"Ann", 300, 55.5f);
  t.UpdateStage(2, u"Bob", 10, 100.0f);
  t.AddRecord(u"Ann", 70000);
  cMemoryStream again;
  t.Save(again);
  again.Seek(0, kSeekBegin);
  ZantoroTopScore u = Plain();
  // A new table already holds the ten defaults. Clearing them means that the records compared
  // below can only have come from the stream.
  u.records.clear();
  ASSERT_TRUE(u.Load(again));
  EXPECT_EQ(Listed(u), Listed(t));
  ASSERT_EQ(u.stages.size(), 2u);
  EXPECT_EQ(u.stages.begin()->first, 2) << "ascending level keys";
  EXPECT_EQ(u.stages.at(1002).score_holder, u"Ann");
  EXPECT_EQ(u.stages.at(1002).best_time, 55.5f);

  // Every shorter table is refused.
  const uint32_t size = again.GetSize();
  std::vector<uint8_t> bytes(size);
  again.Seek(0, kSeekBegin);
  again.Read(bytes.data(), size);
  // Every proper prefix is tried, from no bytes to one short of the whole, so the cut falls inside
  // each number and string as well as between them. A fresh table is used each time so that one
  // failed load cannot influence the next.
  for (uint32_t cut = 0; cut < size; ++cut) {
    cMemoryStream part;
    part.Write(bytes.data(), cut);
    part.Seek(0, kSeekBegin);
    ZantoroTopScore v = Plain();
    EXPECT_FALSE(v.Load(part)) << "cut at " << cut;
  }
}

TEST_F(ScoreTableTest, HostileCountsAreRefusedAtOnce) {
  const fs::path base = Base();
  const fs::path path = base / "usersdata" / "topscores.hsf";
  GameProfileCreator creator(base.string());
  struct Case {
    const char* what;
    Bytes file;
  };
  // 97,612,894 x 44 wraps to 40 in 32 bits.
  Bytes wrapping = Header(97612894u);
  // The 40 bytes that follow are exactly what the wrapped product would ask for, so a size check
  // done in 32 bits would accept this count.
  wrapping.resize(13 + 40, 0);
  // Counts that would fit the framework's 16-byte tables but not the game's.
  Bytes small = Header(3);
  // Three tables get 48 bytes here, while the smallest table the game writes takes 24, so three
  // would need 72.
  small.resize(13 + 3 * 16, 0);
  Bytes records = Header(1);
  records.resize(13 + 16, 0);
  // The count claims 268,435,456 records with only 40 bytes left to hold them.
  PutU32(records, 0x10000000u);
  records.resize(records.size() + 40, 0);
  Bytes stages = Header(1);
  stages.resize(13 + 16, 0);
  // A record count of zero comes first so that the reader gets as far as the stage count, which
  // then claims 2,147,483,647 entries.
  PutU32(stages, 0);
  PutU32(stages, 0x7FFFFFFFu);
  stages.resize(stages.size() + 40, 0);
  const Case cases[] = {{"wrapping table count", wrapping},
                        {"tables smaller than the game's", small},
                        {"record count", records},
                        {"stage count", stages}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is written anew for each case, because the list built in the previous case has
    // moved the refused one aside.
    WriteFile(path, c.file);
    const auto start = std::chrono::steady_clock::now();
    TopScoreList tables(&creator);
    // The time limit catches a loader that loops over or allocates for the claimed count before
    // comparing it with the bytes present.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(tables.tables.size(), 1u) << "one default table replaces it";
    auto* table = dynamic_cast<ZantoroTopScore*>(tables.tables[0]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->records.size(), 10u);
    EXPECT_EQ(table->stages.size(), 55u);
    // The refused file must survive byte for byte under the added suffix, so a player's data is
    // set aside and not lost.
    EXPECT_EQ(ReadFile(path.string() + ".bad"), c.file);
  }
}

// The table count's bound is the smallest table the program writes: a table left without
// records and stage bests still reads back as it was written.
TEST_F(ScoreTableTest, ATableWithoutRecordsReadsBackAsWritten) {
  const fs::path base = Base();
  GameProfileCreator creator(base.string());
  {
    // The inner block destroys this list before the second one is built, so what the second holds
    // has to come from the disk.
    TopScoreList tables(&creator);
    auto* table = static_cast<ZantoroTopScore*>(tables.tables[0]);
    table->records.clear();
    table->stages.clear();
    ASSERT_TRUE(tables.Save());
  }
  // The 24 bytes are 16 of fixed fields plus two 4-byte counts, both zero.
  EXPECT_EQ(ReadFile(base / "usersdata" / "topscores.hsf").size(), 13u + 24u);
  TopScoreList tables(&creator);
  auto* table = static_cast<ZantoroTopScore*>(tables.tables[0]);
  EXPECT_TRUE(table->records.empty());
  EXPECT_TRUE(table->stages.empty());
  // A file set aside here would mean that the load had refused it and put a default table in its
  // place.
  EXPECT_FALSE(fs::exists(base / "usersdata" / "topscores.hsf.bad"));
}

TEST_F(ScoreTableTest, TwoStoredTablesAreBothKeptAndTheLastIsCurrent) {
  const fs::path base = Base();
  GameProfileCreator creator(base.string());
  {
    TopScoreList tables(&creator);
    // A new directory has no file, so the list starts with one default table; the second is added
    // by hand, and both are then saved in list order.
    tables.tables.push_back(creator.CreateTopScore());
    static_cast<ZantoroTopScore*>(tables.tables[0])->AddRecord(u"First", 123456);
    static_cast<ZantoroTopScore*>(tables.tables[1])->AddRecord(u"Second", 654321);
    ASSERT_TRUE(tables.Save());
  }
  TopScoreList tables(&creator);
  ASSERT_EQ(tables.tables.size(), 2u);
  EXPECT_EQ(ZantoroTopScore::current, tables.tables[1]);
  auto holds = [](TopScore* t, const std::u16string& name) {
    for (const auto& [score, holder] : static_cast<ZantoroTopScore*>(t)->records)
      if (holder == name) return true;
    return false;
  };
  EXPECT_TRUE(holds(tables.tables[0], u"First"));
  EXPECT_TRUE(holds(tables.tables[1], u"Second"));
  // The absence of the other table's name shows that the records were not merged or read twice
  // from the same place.
  EXPECT_FALSE(holds(tables.tables[1], u"First"));
}

TEST_F(ScoreTableTest, ATopThreePlaceAwardsTheRecordsTrophy) {
  std::vector<std::pair<std::string, int>> awards;
  // The lambda writes into the local vector by reference, so it must be taken out before that
  // vector goes out of scope.
  ZantoroTopScore::award_trophy = [&](const std::string& kind, int level) { awards.emplace_back(kind, level); };
  struct Case {
    const char* what;
    Records added;
    std::u16string name;
    std::vector<std::pair<std::string, int>> expected;
  };
  // Places one to three give levels 3, 2 and 1. With 2000000 and 700000 around the default
  // 1000000, Ann stands first and third, yet a single award of level 3 is expected. The last two
  // cases show that the name alone does not decide: default entries earn nothing, while a record
  // added under the same name does.
  const Case cases[] = {
      {"first and third place: the first counts", {{2000000, u"Ann"}, {700000, u"Ann"}}, u"Ann", {{"records", 3}}},
      {"second place", {{600000, u"Ann"}}, u"Ann", {{"records", 2}}},
      {"third place", {{200000, u"Ann"}}, u"Ann", {{"records", 1}}},
      {"fourth place", {{80000, u"Ann"}}, u"Ann", {}},
      {"another player's place", {{2000000, u"Bob"}}, u"Ann", {}},
      {"named like the defaults' holder", {}, ZantoroTopScore::kDefaultHolder, {}},
      {"the defaults' holder's own record",
       {{1500000, ZantoroTopScore::kDefaultHolder}},
       ZantoroTopScore::kDefaultHolder,
       {{"records", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Awards pile up across calls, so the list is emptied and a fresh table built for each case.
    awards.clear();
    ZantoroTopScore t = Plain();
    for (const auto& [score, name] : c.added) t.AddRecord(name, score);
    t.CheckRecords(c.name);
    EXPECT_EQ(awards, c.expected);
  }
  ZantoroTopScore::award_trophy = nullptr;
  ZantoroTopScore t = Plain();
  t.AddRecord(u"Ann", 2000000);
  t.CheckRecords(u"Ann");  // no award given: nothing happens
}

}  // namespace
