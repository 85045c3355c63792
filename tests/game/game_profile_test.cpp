// The game's profile: the stored body byte for byte, every field through a save and a
// load, fixed-size lists and stored ranges made whole again, bodies that end early, the
// upgrade values by owned level, and the developer values behind their setting alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/memory_stream.h"
#include "game/data/game_logic_config.h"
#include "game/data/game_profile.h"
#include "support/game_fixture.h"
#include "support/log_capture.h"

namespace {
namespace fs = std::filesystem;

// Serializes the profile into memory and returns the bytes SaveData wrote, without the file header
// that Save puts in front. Tests use it both as input for Load and to compare two profiles byte
// for byte.
std::vector<uint8_t> Body(Profile& p) {
  cMemoryStream s;
  p.SaveData(s);
  std::vector<uint8_t> bytes(s.GetSize());
  // Writing leaves the stream position at the end, so it has to go back to the start before the
  // bytes can be read.
  s.Seek(0, kSeekBegin);
  s.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Counterpart of Body: feeds raw body bytes to LoadData and hands back its verdict, which is false
// for a body that ends early. The bytes may be cut or altered first, which is how the tests for
// damaged input work.
bool Load(Profile& p, const std::vector<uint8_t>& body) {
  cMemoryStream s;
  s.Write(body.data(), static_cast<uint32_t>(body.size()));
  s.Seek(0, kSeekBegin);
  return p.LoadData(s);
}

// Reads four bytes in the host's byte order; memcpy is used because the offset need not be
// aligned. The caller must keep at + 4 within the vector, as nothing here checks it.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

class GameProfileTest : public game_test::GameFixture {
 protected:
  // The setting lives in the config singleton and would carry over into later tests of the same
  // process. Resetting it here also covers a test that a failed ASSERT cut short.
  void TearDown() override {
    cConfig::Instance()->SetProperty("developer_mode", "");
    GameFixture::TearDown();
  }
  // Each call makes a new numbered directory under the fixture's home (profile_test_1,
  // profile_test_2 and so on), so profiles saved by one test are not found by another.
  static fs::path Base() {
    static int n = 0;
    fs::path base = Home() / ("profile_test_" + std::to_string(++n));
    fs::create_directories(base);
    return base;
  }
};

TEST_F(GameProfileTest, ADefaultProfileIsByteExact) {
  Profile p;
  p.base_directory = Base().string();
  p.SetName(u"Ann");
  const std::vector<uint8_t> body = Body(p);
  // The size is fixed by the layout: with every variable-length list empty, the last count sits at
  // file offset 286 and ends at 290, which less the 9 header bytes gives 281.
  ASSERT_EQ(body.size(), 281u);
  // File offsets less the 9 bytes of the header: the counts of the fixed-size lists.
  struct Count {
    size_t file_offset;
    uint32_t count;
  };
  // The offsets follow from the sizes of what comes before. Four 4-byte values put the first count
  // at 9 + 16 = 25; its five pairs of 8 bytes put the next at 25 + 4 + 40 = 69. The 28 hint bits
  // take one byte each, so 250 + 4 + 28 = 282.
  for (const Count& c : {Count{25, 5}, Count{69, 5}, Count{113, 5}, Count{157, 0}, Count{161, 0}, Count{177, 10},
                         Count{234, 0}, Count{242, 0}, Count{246, 0}, Count{250, 28}, Count{282, 0}, Count{286, 0}})
    EXPECT_EQ(U32At(body, c.file_offset - 9), c.count) << "at file offset " << c.file_offset;
  size_t zeros = 0;
  for (uint8_t b : body) zeros += b == 0;
  // Each of the five counts is below 256 and so contributes a single nonzero byte. Any default
  // that stops being zero breaks this sum, even where no offset above looks at it.
  EXPECT_EQ(zeros, body.size() - 5) << "only the counts 5, 5, 5, 10 and 28 are not 0";

  ASSERT_TRUE(p.Save());
  std::string path = p.GetFilePath();
  // The path may hold backslashes, which are separators on Windows alone; forward slashes open
  // everywhere.
  std::replace(path.begin(), path.end(), '\\', '/');
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 290u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "KTPRF");
  // The five tag bytes and this 4-byte value together make up the 9-byte header, so the body
  // starts at offset 9.
  EXPECT_EQ(U32At(file, 5), 102u);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), file.begin() + 9));
}

TEST_F(GameProfileTest, EveryStoredFieldSurvivesASaveAndALoad) {
  // Nearly every field gets a value that differs from its default and from its neighbours, so a
  // field that is skipped or read in the wrong order shows up in the comparisons below.
  Profile p;
  p.reserved_pair[0] = 11;
  p.reserved_pair[1] = -12;
  p.coins = 1234;
  p.total_score = 98765;
  p.boosts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {4, 2}};
  p.bonuses = {{4, 4}, {3, 2}, {2, 1}, {0, 0}, {1, 0}};
  p.totems = {{2, 2}, {0, 0}, {3, 3}, {4, 1}, {1, 1}};
  p.chosen_totems = {3, 0, 4};
  p.chosen_bonuses = {kChosenBonusDiscard, kChosenBonusLinear};
  p.reached_location = 2;
  p.reached_stage = 5;
  p.current_location = 1;
  p.trophies = {0, 1, 2, 3, 0, 1, 2, 3, 3, 1};
  p.reserved_int = 77;
  p.intro_shown = true;
  p.spell_free_streak = 4;
  p.spells_this_level = 2;
  p.won_levels = {0, 1, 1003};
  p.coins_collected = 4321;
  p.best_medals = {{0, 3}, {1, 0}, {1003, 2}};
  p.reserved_strings = {"one", "", "three"};
  p.hint_bits.assign(Profile::kHintBits, false);
  p.hint_bits[0] = p.hint_bits[13] = p.hint_bits[27] = true;
  p.dialogs_seen = {{"dialog_shop", true}, {"stage_0_01", false}};
  p.minigames_done = {{"minigame_0", true}};

  test_support::LogCapture log;
  Profile q;
  // Set before the load, so that the check further down can tell a load that leaves the flag alone
  // from one that resets it.
  q.replaying = true;
  ASSERT_TRUE(Load(q, Body(p)));
  EXPECT_EQ(log.Text(), "") << "nothing needed correcting";
  EXPECT_EQ(q.reserved_pair[0], 11);
  EXPECT_EQ(q.reserved_pair[1], -12);
  EXPECT_EQ(q.coins, 1234);
  EXPECT_EQ(q.total_score, 98765);
  EXPECT_EQ(q.boosts, p.boosts);
  EXPECT_EQ(q.bonuses, p.bonuses);
  EXPECT_EQ(q.totems, p.totems);
  EXPECT_EQ(q.chosen_totems, p.chosen_totems);
  EXPECT_EQ(q.chosen_bonuses, p.chosen_bonuses);
  EXPECT_EQ(q.reached_location, 2);
  EXPECT_EQ(q.reached_stage, 5);
  EXPECT_EQ(q.current_location, 1);
  EXPECT_EQ(q.trophies, p.trophies);
  EXPECT_EQ(q.reserved_int, 77);
  EXPECT_TRUE(q.intro_shown);
  EXPECT_EQ(q.spell_free_streak, 4);
  EXPECT_EQ(q.spells_this_level, 2);
  EXPECT_EQ(q.won_levels, p.won_levels);
  EXPECT_EQ(q.coins_collected, 4321);
  EXPECT_EQ(q.best_medals, p.best_medals);
  EXPECT_EQ(q.reserved_strings, p.reserved_strings);
  EXPECT_EQ(q.hint_bits, p.hint_bits);
  EXPECT_EQ(q.dialogs_seen, p.dialogs_seen);
  EXPECT_EQ(q.minigames_done, p.minigames_done);
  EXPECT_TRUE(q.replaying) << "not stored: a load leaves it";
  EXPECT_FALSE(q.developer);
  // Serializing the loaded profile again also catches stored fields that have no comparison of
  // their own above.
  EXPECT_EQ(Body(q), Body(p));
}

// Covers lists that are too short, too long and empty. Short ones are filled up with zeros, long
// ones lose their tail, and the load still succeeds, logging the count it found.
TEST_F(GameProfileTest, FixedSizeListsComeBackAtTheirSizes) {
  Profile p;
  p.trophies = {3, 2, 1};
  p.boosts.assign(6, LevelPair(4, 4));
  p.bonuses.assign(2, LevelPair(2, 2));
  p.totems.clear();
  p.hint_bits.assign(30, true);
  test_support::LogCapture log;
  Profile q;
  ASSERT_TRUE(Load(q, Body(p)));
  EXPECT_EQ(q.trophies, (std::vector<int32_t>{3, 2, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(q.boosts, std::vector<LevelPair>(5, LevelPair(4, 4)));
  EXPECT_EQ(q.bonuses, (std::vector<LevelPair>{{2, 2}, {2, 2}, {0, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(q.totems, std::vector<LevelPair>(5, LevelPair(0, 0)));
  EXPECT_EQ(q.hint_bits, std::vector<bool>(28, true));
  EXPECT_TRUE(log.Contains("holds 3 trophies, not 10")) << log.Text();
  EXPECT_TRUE(log.Contains("holds 6 boost levels, not 5"));
  EXPECT_TRUE(log.Contains("holds 30 hint bits, not 28"));

  // q still holds 28 true bits from the load before, so this also shows that bits 20 to 27 become
  // false rather than keeping their old values.
  p.hint_bits.assign(20, true);
  ASSERT_TRUE(Load(q, Body(p)));
  std::vector<bool> bits(28, false);
  std::fill(bits.begin(), bits.begin() + 20, true);
  EXPECT_EQ(q.hint_bits, bits);
}

TEST_F(GameProfileTest, StoredValuesOutsideTheirRangesAreCorrected) {
  const int locations = static_cast<int>(GameLogicConfig::Instance()->locations.size());
  // The table below spells out limits that depend on this number, such as the range 0-6 for the
  // reached location, so a changed sample configuration should stop the test here.
  ASSERT_EQ(locations, 6);
  // One row per kind of bad value: spoil puts it into a fresh profile, logged is a part of the
  // message expected from the load, and ok checks the corrected result. The callbacks are plain
  // function pointers, so the lambdas cannot capture locals such as locations.
  struct Case {
    const char* what;
    void (*spoil)(Profile&);
    const char* logged;
    bool (*ok)(const Profile&);
  };
  const Case cases[] = {
      {"medal 7",
       [](Profile& p) {
         // Medals are clamped at both ends: 7 becomes 3, -1 becomes 0, and the valid 2 stays.
         p.best_medals = {{0, 7}, {1, -1}, {2, 2}};
       },
       "the medal 7, outside 0-3",
       [](const Profile& p) {
         return p.best_medals == std::map<int32_t, int32_t>{{0, 3}, {1, 0}, {2, 2}};
       }},
      {"trophy grade 5", [](Profile& p) { p.trophies[4] = 5; }, "the trophy grade 5",
       [](const Profile& p) { return p.trophies[4] == 3; }},
      {"owned level 9",
       [](Profile& p) {
         p.bonuses[1] = {4, 9};
       },
       "the owned level 9, outside 0-4", [](const Profile& p) { return p.bonuses[1] == LevelPair(4, 4); }},
      {"owned level -3",
       [](Profile& p) {
         p.totems[0] = {1, -3};
       },
       "the owned level -3", [](const Profile& p) { return p.totems[0] == LevelPair(1, 0); }},
      {"totem type 5",
       [](Profile& p) {
         // Unlike levels and medals, a bad choice is dropped, not clamped: 5 and -1 vanish, while
         // 1 and 4 keep their order.
         p.chosen_totems = {1, 5, -1, 4};
       },
       "the chosen totem 5",
       [](const Profile& p) {
         return p.chosen_totems == std::vector<int32_t>{1, 4};
       }},
      {"chosen bonus 3",
       [](Profile& p) {
         p.chosen_bonuses = {3, 2};
       },
       "the chosen bonus 3", [](const Profile& p) { return p.chosen_bonuses == std::vector<int32_t>{2}; }},
      {"reached location 9", [](Profile& p) { p.reached_location = 9; }, "the reached location 9, outside 0-6",
       [](const Profile& p) { return p.reached_location == 6 && p.reached_stage == 0; }},
      {"reached stage 40", [](Profile& p) { p.reached_location = 1, p.reached_stage = 40; },
       "the reached stage 40, outside 0-5", [](const Profile& p) { return p.reached_stage == 5; }},
      {"reached stage -1", [](Profile& p) { p.reached_stage = -1; }, "the reached stage -1",
       [](const Profile& p) { return p.reached_stage == 0; }},
      {"current location -2", [](Profile& p) { p.current_location = -2; }, "the current location -2",
       [](const Profile& p) { return p.current_location == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profile p;
    c.spoil(p);
    test_support::LogCapture log;
    Profile q;
    ASSERT_TRUE(Load(q, Body(p)));
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    EXPECT_TRUE(c.ok(q));
  }
  // The campaign's end is a reached location of its own.
  Profile done;
  // Locations are indexed 0 to 5, so 6 is one past the last. It has to load unchanged and without
  // a log message, or a finished campaign would be set back.
  done.reached_location = locations;
  Profile q;
  test_support::LogCapture log;
  ASSERT_TRUE(Load(q, Body(done)));
  EXPECT_EQ(q.reached_location, locations);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(GameProfileTest, ABodyThatEndsEarlyLeavesTheDefaults) {
  Profile p;
  p.coins = 50;
  p.won_levels = {1, 2};
  p.dialogs_seen = {{"a", true}};
  const std::vector<uint8_t> body = Body(p);
  // Tries every proper prefix, from no bytes at all to one byte short of the full body.
  for (size_t size = 0; size < body.size(); ++size) {
    SCOPED_TRACE(size);
    Profile q;
    q.dialogs_seen = {{"kept", true}};
    ASSERT_FALSE(Load(q, std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(size))));
    EXPECT_EQ(q.coins, 0);
    EXPECT_TRUE(q.won_levels.empty());
    EXPECT_EQ(q.trophies.size(), 10u);
    // Even when the cut comes after the stored dialogues, the map set before the load survives. A
    // failed load must therefore not hand over fields it has already read.
    EXPECT_EQ(q.dialogs_seen, (std::map<std::string, bool>{{"kept", true}}));
  }
  // A count far beyond the file: refused before anything is allocated.
  std::vector<uint8_t> huge = body;
  // Body offset 148 holds the count of chosen totems, and + 3 is its highest byte in little-endian
  // order. The count turns from 0 into 0x7F000000, over two billion entries.
  huge[157 - 9 + 3] = 0x7F;
  Profile q;
  EXPECT_FALSE(Load(q, huge));
}

TEST_F(GameProfileTest, UpgradeValuesFollowTheOwnedLevel) {
  GameFactors factors;
  // Each list is indexed by owned level, with 0 meaning not owned. Levels 0 and 1 both give 0
  // here, so a bonus has an effect from level 2 on.
  factors.upgrade_lists = {{0, 0, 10, 20, 30}, {0, 0, 100, 200, 300}, {0, 0, 1, 2, 3}};
  Profile p;
  for (int level = 0; level <= 4; ++level) {
    p.bonuses[kBonusPairPoint].second = level;
    const float expected[] = {0, 0, 10, 20, 30};
    EXPECT_EQ(p.GetUpgradeValue(factors, kBonusPairPoint), expected[level]) << "owned level " << level;
  }
  p.bonuses[kBonusPairLinear].second = 3;
  EXPECT_EQ(p.GetUpgradeValue(factors, kBonusPairLinear), 200.0f);
  // Index 3 is a valid bonus, but these factors have three lists, 0 to 2. The indices 7 and -1
  // below lie outside the bonuses as well, and must give 0 instead of reading out of bounds.
  p.bonuses[3].second = 4;
  EXPECT_EQ(p.GetUpgradeValue(factors, 3), 0.0f) << "a list the configuration lacks reads 0";
  EXPECT_EQ(p.GetUpgradeValue(factors, 7), 0.0f);
  EXPECT_EQ(p.GetUpgradeValue(factors, -1), 0.0f);
  // Against the sample configuration.
  p.bonuses[kBonusPairDiscard].second = 4;
  const int discard = kBonusPairDiscard;
  EXPECT_EQ(p.GetUpgradeValue(discard), GameLogicConfig::Instance()->upgrade_lists[kUpgradeColorDiscard][4]);
  // Guards the comparison above, which would also pass if both sides were 0.
  EXPECT_GT(p.GetUpgradeValue(discard), 0.0f);
}

TEST_F(GameProfileTest, TheTwoBonusOrdersMapOntoEachOther) {
  EXPECT_EQ(BonusPairOf(kChosenBonusLinear), kBonusPairLinear);
  EXPECT_EQ(BonusPairOf(kChosenBonusPoint), kBonusPairPoint);
  EXPECT_EQ(BonusPairOf(kChosenBonusDiscard), kBonusPairDiscard);
  for (BonusPair pair : {kBonusPairPoint, kBonusPairLinear, kBonusPairDiscard})
    EXPECT_EQ(BonusPairOf(ChosenBonusOf(pair)), pair);
  // The two enums number the same bonus differently, so casting between them would pick the wrong
  // bonus; BonusPairOf and ChosenBonusOf have to be used.
  EXPECT_NE(static_cast<int>(kChosenBonusLinear), static_cast<int>(kBonusPairLinear));
}

TEST_F(GameProfileTest, DeveloperValuesComeOnlyFromTheSetting) {
  const int32_t locations = static_cast<int32_t>(GameLogicConfig::Instance()->locations.size());
  // Off: no name, eight digits or other, reaches them.
  for (const char16_t* name : {u"12345678", u"00000000", u"Ann"}) {
    Profile p;
    p.SetName(name);
    EXPECT_FALSE(p.developer);
    EXPECT_EQ(p.coins, 0);
    EXPECT_EQ(p.reached_location, 0);
    EXPECT_FALSE(p.intro_shown);
  }
  cConfig::Instance()->SetProperty("developer_mode", "true");
  Profile p;
  // Filled in before SetName, because SetName is what resets the profile and applies the developer
  // values.
  p.dialogs_seen = {{"dialog_shop", true}};
  p.SetName(u"Ann");
  EXPECT_TRUE(p.developer);
  EXPECT_EQ(p.coins, 10000);
  EXPECT_EQ(p.reached_location, locations);
  EXPECT_TRUE(p.intro_shown);
  EXPECT_EQ(p.dialogs_seen.size(), 1u) << "a reset keeps the dialogues seen";
  // A stored profile loads its own values; the flag follows the setting.
  Profile stored;
  stored.coins = 3;
  ASSERT_TRUE(Load(p, Body(stored)));
  EXPECT_EQ(p.coins, 3);
  EXPECT_TRUE(p.developer);
  // Another value than "true" does not switch the mode on, and the next load clears the flag that
  // the profile still carried.
  cConfig::Instance()->SetProperty("developer_mode", "yes");
  ASSERT_TRUE(Load(p, Body(stored)));
  EXPECT_FALSE(p.developer);
}

TEST_F(GameProfileTest, TheActivatedProfileIsTheCurrentOne) {
  const std::string base = Base().string();
  GameProfileCreator creator(base);
  // Profile::current is static and shared with whatever ran before, so its value is kept here and
  // put back at the end.
  Profile* previous = Profile::current;
  {
    ProfileList list(&creator);
    Profile* ann = static_cast<Profile*>(list.Add(u"Ann"));
    ASSERT_NE(ann, nullptr);
    ASSERT_TRUE(list.Select(u"Ann"));
    EXPECT_EQ(Profile::current, ann);
    ann->coins = 42;
    ann->best_medals[1003] = 2;
    ASSERT_TRUE(ann->SaveFile());
    ASSERT_TRUE(list.Remove(u"Ann"));
    EXPECT_EQ(Profile::current, nullptr) << "the last profile removed";
    // Remove deleted the old profile, so the pointer must be taken anew from Add before it is used
    // again.
    ann = static_cast<Profile*>(list.Add(u"Ann"));
    ASSERT_TRUE(list.Select(u"Ann"));
    EXPECT_EQ(ann->coins, 0) << "a new player of an old name starts afresh";
    // No SaveFile follows, so the 9 read back below shows that the list stores its current profile
    // when it is destroyed.
    ann->coins = 9;
  }
  EXPECT_EQ(Profile::current, nullptr) << "the list's end deletes its profiles";
  // Constructing a second list over the same directory is enough to load Ann and make her current;
  // no Select is needed.
  ProfileList again(&creator);
  ASSERT_NE(Profile::current, nullptr);
  EXPECT_EQ(Profile::current->coins, 9);
  Profile::current = previous;
}

}  // namespace
